#pragma once
// The signals one background task sends to the graph window. Each task has its own carrier, made on
// the window's thread, so its signals reach slots on that thread in the order they were sent.

#include <QObject>
#include <QString>

namespace korval {

class WorkerSignals : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

Q_SIGNALS:
    // Always the last signal of a task.
    void finished();
    // The task failed: the kind of failure, its text and a trace.
    void error(const QString& kind, const QString& value, const QString& trace);
    // The task succeeded; the window takes the value from the task.
    void result();
    // The task stopped at the user's request; it has no result.
    void cancelled();
    // Declared for tasks that count their progress; nothing sends it yet.
    void progress(int value);
    void message(const QString& title, const QString& text);
    void status(const QString& text);
};

}  // namespace korval
