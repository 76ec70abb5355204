/*
 * Turns mouse and wheel input on the canvas into zoom, panning, rectangle selection and
 * right-click requests to the flowchart. A press records where it happened and sets `m_drag`;
 * moves and the release then read that mode, and `m_press` and `m_last`, to decide what to do.
 * Presses on items with the left button go on to the standard view handling. Rectangles are
 * reported to the flowchart in scene coordinates.
 */
#include "canvas/canvas_view.h"

#include "canvas/modified_flowchart.h"

#include <QApplication>
#include <QMouseEvent>
#include <QRubberBand>
#include <QScrollBar>
#include <QWheelEvent>

namespace korval {

CanvasView::CanvasView(ModifiedFlowchart* chart, QGraphicsScene* scene, QWidget* parent)
    : QGraphicsView(scene, parent), m_chart(chart) {
    setBackgroundBrush(QColor(255, 255, 255));
    setRenderHint(QPainter::Antialiasing, true);
    // Keeps the scene point under the pointer fixed while `wheelEvent` scales.
    setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
    setResizeAnchor(QGraphicsView::AnchorViewCenter);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setDragMode(QGraphicsView::NoDrag);
    // Moving many nodes dirties many small areas: one rectangle around them is cheaper to repaint
    // than a region made of thousands of pieces.
    setViewportUpdateMode(QGraphicsView::BoundingRectViewportUpdate);
    setOptimizationFlags(QGraphicsView::DontSavePainterState | QGraphicsView::DontAdjustForAntialiasing);
    // A child of the viewport, so its geometry uses the same coordinates as `event->pos()`.
    m_band = new QRubberBand(QRubberBand::Rectangle, viewport());
}

void CanvasView::drawBackground(QPainter* painter, const QRectF& rect) {
    QGraphicsView::drawBackground(painter, rect);
    // Zoomed far out, smoothing thousands of lines costs more than it shows. The painter state is
    // not saved between items, so the hint holds for the items drawn after the background.
    painter->setRenderHint(QPainter::Antialiasing, transform().m11() >= ANTIALIASING_ZOOM);
}

void CanvasView::wheelEvent(QWheelEvent* event) {
    const int steps = event->angleDelta().y();
    // A purely horizontal wheel turn does not zoom.
    if (steps == 0) return;
    // One event scales by one step whatever its size: forward multiplies by 1.15, back by 1/1.15,
    // so one step each way returns to the old zoom.
    const double factor = steps > 0 ? WHEEL_ZOOM : 1.0 / WHEEL_ZOOM;
    scale(factor, factor);
    event->accept();
}

bool CanvasView::moved_far(const QPoint& point) const {
    // Manhattan distance: a press at (10,10) and a release at (13,12) give 5, which counts as a
    // click while the drag distance is above 5.
    return (point - m_press).manhattanLength() >= QApplication::startDragDistance();
}

void CanvasView::mousePressEvent(QMouseEvent* event) {
    m_press = event->pos();
    m_last = event->pos();
    if (event->button() == Qt::RightButton) {
        m_drag = Drag::Band;
        // An empty rectangle at the press replaces the band left from the previous drag.
        m_band->setGeometry(QRect(m_press, QSize()));
        event->accept();
        return;
    }
    if (event->button() == Qt::LeftButton && !itemAt(event->pos())) {
        m_drag = Drag::Pan;
        viewport()->setCursor(Qt::ClosedHandCursor);
        event->accept();
        return;
    }
    QGraphicsView::mousePressEvent(event);
}

void CanvasView::mouseMoveEvent(QMouseEvent* event) {
    if (m_drag == Drag::Band) {
        // The band appears only past the drag distance, so a plain right click never shows it.
        if (moved_far(event->pos())) {
            m_band->setGeometry(QRect(m_press, event->pos()).normalized());
            m_band->show();
        }
        event->accept();
        return;
    }
    if (m_drag == Drag::Pan) {
        const QPoint delta = event->pos() - m_last;
        m_last = event->pos();
        // The hidden scroll bars still move the view; subtracting makes the canvas follow the
        // pointer.
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() - delta.x());
        verticalScrollBar()->setValue(verticalScrollBar()->value() - delta.y());
        event->accept();
        return;
    }
    QGraphicsView::mouseMoveEvent(event);
}

void CanvasView::mouseReleaseEvent(QMouseEvent* event) {
    const Drag drag = m_drag;
    // Reset before branching, so the next press starts from no drag.
    m_drag = Drag::None;
    if (drag == Drag::Band && event->button() == Qt::RightButton) {
        m_band->hide();
        event->accept();
        if (moved_far(event->pos())) {
            const QPointF first = mapToScene(m_press);
            const QPointF second = mapToScene(event->pos());
            m_chart->select_points_in_rectangle(first.x(), first.y(), second.x(), second.y());
        } else {
            // `itemAt` is null when the click is on empty canvas.
            m_chart->right_clicked(itemAt(event->pos()), mapToScene(event->pos()), event->globalPos());
        }
        return;
    }
    if (drag == Drag::Pan) {
        viewport()->unsetCursor();
        event->accept();
        // A click on the empty canvas clears the selection; a drag only pans.
        if (!moved_far(event->pos())) m_chart->clear_selection();
        return;
    }
    QGraphicsView::mouseReleaseEvent(event);
}

}  // namespace korval
