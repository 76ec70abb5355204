/*
 * Builds an informational window: a heading, then a form listing the settings file, the log, the
 * temporary folder and the start mode with its paths.
 */
#include "app/start_window.h"

#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace korval {

StartWindow::StartWindow(const StartPaths& paths, const StartRequest& request, QWidget* parent)
    : QMainWindow(parent) {
    setObjectName("start_window");
    setWindowTitle("Корвал");
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    auto* title = new QLabel("<h2>Корвал</h2>", central);
    layout->addWidget(title);
    auto* form = new QFormLayout();
    form->addRow("Файл настроек:", new QLabel(paths.usettings, central));
    form->addRow("Журнал:", new QLabel(paths.logs, central));
    form->addRow("Временная папка:", new QLabel(paths.temp, central));
    QString what = start_mode_name(request.mode);
    // Files are joined with ", " after the mode name, giving for example "mode — a.pdf, b.pdf"; a
    // folder is appended alone, and any other kind shows the mode name only.
    if (request.kind == PathKind::Files) what += " — " + request.files.join(", ");
    if (request.kind == PathKind::Folder) what += " — " + request.folder;
    form->addRow("Режим запуска:", new QLabel(what, central));
    layout->addLayout(form);
    layout->addStretch();
    setCentralWidget(central);
    // The initial size is 640 by 240.
    resize(640, 240);
}

}  // namespace korval
