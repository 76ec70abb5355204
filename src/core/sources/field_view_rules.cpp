/*
 * Compiles the "node_view" setting into FieldViewRules and checks a stored setting for parts of
 * the wrong kind. Each pattern text is anchored at the start of a name and compiled once; a
 * pattern that does not compile is logged and kept as one that matches nothing. from_json reads
 * the same keys that node_view_problems checks, but it quietly falls back to defaults where the
 * checker writes a message. of_setting keeps the last compiled rules per thread, keyed on the
 * whole JSON value.
 */
#include "sources/field_view_rules.h"

#include "app_shell/logger.h"
#include "common/json_text.h"
#include "extraction/regex_dialect.h"

namespace korval {

using nlohmann::ordered_json;
namespace keys = node_view_keys;

FieldPattern::FieldPattern(const QString& text) : m_text(text) {
    try {
        // "\A(?:text)" anchors the pattern only at the start, so "tel" matches "telephone"; the
        // group keeps an alternation such as "a|b" inside the anchor.
        m_expression = compiled_expression(QStringLiteral("\\A(?:") + normalize_expression(text) + QLatin1Char(')'));
        m_valid = true;
    } catch (const ExpressionError& error) {
        // m_valid stays false, so matches() returns false for every name.
        log().warning("Field pattern " + text.toStdString() + " is not a valid expression: " + error.what());
    }
}

bool FieldPattern::matches(const QString& name) const { return m_valid && m_expression.match(name).hasMatch(); }

bool matches_any(const FieldPatterns& patterns, const QString& name) {
    for (const FieldPattern& pattern : patterns)
        if (pattern.matches(name)) return true;
    return false;
}

namespace {

const ordered_json* json_find(const ordered_json& object, const char* key) {
    if (!object.is_object()) return nullptr;
    const auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

FieldPatterns patterns_of(const ordered_json* value) {
    FieldPatterns patterns;
    // A value that is neither text nor an array gives no patterns.
    if (!value) return patterns;
    if (value->is_string()) {
        patterns.emplace_back(json_text(*value));
    } else if (value->is_array()) {
        // Null items are skipped; any other item is passed through json_text, even if it is not
        // text.
        for (const ordered_json& item : *value)
            if (!item.is_null()) patterns.emplace_back(json_text(item));
    }
    return patterns;
}

std::vector<std::pair<QString, FieldPatterns>> named_patterns(const ordered_json* value) {
    std::vector<std::pair<QString, FieldPatterns>> entries;
    if (!value || !value->is_object()) return entries;
    // ordered_json keeps the setting's key order, so groups and merged fields follow the order in
    // which they were written.
    for (const auto& item : value->items()) entries.emplace_back(QString::fromStdString(item.key()), patterns_of(&item.value()));
    return entries;
}

}  // namespace

FieldViewRules FieldViewRules::from_json(const ordered_json& node_view) {
    FieldViewRules rules;
    rules.groups = named_patterns(json_find(node_view, keys::VIEW_GROUPS));
    rules.merged_fields = named_patterns(json_find(node_view, keys::VIEW_MERGED));
    rules.hide_fields = patterns_of(json_find(node_view, keys::VIEW_HIDE));
    rules.sorting_fields = patterns_of(json_find(node_view, keys::VIEW_SORTING));
    // A separator that is not text leaves the default "\n".
    if (const ordered_json* separator = json_find(node_view, keys::VIEW_SEPARATOR); separator && separator->is_string())
        rules.separator = json_text(*separator);
    return rules;
}

std::shared_ptr<const FieldViewRules> FieldViewRules::of_setting(const ordered_json& node_view) {
    // Shared words are computed for every new link: compiling the patterns each time would dominate.
    thread_local ordered_json cached_value;
    thread_local std::shared_ptr<const FieldViewRules> cached_rules;
    // Only one value is cached per thread, so alternating between two settings recompiles on every
    // switch; comparing the JSON costs far less than compiling.
    if (!cached_rules || cached_value != node_view) {
        cached_rules = std::make_shared<const FieldViewRules>(from_json(node_view));
        cached_value = node_view;
    }
    return cached_rules;
}

namespace {

// Field patterns are stored as a sequence of text; one text is read as a single pattern.
bool are_patterns(const ordered_json& value) {
    if (value.is_string()) return true;
    if (!value.is_array()) return false;
    for (const ordered_json& item : value)
        if (!item.is_string()) return false;
    return true;
}

}  // namespace

std::vector<std::string> node_view_problems(const ordered_json& node_view) {
    std::vector<std::string> problems;
    // A setting that is not a mapping yields this single message and no further checks.
    if (!node_view.is_object()) {
        problems.emplace_back("Section \"node_view\": the setting is not a mapping");
        return problems;
    }
    const auto refuse = [&](const char* part, const std::string& what) {
        problems.push_back(std::string("Section \"node_view\", record \"") + part + "\": " + what);
    };
    // groups and merged_fields must be mappings whose entries are each a text or a sequence of
    // text; each bad entry gets its own message.
    for (const char* part : {keys::VIEW_GROUPS, keys::VIEW_MERGED}) {
        const ordered_json* value = json_find(node_view, part);
        if (!value) continue;
        if (!value->is_object()) {
            refuse(part, "must be a mapping of names to field patterns");
            continue;
        }
        for (const auto& item : value->items())
            if (!are_patterns(item.value()))
                refuse(part, "the entry \"" + item.key() + "\" must be a sequence of text");
    }
    // A single text is accepted here too and is read as one pattern.
    for (const char* part : {keys::VIEW_HIDE, keys::VIEW_SORTING})
        if (const ordered_json* value = json_find(node_view, part); value && !are_patterns(*value))
            refuse(part, "must be a sequence of text");
    if (const ordered_json* separator = json_find(node_view, keys::VIEW_SEPARATOR); separator && !separator->is_string())
        refuse(keys::VIEW_SEPARATOR, "must be text");
    return problems;
}

}  // namespace korval
