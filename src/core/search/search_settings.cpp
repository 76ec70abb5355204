/*
 * Reads the search settings from the user's JSON mappings and copies what workers need into plain
 * Qt values. SearchSettings::of binds references to the live mappings, and flag falls back to each
 * setting's default. take_snapshot copies the regular expressions, groups, flags and per-type
 * parsing filter, so that workers never touch the JSON.
 */
#include "search/search_settings.h"

#include "app_shell/setting_names.h"
#include "app_shell/user_settings.h"
#include "common/object_types.h"
#include "documents/text_options_from_settings.h"

namespace korval {

namespace {

// Input that is not an array gives an empty list, and items that are not strings are skipped, so
// ["a", 1, "b"] gives a and b.
QStringList string_list(const nlohmann::ordered_json& array) {
    QStringList out;
    if (!array.is_array()) return out;
    for (const auto& item : array)
        if (item.is_string()) out.push_back(QString::fromStdString(item.get<std::string>()));
    return out;
}

// The fallback is used when `object` is not a JSON object, lacks the key, or holds something other
// than a boolean, such as the string "true".
bool json_flag(const nlohmann::ordered_json& object, const char* name, bool fallback) {
    if (!object.is_object()) return fallback;
    const auto found = object.find(name);
    return found != object.end() && found->is_boolean() ? found->get<bool>() : fallback;
}

}  // namespace

SearchSettings SearchSettings::of(UserSettings& s) {
    return {s.formats(), s.fields(), s.custom_types(), s.settings(), s.regular_expressions(), s.groups_tags(),
            s.sources(), s.apis()};
}

// A default that is not itself a boolean counts as false.
bool SearchSettings::flag(const char* name) const {
    const nlohmann::ordered_json& fallback = default_setting(name);
    return json_flag(settings, name, fallback.is_boolean() && fallback.get<bool>());
}

QStringList SearchSettings::custom_type_names() const {
    QStringList names;
    if (custom_types.is_object())
        for (const auto& item : custom_types.items()) names.push_back(QString::fromStdString(item.key()));
    return names;
}

SearchSnapshot take_snapshot(const SearchSettings& s) {
    SearchSnapshot snapshot;
    ExtractionSettings& e = snapshot.extraction;
    if (s.regular_expressions.is_object())
        for (const auto& item : s.regular_expressions.items())
            e.regular_expressions[QString::fromStdString(item.key())] = string_list(item.value());
    e.custom_types = s.custom_type_names();
    if (s.groups_tags.is_object())
        for (const auto& item : s.groups_tags.items())
            e.groups_tags[QString::fromStdString(item.key())] = string_list(item.value());
    e.keep_originals = s.flag(setting_names::KEEP_ORIGINALS);
    e.translit_full_names = s.flag(setting_names::TRANSLIT_FULL_NAMES);
    e.lemmatize_full_names = s.flag(setting_names::LEMMATIZE_FULL_NAMES);
    e.translit_custom = s.flag(setting_names::TRANSLIT_CUSTOM);
    e.exclude_other_types_from_custom = s.flag(setting_names::EXCLUDE_OTHER_TYPES_FROM_CUSTOM);

    // Built-in type names come first, then the custom ones in the order of their keys.
    snapshot.known_types = fields_names() + e.custom_types;
    for (const QString& type : snapshot.known_types) {
        const std::string key = type.toStdString();
        // A type absent from fields is off. A type present there with a missing or non-boolean
        // "parsing" entry counts as on.
        const bool parsing = s.fields.is_object() && s.fields.contains(key) && json_flag(s.fields[key], "parsing", true);
        snapshot.default_filter[type] = parsing;
        if (parsing) snapshot.parsing_types.push_back(type);
    }
    e.default_filter = snapshot.default_filter;
    snapshot.text = text_options_from_settings(s.settings);
    snapshot.read_subfolders = s.flag(setting_names::READ_SUBFOLDERS);
    return snapshot;
}

ExpressTypes SearchSnapshot::express_types() const {
    const QStringList known = known_types;
    const QStringList parsing = parsing_types;
    // The lists are copied into the lambdas, so the returned functions stay valid after the
    // snapshot is gone.
    return {[known](const QString& type) { return known.contains(type); },
            [parsing](const QString& type) { return parsing.contains(type); }};
}

}  // namespace korval
