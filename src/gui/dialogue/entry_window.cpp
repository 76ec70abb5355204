/*
 * Hands the dialogue's callbacks the local path of each dropped URL and the window's closing. A
 * callback that is unset is skipped.
 */
#include "dialogue/entry_window.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

namespace korval {

EntryWindow::EntryWindow(QWidget* parent) : QWidget(parent) { setAcceptDrops(true); }

// Accepting every drag is what lets any drop arrive.
void EntryWindow::dragEnterEvent(QDragEnterEvent* event) { event->accept(); }

void EntryWindow::dropEvent(QDropEvent* event) {
    QStringList paths;
    if (event->mimeData())
        for (const QUrl& url : event->mimeData()->urls()) paths << url.toLocalFile();
    if (on_drop) on_drop(paths);
    event->accept();
}

void EntryWindow::closeEvent(QCloseEvent* event) {
    if (on_close) on_close();
    event->accept();
}

}  // namespace korval
