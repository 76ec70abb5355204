#pragma once
// A button of the quick-access panel (general setting "quick_panel"): a function named by its kind
// and name.

#include "sources/record_reader.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <string>

namespace korval {

struct SettingFunction {
    std::string name;
    // A query-type text; "Встроенные" when the record names none.
    std::string type;
    std::optional<std::string> icon_path;

    // "name" is required. Throws SettingsValidationError naming the setting and the button; `position`
    // (from 1) names a button without a name, 0 when it is not known.
    static SettingFunction from_json(const nlohmann::ordered_json& record, std::size_t position = 0);
    static SettingFunction from_record(const RecordPlace& place, const nlohmann::ordered_json& record);
    nlohmann::ordered_json to_json() const;

    // Two buttons are the same function when kind and name agree; the icon does not count.
    bool operator==(const SettingFunction& other) const { return type == other.type && name == other.name; }
    // By kind, then by name (code points). The panel sorts lists of one kind, which come out by name.
    bool operator<(const SettingFunction& other) const;
};

}  // namespace korval
