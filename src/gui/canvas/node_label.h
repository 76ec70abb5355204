#pragma once
// The name label under a node box. It paints its text itself (a laid-out static text and shared
// font metrics), because one editable text item per node made showing thousands of nodes slow;
// the editable text item is made only while the user edits the name and dropped when editing ends.
// Zoomed out, it keeps a readable size on screen (growing against the scene, cut to the width of the
// node's room so that neighbours' labels stay apart); zoomed out further still it is not drawn.

#include <QColor>
#include <QFont>
#include <QGraphicsItem>
#include <QStaticText>

namespace korval {

class NodeItem;
class NodeLabelEditor;

class NodeLabel : public QGraphicsItem {
public:
    // Zoomed out, a label keeps at least this line height on screen (pixels).
    static constexpr double MIN_SCREEN_LINE = 13.0;

    explicit NodeLabel(NodeItem* node);
    ~NodeLabel() override;

    // The text at its own size (what the node's room and the label's placing go by); the bounding
    // rectangle also holds the text drawn larger when zoomed out.
    QRectF natural_rect() const;
    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    // While the name is edited these read and change the editor's text.
    QString toPlainText() const;
    void setPlainText(const QString& text);
    // The whole name on the highlight background.
    void set_highlighted(const QString& text);
    bool highlighted() const { return m_highlighted; }
    QFont font() const { return m_font; }
    void setFont(const QFont& font);
    // The width the text is laid out in (a longer text wraps), as a text item's text width.
    void setTextWidth(double width);
    double textWidth() const { return m_width; }
    bool editing() const { return m_editor != nullptr; }
    // The height of the label's line on screen at this zoom (the view's scale): its own height
    // zoomed in, at least MIN_SCREEN_LINE zoomed out, 0 where it is too far out to be drawn.
    double drawn_line_height(double level_of_detail) const;
    // How wide the text is in one line in the label's font.
    double text_advance(const QString& text) const;

    // The node is being destroyed: focus changes during its removal report nothing.
    void forget_node() { m_node = nullptr; }

    // Called by the editor.
    void editor_focused();
    void editor_left();

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;

private:
    void text_changed();
    void ensure_layout() const;
    // The width of the node's room: a label drawn larger is cut to it.
    double room_width() const;
    double caption_width(double magnify) const;
    void paint_magnified(QPainter* painter, double magnify) const;

    NodeItem* m_node;
    NodeLabelEditor* m_editor = nullptr;
    QString m_text;
    QFont m_font;
    double m_width = -1.0;
    bool m_highlighted = false;
    bool m_reported_focus = false;
    // Laid out when first needed, so setting text, font and width in a row lays out once.
    mutable bool m_laid_out = false;
    mutable bool m_wraps = false;
    mutable QRectF m_rect;
    mutable QStaticText m_static;
    // The text cut for the last width asked for.
    mutable double m_elided_width = -1.0;
    mutable QString m_elided;
};

}  // namespace korval
