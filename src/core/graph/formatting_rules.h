#pragma once
// The formatting rules of the settings: each a pair [relevance threshold, neighbour-count threshold]
// that decides how a node looks and which of its links are short in layouts.

#include <QString>

namespace korval {

class GraphSettings;

struct FormattingRule {
    double relevance = 1.0;
    double neighbors = 2.0;
};

// The rule stored under `name`; `fallback` when the setting is missing or not such a pair.
FormattingRule formatting_rule(const GraphSettings& settings, const char* name, FormattingRule fallback);

// The rules with their defaults.
FormattingRule dim_icon_rule(const GraphSettings& settings);         // [1.0, 2]
FormattingRule highlight_label_rule(const GraphSettings& settings);  // [1.0, 0]
FormattingRule shrink_icon_rule(const GraphSettings& settings);      // [0.75, 2]
FormattingRule hide_label_rule(const GraphSettings& settings);       // [1.0, 2]
FormattingRule short_link_rule(const GraphSettings& settings);       // [1.0, 2]

}  // namespace korval
