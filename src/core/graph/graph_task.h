#pragma once
// Background tasks of the graph: the work runs on a worker thread, its result is applied on the
// interface thread. A task names its result type, so a mismatch between work and completion is a
// build error.

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace korval {

class RunControl;
struct MessageRequest;

// What a background task may send to the interface thread while it runs.
class TaskReporter {
public:
    virtual ~TaskReporter() = default;
    virtual void status(const QString& text) = 0;
    virtual void message(const MessageRequest& request) = 0;
};

// The form the host runs: `work` only computes (it gets copies of what it reads) and gives back the
// step that applies its result to the graph on the interface thread (empty: nothing to apply). When
// `work` throws, nothing is applied. Made from a TypedGraphTask.
struct GraphTask {
    std::function<std::function<void()>(TaskReporter&)> work{};
    std::optional<QString> status{};
    // A task that reads documents one by one: the host shows a waiting box with `waiting_text`, the
    // progress reported to `control` and "Отмена"; `work` then ends with RunCancelled when asked to
    // stop, and nothing is applied.
    std::shared_ptr<RunControl> control{};
    QString waiting_text{};
    // What the progress counts ("Обработано объектов"); empty: documents.
    QString progress_label{};
};

template <typename Result>
struct TaskCompletion {
    using type = std::function<void(Result)>;
};
template <>
struct TaskCompletion<void> {
    using type = std::function<void()>;
};

// A task whose work gives a `Result` and whose completion receives it (no argument for void).
template <typename Result>
struct TypedGraphTask {
    using Done = typename TaskCompletion<Result>::type;

    std::function<Result(TaskReporter&)> work{};
    Done done{};
    std::optional<QString> status{};
    std::shared_ptr<RunControl> control{};
    QString waiting_text{};
    QString progress_label{};

    operator GraphTask() && {
        GraphTask task;
        task.work = [work = std::move(work), done = std::move(done)](TaskReporter& reporter) -> std::function<void()> {
            if constexpr (std::is_void_v<Result>) {
                if (work) work(reporter);
                return done;
            } else {
                if (!work) return {};
                Result result = work(reporter);
                if (!done) return {};
                return [done, result = std::move(result)]() mutable { done(std::move(result)); };
            }
        };
        task.status = std::move(status);
        task.control = std::move(control);
        task.waiting_text = std::move(waiting_text);
        task.progress_label = std::move(progress_label);
        return task;
    }
};

}  // namespace korval
