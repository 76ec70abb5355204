#pragma once
// The in-memory settings as loaded from a file with every default, for tests that build a graph on
// them: a choice list stands for its first item.

#include "app_shell/settings_constants.h"
#include "graph/graph_settings.h"

#include <nlohmann/json.hpp>

namespace korval::test {

struct SettingsStore {
    nlohmann::ordered_json settings = defaults();
    nlohmann::ordered_json fields = default_fields();
    nlohmann::ordered_json custom_types = nlohmann::ordered_json::object();
    nlohmann::ordered_json sources = nlohmann::ordered_json::object();
    nlohmann::ordered_json scripts = nlohmann::ordered_json::object();

    GraphSettings view() {
        GraphSettings view(settings, fields, custom_types);
        view.set_sources(&sources);
        view.set_scripts(&scripts);
        return view;
    }

    static nlohmann::ordered_json defaults() {
        nlohmann::ordered_json values = default_settings();
        for (auto& item : values.items())
            if (!is_special_setting(item.key()) && !is_hidden_setting(item.key()) && item.value().is_array() &&
                !item.value().empty())
                item.value() = nlohmann::ordered_json(item.value().front());
        return values;
    }
};

}  // namespace korval::test
