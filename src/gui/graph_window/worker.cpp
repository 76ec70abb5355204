/*
 * Runs a GraphTask on a thread pool and reports the outcome through a WorkerSignals carrier. Each
 * run emits result, cancelled or error, and then finished. Progress text and messages go out as
 * signals. runnable wraps a shared Worker so the pool keeps it alive while it runs.
 */
#include "graph_window/worker.h"

#include "app_shell/logger.h"
#include "common/run_control.h"

#include <typeinfo>

namespace korval {

Worker::Worker(GraphTask task, QObject* carrier_parent)
    : m_task(std::move(task)), m_signals(new WorkerSignals(carrier_parent)) {}

void Worker::run() {
    m_started = true;
    try {
        // The task's return value is stored in m_apply before result is emitted, so a handler of
        // result can read it.
        if (m_task.work) m_apply = m_task.work(*this);
        Q_EMIT m_signals->result();
    } catch (const RunCancelled&) {
        log().info("Worker stopped at the user's request");
        Q_EMIT m_signals->cancelled();
    } catch (const std::exception& failure) {
        log().error(percent_format("Worker error: %s", {failure.what()}));
        // typeid(...).name() is implementation-defined, often a mangled name, and it names the
        // dynamic type of the exception.
        const std::string kind = typeid(failure).name();
        log().debug(percent_format("Worker failure of kind %s: %s", {kind, failure.what()}));
        Q_EMIT m_signals->error(QString::fromStdString(kind), QString::fromUtf8(failure.what()), QString());
    } catch (...) {
        log().error("Worker error: unknown failure");
        Q_EMIT m_signals->error(QStringLiteral("unknown"), QString(), QString());
    }
    // Emitted on every path, after whichever of result, cancelled or error was sent.
    Q_EMIT m_signals->finished();
}

void Worker::status(const QString& text) { Q_EMIT m_signals->status(text); }

void Worker::message(const MessageRequest& request) { Q_EMIT m_signals->message(request.title, request.text); }

QRunnable* Worker::runnable(std::shared_ptr<Worker> worker) {
    // The lambda holds a shared_ptr to the worker, so the worker lives at least until run returns.
    // The runnable from QRunnable::create is auto-deleted by the pool.
    return QRunnable::create([worker = std::move(worker)] { worker->run(); });
}

}  // namespace korval
