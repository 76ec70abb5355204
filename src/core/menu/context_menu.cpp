/*
 * Keeps a menu's items in a vector, for their order, and a hash from name to vector position, for
 * lookup. add_menu and add_action both go through store, which either replaces the item under a
 * known name in place or appends a new one.
 */
#include "menu/context_menu.h"

namespace korval {

ContextMenu* item_menu(const ContextItem& item) {
    const auto* menu = std::get_if<std::shared_ptr<ContextMenu>>(&item);
    return menu ? menu->get() : nullptr;
}

ContextAction* item_action(const ContextItem& item) {
    const auto* action = std::get_if<std::shared_ptr<ContextAction>>(&item);
    return action ? action->get() : nullptr;
}

ContextMenu::ContextMenu(QString name) : m_name(std::move(name)) {}

ContextMenu& ContextMenu::add_menu(const QString& menu_name) {
    auto menu = std::make_shared<ContextMenu>(menu_name);
    // The reference is taken before the shared pointer moves into the menu. It stays valid while
    // this menu or another holder keeps the item.
    ContextMenu& added = *menu;
    store(menu_name, std::move(menu));
    return added;
}

ContextAction& ContextMenu::add_action(const QString& action_name, std::function<void()> function) {
    auto action = std::make_shared<ContextAction>(action_name, std::move(function));
    ContextAction& added = *action;
    store(action_name, std::move(action));
    return added;
}

void ContextMenu::store(const QString& name, ContextItem item) {
    if (const auto found = m_index.constFind(name); found != m_index.constEnd()) {
        // Replacing in place keeps the position, so no stored index needs renumbering.
        m_items[*found].second = std::move(item);
        return;
    }
    // The size before the append is the new item's position.
    m_index.insert(name, m_items.size());
    m_items.emplace_back(name, std::move(item));
}

const ContextItem* ContextMenu::get(const QString& item_name) const {
    const auto found = m_index.constFind(item_name);
    // The pointer refers into m_items, so a later add that makes the vector grow can invalidate
    // it.
    return found == m_index.constEnd() ? nullptr : &m_items[*found].second;
}

bool ContextMenu::contains(const ContextMenu& menu) const {
    // A linear scan comparing addresses.
    for (const auto& [name, item] : m_items)
        if (item_menu(item) == &menu) return true;
    return false;
}

bool ContextMenu::contains(const ContextAction& action) const {
    for (const auto& [name, item] : m_items)
        if (item_action(item) == &action) return true;
    return false;
}

}  // namespace korval
