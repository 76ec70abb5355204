#pragma once
// Checks every stored template, script and check against its typed view when the settings are
// loaded, so that a malformed record is reported by name at once rather than when it first runs.
// Nothing is dropped or changed: the records stay as stored and still fail if run.

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace korval {

// One message per refused record, naming the section, the object type and the record.
// `sources`: section name → section (with "SQL"); "osn" is carried only and not checked.
std::vector<std::string> query_record_problems(const nlohmann::ordered_json& sources,
                                               const nlohmann::ordered_json& scripts,
                                               const nlohmann::ordered_json& checks);

}  // namespace korval
