#include "results/flow_layout.h"

#include <QWidget>

#include <algorithm>
#include <vector>

namespace korval {

FlowLayout::FlowLayout(QWidget* parent, int spacing) : QLayout(parent), m_spacing(spacing) {}

FlowLayout::~FlowLayout() {
    while (QLayoutItem* item = takeAt(0)) delete item;
}

void FlowLayout::addItem(QLayoutItem* item) { m_items.append(item); }

QLayoutItem* FlowLayout::takeAt(int index) {
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

QSize FlowLayout::minimumSize() const {
    // As narrow as the widest item: every other item can go to a line of its own.
    QSize size;
    for (const QLayoutItem* item : m_items) size = size.expandedTo(item->minimumSize());
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

QSize FlowLayout::sizeHint() const {
    // One line, as wide as all the items side by side.
    int width = 0;
    int height = 0;
    for (const QLayoutItem* item : m_items) {
        const QSize hint = item->sizeHint();
        width += hint.width() + (width ? m_spacing : 0);
        height = std::max(height, hint.height());
    }
    const QMargins margins = contentsMargins();
    return {width + margins.left() + margins.right(), height + margins.top() + margins.bottom()};
}

void FlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::arrange(const QRect& rect, bool apply) const {
    const QRect area = rect.marginsRemoved(contentsMargins());
    // Items of one line share the line's width: each gets its hint and the rest is spread evenly, as
    // a row of buttons in a box layout would.
    std::vector<std::vector<QLayoutItem*>> lines(1);
    int used = 0;
    for (QLayoutItem* item : m_items) {
        if (item->isEmpty()) continue;
        const int width = item->sizeHint().width();
        if (!lines.back().empty() && used + m_spacing + width > area.width()) {
            lines.emplace_back();
            used = 0;
        }
        used += (lines.back().empty() ? 0 : m_spacing) + width;
        lines.back().push_back(item);
    }
    const QMargins margins = contentsMargins();
    if (lines.back().empty()) return margins.top() + margins.bottom();
    int y = area.y();
    for (const std::vector<QLayoutItem*>& line : lines) {
        // The last of several lines keeps its natural widths instead of stretching a few buttons.
        const bool stretch = lines.size() == 1 || &line != &lines.back();
        int hints = 0;
        int height = 0;
        for (const QLayoutItem* item : line) {
            hints += item->sizeHint().width();
            height = std::max(height, item->sizeHint().height());
        }
        const int spare =
            stretch ? std::max(0, area.width() - hints - m_spacing * (static_cast<int>(line.size()) - 1)) : 0;
        int x = area.x();
        const int count = static_cast<int>(line.size());
        for (int i = 0; i < count; ++i) {
            const int width = line[i]->sizeHint().width() + spare / count + (i < spare % count ? 1 : 0);
            if (apply) line[i]->setGeometry(QRect(x, y, std::min(width, area.right() - x + 1), height));
            x += width + m_spacing;
        }
        y += height + m_spacing;
    }
    return y - m_spacing - area.y() + margins.top() + margins.bottom();
}

}  // namespace korval
