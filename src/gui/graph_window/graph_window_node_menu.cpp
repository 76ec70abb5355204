// The node's menu on the canvas: the model's tree shown as a QMenu, with the mapper's entries added
// when their list arrives from a worker.

#include "graph_window/graph_visualization.h"

#include "canvas/modified_flowchart.h"
#include "graph/graph_queries.h"
#include "menu/qt_context_menu_adapter.h"

#include <QAction>
#include <QGraphicsView>
#include <QMenu>
#include <QPointer>

namespace korval {

namespace {

QMenu* child_menu(QMenu* menu, const QString& title) {
    for (QAction* action : menu->actions())
        if (action->menu() && action->text() == title) return action->menu();
    return nullptr;
}

// Adds the entries of `tree` to a menu that is already shown, reusing its submenus of the same name.
void merge_into(QMenu* target, const ContextMenu& tree) {
    for (const auto& [name, item] : tree.items()) {
        const ContextMenu* sub = item_menu(item);
        if (!sub) continue;
        QMenu* into = child_menu(target, name);
        if (!into) {
            into = target->addMenu(name);
            into->setStyleSheet(QString::fromUtf8(QtContextMenuAdapter::SUBMENU_STYLE));
            into->setToolTipsVisible(sub->tooltips_visible());
        }
        // The built menu stays hidden and owns the actions it made; `into` shows them.
        QMenu* built = QtContextMenuAdapter::build(*sub, into);
        into->addActions(built->actions());
    }
}

}  // namespace

QMenu* GraphVisualization::show_node_context_menu(const QString& name, const QPoint& screen_position) {
    if (!has_node(name)) return nullptr;
    const ModifiedNode* node = get_node(name);
    const ContextMenu tree = build_node_context_menu(name, node->position());
    QMenu* menu = QtContextMenuAdapter::build(tree, flowchart()->view());
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(screen_position);

    const MapperLookup lookup = queries().prepare_mapper_lookup(name);
    QMenu* run = child_menu(menu, QStringLiteral("Выполнить"));
    if (lookup.host.empty() || !run) return menu;
    // The list may come after the menu has closed (and been deleted): then it is dropped.
    QPointer<QMenu> target(run);
    TypedGraphTask<std::vector<MapperQueryChoice>> task;
    task.work = [lookup, queries = &queries()](TaskReporter&) { return queries->get_mapper_query(lookup); };
    task.done = [this, target, name](std::vector<MapperQueryChoice> choices) {
        if (!target || choices.empty() || !has_node(name)) return;
        ContextMenu entries(QStringLiteral("Выполнить"));
        queries().add_mapper_menu(name, entries, choices);
        merge_into(target.data(), entries);
    };
    work_with_threads(std::move(task));
    return menu;
}

void GraphVisualization::node_context_menu(const QString& name, const QPoint& screen_position) {
    show_node_context_menu(name, screen_position);
}

}  // namespace korval
