// The waiting boxes of a graph window: a background task's progress (documents read, objects asked)
// and its "Отмена", and the wait for a long computation the window cannot go on without (a layout).

#include "graph_window/graph_visualization.h"

#include "app/waiting_box.h"
#include "common/run_control.h"

#include <QEventLoop>
#include <QMainWindow>
#include <QTimer>

#include <atomic>
#include <exception>
#include <thread>

namespace korval {

namespace {

// Short waits and tasks show no box: it would only flash.
constexpr int BOX_DELAY_MS = 400;
const QString STOPPING = QStringLiteral("Остановка…");

}  // namespace

void GraphVisualization::open_task_box(Worker* worker, const std::shared_ptr<RunControl>& control,
                                       const QString& text, const QString& progress_label) {
    m_task_boxes[worker] = TaskBox{control, nullptr};
    QTimer::singleShot(BOX_DELAY_MS, this, [this, worker, control, text, progress_label] {
        // The task may have ended, and another taken the same worker address: the control tells.
        const auto found = m_task_boxes.find(worker);
        if (m_closed || found == m_task_boxes.end() || found->second.control != control || found->second.box) return;
        // The box is painted by the event loop the window returns to; the model's action is not
        // interrupted to paint it.
        auto box = std::make_unique<WaitingBox>(text, m_root_window.get(), false);
        if (!progress_label.isEmpty()) {
            box->set_progress_label(progress_label);
            box->set_stopping_text(STOPPING);
        }
        WaitingBox* shown = box.get();
        control->set_progress([shown](int done, int total, const QString&) { shown->post_progress(done, total); });
        box->set_cancel([control] { control->cancel(); });
        found->second.box = std::move(box);
    });
}

void GraphVisualization::close_task_box(Worker* worker) {
    const auto found = m_task_boxes.find(worker);
    if (found == m_task_boxes.end()) return;
    // The task has ended: nothing reports any more once the progress line is cut.
    found->second.control->set_progress({});
    m_task_boxes.erase(found);
}

void GraphVisualization::run_waiting(const QString& text, const QString& progress_label,
                                     const std::function<void(RunControl&)>& work) {
    RunControl control;
    std::exception_ptr failure;
    std::atomic_bool done{false};
    QEventLoop loop;
    ++m_waiting_depth;
    std::thread thread([&] {
        try {
            work(control);
        } catch (...) {
            failure = std::current_exception();
        }
        done.store(true);
        // Queued: it reaches whichever wait below is running, or ends the next one at once.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });

    // First without input (the events are kept, not lost): a click cannot change the graph under
    // the work, and a short wait passes unnoticed.
    QTimer::singleShot(BOX_DELAY_MS, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!done.load()) {
        // The modal box takes the input of the windows, so its "Отмена" is the only thing to press.
        WaitingBox box(text, m_root_window.get(), false);
        box.set_progress_label(progress_label);
        box.set_stopping_text(STOPPING);
        box.make_modal();
        control.set_progress([shown = &box](int step, int total, const QString&) { shown->post_progress(step, total); });
        box.set_cancel([&control] { control.cancel(); });
        while (!done.load()) loop.exec();
        control.set_progress({});
    }
    thread.join();
    --m_waiting_depth;
    if (m_waiting_depth == 0 && !m_deferred_results.empty())
        QTimer::singleShot(0, this, [this] { apply_deferred_results(); });
    if (failure) std::rethrow_exception(failure);
}

}  // namespace korval
