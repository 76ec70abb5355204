/*
 * Reads script and check records, which are JSON mappings rather than arrays, into their typed
 * views and writes them back. Each helper in the unnamed namespace checks one key or value and
 * throws SettingsValidationError prefixed with the record's place. steps serves both kinds and
 * takes a callback that reads each step's kind-specific flags. Keys not read here are ignored.
 */
#include "sources/script_params.h"

#include "app_shell/source_settings.h"

#include <functional>

namespace korval {

using nlohmann::ordered_json;

namespace {

[[noreturn]] void refuse(const RecordPlace& place, const std::string& what) {
    throw SettingsValidationError(place.describe() + ": " + what);
}

const ordered_json& record_mapping(const RecordPlace& place, const ordered_json& record) {
    // This check comes first so that a record of another JSON type is reported as such. find on a
    // non-mapping finds nothing, which would otherwise read as a missing key.
    if (!record.is_object()) refuse(place, "the record is not a mapping");
    return record;
}

const ordered_json& required(const RecordPlace& place, const ordered_json& record, const char* key) {
    const auto found = record.find(key);
    // Only presence is checked here. The caller checks the value's type, so "types": 5 is refused
    // by texts.
    if (found == record.end()) refuse(place, std::string("the key \"") + key + "\" is missing");
    return *found;
}

std::vector<std::string> texts(const RecordPlace& place, const ordered_json& value, const char* key) {
    std::vector<std::string> result;
    if (!read_texts(value, result)) refuse(place, std::string("\"") + key + "\" must be a sequence of text");
    return result;
}

std::string optional_text(const RecordPlace& place, const ordered_json& record, const char* key) {
    const auto found = record.find(key);
    // An absent key gives empty text, but a present key of another type, null included, is
    // refused.
    if (found == record.end()) return {};
    if (!found->is_string()) refuse(place, std::string("\"") + key + "\" must be text");
    return found->get<std::string>();
}

// Every step is a pair [name, flags]; `read_flags` fills the rest from the flags mapping.
template <typename Step>
std::vector<Step> steps(const RecordPlace& place, const ordered_json& value,
                        const std::function<void(Step&, const ordered_json&, const std::string&)>& read_flags) {
    if (!value.is_array()) refuse(place, "\"queries_names\" must be a sequence of steps");
    std::vector<Step> result;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const ordered_json& pair = value[i];
        const std::string where = "step " + std::to_string(i + 1);
        // Each step must be exactly [text, mapping]. ["Поиск", {}] gives a step with every flag
        // false and empty texts, while ["Поиск"] or ["Поиск", null] is refused.
        if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_object())
            refuse(place, where + " must be a pair of a name and a mapping of flags");
        Step step;
        step.name = pair[0].get<std::string>();
        // Step labels count from one and carry the name, so a bad flag in the second step reads:
        // step 2 ("Поиск"): "parsing" must be a truth value.
        read_flags(step, pair[1], where + " (\"" + step.name + "\")");
        result.push_back(std::move(step));
    }
    return result;
}

bool flag(const RecordPlace& place, const ordered_json& flags, const char* key, const std::string& where) {
    const auto found = flags.find(key);
    // A missing flag reads as false; 0 or 1 is refused rather than converted.
    if (found == flags.end()) return false;
    if (!found->is_boolean()) refuse(place, where + ": \"" + key + "\" must be a truth value");
    return found->get<bool>();
}

std::string flag_text(const RecordPlace& place, const ordered_json& flags, const char* key, const std::string& where) {
    const auto found = flags.find(key);
    if (found == flags.end()) return {};
    if (!found->is_string()) refuse(place, where + ": \"" + key + "\" must be text");
    return found->get<std::string>();
}

}  // namespace

ScriptParams ScriptParams::from_record(const RecordPlace& place, const ordered_json& record) {
    // The returned reference is not needed; the call only refuses a non-mapping before any key is
    // looked up.
    record_mapping(place, record);
    ScriptParams params;
    params.query_name = place.name;
    // "types" is read before "queries_names", so a record wrong in both reports only the types.
    params.types = texts(place, required(place, record, "types"), "types");
    params.queries = steps<ScriptStep>(
        place, required(place, record, "queries_names"),
        [&](ScriptStep& step, const ordered_json& flags, const std::string& where) {
            step.is_filter = flag(place, flags, "is_filter", where);
            step.to_attribute = flag(place, flags, "to_attribute", where);
            step.hide_in_menu = flag(place, flags, "hide_in_menu", where);
            step.parsing = flag(place, flags, "parsing", where);
            step.note = flag_text(place, flags, "note", where);
        });
    // "groups_names" may be absent, which leaves no groups, but when present it must be a sequence
    // of text.
    if (const auto found = record.find("groups_names"); found != record.end())
        params.groups = texts(place, *found, "groups_names");
    // The note is kept under the key "description".
    params.note = optional_text(place, record, "description");
    params.icon_path = optional_text(place, record, "icon_path");
    return params;
}

ordered_json ScriptParams::to_record() const {
    ordered_json steps = ordered_json::array();
    for (const ScriptStep& step : queries)
        steps.push_back(ordered_json::array({step.name, ordered_json{{"is_filter", step.is_filter},
                          {"to_attribute", step.to_attribute},
                          {"hide_in_menu", step.hide_in_menu},
                          {"parsing", step.parsing},
                          {"note", step.note}}}));
    // Every key and every flag is written, empty or false ones included, so reading the result
    // back with the same place gives an equal ScriptParams.
    return {{"types", types}, {"queries_names", steps}, {"groups_names", groups}, {"description", note},
            {"icon_path", icon_path}};
}

// A check needs only "queries_names". Each step's "filter" and "note" must be text and are empty
// when absent.
CheckParams CheckParams::from_record(const RecordPlace& place, const ordered_json& record) {
    record_mapping(place, record);
    CheckParams params;
    params.query_name = place.name;
    params.queries = steps<CheckStep>(place, required(place, record, "queries_names"),
                                      [&](CheckStep& step, const ordered_json& flags, const std::string& where) {
                                          step.filter = flag_text(place, flags, "filter", where);
                                          step.note = flag_text(place, flags, "note", where);
                                      });
    return params;
}

ordered_json CheckParams::to_record() const {
    ordered_json steps = ordered_json::array();
    for (const CheckStep& step : queries) steps.push_back(ordered_json::array({step.name, ordered_json{{"filter", step.filter}, {"note", step.note}}}));
    return {{"queries_names", steps}};
}

}  // namespace korval
