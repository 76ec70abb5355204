#include "app/background_run.h"

#include "app/waiting_box.h"
#include "app_shell/logger.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>

#include <atomic>
#include <thread>

namespace korval {

RunResult run_beside_interface(WaitingBox& box, RunControl& control, const std::function<void()>& work) {
    QEventLoop loop;
    control.set_progress([&box](int done, int total, const QString&) { box.post_progress(done, total); });
    box.set_cancel([&control] { control.cancel(); });

    RunResult result;
    std::atomic_bool finished = false;
    std::thread worker([&] {
        try {
            work();
        } catch (const RunCancelled&) {
            result.outcome = RunOutcome::Cancelled;
        } catch (const std::exception& e) {
            result.outcome = RunOutcome::Failed;
            result.error = QString::fromUtf8(e.what());
        } catch (...) {
            result.outcome = RunOutcome::Failed;
            result.error = QStringLiteral("unknown failure");
        }
        finished = true;
        QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
    });
    loop.exec();
    if (!finished) {
        // The loop was ended from outside (the application is quitting): stop the run and wait.
        log().info("Stopping a run: the application is quitting");
        result.quitting = true;
        control.cancel();
    }
    worker.join();
    control.set_progress({});
    box.set_cancel({});
    // A run whose work ended before a stop request took effect counts as done.
    return result;
}

}  // namespace korval
