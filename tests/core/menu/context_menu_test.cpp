/*
 * Checks the context menu's item list. Names stay unique and keep their first place when an item
 * is replaced. Lookups give either an action or a submenu view of an item. Containment is tested
 * by name or by identity, among direct items only. New menus and actions start with fixed defaults
 * that setters change in place.
 */
#include "menu/context_menu.h"

#include <gtest/gtest.h>

namespace korval {
namespace {

// Collects item names in the order the menu keeps them.
QStringList names_of(const ContextMenu& menu) {
    QStringList names;
    for (const auto& [name, item] : menu.items()) names.push_back(name);
    return names;
}

TEST(ContextMenu, ReplacingANameKeepsItsPlaceAndTakesTheNewItem) {
    QStringList ran;
    ContextMenu menu(QStringLiteral("Node"));
    menu.add_action(QStringLiteral("A"), [&] { ran << QStringLiteral("first"); });
    menu.add_menu(QStringLiteral("B"));
    // Reusing a name replaces the stored action but keeps its first position, before the submenu.
    menu.add_action(QStringLiteral("A"), [&] { ran << QStringLiteral("second"); });

    EXPECT_EQ(names_of(menu), (QStringList{"A", "B"}));
    // item_action gives null unless the item is an action, so the guard stops the test before a
    // null call.
    ContextAction* action = item_action(*menu.get(QStringLiteral("A")));
    ASSERT_NE(action, nullptr);
    // Only the second function runs, so the first action was dropped, not kept beside it.
    action->trigger();
    EXPECT_EQ(ran, QStringList{"second"});
    EXPECT_NE(item_menu(*menu.get(QStringLiteral("B"))), nullptr);
}

TEST(ContextMenu, AMenuNameCanBeTakenByAnActionInPlace) {
    ContextMenu menu(QStringLiteral("Меню"));
    menu.add_menu(QStringLiteral("X")).add_action(QStringLiteral("inner"), {});
    menu.add_action(QStringLiteral("Y"), {});
    // Giving a submenu's name to an action removes the submenu and its inner item, and the name
    // keeps its first place.
    menu.add_action(QStringLiteral("X"), {});
    EXPECT_EQ(names_of(menu), (QStringList{"X", "Y"}));
    EXPECT_EQ(item_menu(*menu.get(QStringLiteral("X"))), nullptr);
    EXPECT_NE(item_action(*menu.get(QStringLiteral("X"))), nullptr);
}

TEST(ContextMenu, ContainmentIsByNameOrByIdentity) {
    ContextMenu menu(QStringLiteral("Node"));
    ContextAction& action = menu.add_action(QStringLiteral("A"), {});
    ContextMenu& submenu = menu.add_menu(QStringLiteral("B"));
    const ContextAction look_alike(QStringLiteral("A"), {});
    const ContextMenu other_menu(QStringLiteral("B"));

    EXPECT_TRUE(menu.contains(QStringLiteral("A")));
    EXPECT_TRUE(menu.contains(QStringLiteral("B")));
    EXPECT_FALSE(menu.contains(QStringLiteral("C")));
    EXPECT_TRUE(menu.contains(action));
    EXPECT_TRUE(menu.contains(submenu));
    // A separate action with the same name is not contained, since the check by object compares
    // identity, not name.
    EXPECT_FALSE(menu.contains(look_alike));
    EXPECT_FALSE(menu.contains(other_menu));
    // An item deeper down is not an item of this menu.
    ContextAction& nested = submenu.add_action(QStringLiteral("C"), {});
    // Containment looks only at direct items, whether checked by name or by identity.
    EXPECT_FALSE(menu.contains(nested));
    EXPECT_FALSE(menu.contains(QStringLiteral("C")));
}

TEST(ContextMenu, FieldsStartAsDocumentedAndCanBeSet) {
    ContextMenu menu(QStringLiteral("Node"));
    EXPECT_EQ(menu.name(), QStringLiteral("Node"));
    EXPECT_FALSE(menu.tooltips_visible());
    EXPECT_TRUE(menu.tooltip().isEmpty());
    EXPECT_TRUE(menu.empty());
    EXPECT_EQ(menu.get(QStringLiteral("nothing")), nullptr);

    // add_action returns the stored action, so setters called through this reference show up when
    // the item is looked up again.
    ContextAction& action = menu.add_action(QStringLiteral("A"), {});
    EXPECT_TRUE(action.enable());
    EXPECT_TRUE(action.tooltip().isEmpty());
    EXPECT_TRUE(action.icon_path().isEmpty());
    action.set_enabled(false);
    action.set_tooltip(QStringLiteral("подсказка"));
    action.set_icon(QStringLiteral("icon.png"));
    menu.set_tooltips_visible(true);
    const ContextAction* stored = item_action(*menu.get(QStringLiteral("A")));
    EXPECT_FALSE(stored->enable());
    EXPECT_EQ(stored->tooltip(), QStringLiteral("подсказка"));
    EXPECT_EQ(stored->icon_path(), QStringLiteral("icon.png"));
    EXPECT_TRUE(menu.tooltips_visible());
    // An action without a function does nothing when chosen.
    stored->trigger();
}

}  // namespace
}  // namespace korval
