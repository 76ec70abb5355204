#pragma once
// Failures that nothing else caught. Every boundary (the event dispatch, worker tasks, queued slots)
// catches, turns the failure into trace text and hands it to the process-wide handler, which shows
// the error box; the program keeps running.

#include <functional>
#include <string>
#include <utility>

namespace korval {

// The trace text of the exception being handled (call inside a catch block): where it was caught,
// the exception type and its message.
std::string describe_current_exception(const std::string& where);

// The process-wide handler (installed at start). Without one the trace is only printed and logged.
using FatalErrorSink = std::function<void(const std::string& traceback)>;
void set_fatal_error_sink(FatalErrorSink sink);
void report_fatal_error(const std::string& traceback);

// Runs `task`; a failure is reported as fatal instead of escaping. True when the task finished.
template <typename F>
bool run_guarded(const std::string& where, F&& task) {
    try {
        std::forward<F>(task)();
        return true;
    } catch (...) {
        report_fatal_error(describe_current_exception(where));
        return false;
    }
}

// The error box and the error report, on the interface thread: prints the trace, hides open message
// boxes, shows the box and, when asked, sends the report. `base_address` gives the setting
// "Начало запроса в веб-приложение" at the moment of sending.
class FatalErrorHandler {
public:
    explicit FatalErrorHandler(std::function<std::string()> base_address);
    void my_excepthook(const std::string& traceback);
    void send_error_message(const std::string& traceback);

private:
    std::function<std::string()> m_base_address;
};

}  // namespace korval
