#pragma once
// What the graph benchmarks share: a fixed pseudo-random sequence and the settings as after loading.

#include "app_shell/settings_constants.h"
#include "graph/graph_settings.h"

#include <nlohmann/json.hpp>

#include <cstdint>

namespace korval::bench {

// A fixed pseudo-random sequence (xorshift), so every run builds the same graph.
struct Sequence {
    std::uint64_t state = 88172645463325252ull;
    std::uint64_t next() {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    }
};

// Default settings with every choice list standing for its first item, as after loading.
struct BenchSettings {
    nlohmann::ordered_json values = default_settings();
    nlohmann::ordered_json fields = default_fields();
    nlohmann::ordered_json custom_types = nlohmann::ordered_json::object();
    BenchSettings() {
        for (auto& item : values.items())
            if (!is_special_setting(item.key()) && item.value().is_array() && !item.value().empty())
                item.value() = nlohmann::ordered_json(item.value().front());
    }
    GraphSettings view() { return GraphSettings(values, fields, custom_types); }
};

}  // namespace korval::bench
