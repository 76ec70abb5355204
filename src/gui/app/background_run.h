#pragma once
// Long work of the interface thread moved beside it: the work runs on a thread of its own while the
// interface keeps handling events (painting, the waiting box's "Отмена"), and the caller gets back
// how it ended. Failures and stop requests are caught on the working thread and handed back as
// values; nothing is thrown across threads.

#include "common/run_control.h"

#include <QString>

#include <functional>

namespace korval {

class WaitingBox;

enum class RunOutcome { Done, Cancelled, Failed };

struct RunResult {
    RunOutcome outcome = RunOutcome::Done;
    QString error;  // the failure's text when Failed
    // The application was asked to quit while the run went on: ask the user nothing more.
    bool quitting = false;
};

// Runs `work` on its own thread and waits for it with the event loop running. The box shows the
// progress `control` reports and offers "Отмена", which asks `control` to stop. When the application
// is asked to quit meanwhile, the run is asked to stop and waited for.
RunResult run_beside_interface(WaitingBox& box, RunControl& control, const std::function<void()>& work);

}  // namespace korval
