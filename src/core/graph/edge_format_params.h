#pragma once
// The look of the line between two visible ends: width and colour by relevance, the number of model
// links the line stands for (a group end stands for its members) and the text of its label.

#include "graph/graph_types.h"

#include <QString>

#include <optional>

namespace korval {

class GraphData;

struct EdgeFormatParams {
    QString text;
    double width = 1.5;
    EdgeColor color;
    int count = 1;
};

namespace edge_style_settings {
inline constexpr const char* HIGH_BOUND = "Граница высокорелевантной информации";
inline constexpr const char* LOW_BOUND = "Граница низкорелевантной информации";
}  // namespace edge_style_settings

// `text` absent or empty: the link's own text (for a group end, the distinct parts of its member links' texts).
EdgeFormatParams format_edge_params(const GraphData& graph, const QString& first, const QString& second,
                                    const std::optional<QString>& text = {});

}  // namespace korval
