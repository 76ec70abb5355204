#pragma once
// Checks the general records of the settings when they are loaded, as query_record_problems does for
// the templates: the register, the report templates, the quick-access panel, the node-view rules and
// the per-type settings. A record that does not fit its typed view is named now; nothing is dropped,
// padded or changed, and the record still fails where it is used.

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace korval {

class UserSettings;

// One message per refused record, naming the section and the record. `settings` holds "register",
// "templates", "quick_panel" and "node_view"; `fields` is the filter record of each object type and
// `custom_types` the user-defined types.
std::vector<std::string> general_record_problems(const nlohmann::ordered_json& settings,
                                                 const nlohmann::ordered_json& fields,
                                                 const nlohmann::ordered_json& custom_types);

// Every stored record of the loaded settings: templates, scripts, checks and the general records.
std::vector<std::string> stored_record_problems(const UserSettings& settings);

}  // namespace korval
