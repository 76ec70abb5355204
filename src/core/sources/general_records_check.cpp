/*
 * Reports, as text messages, the settings records that their typed readers refuse, without
 * changing the settings. Each section that is present is walked record by record, and each reader
 * call runs inside Problems::attempt. That turns a SettingsValidationError into one message and
 * goes on, so one bad record never hides the next. An absent "register", "templates",
 * "quick_panel" or "node_view" section gives no message, while a section of the wrong shape gives
 * one message for the whole section. stored_record_problems lists the query-record problems first,
 * then the general ones.
 */
#include "sources/general_records_check.h"

#include "app_shell/source_settings.h"
#include "app_shell/user_settings.h"
#include "sources/field_view_rules.h"
#include "sources/node_type_settings.h"
#include "sources/query_records_check.h"
#include "sources/setting_function.h"
#include "sources/template_settings.h"

namespace korval {

using nlohmann::ordered_json;

namespace {

// Collects messages in the order they arise; one instance lives for a single
// general_record_problems call.
class Problems {
public:
    template <typename Read>
    void attempt(const Read& read) {
        // Only SettingsValidationError is turned into a message; any other exception leaves
        // general_record_problems.
        try {
            read();
        } catch (const SettingsValidationError& error) {
            m_texts.emplace_back(error.what());
        }
    }
    void add(std::string text) { m_texts.push_back(std::move(text)); }
    // Moves the messages out, leaving the collector emptied, so it is called once, at the end.
    std::vector<std::string> take() { return std::move(m_texts); }

private:
    std::vector<std::string> m_texts;
};

// Null for a non-object or an absent key, which lets callers skip a missing section silently.
const ordered_json* find(const ordered_json& object, const char* key) {
    if (!object.is_object()) return nullptr;
    const auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

void check_register(const ordered_json& value, Problems& problems) {
    // Keyed by name; a sequence of records that carry their "name" is read as well.
    if (value.is_object()) {
        // The mapping key is handed over as the record's name, since these records need not carry
        // one.
        for (const auto& [name, record] : value.items())
            problems.attempt([&] { RegisterSettings::from_record(name, record); });
    } else if (value.is_array()) {
        for (const ordered_json& record : value) problems.attempt([&] { RegisterSettings::from_json(record); });
    } else {
        problems.add("Section \"register\": the setting is not a mapping of records");
    }
}

template <typename Record>
void check_sequence(const char* section, const ordered_json& value, Problems& problems) {
    if (!value.is_array()) {
        problems.add(std::string("Section \"") + section + "\": the setting is not a sequence of records");
        return;
    }
    // The reader gets the one-based position, so the third record of a sequence is passed 3.
    for (std::size_t i = 0; i < value.size(); ++i) problems.attempt([&] { Record::from_json(value[i], i + 1); });
}

void check_types(const char* section, const ordered_json& value, Problems& problems) {
    if (!value.is_object()) {
        problems.add(std::string("Section \"") + section + "\": the setting is not a mapping of object types");
        return;
    }
    // The place names the section and the type, with its middle part left empty.
    for (const auto& [name, record] : value.items())
        problems.attempt([&] { NodeTypeSettings::from_record(RecordPlace{section, {}, name}, record); });
}

}  // namespace

std::vector<std::string> general_record_problems(const ordered_json& settings, const ordered_json& fields,
                                                 const ordered_json& custom_types) {
    Problems problems;
    // The order of these checks is the order of the messages returned.
    if (const ordered_json* value = find(settings, "register")) check_register(*value, problems);
    if (const ordered_json* value = find(settings, "templates"))
        check_sequence<TemplateSettings>("templates", *value, problems);
    if (const ordered_json* value = find(settings, "quick_panel"))
        check_sequence<SettingFunction>("quick_panel", *value, problems);
    // Node-view rules have their own checker; its messages are appended unchanged.
    if (const ordered_json* value = find(settings, "node_view"))
        for (std::string& problem : node_view_problems(*value)) problems.add(std::move(problem));
    // Unlike the sections above, these two are always checked, so a null or missing `fields` still
    // yields one "not a mapping" message.
    check_types("fields", fields, problems);
    check_types("custom_types", custom_types, problems);
    return problems.take();
}

std::vector<std::string> stored_record_problems(const UserSettings& settings) {
    // Query-record problems come first in the combined list.
    std::vector<std::string> problems = query_record_problems(settings.sources(), settings.scripts(), settings.checks());
    for (std::string& problem : general_record_problems(settings.settings(), settings.fields(), settings.custom_types()))
        problems.push_back(std::move(problem));
    return problems;
}

}  // namespace korval
