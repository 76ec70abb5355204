#pragma once
// The name label under a node box: rich text, editable in place. It is not drawn when the view is
// zoomed out so far that text would be unreadable (thousands of labels cost most of a repaint).

#include <QGraphicsTextItem>

namespace korval {

class NodeItem;

class NodeLabel : public QGraphicsTextItem {
public:
    explicit NodeLabel(NodeItem* node);

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    // The node is being destroyed: focus changes during its removal report nothing.
    void forget_node() { m_node = nullptr; }

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    NodeItem* m_node;
    bool m_editing = false;
};

}  // namespace korval
