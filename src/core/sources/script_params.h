#pragma once
// Scripts and checks as the settings file keeps them (top-level "scripts" and "checks": name →
// record). A step is a pair of a template name and its flags.

#include "sources/record_reader.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace korval {

struct ScriptStep {
    std::string name;
    bool is_filter = false;
    bool to_attribute = false;
    bool hide_in_menu = false;
    bool parsing = false;
    std::string note;

    bool operator==(const ScriptStep&) const = default;
};

// {"types", "queries_names", "groups_names", "description", "icon_path"}.
struct ScriptParams {
    std::string query_name;
    // Object types on which the script may start.
    std::vector<std::string> types;
    std::vector<ScriptStep> queries;
    std::vector<std::string> groups;
    std::string note;
    std::string icon_path;

    // "types" and "queries_names" are required; the other keys default to empty.
    static ScriptParams from_record(const RecordPlace& place, const nlohmann::ordered_json& record);
    nlohmann::ordered_json to_record() const;
};

struct CheckStep {
    std::string name;
    // The name of a filtering template; empty for none.
    std::string filter;
    std::string note;

    bool operator==(const CheckStep&) const = default;
};

// {"queries_names": [[name, {"filter", "note"}], ...]}.
struct CheckParams {
    std::string query_name;
    std::vector<CheckStep> queries;

    static CheckParams from_record(const RecordPlace& place, const nlohmann::ordered_json& record);
    nlohmann::ordered_json to_record() const;
};

}  // namespace korval
