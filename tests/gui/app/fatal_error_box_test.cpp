/*
 * Checks that an exception thrown from a queued slot, from a timer callback, or from a thread-pool
 * task wrapped in run_guarded is turned into a fatal-error box, and that the event loop keeps
 * dispatching afterwards. A recording prompter keeps each traceback it is given instead of showing
 * a dialog. It must be set as the current prompter, and the handler installed, before any failure
 * is triggered. It is reset to null at the end so later tests do not see it.
 */
#include "app/korval_application.h"
#include "app_shell/fatal_error.h"
#include "app_shell/prompter.h"

#include <QEventLoop>
#include <QMetaObject>
#include <QThreadPool>
#include <QTimer>

#include <gtest/gtest.h>

using namespace korval;

namespace {

// Declines every question and answers text prompts with nothing; only fatal-error tracebacks are
// recorded, in the order they arrive.
class RecordingPrompter : public Prompter {
public:
    std::vector<QString> boxes;
    void show_message(MessageKind, const QString&, const QString&, const QString&) override {}
    bool ask_yes_no(const QString&, const QString&) override { return false; }
    std::optional<QString> ask_multiline_text(const QString&, const QString&) override { return std::nullopt; }
    bool show_fatal_error(const QString& traceback) override {
        boxes.push_back(traceback);
        return false;
    }
};

}  // namespace

TEST(FatalErrorBox, FailuresAtEveryBoundaryShowTheBoxAndTheLoopGoesOn) {
    // The test binary must run under KorvalApplication, because install_fatal_error_handler
    // belongs to it; under any other application object the cast gives null and the test stops
    // here.
    auto* application = qobject_cast<KorvalApplication*>(QCoreApplication::instance());
    ASSERT_NE(application, nullptr);
    auto prompter = std::make_shared<RecordingPrompter>();
    set_current_prompter(prompter);
    application->install_fatal_error_handler(std::make_shared<FatalErrorHandler>([] { return std::string(); }));

    QObject receiver;
    bool later_ran = false;
    QEventLoop loop;
    // Anything written to stdout while the failures are handled is captured here and thrown away
    // after the loop.
    testing::internal::CaptureStdout();
    // A queued slot, a timer and a worker task each fail; the loop keeps dispatching afterwards.
    QMetaObject::invokeMethod(&receiver, [] { throw std::runtime_error("queued slot failed"); }, Qt::QueuedConnection);
    QTimer::singleShot(0, &receiver, [] { throw std::logic_error("timer failed"); });
    // On a pool thread no event loop catches the throw, so run_guarded is what reports it, under
    // the boundary name "worker task" that the check below looks for.
    QThreadPool::globalInstance()->start([] { run_guarded("worker task", [] { throw std::runtime_error("worker failed"); }); });
    // The worker has finished before the loop starts, so the count of three boxes does not depend
    // on thread timing.
    QThreadPool::globalInstance()->waitForDone();
    // Fires after the two zero-delay failures; if it runs at all, the loop survived both throws,
    // and quitting ends exec.
    QTimer::singleShot(50, &receiver, [&] {
        later_ran = true;
        loop.quit();
    });
    loop.exec();
    testing::internal::GetCapturedStdout();

    EXPECT_TRUE(later_ran);
    // One box per failure. The order is not asserted, hence the three texts are joined before
    // searching.
    ASSERT_EQ(prompter->boxes.size(), 3u);
    const QString all = prompter->boxes[0] + prompter->boxes[1] + prompter->boxes[2];
    EXPECT_TRUE(all.contains("std::runtime_error: queued slot failed"));
    EXPECT_TRUE(all.contains("std::logic_error: timer failed"));
    EXPECT_TRUE(all.contains("in worker task"));
    set_current_prompter(nullptr);
}
