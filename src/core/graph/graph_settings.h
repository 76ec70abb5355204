#pragma once
// The graph's view of the one in-memory copy of the settings: references, never copies, so an edit
// in the settings dialog is seen by the graph at once.

#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>

namespace korval {

class UserSettings;

class GraphSettings {
public:
    // `settings`: setting name → value; `fields`: type → filter record; `custom_types`: user-defined
    // type → {"name", "attributes", "preformat"}.
    GraphSettings(nlohmann::ordered_json& settings, nlohmann::ordered_json& fields,
                  nlohmann::ordered_json& custom_types);
    explicit GraphSettings(UserSettings& settings);

    nlohmann::ordered_json& settings() const { return *m_settings; }
    nlohmann::ordered_json& fields() const { return *m_fields; }
    nlohmann::ordered_json& custom_types() const { return *m_custom_types; }
    // The source sections (section name → fields and "SQL") and the scripts (name → record); empty
    // mappings when the graph was made without them.
    const nlohmann::ordered_json& sources() const;
    const nlohmann::ordered_json& scripts() const;
    void set_sources(const nlohmann::ordered_json* sources) { m_sources = sources; }
    void set_scripts(const nlohmann::ordered_json* scripts) { m_scripts = scripts; }

    // A named setting; a missing one reads as its default (null when the setting has none).
    const nlohmann::ordered_json& value(const char* name) const;
    bool flag(const char* name, bool fallback = false) const;
    double number(const char* name, double fallback) const;
    // A text setting; a choice list stands for its first item.
    QString text(const char* name, const QString& fallback = {}) const;

    // Relevance of new edges ("Начальная значимость рёбер").
    double initial_edge_relevance() const;
    // The type filter's "RELEVANCE", when the type has a filter record with one.
    std::optional<double> type_relevance(const QString& type) const;
    bool is_custom_type(const QString& type) const;
    // Attribute names of a user-defined type, in order (empty for other types).
    QStringList custom_type_attributes(const QString& type) const;

private:
    nlohmann::ordered_json* m_settings;
    nlohmann::ordered_json* m_fields;
    nlohmann::ordered_json* m_custom_types;
    const nlohmann::ordered_json* m_sources = nullptr;
    const nlohmann::ordered_json* m_scripts = nullptr;
};

}  // namespace korval
