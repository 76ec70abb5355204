#pragma once
// Small value types of the graph model and its host contract.

#include "app_shell/path_parameters.h"
#include "common/position.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <any>
#include <functional>
#include <memory>
#include <optional>

namespace korval {

class RunControl;

// Passed with every status text.
enum class StatusCode { WHITE = 0, YELLOW = 1, RED = 2, GREEN = 3 };

// Which data wins when attributes are merged into a node.
enum class RelevancePolicy { MAX, OLD, NEW };

// The arguments of add_node beside the name. A null meta, data or extra mapping means "not given".
struct NodeInit {
    std::optional<Position> position;
    nlohmann::ordered_json meta;
    nlohmann::ordered_json data;
    bool visualize = true;
    nlohmann::ordered_json extra;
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

// What a background task may send to the interface thread while it runs.
class TaskReporter {
public:
    virtual ~TaskReporter() = default;
    virtual void status(const QString& text) = 0;
    virtual void message(const MessageRequest& request) = 0;
};

// A background task: `work` only computes (it gets copies of what it reads); `done` applies the
// result to the graph on the interface thread and is not called when `work` fails.
struct GraphTask {
    std::function<std::any(TaskReporter&)> work;
    std::function<void(std::any)> done;
    std::optional<QString> status;
    // A task that reads documents one by one: the host shows a waiting box with `waiting_text`, the
    // progress reported to `control` and "Отмена"; `work` then ends with RunCancelled when asked to
    // stop, and `done` is not called.
    std::shared_ptr<RunControl> control;
    QString waiting_text;
};

}  // namespace korval
