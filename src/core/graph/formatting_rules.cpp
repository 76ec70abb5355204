/*
 * Reads each formatting rule from the settings as a [relevance, neighbours] pair, with its own
 * default for every rule.
 */
#include "graph/formatting_rules.h"

#include "graph/graph_settings.h"
#include "graph/graph_texts.h"
#include "graph/json_values.h"

namespace korval {

FormattingRule formatting_rule(const GraphSettings& settings, const char* name, FormattingRule fallback) {
    const nlohmann::ordered_json& value = settings.value(name);
    // Anything but an array of at least two items gives the whole fallback; otherwise each item is
    // read with the matching fallback field as its default, and items past the second are ignored.
    if (!value.is_array() || value.size() < 2) return fallback;
    return FormattingRule{json_number(value[0], fallback.relevance), json_number(value[1], fallback.neighbors)};
}

FormattingRule dim_icon_rule(const GraphSettings& settings) {
    return formatting_rule(settings, graph_settings::DIM_ICON, {1.0, 2.0});
}
FormattingRule highlight_label_rule(const GraphSettings& settings) {
    return formatting_rule(settings, graph_settings::HIGHLIGHT_LABEL, {1.0, 0.0});
}
FormattingRule shrink_icon_rule(const GraphSettings& settings) {
    return formatting_rule(settings, graph_settings::SHRINK_ICON, {0.75, 2.0});
}
FormattingRule hide_label_rule(const GraphSettings& settings) {
    return formatting_rule(settings, graph_settings::HIDE_LABEL, {1.0, 2.0});
}
FormattingRule short_link_rule(const GraphSettings& settings) {
    return formatting_rule(settings, graph_settings::SHORT_LINK, {1.0, 2.0});
}

}  // namespace korval
