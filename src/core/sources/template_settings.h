#pragma once
// A report template of the general setting "templates": an HTML template file offered on nodes of
// some object types.

#include "sources/record_reader.h"

#include <nlohmann/json.hpp>

#include <cstddef>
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
    // Throws SettingsValidationError naming the setting and the template for a missing or mistyped
    // field. `position` (from 1) names a template without a name; 0 when it is not known.
    static TemplateSettings from_json(const nlohmann::ordered_json& record, std::size_t position = 0);
    static TemplateSettings from_record(const RecordPlace& place, const nlohmann::ordered_json& record);
    nlohmann::ordered_json to_json() const;
};

}  // namespace korval
