#include "app/screen_fit.h"

#include <QApplication>
#include <QLayout>
#include <QScreen>
#include <QStyle>
#include <QWidget>

#include <algorithm>

namespace korval {

void keep_inside_screen(QWidget* window, std::optional<QRect> available) {
    if (!window) return;
    // The layout sets the window's minimum size once it is active.
    if (window->layout()) window->layout()->activate();
    if (!available) {
        const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
        if (!screen) return;
        available = screen->availableGeometry();
    }
    // The frame drawn around the window by the system; before the window is shown it is not known
    // yet, so room for a title bar and borders is kept.
    QSize frame = window->frameGeometry().size() - window->geometry().size();
    if (!window->isVisible() || frame.isEmpty()) {
        const int border = window->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) * 2;
        frame = QSize(border, window->style()->pixelMetric(QStyle::PM_TitleBarHeight) + border);
    }
    const QSize room = available->size() - frame;
    const QSize size(std::max(std::min(window->width(), room.width()), window->minimumWidth()),
                     std::max(std::min(window->height(), room.height()), window->minimumHeight()));
    if (size != window->size()) window->resize(size);
    QRect outer(window->frameGeometry().topLeft(), size + frame);
    if (outer.right() > available->right()) outer.moveRight(available->right());
    if (outer.bottom() > available->bottom()) outer.moveBottom(available->bottom());
    if (outer.left() < available->left()) outer.moveLeft(available->left());
    if (outer.top() < available->top()) outer.moveTop(available->top());
    if (outer.topLeft() != window->frameGeometry().topLeft()) window->move(outer.topLeft());
}

}  // namespace korval
