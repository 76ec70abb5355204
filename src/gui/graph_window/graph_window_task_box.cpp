// The waiting box of a graph window's document task: the task's progress and its "Отмена".

#include "graph_window/graph_visualization.h"

#include "app/waiting_box.h"
#include "common/run_control.h"

#include <QMainWindow>

namespace korval {

void GraphVisualization::open_task_box(Worker* worker, const std::shared_ptr<RunControl>& control,
                                       const QString& text) {
    // The box is painted by the event loop the window returns to; the model's action is not
    // interrupted to paint it.
    auto box = std::make_unique<WaitingBox>(text, m_root_window.get(), false);
    WaitingBox* shown = box.get();
    control->set_progress([shown](int done, int total, const QString&) { shown->post_progress(done, total); });
    box->set_cancel([control] { control->cancel(); });
    m_task_boxes[worker] = TaskBox{control, std::move(box)};
}

void GraphVisualization::close_task_box(Worker* worker) {
    const auto found = m_task_boxes.find(worker);
    if (found == m_task_boxes.end()) return;
    // The task has ended: nothing reports any more once the progress line is cut.
    found->second.control->set_progress({});
    m_task_boxes.erase(found);
}

}  // namespace korval
