#pragma once
// Typed views of the stored templates. Each view holds the template name followed by the record's
// fields in order; building one from a record of the wrong length or with a field of the wrong type
// throws SettingsValidationError naming the section and the record.

#include "sources/record_reader.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace korval {

// A database template: [query, node_type, groups, note, icon_path].
struct SQLParams {
    std::string query_name;
    std::string query;
    std::string node_type;
    std::vector<std::string> groups;
    std::string note;
    std::string icon_path;

    static constexpr std::size_t RECORD_SIZE = 5;
    static SQLParams from_record(const RecordPlace& place, const nlohmann::ordered_json& record);
    nlohmann::ordered_json to_record() const;
};

// A program template: [executable_path, args, required_params, node_type, obj_name, attributes,
// groups, note, icon_path]. Each argument is a text template.
struct AppParams {
    std::string query_name;
    std::string executable_path;
    std::vector<std::string> args;
    // "Обязательные поля", kept as typed.
    std::string required_params;
    std::string node_type;
    std::string obj_name;
    std::vector<std::string> attributes;
    std::vector<std::string> groups;
    std::string note;
    std::string icon_path;

    static constexpr std::size_t RECORD_SIZE = 9;
    static AppParams from_record(const RecordPlace& place, const nlohmann::ordered_json& record);
    nlohmann::ordered_json to_record() const;
    // The names of `required_params`: split on "&" as the other list fields are, each trimmed, empty
    // pieces left out.
    std::vector<std::string> required_names() const;
};

// A query of the web application's mapper service: [url, groups, note].
struct MapperParams {
    std::string query_name;
    std::string url;
    std::vector<std::string> groups;
    std::string note;

    static constexpr std::size_t RECORD_SIZE = 3;
    static MapperParams from_record(const RecordPlace& place, const nlohmann::ordered_json& record);
    nlohmann::ordered_json to_record() const;
};

}  // namespace korval
