#pragma once
// Which attributes of a node the view rules show, under which names and in which order: cards,
// tooltips, exports, reports and the shared-word comparison all start from here.

#include "sources/field_view_rules.h"

#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

namespace korval {

class ModifiedNode;

class NodeView {
public:
    // The attributes to show (name → value): nothing for a group node; otherwise the attributes with a
    // value (or named among the default fields that no hide pattern names), regrouped, merged,
    // filtered and ordered by the rules.
    static nlohmann::ordered_json get_visual_data(const ModifiedNode& node, const FieldViewRules& rules,
                                                  const QStringList& default_fields = {});
    static nlohmann::ordered_json get_visual_data(const nlohmann::ordered_json& data, bool group,
                                                  const FieldViewRules& rules, const QStringList& default_fields = {});

    // An attribute matching a group's pattern is shown as group name + "(" + name + ")" (once per
    // group it matches), unless its name is the group's name.
    static nlohmann::ordered_json grouped_keys(const std::vector<std::pair<QString, FieldPatterns>>& groups,
                                               const nlohmann::ordered_json& data);
    // The attributes matching an entry's patterns become one attribute of the entry's name, their
    // values joined by the separator, in the place of the first of them.
    static nlohmann::ordered_json merged_keys(const std::vector<std::pair<QString, FieldPatterns>>& merged,
                                              const QString& separator, const nlohmann::ordered_json& data);
    static nlohmann::ordered_json hide_fields(const FieldPatterns& patterns, const nlohmann::ordered_json& data);
    // The attributes matching each pattern in turn come first, each group in its current order.
    static nlohmann::ordered_json sorted_fields(const FieldPatterns& patterns, const nlohmann::ordered_json& data);
};

// Python-like truth of an attribute value: null, false, 0, "" and empty containers count as empty.
bool has_value(const nlohmann::ordered_json& value);

}  // namespace korval
