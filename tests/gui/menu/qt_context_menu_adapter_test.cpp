/*
 * Checks how QtContextMenuAdapter turns a ContextMenu tree into Qt menus. Entries keep their
 * order, enabled state, icon, tool tip and function, and nested menus become submenus. Only
 * submenus get the scroll style sheet and the tool-tip switch; the top level gets neither.
 * get_menu hands the menu to a parent widget, while build returns a menu that each test owns
 * through a unique_ptr. The last test triggers an action after the tree that described it has been
 * destroyed.
 */
#include "menu/qt_context_menu_adapter.h"

#include "support/test_support.h"

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QStyle>

#include <gtest/gtest.h>

#include <memory>

namespace korval {
namespace {

// The adapter's constant is Latin-1 text; making it a QString lets it compare directly with
// QMenu::styleSheet().
const QString SCROLL_STYLE = QString::fromLatin1(QtContextMenuAdapter::SUBMENU_STYLE);

// Gives null for a null action as well as for a plain entry, so value(0) on an empty action list
// ends in a failed ASSERT_NE instead of a crash.
QMenu* submenu_of(QAction* action) { return action ? action->menu() : nullptr; }

TEST(QtContextMenuAdapter, EmptyTreeGivesEmptyMenu) {
    QWidget parent;
    const ContextMenu tree(QStringLiteral("Меню"));
    // The widget passed in becomes the menu's QObject parent, so the stack widget deletes the menu
    // when the test ends.
    QMenu* menu = QtContextMenuAdapter().get_menu(tree, &parent);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->parent(), &parent);
    EXPECT_TRUE(menu->actions().isEmpty());
}

TEST(QtContextMenuAdapter, ActionsKeepOrderStateIconAndRunTheirFunction) {
    test::ScratchDir dir;
    // set_icon takes a file path, so a real 8x8 picture is saved in the scratch folder for the
    // adapter to load.
    const QString icon_path = dir.file(QStringLiteral("icon.png"));
    QImage picture(8, 8, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(icon_path));

    int runs = 0;
    ContextMenu tree(QStringLiteral("Node"));
    ContextAction& disabled = tree.add_action(QStringLiteral("Удалить"), [&] { ++runs; });
    disabled.set_enabled(false);
    // Adding 10 rather than 1 lets the final count tell which function ran: 10 means only this
    // one, 11 would mean the disabled one ran too.
    ContextAction& with_icon = tree.add_action(QStringLiteral("Открыть"), [&] { runs += 10; });
    with_icon.set_icon(icon_path);
    with_icon.set_tooltip(QStringLiteral("Открыть документ"));

    std::unique_ptr<QMenu> menu(QtContextMenuAdapter::build(tree));
    const QList<QAction*> actions = menu->actions();
    ASSERT_EQ(actions.size(), 2);
    EXPECT_EQ(actions[0]->text(), QStringLiteral("Удалить"));
    EXPECT_FALSE(actions[0]->isEnabled());
    // Without a tool tip of its own a Qt action reports its text.
    EXPECT_EQ(actions[0]->toolTip(), QStringLiteral("Удалить"));
    EXPECT_TRUE(actions[0]->icon().isNull());
    EXPECT_TRUE(actions[1]->isEnabled());
    EXPECT_EQ(actions[1]->toolTip(), QStringLiteral("Открыть документ"));
    EXPECT_FALSE(actions[1]->icon().isNull());
    // Every entry belongs to its menu.
    EXPECT_EQ(actions[0]->parent(), menu.get());

    actions[1]->trigger();
    EXPECT_EQ(runs, 10);
    // The top level gets neither the scroll style nor the tool-tip switch.
    EXPECT_TRUE(menu->styleSheet().isEmpty());
    EXPECT_FALSE(menu->toolTipsVisible());
}

TEST(QtContextMenuAdapter, NestedSubmenusScrollAndShowTooltipsAsAsked) {
    QStringList ran;
    ContextMenu tree(QStringLiteral("Node"));
    ContextMenu& outer = tree.add_menu(QStringLiteral("Выполнить"));
    ContextMenu& inner = outer.add_menu(QStringLiteral("Postgres"));
    inner.set_tooltips_visible(true);
    // Sixty entries give the inner submenu a long list, the menu on which the scroll hint is
    // checked below.
    for (int i = 0; i < 60; ++i) {
        const QString name = QStringLiteral("Запрос %1").arg(i);
        // name is captured by value because the loop's variable is gone by the time an action is
        // triggered.
        inner.add_action(name, [&ran, name] { ran << name; }).set_tooltip(QStringLiteral("SQL %1").arg(i));
    }

    std::unique_ptr<QMenu> menu(QtContextMenuAdapter::build(tree));
    ASSERT_EQ(menu->actions().size(), 1);
    QMenu* qt_outer = submenu_of(menu->actions().front());
    ASSERT_NE(qt_outer, nullptr);
    EXPECT_EQ(qt_outer->title(), QStringLiteral("Выполнить"));
    EXPECT_EQ(qt_outer->styleSheet(), SCROLL_STYLE);
    EXPECT_FALSE(qt_outer->toolTipsVisible());

    QMenu* qt_inner = submenu_of(qt_outer->actions().value(0));
    ASSERT_NE(qt_inner, nullptr);
    EXPECT_EQ(qt_inner->styleSheet(), SCROLL_STYLE);
    EXPECT_TRUE(qt_inner->toolTipsVisible());
    ASSERT_EQ(qt_inner->actions().size(), 60);
    EXPECT_EQ(qt_inner->actions()[59]->toolTip(), QStringLiteral("SQL 59"));
    // The style sheet really switches scrolling on for that menu.
    qt_inner->ensurePolished();
    EXPECT_EQ(qt_inner->style()->styleHint(QStyle::SH_Menu_Scrollable, nullptr, qt_inner), 1);
    EXPECT_EQ(menu->style()->styleHint(QStyle::SH_Menu_Scrollable, nullptr, menu.get()), 0);

    qt_inner->actions()[3]->trigger();
    EXPECT_EQ(ran, QStringList{QStringLiteral("Запрос 3")});
}

TEST(QtContextMenuAdapter, ActionsOutliveTheTree) {
    int runs = 0;
    std::unique_ptr<QMenu> menu;
    {
        ContextMenu tree(QStringLiteral("Node"));
        tree.add_action(QStringLiteral("A"), [&] { ++runs; });
        menu.reset(QtContextMenuAdapter::build(tree));
    }
    // The tree was destroyed at the end of the block, so the action must carry the function on its
    // own.
    menu->actions().front()->trigger();
    EXPECT_EQ(runs, 1);
}

}  // namespace
}  // namespace korval
