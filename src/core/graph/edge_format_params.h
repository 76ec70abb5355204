#pragma once
// How the line between two ends looks: computed by the model, drawn by the host.

#include "graph/graph_types.h"

#include <QString>

namespace korval {

struct EdgeFormatParams {
    QString text;
    double width = 1.5;
    EdgeColor color;
    // Model edges the line stands for (pairs of inner nodes joined by an edge).
    int count = 1;
    bool operator==(const EdgeFormatParams&) const = default;
};

}  // namespace korval
