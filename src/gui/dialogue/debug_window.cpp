/*
 * A read-only text window that appends the message of every log record for as long as it exists,
 * registering a callback output with the logger on construction and removing it on destruction.
 */
#include "dialogue/debug_window.h"

#include "app_shell/logger.h"
#include "dialogue/dialogue_texts.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace korval {

DebugWindow::DebugWindow(QWidget* parent) : QWidget(parent), m_view(new QPlainTextEdit(this)) {
    setWindowTitle(dialogue_texts::DEBUG_TITLE);
    setGeometry(20, 20, 500, 500);
    m_view->setReadOnly(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_view);
    // Records come from worker threads too: the view is only touched on its own thread.
    QPointer<QPlainTextEdit> view = m_view;
    // The message is turned into a QString on the logging thread; the append is queued to the
    // view's thread, and the view is checked again there because it may be gone by then.
    m_output = std::make_shared<CallbackLogOutput>([view](const LogRecord& record, const std::string&) {
        if (!view) return;
        const QString line = QString::fromStdString(record.message);
        QMetaObject::invokeMethod(
            view.data(), [view, line] { if (view) view->appendPlainText(line); }, Qt::QueuedConnection);
    });
    log().add_output(m_output);
}

DebugWindow::~DebugWindow() { log().remove_output(m_output); }

}  // namespace korval
