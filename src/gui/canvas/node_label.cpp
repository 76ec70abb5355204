#include "canvas/node_label.h"

#include "canvas/canvas_texts.h"
#include "canvas/modified_flowchart.h"
#include "canvas/node_item.h"
#include "graph/box_grid.h"

#include <QFontMetricsF>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsTextItem>
#include <QKeyEvent>
#include <QPainterPath>
#include <QPainter>
#include <QStyleOptionGraphicsItem>
#include <QTextDocument>

#include <algorithm>
#include <cmath>
#include <vector>

namespace korval {

namespace {
// Zoomed out, a label is drawn up to MAX_MAGNIFY times its own size: with the default font that is
// while its node's box is about ten pixels wide on screen or more, as when two hundred nodes are
// fitted into a window. Beyond that it would only clutter the picture and is not drawn.
constexpr double MAX_MAGNIFY = 16.0;
const QColor MAGNIFIED_BACKGROUND(255, 255, 255, 210);
// The widest a caption drawn larger may be (its node's box and four rooms on either side).
constexpr double MAX_CAPTION_ROOM = NODE_BOX_SIDE + 8 * (NODE_BOX_SIDE + 2 * NODE_BORDER_X);
// The space a text item keeps around its text; the drawn label keeps the same, so the box layout
// is the same whether the name is drawn or edited.
constexpr double MARGIN = 4.0;
const QColor TEXT_COLOR(30, 30, 30);
const QColor HIGHLIGHT_BACKGROUND(167, 242, 167);
constexpr int WRAP_FLAGS = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap | Qt::TextWrapAnywhere;

// Labels use a handful of fonts (one per node size): their metrics are made once.
const QFontMetricsF& metrics(const QFont& font) {
    static std::vector<std::pair<QFont, QFontMetricsF>> cache;
    for (const auto& [known, known_metrics] : cache)
        if (known == font) return known_metrics;
    if (cache.size() > 64) cache.clear();
    cache.emplace_back(font, QFontMetricsF(font));
    return cache.back().second;
}
}  // namespace

// The in-place editor: an ordinary editable text item, alive only while the name is edited.
class NodeLabelEditor : public QGraphicsTextItem {
public:
    explicit NodeLabelEditor(NodeLabel* label) : QGraphicsTextItem(label), m_label(label) {
        setDefaultTextColor(TEXT_COLOR);
        setTextInteractionFlags(Qt::TextEditorInteraction);
    }
    void forget_label() { m_label = nullptr; }

protected:
    void focusInEvent(QFocusEvent* event) override {
        QGraphicsTextItem::focusInEvent(event);
        if (m_label) m_label->editor_focused();
    }
    void focusOutEvent(QFocusEvent* event) override {
        QGraphicsTextItem::focusOutEvent(event);
        if (NodeLabel* label = m_label) {
            m_label = nullptr;
            label->editor_left();
        }
    }
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            event->accept();
            clearFocus();
            return;
        }
        QGraphicsTextItem::keyPressEvent(event);
    }

private:
    NodeLabel* m_label;
};

NodeLabel::NodeLabel(NodeItem* node) : QGraphicsItem(node), m_node(node) {
    setAcceptedMouseButtons(Qt::LeftButton);
    m_static.setTextFormat(Qt::PlainText);
}

NodeLabel::~NodeLabel() {
    if (m_editor) m_editor->forget_label();
}

QRectF NodeLabel::natural_rect() const {
    if (m_editor) return m_editor->boundingRect();
    ensure_layout();
    return m_rect;
}

double NodeLabel::room_width() const {
    const double box = m_node ? m_node->boundingRect().width() : m_rect.width();
    return box + 2 * NODE_BORDER_X;
}

double NodeLabel::caption_width(double magnify) const {
    // On a canvas the free space beside the node decides; a lone label keeps to its node's room.
    if (m_node && m_node->scene()) return m_node->chart()->caption_room(m_node, magnify);
    return room_width();
}

QRectF NodeLabel::boundingRect() const {
    if (m_editor) return m_editor->boundingRect();
    ensure_layout();
    const double reach = std::max(m_rect.width(), MAX_CAPTION_ROOM);
    return m_rect | QRectF(m_rect.center().x() - reach / 2, m_rect.top(), reach, m_rect.height() * MAX_MAGNIFY);
}

QPainterPath NodeLabel::shape() const {
    // Clicks go by the text as it stands, not by the room kept for drawing it larger.
    QPainterPath path;
    path.addRect(natural_rect());
    return path;
}

void NodeLabel::paint_magnified(QPainter* painter, double magnify) const {
    const QFontMetricsF& fm = metrics(m_font);
    const double limit = caption_width(magnify) / magnify - 2 * MARGIN;
    if (limit != m_elided_width) {
        m_elided_width = limit;
        m_elided = fm.elidedText(m_text, Qt::ElideRight, std::max(limit, 0.0));
    }
    if (m_elided.isEmpty()) return;
    const double width = fm.horizontalAdvance(m_elided);
    painter->save();
    painter->translate(m_rect.center().x(), m_rect.top());
    painter->scale(magnify, magnify);
    painter->fillRect(QRectF(-width / 2 - MARGIN, 0, width + 2 * MARGIN, fm.height() + 2 * MARGIN),
                      m_highlighted ? HIGHLIGHT_BACKGROUND : MAGNIFIED_BACKGROUND);
    painter->setFont(m_font);
    painter->setPen(TEXT_COLOR);
    painter->drawText(QPointF(-width / 2, MARGIN + fm.ascent()), m_elided);
    painter->restore();
}

void NodeLabel::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*) {
    if (m_editor || m_text.isEmpty()) return;
    ensure_layout();
    const double detail = option->levelOfDetailFromTransform(painter->worldTransform());
    if (drawn_line_height(detail) <= 0.0) return;
    const double on_screen = metrics(m_font).height() * detail;
    if (on_screen < MIN_SCREEN_LINE) {
        paint_magnified(painter, MIN_SCREEN_LINE / on_screen);
        return;
    }
    const QRectF text_rect = m_rect.adjusted(MARGIN, MARGIN, -MARGIN, -MARGIN);
    if (m_highlighted) painter->fillRect(text_rect, HIGHLIGHT_BACKGROUND);
    painter->setFont(m_font);
    painter->setPen(TEXT_COLOR);
    if (m_wraps)
        painter->drawText(text_rect, WRAP_FLAGS, m_text);
    else
        painter->drawStaticText(text_rect.topLeft(), m_static);
}

double NodeLabel::drawn_line_height(double level_of_detail) const {
    const double on_screen = metrics(m_font).height() * level_of_detail;
    if (on_screen <= 0.0) return 0.0;
    if (on_screen >= MIN_SCREEN_LINE) return on_screen;
    return MIN_SCREEN_LINE / on_screen <= MAX_MAGNIFY ? MIN_SCREEN_LINE : 0.0;
}

QString NodeLabel::toPlainText() const { return m_editor ? m_editor->toPlainText() : m_text; }

void NodeLabel::setPlainText(const QString& text) {
    if (m_editor) {
        prepareGeometryChange();
        m_editor->setPlainText(text);
        return;
    }
    m_text = text;
    m_highlighted = false;
    text_changed();
}

void NodeLabel::set_highlighted(const QString& text) {
    if (m_editor) {
        prepareGeometryChange();
        m_editor->setHtml(QString::fromUtf8(canvas_texts::LABEL_HIGHLIGHT_OPEN) + text.toHtmlEscaped() +
                          QString::fromUtf8(canvas_texts::DIV_CLOSE));
        return;
    }
    m_text = text;
    m_highlighted = true;
    text_changed();
}

void NodeLabel::setFont(const QFont& font) {
    if (m_editor) m_editor->setFont(font);
    m_font = font;
    text_changed();
}

void NodeLabel::setTextWidth(double width) {
    if (m_editor) m_editor->setTextWidth(width);
    m_width = width;
    text_changed();
}

void NodeLabel::text_changed() {
    prepareGeometryChange();
    m_laid_out = false;
    m_elided_width = -1.0;
    update();
}

double NodeLabel::text_advance(const QString& text) const { return metrics(m_font).horizontalAdvance(text); }

void NodeLabel::ensure_layout() const {
    if (m_laid_out) return;
    m_laid_out = true;
    const QFontMetricsF& fm = metrics(m_font);
    const double advance = fm.horizontalAdvance(m_text);
    // No width set: one line as wide as the text, as a text item does.
    const double width = m_width < 0 ? advance + 2 * MARGIN : m_width;
    const double room = std::max(1.0, width - 2 * MARGIN);
    m_wraps = advance > room;
    double text_height = fm.height();
    if (m_wraps) text_height = std::max(text_height, fm.boundingRect(QRectF(0, 0, room, 1.0e6), WRAP_FLAGS, m_text).height());
    m_rect = QRectF(0, 0, width, std::ceil(text_height + 2 * MARGIN));
    if (!m_wraps) m_static.setText(m_text);
}

void NodeLabel::mousePressEvent(QGraphicsSceneMouseEvent* event) {
    if (event->button() != Qt::LeftButton || m_editor) {
        event->ignore();
        return;
    }
    event->accept();
    const double width = natural_rect().width();
    prepareGeometryChange();
    m_editor = new NodeLabelEditor(this);
    m_editor->setFont(m_font);
    m_editor->setTextWidth(width);
    m_editor->setPlainText(m_text);
    m_reported_focus = false;
    update();
    // Focus reports the start of editing to the canvas, which shows the whole name.
    m_editor->setFocus(Qt::MouseFocusReason);
}

void NodeLabel::editor_focused() {
    if (m_reported_focus || !m_node) return;
    m_reported_focus = true;
    m_node->chart()->node_label_focused(m_node);
}

void NodeLabel::editor_left() {
    NodeLabelEditor* editor = m_editor;
    if (!editor) return;
    const QString edited = editor->toPlainText();
    prepareGeometryChange();
    m_editor = nullptr;
    m_width = editor->textWidth();
    editor->hide();
    editor->deleteLater();
    m_text = edited;
    m_highlighted = false;
    text_changed();
    // The handler may rename, merge or close the node: nothing of this item is used afterwards.
    if (m_reported_focus && m_node) m_node->chart()->node_label_changed(m_node);
}

}  // namespace korval
