/*
 * Turns any exception thrown while an event is dispatched into a fatal-error report.
 * install_fatal_error_handler registers a sink that queues each report to the interface thread,
 * where show_fatal_error logs it and passes it to the handler. The destructor clears the sink, so
 * no report reaches a destroyed application.
 */
#include "app/korval_application.h"

#include "app_shell/fatal_error.h"
#include "app_shell/logger.h"
#include "app_shell/start_paths.h"

#include <QMetaObject>
#include <QPointer>
#include <QThread>

namespace korval {

KorvalApplication::KorvalApplication(int& argc, char** argv) : QApplication(argc, argv) {}

KorvalApplication::~KorvalApplication() { set_fatal_error_sink({}); }

bool KorvalApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        // The receiver may be null; the report then names "?", and a null event gives type -1.
        const QString name = receiver ? QString::fromLatin1(receiver->metaObject()->className()) : QString("?");
        report_fatal_error(describe_current_exception("event " + std::to_string(event ? int(event->type()) : -1) +
                                                      " delivered to " + name.toStdString()));
        // The event counts as not handled and dispatching goes on.
        return false;
    }
}

void KorvalApplication::install_fatal_error_handler(std::shared_ptr<FatalErrorHandler> handler) {
    m_handler = std::move(handler);
    // The guarded pointer becomes null once the application is destroyed, so a sink called late
    // does nothing.
    QPointer<KorvalApplication> self(this);
    set_fatal_error_sink([self](const std::string& traceback) {
        if (!self) return;
        // The box is shown from the event loop of the interface thread, whatever thread failed.
        QMetaObject::invokeMethod(self, [self, traceback] { if (self) self->show_fatal_error(traceback); },
                                  Qt::QueuedConnection);
    });
}

void KorvalApplication::show_fatal_error(const std::string& traceback) {
    log().error(traceback);
    if (!m_handler) return;
    if (m_showing) return;  // one box at a time; a failure while it is open is printed and logged only
    m_showing = true;
    try {
        m_handler->my_excepthook(traceback);
    } catch (...) {
        // A failure of the handler itself is only logged, and the flag below is still cleared so
        // that the next failure shows a box.
        log().critical(describe_current_exception("error box"));
    }
    m_showing = false;
}

int run_application(QApplication& application) {
    const int code = application.exec();
    // Runs after the loop ends, which includes a quit caused by a termination signal.
    end_temp_session();
    return code;
}

}  // namespace korval
