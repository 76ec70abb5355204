#pragma once
// A button of the quick-access panel (general setting "quick_panel"): a function named by its kind
// and name.

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace korval {

struct SettingFunction {
    std::string name;
    // A query-type text; "Встроенные" when the record names none.
    std::string type;
    std::optional<std::string> icon_path;

    static SettingFunction from_json(const nlohmann::ordered_json& record);
    nlohmann::ordered_json to_json() const;

    // Two buttons are the same function when kind and name agree; the icon does not count.
    bool operator==(const SettingFunction& other) const { return type == other.type && name == other.name; }
    // By kind, then by name (code points). The panel sorts lists of one kind, which come out by name.
    bool operator<(const SettingFunction& other) const;
};

}  // namespace korval
