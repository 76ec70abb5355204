#pragma once
// The text label of a line: shows a shortened text, and the first characters of the full text
// while the pointer is over it.

#include <QGraphicsTextItem>

namespace korval {

class EdgeItem;

class EdgeLabel : public QGraphicsTextItem {
public:
    EdgeLabel(EdgeItem* edge, const QString& actual_text, const QString& visual_html, int count);

    const QString& actual_text() const { return m_actual_text; }
    const QString& visual_text() const { return m_visual_text; }
    int count() const { return m_count; }
    // Width and centre follow the line's ends.
    void follow(const QPointF& first, const QPointF& second);

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

protected:
    void hoverEnterEvent(QGraphicsSceneHoverEvent* event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent* event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;

private:
    QColor resting_colour() const;

    QString m_actual_text;
    QString m_visual_text;
    int m_count;
};

}  // namespace korval
