#pragma once
// One background task of a graph window: the model's GraphTask run on the window's thread pool.
// Its status texts and message requests travel through its own carrier, never through another task's.

#include "graph/graph_types.h"
#include "graph_window/worker_signals.h"

#include <QRunnable>

#include <atomic>
#include <functional>
#include <memory>

namespace korval {

class Worker : public TaskReporter {
public:
    // Made on the window's thread; `carrier_parent` owns the carrier (the window).
    Worker(GraphTask task, QObject* carrier_parent);

    WorkerSignals* signals() const { return m_signals; }
    GraphTask& task() { return m_task; }
    // What applies the result of a task that succeeded (taken on the window's thread after `result`;
    // empty: nothing to apply).
    std::function<void()> take_result() { return std::move(m_apply); }

    // Runs the task on the calling thread and sends the signals; never throws.
    void run();
    // Whether run() has begun (a task still queued has not).
    bool started() const { return m_started.load(); }

    // TaskReporter: from inside the task.
    void status(const QString& text) override;
    void message(const MessageRequest& request) override;

    // A runnable for the thread pool that keeps the worker alive while it runs.
    static QRunnable* runnable(std::shared_ptr<Worker> worker);

private:
    GraphTask m_task;
    WorkerSignals* m_signals;
    std::function<void()> m_apply;
    std::atomic_bool m_started = false;
};

}  // namespace korval
