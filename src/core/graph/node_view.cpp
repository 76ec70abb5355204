/*
 * Turns a node's attribute object into the name→value set a view shows. get_visual_data keeps the
 * attributes that have a value or are non-hidden default fields. It then passes them through up to
 * four stages in a fixed order: grouping renames, merging, hiding, sorting. Each stage builds a
 * new ordered object from the previous stage's result. Because hiding runs after grouping and
 * merging, hide patterns are matched against the renamed and merged keys, not the original ones.
 */
#include "graph/node_view.h"

#include "graph/json_values.h"
#include "graph/modified_node.h"

#include <QSet>

namespace korval {

using nlohmann::ordered_json;

// Numbers are compared as doubles, so 0, 0u and 0.0 all count as empty; any type not listed counts
// as having a value.
bool has_value(const ordered_json& value) {
    switch (value.type()) {
    case ordered_json::value_t::null:
        return false;
    case ordered_json::value_t::boolean:
        return value.get<bool>();
    case ordered_json::value_t::number_integer:
    case ordered_json::value_t::number_unsigned:
    case ordered_json::value_t::number_float:
        return value.get<double>() != 0.0;
    case ordered_json::value_t::string:
        return !value.get_ref<const std::string&>().empty();
    case ordered_json::value_t::binary:
        return !value.get_binary().empty();
    case ordered_json::value_t::array:
    case ordered_json::value_t::object:
        return !value.empty();
    default:
        return true;
    }
}

ordered_json NodeView::get_visual_data(const ModifiedNode& node, const FieldViewRules& rules,
                                       const QStringList& default_fields) {
    return get_visual_data(node.data(), node.is_group(), rules, default_fields);
}

ordered_json NodeView::get_visual_data(const ordered_json& data, bool group, const FieldViewRules& rules,
                                       const QStringList& default_fields) {
    ordered_json shown = ordered_json::object();
    // A group node or non-object data yields an empty object, not null, so callers can always
    // iterate the result.
    if (group || !data.is_object()) return shown;

    QSet<QString> defaults;
    // A default field is left out only when a hide pattern's literal text equals it ignoring case;
    // pattern.matches is not used here, so a wildcard pattern does not remove a default. Example:
    // pattern text "Размер" drops the default "размер".
    for (const QString& field : default_fields) {
        bool hidden = false;
        for (const FieldPattern& pattern : rules.hide_fields)
            if (pattern.text().toLower() == field.toLower()) hidden = true;
        if (!hidden) defaults.insert(field);
    }
    for (const auto& item : data.items())
        if (has_value(item.value()) || defaults.contains(qtext(item.key()))) shown[item.key()] = item.value();

    if (!rules.groups.empty()) shown = grouped_keys(rules.groups, shown);
    if (!rules.merged_fields.empty()) shown = merged_keys(rules.merged_fields, rules.separator, shown);
    if (!rules.hide_fields.empty()) shown = hide_fields(rules.hide_fields, shown);
    if (!rules.sorting_fields.empty()) shown = sorted_fields(rules.sorting_fields, shown);
    return shown;
}

ordered_json NodeView::grouped_keys(const std::vector<std::pair<QString, FieldPatterns>>& groups,
                                    const ordered_json& data) {
    ordered_json result = ordered_json::object();
    for (const auto& item : data.items()) {
        const QString name = qtext(item.key());
        bool replaced = false;
        for (const auto& [group, patterns] : groups) {
            // An attribute matching two groups appears twice, for example "A(x)" and "B(x)", and
            // its plain key "x" is dropped.
            if (name == group || !matches_any(patterns, name)) continue;
            result[utf8(group + QLatin1Char('(') + name + QLatin1Char(')'))] = item.value();
            replaced = true;
        }
        // Unmatched attributes keep their name and their place in the order.
        if (!replaced) result[item.key()] = item.value();
    }
    return result;
}

ordered_json NodeView::merged_keys(const std::vector<std::pair<QString, FieldPatterns>>& merged,
                                   const QString& separator, const ordered_json& data) {
    ordered_json current = data;
    // Entries apply one after another, each to the previous entry's output, so a later entry can
    // merge a key that an earlier one produced.
    for (const auto& [merged_name, patterns] : merged) {
        ordered_json result = ordered_json::object();
        QStringList values;
        bool placed = false;
        const std::string target = utf8(merged_name);
        for (const auto& item : current.items()) {
            if (!matches_any(patterns, qtext(item.key()))) {
                // A non-matching attribute already named like the target is kept only until the
                // first match is placed; its slot is then overwritten by the merged value, and one
                // seen later is dropped.
                if (item.key() != target || !placed) result[item.key()] = item.value();
                continue;
            }
            values.push_back(json_text(item.value()));
            if (!placed) {
                // The placeholder fixes the merged attribute at the first match's position;
                // reassigning an existing ordered_json key keeps that position.
                result[target] = "";
                placed = true;
            }
        }
        // Example: matches "a"="1" then "b"="2" with separator ", " give target = "1, 2" where "a"
        // stood; values are rendered with json_text.
        if (placed) result[target] = utf8(values.join(separator));
        current = std::move(result);
    }
    return current;
}

ordered_json NodeView::hide_fields(const FieldPatterns& patterns, const ordered_json& data) {
    ordered_json result = ordered_json::object();
    for (const auto& item : data.items())
        if (!matches_any(patterns, qtext(item.key()))) result[item.key()] = item.value();
    return result;
}

ordered_json NodeView::sorted_fields(const FieldPatterns& patterns, const ordered_json& data) {
    ordered_json result = ordered_json::object();
    QSet<QString> taken;
    // Patterns form the outer loop, so pattern order decides the output order. A key matching
    // several patterns goes with the first of them, and `taken` keeps it from being copied twice.
    for (const FieldPattern& pattern : patterns)
        for (const auto& item : data.items()) {
            const QString name = qtext(item.key());
            if (!taken.contains(name) && pattern.matches(name)) {
                result[item.key()] = item.value();
                taken.insert(name);
            }
        }
    // Keys no pattern matched follow in their original order.
    for (const auto& item : data.items())
        if (!taken.contains(qtext(item.key()))) result[item.key()] = item.value();
    return result;
}

}  // namespace korval
