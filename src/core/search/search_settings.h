#pragma once
// The settings a search reads. The parser keeps references to the caller's in-memory mappings, so a
// change made in the settings dialog is seen at once; workers get a snapshot taken at the run's start.

#include "documents/office/express_reading.h"
#include "documents/text_options.h"
#include "extraction/text_extraction.h"

#include <nlohmann/json.hpp>

namespace korval {

class UserSettings;

struct SearchSettings {
    nlohmann::ordered_json& formats;
    nlohmann::ordered_json& fields;
    nlohmann::ordered_json& custom_types;
    nlohmann::ordered_json& settings;
    nlohmann::ordered_json& regular_expressions;
    nlohmann::ordered_json& groups_tags;
    nlohmann::ordered_json& sources;
    nlohmann::ordered_json& apis;

    static SearchSettings of(UserSettings& user_settings);

    // A flag of the settings (setting_names); absent or not a flag: its default.
    bool flag(const char* name) const;
    QStringList custom_type_names() const;
};

// What one worker needs, copied out of the live settings.
struct SearchSnapshot {
    ExtractionSettings extraction;
    TextOptions text;
    TypeFilter default_filter;
    QStringList known_types;        // built-in then user-defined
    QStringList parsing_types;      // types whose "parsing" flag is on
    bool read_subfolders = true;

    ExpressTypes express_types() const;
};

SearchSnapshot take_snapshot(const SearchSettings& settings);

}  // namespace korval
