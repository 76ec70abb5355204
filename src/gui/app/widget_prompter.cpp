/*
 * Carries out each Prompter request with a modal Qt dialog: message boxes, input dialogs, file
 * choosers or the path-parameters dialog. Most dialogs are parented to the active window. Each
 * method blocks in exec or a static dialog call until the user answers, then turns the answer into
 * the interface's form. A cancelled choice becomes an empty optional, or an empty list for several
 * files.
 */
#include "app/widget_prompter.h"

#include "canvas/path_parameters_dialog.h"
#include "graph/graph_types.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace korval {

namespace {
// Null when no window of the program is active; the dialogs then open as top-level windows.
QWidget* parent_window() { return QApplication::activeWindow(); }
}  // namespace

void WidgetPrompter::show_message(MessageKind kind, const QString& title, const QString& text,
                                  const QString& informative) {
    QMessageBox box(parent_window());
    box.setWindowTitle(title);
    box.setText(text);
    if (!informative.isEmpty()) box.setInformativeText(informative);
    // Any kind other than Critical and Warning shows the information icon.
    box.setIcon(kind == MessageKind::Critical  ? QMessageBox::Critical
                : kind == MessageKind::Warning ? QMessageBox::Warning
                                               : QMessageBox::Information);
    box.addButton("OK", QMessageBox::AcceptRole);
    box.exec();
}

bool WidgetPrompter::ask_yes_no(const QString& title, const QString& text) {
    QMessageBox box(parent_window());
    box.setWindowTitle(title);
    box.setText(text);
    box.setIcon(QMessageBox::Question);
    QPushButton* yes = box.addButton("Да", QMessageBox::YesRole);
    box.addButton("Нет", QMessageBox::NoRole);
    box.exec();
    // Only a press on "Да" gives true; "Нет", Escape or closing the box all give false.
    return box.clickedButton() == yes;
}

std::optional<QString> WidgetPrompter::ask_multiline_text(const QString& title, const QString& label) {
    bool ok = false;
    const QString text = QInputDialog::getMultiLineText(parent_window(), title, label, QString(), &ok);
    // Cancel gives nullopt, while an accepted empty text gives an empty string, so callers can
    // tell the two apart.
    if (!ok) return std::nullopt;
    return text;
}

bool WidgetPrompter::show_fatal_error(const QString& traceback) {
    QMessageBox box(parent_window());
    box.setIcon(QMessageBox::Critical);
    box.setWindowTitle("Ошибка");
    box.setText("Фатальная ошибка программы!");
    box.setInformativeText(traceback);
    // Lets the user select the traceback text, so it can be copied.
    box.setTextInteractionFlags(Qt::TextSelectableByMouse);
    box.setStyleSheet("QMessageBox { messagebox-text-interaction-flags: 5; }");
    box.addButton("OK", QMessageBox::AcceptRole);
    QPushButton* send = box.addButton("Отправить сообщение об ошибке", QMessageBox::ActionRole);
    box.exec();
    // True only when the report button was pressed; OK and closing the box give false.
    return box.clickedButton() == send;
}

std::optional<QString> WidgetPrompter::ask_save_file(const QString& title, const QString& filter) {
    const QString path = QFileDialog::getSaveFileName(parent_window(), title, QString(), filter);
    // The Qt file dialogs return an empty path on cancel, which is mapped to nullopt here and in
    // the other choosers.
    if (path.isEmpty()) return std::nullopt;
    return path;
}

void WidgetPrompter::hide_open_message_boxes() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) {
            box->hide();
            // Lets each hidden box repaint away before the next one is handled.
            QApplication::processEvents();
        }
    }
}

// ---- Main dialogue ----

std::optional<QString> WidgetPrompter::ask_existing_directory(const QString& title) {
    const QString path = QFileDialog::getExistingDirectory(parent_window(), title, QString(),
                                                           QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    if (path.isEmpty()) return std::nullopt;
    return path;
}

std::optional<QString> WidgetPrompter::ask_open_file(const QString& title, const QString& filter) {
    const QString path = QFileDialog::getOpenFileName(parent_window(), title, QString(), filter);
    if (path.isEmpty()) return std::nullopt;
    return path;
}

// ---- Canvas ----

std::optional<PathParameters> WidgetPrompter::ask_path_parameters(const QStringList& types) {
    PathParametersDialog dialog(types, parent_window());
    PathParameters answer = dialog.ask();
    return answer;
}

}  // namespace korval

// ---- Graph window ----
namespace korval {

std::optional<QString> WidgetPrompter::ask_with_buttons(MessageKind kind, const QString& title, const QString& text,
                                                        const QString& yes, const std::optional<QString>& no,
                                                        const std::optional<QString>& action) {
    // No parent: the box belongs to no graph window in particular.
    QMessageBox box;
    box.setWindowTitle(title);
    box.setText(text);
    box.setIcon(kind == MessageKind::Critical  ? QMessageBox::Critical
                : kind == MessageKind::Warning ? QMessageBox::Warning
                                               : QMessageBox::Information);
    // The "yes" caption is always offered; the "no" and action buttons are added only when given.
    box.addButton(yes, QMessageBox::YesRole);
    if (no) box.addButton(*no, QMessageBox::NoRole);
    if (action) box.addButton(*action, QMessageBox::ActionRole);
    box.exec();
    auto* pressed = qobject_cast<QPushButton*>(box.clickedButton());
    // Null when the box closed without any of its buttons; otherwise the answer is the pressed
    // button's caption, so callers compare it with the texts they passed in.
    if (!pressed) return std::nullopt;
    return pressed->text();
}

QStringList WidgetPrompter::ask_open_files(const QString& title, const QString& filter) {
    // Has no parent window, unlike the other choosers; an empty list means cancel.
    return QFileDialog::getOpenFileNames(nullptr, title, QString(), filter);
}

std::optional<QString> WidgetPrompter::ask_save_file_named(const QString& title, const QString& proposed,
                                                           const QString& filter) {
    // `proposed` pre-fills the file name the chooser opens with.
    const QString path = QFileDialog::getSaveFileName(parent_window(), title, proposed, filter);
    if (path.isEmpty()) return std::nullopt;
    return path;
}

QString WidgetPrompter::clipboard_text() {
    const QClipboard* clipboard = QGuiApplication::clipboard();
    // Guards against a missing clipboard by giving an empty string.
    return clipboard ? clipboard->text() : QString();
}

}  // namespace korval
