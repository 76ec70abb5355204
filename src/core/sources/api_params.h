#pragma once
// The HTTP request template: [query, node_type, obj_name, attributes, groups, note, advanced_settings,
// icon_path]. The URL, each parameter and header value and the body are text templates.

#include "sources/record_reader.h"

#include <nlohmann/json.hpp>

#include <string>
#include <utility>
#include <vector>

namespace korval {

namespace api_auth {
inline constexpr const char* NO_AUTH = "NoAuth";
inline constexpr const char* BASIC = "BasicAuth";
inline constexpr const char* KERBEROS = "Kerberos";
}  // namespace api_auth

using TextPairs = std::vector<std::pair<std::string, std::string>>;

struct APIAuth {
    // "NoAuth", "BasicAuth" or "Kerberos"; older files may hold other spellings of no authentication.
    std::string name = api_auth::NO_AUTH;
    // For "BasicAuth": "username" and "password" (plain text in memory, encrypted in the file).
    nlohmann::ordered_json params = nlohmann::ordered_json::object();

    bool basic() const { return name == api_auth::BASIC; }
    bool kerberos() const { return name == api_auth::KERBEROS; }
    std::string username() const;
    std::string password() const;
};

struct APIAdvancedSettings {
    std::string request_type = "GET";
    TextPairs params;
    TextPairs headers;
    std::string body;
    // "Название параметра для создания объекта": kept and edited, the request does not use it.
    std::string keyword;
    APIAuth auth_type;

    // Missing keys take the values of a new record; a key of the wrong type is refused.
    static APIAdvancedSettings from_json(const RecordReader& reader, std::size_t index);
    nlohmann::ordered_json to_json() const;
    // The mapping of a new record.
    static nlohmann::ordered_json new_record_json();
};

struct APIParams {
    std::string query_name;
    std::string query;
    std::string node_type;
    std::string obj_name;
    std::vector<std::string> attributes;
    std::vector<std::string> groups;
    std::string note;
    APIAdvancedSettings advanced_settings;
    std::string icon_path;

    static constexpr std::size_t RECORD_SIZE = 8;
    static APIParams from_record(const RecordPlace& place, const nlohmann::ordered_json& record);
    nlohmann::ordered_json to_record() const;
};

}  // namespace korval
