#pragma once
// Turns a context-menu tree into a menu of some toolkit. The toolkit's menu and parent types are the
// parameters, so the core names no toolkit; the Qt adapter lives with the widgets.

#include "menu/context_menu.h"

namespace korval {

template <typename ToolkitMenu, typename ToolkitParent>
class ContextMenuAdapter {
public:
    virtual ~ContextMenuAdapter() = default;
    // A new toolkit menu holding the tree's items, owned by `parent` when one is given.
    virtual ToolkitMenu* get_menu(const ContextMenu& menu, ToolkitParent* parent = nullptr) const = 0;
};

}  // namespace korval
