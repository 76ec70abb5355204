#pragma once
// Context menus as a toolkit-free tree of named items, so that the graph model and the query layer
// can build a node's menu without window code; an adapter (context_menu_adapter.h) turns a tree into
// a real menu when a window shows it.
//
// Items are shared: a toolkit menu built from the tree keeps the actions it runs alive after the
// tree is dropped, and a caller may keep an item it got from get().

#include "menu/context_action.h"

#include <QHash>
#include <QString>

#include <memory>
#include <utility>
#include <variant>
#include <vector>

namespace korval {

class ContextMenu;

// A submenu or an action.
using ContextItem = std::variant<std::shared_ptr<ContextMenu>, std::shared_ptr<ContextAction>>;

// The submenu held by an item, or null for an action (and the other way round).
ContextMenu* item_menu(const ContextItem& item);
ContextAction* item_action(const ContextItem& item);

class ContextMenu {
public:
    explicit ContextMenu(QString name);

    const QString& name() const { return m_name; }

    // Each stores a new item under the name. A name the menu holds already keeps its place in the
    // order and gets the new item (the old one is dropped from this menu).
    ContextMenu& add_menu(const QString& menu_name);
    ContextAction& add_action(const QString& action_name, std::function<void()> function);

    // Whether the entries' tool tips are shown while this menu is open.
    bool tooltips_visible() const { return m_tooltips_visible; }
    void set_tooltips_visible(bool value) { m_tooltips_visible = value; }
    // The menu's own tool tip: held, not shown.
    const QString& tooltip() const { return m_tooltip; }
    void set_tooltip(const QString& value) { m_tooltip = value; }

    // The item stored under the name, or null.
    const ContextItem* get(const QString& item_name) const;
    // (name, item) pairs in order.
    const std::vector<std::pair<QString, ContextItem>>& items() const { return m_items; }
    bool empty() const { return m_items.empty(); }

    // Containment: a name is contained when an item has it; a menu or an action when it is one of
    // the items themselves (identity, not an equal item).
    bool contains(const QString& item_name) const { return m_index.contains(item_name); }
    bool contains(const ContextMenu& menu) const;
    bool contains(const ContextAction& action) const;

private:
    void store(const QString& name, ContextItem item);

    QString m_name;
    std::vector<std::pair<QString, ContextItem>> m_items;
    QHash<QString, std::size_t> m_index;
    bool m_tooltips_visible = false;
    QString m_tooltip;
};

}  // namespace korval
