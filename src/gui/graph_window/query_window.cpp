/*
 * Builds the parameter window and extracts the parameter names from query texts.
 * query_parameter_names collects each distinct name written between braces. QueryWindow gives each
 * name a labelled field whose object name is that name. accept looks the fields up by those names,
 * in the order of the parameters, hands the pairs to the callback and then closes the window.
 */
#include "graph_window/query_window.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QVBoxLayout>

#include <algorithm>

namespace korval {

QStringList query_parameter_names(const QStringList& texts) {
    // The lookbehind and lookahead keep the braces out of the match, and the lazy .+? stops at the
    // first closing brace. So "{a} and {b}" gives "a" and "b" rather than "a} and {b", and an
    // empty "{}" gives nothing.
    static const QRegularExpression pattern(QStringLiteral("(?<={).+?(?=})"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    QSet<QString> seen;
    QStringList names;
    for (const QString& text : texts) {
        auto matches = pattern.globalMatch(text);
        while (matches.hasNext()) {
            const QString name = matches.next().captured(0);
            // A name found again, in the same text or in a later one, is skipped, so each name
            // appears once before sorting.
            if (seen.contains(name)) continue;
            seen.insert(name);
            names.push_back(name);
        }
    }
    // Code-point order, as every sorting of names.
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return a < b; });
    return names;
}

QueryWindow::QueryWindow(const QString& title, const QStringList& parameters, const QIcon& icon,
                         std::function<void(const QueryFields&)> accepted)
    : m_parameters(parameters), m_accepted(std::move(accepted)) {
    setObjectName(QStringLiteral("create_query_window"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(title);
    if (!icon.isNull()) setWindowIcon(icon);
    resize(600, 500);

    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    for (int row = 0; row < parameters.size(); ++row) {
        const QString& name = parameters[row];
        grid->addWidget(new QLabel(name, this), row, 0);
        auto* field = new QLineEdit(this);
        // accept finds the field by this object name, so the name must match the parameter
        // exactly.
        field->setObjectName(name);
        if (is_secret(name)) field->setEchoMode(QLineEdit::Password);
        grid->addWidget(field, row, 1);
    }
    layout->addLayout(grid);
    layout->addStretch(1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* ok = new QPushButton(QStringLiteral("ОК"), this);
    ok->setObjectName(QStringLiteral("ok_button"));
    auto* cancel = new QPushButton(QStringLiteral("Отмена"), this);
    cancel->setObjectName(QStringLiteral("cancel_button"));
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    connect(ok, &QPushButton::clicked, this, &QueryWindow::accept);
    connect(cancel, &QPushButton::clicked, this, &QWidget::close);
}

void QueryWindow::accept() {
    QueryFields fields;
    for (const QString& name : m_parameters) {
        // Fields are created with the window as their parent, so a direct-child search finds them.
        // A field that is not found contributes an empty text.
        const auto* field = findChild<QLineEdit*>(name, Qt::FindDirectChildrenOnly);
        fields.emplace_back(name, field ? field->text() : QString());
    }
    if (m_accepted) m_accepted(fields);
    // The window has WA_DeleteOnClose, so it is deleted after the callback has already received
    // the values.
    close();
}

}  // namespace korval
