#pragma once
// Small value types of the graph model and its host contract.

#include "app_shell/path_parameters.h"
#include "common/position.h"
#include "graph/graph_task.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>

namespace korval {

// Passed with every status text.
enum class StatusCode { WHITE = 0, YELLOW = 1, RED = 2, GREEN = 3 };

// Which data wins when attributes are merged into a node.
enum class RelevancePolicy { MAX, OLD, NEW };

// The arguments of add_node beside the name. A null meta, data or extra mapping means "not given".
struct NodeInit {
    std::optional<Position> position{};
    nlohmann::ordered_json meta{};
    nlohmann::ordered_json data{};
    bool visualize = true;
    nlohmann::ordered_json extra{};
    bool autofill = true;
};

// The arguments of add_attributes beside the node and the attributes.
struct AttributeOptions {
    bool overwrite = false;
    // A caller's names, kept in step when the merge renames or removes the node.
    QStringList* nodes_names = nullptr;
    bool change_meta = true;
    bool autofill = true;
    RelevancePolicy relevance_policy = RelevancePolicy::MAX;
};

// What add_edge gives back: the label, whether a group node is at one end, the edge's data.
struct EdgeResult {
    QString text;
    bool group_edge = false;
    nlohmann::ordered_json data;
};

struct EdgeColor {
    int red = 100;
    int green = 100;
    int blue = 250;
    bool operator==(const EdgeColor&) const = default;
};

// A question or message for the user; absent button texts are not shown.
struct MessageRequest {
    QString title;
    QString text;
    std::optional<QString> yes;
    std::optional<QString> no;
    std::optional<QString> action;
};

}  // namespace korval
