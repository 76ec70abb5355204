/*
 * Compiles the field-name patterns of a node view setting into ready-to-use rules. Each pattern
 * text is normalized, anchored at the start of the name and compiled once. An invalid pattern is
 * logged and then matches nothing. from_json reads groups and merged fields as ordered
 * name-to-patterns lists, hide and sorting fields as plain pattern lists, and an optional
 * separator; of_setting keeps the last result per thread and rebuilds it only when the setting
 * changes.
 */
#include "graph/field_view_rules.h"

#include "app_shell/logger.h"
#include "extraction/regex_dialect.h"
#include "graph/graph_texts.h"
#include "graph/json_values.h"

namespace korval {

using nlohmann::ordered_json;
namespace keys = graph_file_keys;

FieldPattern::FieldPattern(const QString& text) : m_text(text) {
    try {
        // The text is wrapped as \A(?:…) so it must match from the first character of the name; no
        // end anchor is added here, so a pattern also matches names that merely begin with it.
        m_expression = compiled_expression(QStringLiteral("\\A(?:") + normalize_expression(text) + QLatin1Char(')'));
        m_valid = true;
    } catch (const ExpressionError& error) {
        // m_valid stays false here, so matches() answers false for every name.
        log().warning("Field pattern " + utf8(text) + " is not a valid expression: " + error.what());
    }
}

bool FieldPattern::matches(const QString& name) const { return m_valid && m_expression.match(name).hasMatch(); }

bool matches_any(const FieldPatterns& patterns, const QString& name) {
    for (const FieldPattern& pattern : patterns)
        if (pattern.matches(name)) return true;
    return false;
}

namespace {

// A string gives one pattern and an array one per non-null item; a null pointer or any other JSON
// type gives an empty list.
FieldPatterns patterns_of(const ordered_json* value) {
    FieldPatterns patterns;
    if (!value) return patterns;
    if (value->is_string()) {
        patterns.emplace_back(json_text(*value));
    } else if (value->is_array()) {
        for (const ordered_json& item : *value)
            if (!item.is_null()) patterns.emplace_back(json_text(item));
    }
    return patterns;
}

// Keys keep the object's order, each paired with the patterns of its value; anything but an object
// yields no entries.
std::vector<std::pair<QString, FieldPatterns>> named_patterns(const ordered_json* value) {
    std::vector<std::pair<QString, FieldPatterns>> entries;
    if (!value || !value->is_object()) return entries;
    for (const auto& item : value->items()) entries.emplace_back(qtext(item.key()), patterns_of(&item.value()));
    return entries;
}

}  // namespace

FieldViewRules FieldViewRules::from_json(const ordered_json& node_view) {
    FieldViewRules rules;
    rules.groups = named_patterns(json_find(node_view, keys::VIEW_GROUPS));
    rules.merged_fields = named_patterns(json_find(node_view, keys::VIEW_MERGED));
    rules.hide_fields = patterns_of(json_find(node_view, keys::VIEW_HIDE));
    rules.sorting_fields = patterns_of(json_find(node_view, keys::VIEW_SORTING));
    // A separator that is missing or not a string leaves the default of FieldViewRules.
    if (const ordered_json* separator = json_find(node_view, keys::VIEW_SEPARATOR); separator && separator->is_string())
        rules.separator = json_text(*separator);
    return rules;
}

std::shared_ptr<const FieldViewRules> FieldViewRules::of_setting(const ordered_json& node_view) {
    // Shared words are computed for every new link: compiling the patterns each time would dominate.
    thread_local ordered_json cached_value;
    thread_local std::shared_ptr<const FieldViewRules> cached_rules;
    // The JSON equality test is cheaper than recompiling every pattern; callers keep their
    // shared_ptr, so rules handed out earlier stay valid after the cache is replaced.
    if (!cached_rules || cached_value != node_view) {
        cached_rules = std::make_shared<const FieldViewRules>(from_json(node_view));
        cached_value = node_view;
    }
    return cached_rules;
}

}  // namespace korval
