/*
 * Builds the modal search dialog: a depth field (2 to 100000, starting at 3), a two-entry search
 * kind, a path count N (2 to 100000, starting at 10), a checked box per distinct object type and
 * an OK button that accepts. ask runs exec and hands its result to answer, which reads every
 * widget as it then stands.
 */
#include "canvas/path_parameters_dialog.h"

#include "canvas/canvas_texts.h"
#include "graph/graph_texts.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace korval {

PathParametersDialog::PathParametersDialog(const QStringList& types, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QString::fromUtf8(canvas_texts::PATHS_TITLE));
    setWindowIcon(QApplication::windowIcon());
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QString::fromUtf8(canvas_texts::PATHS_DEPTH), this));
    m_depth = new QSpinBox(this);
    m_depth->setRange(2, 100000);
    m_depth->setValue(3);
    layout->addWidget(m_depth);
    layout->addWidget(new QLabel(QString::fromUtf8(canvas_texts::PATHS_KIND), this));
    m_kind = new QComboBox(this);
    m_kind->addItem(QString::fromUtf8(search_messages::SHORTEST_PATH));
    m_kind->addItem(QString::fromUtf8(search_messages::N_PATHS));
    layout->addWidget(m_kind);
    auto* row = new QFormLayout;
    m_paths = new QSpinBox(this);
    m_paths->setRange(2, 100000);
    m_paths->setValue(10);
    row->addRow(QStringLiteral("N"), m_paths);
    layout->addLayout(row);
    layout->addWidget(new QLabel(QString::fromUtf8(canvas_texts::PATHS_TYPES), this));
    for (const QString& type : types) {
        // Repeated types get one box; m_type_order keeps the first-seen order, and answer fills
        // the types in that order.
        if (m_types.contains(type)) continue;
        auto* box = new QCheckBox(type, this);
        box->setChecked(true);
        layout->addWidget(box);
        m_types.insert(type, box);
        m_type_order.push_back(type);
    }
    // There is no cancel button: closing the window makes exec return QDialog::Rejected, which
    // reaches exit_code.
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(ok, 0, Qt::AlignHCenter);
}

PathParameters PathParametersDialog::answer(int exit_code) const {
    PathParameters parameters;
    parameters.exit_code = exit_code;
    parameters.depth = m_depth->value();
    parameters.search_type = m_kind->currentText();
    parameters.paths = m_paths->value();
    // Every name in m_type_order has a box in m_types, so value() never yields null here.
    for (const QString& type : m_type_order) parameters.types.insert(type, m_types.value(type)->isChecked());
    return parameters;
}

PathParameters PathParametersDialog::ask() { return answer(exec()); }

}  // namespace korval
