#include "menu/qt_context_menu_adapter.h"

#include <QAction>
#include <QIcon>
#include <QMenu>

namespace korval {

QMenu* QtContextMenuAdapter::get_menu(const ContextMenu& menu, QWidget* parent) const { return build(menu, parent); }

QMenu* QtContextMenuAdapter::build(const ContextMenu& menu, QWidget* parent) {
    auto* qt_menu = new QMenu(parent);
    recursive_build_menu(menu, qt_menu);
    return qt_menu;
}

void QtContextMenuAdapter::recursive_build_menu(const ContextMenu& menu, QMenu* qt_menu) {
    for (const auto& [name, item] : menu.items()) {
        if (const auto* action_item = std::get_if<std::shared_ptr<ContextAction>>(&item)) {
            // The Qt action keeps the model action alive: the tree may be dropped before the menu.
            const std::shared_ptr<ContextAction> action = *action_item;
            // Every entry, at any depth, is owned by the Qt menu it is in.
            auto* qt_action = new QAction(name, qt_menu);
            QObject::connect(qt_action, &QAction::triggered, qt_action, [action] { action->trigger(); });
            if (!action->tooltip().isEmpty()) qt_action->setToolTip(action->tooltip());
            if (!action->enable()) qt_action->setEnabled(false);
            if (!action->icon_path().isEmpty()) qt_action->setIcon(QIcon(action->icon_path()));
            qt_menu->addAction(qt_action);
            continue;
        }
        const ContextMenu* submenu = item_menu(item);
        if (!submenu) continue;
        QMenu* qt_submenu = qt_menu->addMenu(name);
        qt_submenu->setStyleSheet(QString::fromLatin1(SUBMENU_STYLE));
        if (submenu->tooltips_visible()) qt_submenu->setToolTipsVisible(true);
        recursive_build_menu(*submenu, qt_submenu);
    }
}

}  // namespace korval
