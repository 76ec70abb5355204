#pragma once
// The view of the canvas: white background, wheel zoom under the pointer, panning by a left drag on
// empty canvas, a right drag draws a selection rectangle, a right click without movement asks for
// a menu.

#include <QGraphicsView>

class QRubberBand;

namespace korval {

class ModifiedFlowchart;

class CanvasView : public QGraphicsView {
public:
    CanvasView(ModifiedFlowchart* chart, QGraphicsScene* scene, QWidget* parent);

    static constexpr double WHEEL_ZOOM = 1.15;
    static constexpr double ANTIALIASING_ZOOM = 0.3;

protected:
    void drawBackground(QPainter* painter, const QRectF& rect) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool moved_far(const QPoint& point) const;

    ModifiedFlowchart* m_chart;
    enum class Drag { None, Pan, Band } m_drag = Drag::None;
    QPoint m_press;
    QPoint m_last;
    QRubberBand* m_band = nullptr;
};

}  // namespace korval
