/*
 * Reads the graph's settings through pointers to JSON objects owned elsewhere, so edits made to
 * them are seen at once. Named settings fall back to their defaults, and typed readers turn values
 * into booleans, numbers or text. Type lookups read the filter records and the user-defined types.
 * The source sections and scripts are attached only when the settings come from UserSettings;
 * otherwise they read as a shared empty mapping.
 */
#include "graph/graph_settings.h"

#include "app_shell/setting_names.h"
#include "app_shell/user_settings.h"
#include "graph/graph_texts.h"
#include "graph/json_values.h"

namespace korval {

using nlohmann::ordered_json;

GraphSettings::GraphSettings(ordered_json& settings, ordered_json& fields, ordered_json& custom_types)
    : m_settings(&settings), m_fields(&fields), m_custom_types(&custom_types) {}

// Only this constructor attaches sources and scripts. The three-argument one leaves them null
// until set_sources or set_scripts is called.
GraphSettings::GraphSettings(UserSettings& settings)
    : GraphSettings(settings.settings(), settings.fields(), settings.custom_types()) {
    m_sources = &settings.sources();
    m_scripts = &settings.scripts();
}

namespace {
const ordered_json& empty_mapping() {
    // A function-local static is built once, so the returned reference stays valid after the call.
    static const ordered_json empty = ordered_json::object();
    return empty;
}
}  // namespace

const ordered_json& GraphSettings::sources() const { return m_sources ? *m_sources : empty_mapping(); }

const ordered_json& GraphSettings::scripts() const { return m_scripts ? *m_scripts : empty_mapping(); }

// A missing setting reads as default_setting(name).
const ordered_json& GraphSettings::value(const char* name) const {
    const ordered_json* found = json_find(*m_settings, name);
    return found ? *found : default_setting(name);
}

bool GraphSettings::flag(const char* name, bool fallback) const { return json_truth(value(name), fallback); }

double GraphSettings::number(const char* name, double fallback) const { return json_number(value(name), fallback); }

QString GraphSettings::text(const char* name, const QString& fallback) const {
    const ordered_json& found = value(name);
    // A choice list stands for its first item, and an empty list or a null value gives the
    // fallback. For example, ["A", "B"] reads as "A".
    if (found.is_array()) return found.empty() ? fallback : json_text(found.front());
    return found.is_null() ? fallback : json_text(found);
}

double GraphSettings::initial_edge_relevance() const { return number(graph_settings::INITIAL_EDGE_RELEVANCE, 0.49); }

std::optional<double> GraphSettings::type_relevance(const QString& type) const {
    const ordered_json* record = json_find(*m_fields, utf8(type));
    if (!record) return std::nullopt;
    const ordered_json* relevance = json_find(*record, graph_keys::RELEVANCE);
    // A type with no filter record, or a RELEVANCE that is not a number, gives no value.
    if (!relevance || !relevance->is_number()) return std::nullopt;
    return relevance->get<double>();
}

bool GraphSettings::is_custom_type(const QString& type) const {
    // An empty type is never custom and is not looked up.
    return !type.isEmpty() && json_find(*m_custom_types, utf8(type)) != nullptr;
}

QStringList GraphSettings::custom_type_attributes(const QString& type) const {
    QStringList names;
    const ordered_json* record = json_find(*m_custom_types, utf8(type));
    if (!record) return names;
    const ordered_json* attributes = json_find(*record, "attributes");
    if (!attributes) return names;
    // Older files list the names; current ones map each name to its fill functions.
    if (attributes->is_object())
        for (const auto& item : attributes->items()) names.push_back(qtext(item.key()));
    else if (attributes->is_array())
        for (const ordered_json& name : *attributes) names.push_back(json_text(name));
    return names;
}

}  // namespace korval
