#pragma once
// The settings of one object type as the settings dialog edits them: its filter record ("parsing",
// "matching", "favorites", the relevance of new edges) and what a user-defined type adds
// ("preformat", "attributes").

#include "sources/record_reader.h"

#include <nlohmann/json.hpp>

#include <string>

namespace korval {

struct NodeTypeSettings {
    std::string name;
    bool parsing = true;
    bool matching = true;
    bool favorites = false;
    std::string preformat;
    // A whole percentage: the stored fraction times 100, truncated.
    int edge_relevance = 50;
    nlohmann::ordered_json attributes = nlohmann::ordered_json::object();

    // The relevance is read from "edge_relevance" or else "RELEVANCE". Missing keys keep the defaults
    // above; a key of the wrong type throws SettingsValidationError naming the type. `from_json` reads
    // a filter record ("fields"); `from_record` names the type by `place.name` and says where it lies
    // ("fields" or "custom_types").
    static NodeTypeSettings from_json(const std::string& name, const nlohmann::ordered_json& record);
    static NodeTypeSettings from_record(const RecordPlace& place, const nlohmann::ordered_json& record);
};

// fraction × 100, truncated toward zero; a fraction that stands for a whole percentage but is stored a
// hair below it (0.29 × 100 = 28.999…) counts as that percentage.
int whole_percent(double fraction);

}  // namespace korval
