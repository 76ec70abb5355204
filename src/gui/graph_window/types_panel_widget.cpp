/*
 * Builds a scrolling column with a checked box and a type label for each type, in the given order.
 * Each box's object name is its type, and the box is kept in m_checkboxes for lookup. Ticking or
 * clearing a box calls switched(type, checked).
 */
#include "graph_window/types_panel_widget.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace korval {

TypesPanelWidget::TypesPanelWidget(const QStringList& types, std::function<void(const QString&, bool)> switched,
                                   QWidget* parent)
    : QWidget(parent), m_types(types) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    // The panel is as wide as its names; a sideways scroll bar would only hide the last row.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(scroll);
    auto* column = new QVBoxLayout(content);
    auto* grid = new QGridLayout;
    for (int row = 0; row < types.size(); ++row) {
        const QString& type = types[row];
        auto* box = new QCheckBox(content);
        box->setObjectName(type);
        box->setToolTip(QStringLiteral("Отображать на схеме"));
        // The box is checked before the toggled connection is made, so building the panel never
        // calls switched.
        box->setChecked(true);
        connect(box, &QCheckBox::toggled, this, [switched, type](bool checked) {
            if (switched) switched(type, checked);
        });
        m_checkboxes.insert(type, box);
        grid->addWidget(box, row, 0);
        grid->addWidget(new QLabel(type, content), row, 1);
    }
    column->addLayout(grid);
    column->addStretch(1);
    scroll->setWidget(content);
    outer->addWidget(scroll);
    // The width limit is the content's preferred width plus 30 pixels of slack plus room for the
    // vertical scroll bar.
    setMaximumWidth(content->sizeHint().width() + 30 + scroll->verticalScrollBar()->sizeHint().width());
}

}  // namespace korval
