#pragma once
// Builds a QMenu from a context-menu tree when a window shows it.

#include "menu/context_menu_adapter.h"

class QMenu;
class QWidget;

namespace korval {

class QtContextMenuAdapter final : public ContextMenuAdapter<QMenu, QWidget> {
public:
    // Lets long submenus scroll instead of leaving the screen.
    static constexpr const char* SUBMENU_STYLE = "QMenu { menu-scrollable: 1; }";

    QMenu* get_menu(const ContextMenu& menu, QWidget* parent = nullptr) const override;
    // The same without an adapter object.
    static QMenu* build(const ContextMenu& menu, QWidget* parent = nullptr);

private:
    // Adds the items of `menu` to `qt_menu`, submenus recursively. Only submenus get the scroll style
    // and the tool-tip switch: the top-level menu (and its title) is left to whoever shows it.
    static void recursive_build_menu(const ContextMenu& menu, QMenu* qt_menu);
};

}  // namespace korval
