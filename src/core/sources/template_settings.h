#pragma once
// A report template of the general setting "templates": an HTML template file offered on nodes of
// some object types.

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace korval {

struct TemplateSettings {
    bool enable = true;
    std::string name;
    // The HTML template file.
    std::string path;
    std::string icon_path;
    // Object types the template is offered on.
    std::vector<std::string> types;

    // "name" and "path" are required; "enable" defaults to true, "icon_path" and "types" to empty.
    // Throws SettingsValidationError naming the template for a missing or mistyped field.
    static TemplateSettings from_json(const nlohmann::ordered_json& record);
    nlohmann::ordered_json to_json() const;
};

}  // namespace korval
