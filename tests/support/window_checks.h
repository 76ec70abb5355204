#pragma once
// Window checks shared by the window tests: waiting for queued work with a deadline, and the
// entries of a menu bar or menu by their texts.

#include <QAction>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMenu>
#include <QString>
#include <QThread>
#include <QWidget>

namespace korval::test {

// Lets queued signals arrive until the condition holds (bounded, so a fault fails instead of hanging).
template <typename Condition>
bool wait_for(Condition condition, int milliseconds = 20000) {
    QDeadlineTimer deadline(milliseconds);
    while (!condition() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    return condition();
}

inline QMenu* submenu(QWidget* menu, const QString& title) {
    for (QAction* action : menu->actions())
        if (action->menu() && action->text() == title) return action->menu();
    return nullptr;
}

inline QAction* entry(QWidget* menu, const QString& text) {
    for (QAction* action : menu->actions())
        if (action->text() == text) return action;
    return nullptr;
}

}  // namespace korval::test
