// Work moved beside the interface thread: the interface keeps handling events while it runs, the
// waiting box shows the progress and offers "Отмена", and how the work ended comes back as a value.

#include "app/background_run.h"
#include "app/waiting_box.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

using namespace korval;

namespace {

QMessageBox* visible_waiting_box() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible() && box->objectName() == "waiting_box")
            return box;
    return nullptr;
}

QPushButton* cancel_button(QMessageBox* box) {
    for (QPushButton* button : box->findChildren<QPushButton*>())
        if (button->text() == "Отмена" && button->isVisible()) return button;
    return nullptr;
}

const QString TEXT = QStringLiteral("Пожалуйста, подождите, идет проверка документов");

}  // namespace

TEST(BackgroundRun, InterfaceHandlesEventsAndShowsProgressWhileTheWorkRuns) {
    WaitingBox box(TEXT);
    RunControl control;
    std::promise<void> release;
    std::future<void> released = release.get_future();
    bool released_once = false;
    QStringList texts;
    QTimer watcher;
    watcher.setInterval(2);
    // The work can only end once this timer, on the interface thread, has seen its progress.
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        QMessageBox* shown = visible_waiting_box();
        if (!shown) return;
        texts << shown->windowTitle() + "|" + shown->text();
        if (!released_once && shown->text().endsWith("Обработано документов: 2 из 3")) {
            released_once = true;
            release.set_value();
        }
    });
    watcher.start();
    bool work_released = false;
    const RunResult result = run_beside_interface(box, control, [&] {
        control.report(1, 3, "a.txt");
        control.report(2, 3, "b.txt");
        work_released = released.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
        control.report(3, 3, "c.txt");
    });
    watcher.stop();

    EXPECT_EQ(result.outcome, RunOutcome::Done);
    EXPECT_TRUE(work_released) << "the interface thread handled no events while the work ran";
    EXPECT_TRUE(texts.contains("Ожидайте|" + TEXT + "\n\nОбработано документов: 2 из 3")) << texts.join(" / ").toStdString();
    // While the work ran the box offered "Отмена"; afterwards it does not.
    EXPECT_EQ(cancel_button(box.box()), nullptr);
}

TEST(BackgroundRun, CancelStopsTheWorkAndFailuresComeBackAsValues) {
    WaitingBox box(TEXT);
    RunControl control;
    bool clicked = false;
    bool box_stayed = false;
    QString after_click;
    QTimer watcher;
    watcher.setInterval(2);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        QMessageBox* shown = visible_waiting_box();
        if (clicked || !shown || !shown->text().contains("Обработано документов")) return;
        QPushButton* cancel = cancel_button(shown);
        ASSERT_NE(cancel, nullptr);
        cancel->click();
        clicked = true;
        // The box stays up, saying that the run is stopping, until the run has ended.
        box_stayed = shown->isVisible() && !cancel->isEnabled();
        after_click = shown->text();
    });
    watcher.start();
    constexpr int TOTAL = 1000000;
    std::atomic<int> done = 0;
    const RunResult cancelled = run_beside_interface(box, control, [&] {
        const QDeadlineTimer deadline(30000);
        for (int i = 1; i <= TOTAL && !deadline.hasExpired(); ++i) {
            control.throw_if_cancelled();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            control.report(i, TOTAL, {});
            done = i;
        }
    });
    watcher.stop();
    EXPECT_TRUE(clicked);
    EXPECT_TRUE(box_stayed);
    EXPECT_TRUE(after_click.contains("Остановка")) << after_click.toStdString();
    EXPECT_EQ(cancelled.outcome, RunOutcome::Cancelled);
    EXPECT_LT(done.load(), TOTAL);

    // A failure of the work is caught on its thread and handed back as text.
    RunControl other;
    const RunResult failed = run_beside_interface(box, other, [] { throw std::runtime_error("документ поврежден"); });
    EXPECT_EQ(failed.outcome, RunOutcome::Failed);
    EXPECT_EQ(failed.error, "документ поврежден");
}
