#pragma once
// Typed views of the source sections: each reads a section whose keys are the stored Russian field
// names or the English field names, validates the values and converts them.

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>

namespace korval {

// A section lacks a required field or holds a value of the wrong type; the text names both.
class SettingsValidationError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct SQLiteSettings {
    std::string db_path;
    std::string backup_path;
    // Days to keep backups. A new file holds "" here: empty or non-numeric text counts as 0.
    int backup_duration = 0;
    bool use_encryption = false;
    std::string password;

    static SQLiteSettings from_json(const nlohmann::ordered_json& section);
};

struct OracleSettings {
    std::string server_address;
    std::string db_name;
    std::string username;
    std::string password;
    // The ODBC driver: a name registered with the driver manager or the driver library's path;
    // optional ("ODBC-драйвер"), empty means the driver registered as "Oracle".
    std::string odbc_driver;

    static OracleSettings from_json(const nlohmann::ordered_json& section);
};

struct PostgresSettings {
    std::string server_address;
    std::string db_name;
    std::string username;
    std::string password;

    static PostgresSettings from_json(const nlohmann::ordered_json& section);
};

struct OrientDBSettings {
    std::string server_address;
    std::string db_name;
    std::string username;
    std::string password;
    bool use_http = false;

    static OrientDBSettings from_json(const nlohmann::ordered_json& section);
};

struct APISettings {
    static APISettings from_json(const nlohmann::ordered_json& section);
};

struct AppSettings {
    static AppSettings from_json(const nlohmann::ordered_json& section);
};

struct MapperSettings {
    std::string base_url;

    static MapperSettings from_json(const nlohmann::ordered_json& section);
};

struct RegisterSettings {
    std::string name;
    std::string type;
    std::string query;

    // A record that carries its own "name".
    static RegisterSettings from_json(const nlohmann::ordered_json& section);
    // A record of the setting "register", which keys its records by name: the key is the name, and a
    // "name" inside the record (written by older versions) is not needed and not read.
    static RegisterSettings from_record(const std::string& name, const nlohmann::ordered_json& record);
};

}  // namespace korval
