// The graph window's menu bar: "Меню", "Вид", "Действия", "Справка".

#include "graph_window/graph_visualization.h"

#include "common/object_types.h"
#include "graph/graph_texts.h"
#include "graph/json_values.h"
#include "graph_window/dialogue_host.h"
#include "graph_window/graph_window_texts.h"
#include "menu/context_menu.h"

#include <QAction>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>

#include <algorithm>

namespace korval {

namespace texts = window_texts;

namespace {

// The connection's context is the menu, so the lambda is dropped when the menu is destroyed. An
// empty function makes the entry do nothing when clicked.
QAction* add_entry(QMenu* menu, const QString& name, std::function<void()> function) {
    QAction* action = menu->addAction(name);
    QObject::connect(action, &QAction::triggered, menu, [function = std::move(function)] {
        if (function) function();
    });
    return action;
}

// An entry that changes the graph: the state after it is autosaved, so "Отменить" can undo it.
QAction* add_change(QMenu* menu, const QString& name, GraphData& graph, std::function<void()> function) {
    // The graph is captured by reference, so it must outlive the menu. Autosave runs after the
    // function, and it runs even when the function is empty.
    return add_entry(menu, name, [&graph, function = std::move(function)] {
        if (function) function();
        graph.autosave();
    });
}

// An entry whose feature comes with a later version: shown, greyed out, with a tool tip saying so.
QAction* add_later(QMenu* menu, const QString& name) {
    QAction* action = menu->addAction(name);
    action->setEnabled(false);
    action->setToolTip(QString::fromUtf8(texts::NOT_YET));
    // QMenu hides action tool tips by default, so without this the NOT_YET hint would never
    // appear.
    menu->setToolTipsVisible(true);
    return action;
}

QMenu* add_submenu(QMenu* menu, const QString& name) {
    QMenu* submenu = menu->addMenu(name);
    // With this style a long submenu, such as one entry per object type, scrolls instead of
    // running past the edge of the screen.
    submenu->setStyleSheet(QStringLiteral("QMenu { menu-scrollable: 1; }"));
    return submenu;
}

}  // namespace

// Reads search_settings.fields[type]["favorites"]. A missing key or a non-object level gives
// false. For example, fields {"Person": {"favorites": true}} makes "Person" a favourite, while
// fields given as an array makes no type a favourite.
bool GraphVisualization::is_favorite_type(const QString& type) const {
    const auto& fields = m_inputs.search_settings.fields;
    const nlohmann::ordered_json* field = fields.is_object() ? json_find(fields, utf8(type)) : nullptr;
    const nlohmann::ordered_json* favorite = field && field->is_object() ? json_find(*field, "favorites") : nullptr;
    return favorite && json_truth(*favorite);
}

void GraphVisualization::create_typed_node(const QString& type) {
    NodeInit init;
    // The new node's meta holds only its type, and autofill is off, so nothing else is filled in
    // for it.
    init.meta = nlohmann::ordered_json{{graph_keys::META_TYPE, utf8(type)}};
    init.autofill = false;
    add_node_manually(type, std::move(init));
    autosave();
}

// Returns a toolkit-independent tree rather than a QMenu. The click position is captured by value,
// so documents and files added from here are placed where the user right-clicked, unlike the
// menu-bar entries that take no position.
ContextMenu GraphVisualization::build_graph_context_menu(const Position& position) {
    ContextMenu menu(QStringLiteral("Меню"));
    ContextMenu& create_types = menu.add_menu(QStringLiteral("Создать"));
    ContextMenu& others = create_types.add_menu(QStringLiteral("Прочие"));
    for (const QString& type : all_types())
        (is_favorite_type(type) ? create_types : others).add_action(type, [this, type] { create_typed_node(type); });
    menu.add_action(QStringLiteral("Сгруппировать объекты"), [this] {
        group_nodes_by_types();
        autosave();
    });
    menu.add_action(QStringLiteral("Раскрыть все группы"), [this] {
        ungroup_nodes(get_visualized_nodes(), false);
        autosave();
    });
    menu.add_action(QStringLiteral("Добавить документ"), [this, position] {
        const QStringList paths =
            get_document_path(QString::fromUtf8(texts::ADD_DOCUMENT_TITLE), QString::fromUtf8(texts::ADD_DOCUMENT_FILTER));
        if (!paths.isEmpty()) add_documents(paths, position);
    });
    // A disabled placeholder: its callback is empty, and only the tool tip explains it.
    ContextAction& tables = menu.add_action(QStringLiteral("Добавить данные из таблиц"), [] {});
    tables.set_enabled(false);
    tables.set_tooltip(QString::fromUtf8(texts::NOT_YET));
    menu.add_action(QStringLiteral("Добавить файлы на схему"), [this, position] {
        const QStringList folder = get_documents_pathes(QString::fromUtf8(texts::ADD_FILES_TITLE));
        if (!folder.isEmpty()) add_files(folder.front(), position);
    });
    menu.add_action(QStringLiteral("Добавить скопированное на схему"), [this] { paste_from_clipboard(); });
    ContextMenu& help = menu.add_menu(QStringLiteral("Инструкция"));
    // The help entries do nothing when clicked; their only purpose is to show the instruction as
    // the item text.
    help.add_menu(QStringLiteral("Для выделения группы ячеек")).add_action(QStringLiteral("зажмите правую кнопку мыши"), [] {});
    help.add_menu(QStringLiteral("Для удаления"))
        .add_action(QStringLiteral("используйте клавишу Delete после выделения объектов"), [] {});
    help.add_menu(QStringLiteral("Для группирования"))
        .add_action(QStringLiteral("нажмите кнопку \"Сгруппировать объекты по типам\""), [] {});
    return menu;
}

QStringList GraphVisualization::personal_lists() const {
    QStringList lists;
    // An absent or empty path yields no lists. A QDir built from an empty string would point at
    // the current directory instead.
    if (!m_inputs.special_dictionaries_path || m_inputs.special_dictionaries_path->isEmpty()) return lists;
    const QDir folder(*m_inputs.special_dictionaries_path);
    // Only files are read, sorted by name. completeBaseName drops just the last suffix, so
    // "clients.list.txt" becomes "clients.list".
    for (const QFileInfo& file : folder.entryInfoList(QDir::Files, QDir::Name)) lists.push_back(file.completeBaseName());
    return lists;
}

void GraphVisualization::update_menu() {
    // Later: an entry of the old menus may be what asked for the rebuild, and it is still running.
    for (QAction* action : m_menu_bar->actions())
        if (QMenu* menu = action->menu()) menu->deleteLater();
    // The menus are marked for deletion before clear(), because once the actions are removed
    // m_menu_bar->actions() no longer reaches them.
    m_menu_bar->clear();
    // Rebuilding reads the current docks, types, checks and personal lists again, so the new menus
    // reflect any changes since the last build.
    create_menu();
}

QMenuBar* GraphVisualization::create_menu() {
    // The dialogue host may be null. Entries that need it are disabled, and their lambdas still
    // test it before use.
    DialogueHost* dialogue = m_inputs.dialogue;

    // ---- Меню ----
    QMenu* main_menu = m_menu_bar->addMenu(QStringLiteral("Меню"));
    QAction* create = add_entry(main_menu, QStringLiteral("Создать"), [dialogue] {
        if (dialogue) dialogue->draw_empty_graph();
    });
    create->setEnabled(dialogue != nullptr);
    add_entry(main_menu, QStringLiteral("Сохранить"), [this] { save_graph_manually(false); });
    add_entry(main_menu, QStringLiteral("Сохранить в Excel"), [this] { save_graph_manually(true); });
    add_entry(main_menu, QStringLiteral("Открыть"), [this] { open_graph_manually(); });
    main_menu->addSeparator();
    add_later(main_menu, QStringLiteral("Настройки"));
    main_menu->addSeparator();
    add_entry(main_menu, QStringLiteral("Выход"), [this] { close(); });

    // ---- Вид ----
    QMenu* view_menu = m_menu_bar->addMenu(QStringLiteral("Вид"));
    QMenu* windows = add_submenu(view_menu, QStringLiteral("Окна"));
    // The canvas toggle comes first, then one toggle per dock. The dock is copied into the capture
    // because C++17 lambdas cannot capture a structured binding directly.
    add_entry(windows, QString::fromUtf8(texts::CANVAS), [this] { show_hide_widget(m_mdi_area); });
    for (const auto& [name, dock] : m_docks)
        add_entry(windows, name, [this, dock = dock] { show_hide_widget(dock); });
    add_later(view_menu, QStringLiteral("Отобразить карточки"));
    view_menu->addSeparator();
    add_entry(view_menu, QStringLiteral("Выделить все"), [this] { select_all_nodes(); });
    add_entry(view_menu, QStringLiteral("Выделить \"листья\""), [this] { select_leaves_nodes(); });
    // Showing a selected node's neighbours may bring hidden nodes onto the canvas.
    add_change(view_menu, QStringLiteral("Выделить связанные объекты"), *this, [this] { select_neighbors(); });
    add_change(view_menu, QStringLiteral("Отобразить все"), *this, [this] { show_all_nodes(); });
    add_change(view_menu, QStringLiteral("Скрыть все"), *this, [this] { hide_all_nodes(); });
    add_change(view_menu, QStringLiteral("Скрыть выделенное"), *this, [this] { hide_selected_nodes(true); });
    add_change(view_menu, QStringLiteral("Скрыть невыделенное"), *this, [this] { hide_selected_nodes(false); });
    view_menu->addSeparator();
    add_change(view_menu, QStringLiteral("Сгруппировать по типам"), *this, [this] { group_nodes_by_types(); });
    add_change(view_menu, QStringLiteral("Визуальное группирование"), *this, [this] { group_visual({}, true); });
    QMenu* layouts = add_submenu(view_menu, QStringLiteral("Распределение"));
    // Each name in GRAPH_LAYOUTS is both the entry text and the argument passed to
    // redistribute_nodes.
    for (const char* layout : GRAPH_LAYOUTS) {
        const QString name = QString::fromUtf8(layout);
        add_change(layouts, name, *this, [this, name] { redistribute_nodes(name); });
    }

    // ---- Действия ----
    QMenu* actions = m_menu_bar->addMenu(QStringLiteral("Действия"));
    // A plain entry: loading the autosaved graph does not trigger a new autosave itself.
    add_entry(actions, QStringLiteral("Отменить"), [this] { open_autosave_graph(); });
    actions->addSeparator();

    QMenu* create_types = add_submenu(actions, QStringLiteral("Создать"));
    QMenu* others = add_submenu(create_types, QStringLiteral("Прочие"));
    for (const QString& type : all_types())
        add_entry(is_favorite_type(type) ? create_types : others, type, [this, type] { create_typed_node(type); });

    QMenu* run = add_submenu(actions, QStringLiteral("Выполнить"));
    QStringList checks;
    // Check names are listed only when checks exist and form a JSON object. They are sorted, then
    // shown greyed out.
    if (m_inputs.checks && m_inputs.checks->is_object())
        for (auto it = m_inputs.checks->begin(); it != m_inputs.checks->end(); ++it) checks.push_back(qtext(it.key()));
    std::sort(checks.begin(), checks.end());
    for (const QString& check : checks) add_later(run, check);

    QMenu* extraction = add_submenu(actions, QStringLiteral("Извлечение реквизитов"));
    // "Все реквизиты" passes every type at once; the entries after it pass a single type each.
    add_change(extraction, QStringLiteral("Все реквизиты"), *this, [this] { get_nodes_objects({}, all_types()); });
    for (const QString& type : all_types())
        add_change(extraction, type, *this, [this, type] { get_nodes_objects({}, QStringList{type}); });

    QMenu* lists = add_submenu(actions, QStringLiteral("Списки"));
    add_later(lists, QStringLiteral("Создать"));
    QMenu* to_lists = add_submenu(lists, QStringLiteral("Добавить в списки"));
    // The personal lists are read from disk each time the menu is built, and each one is shown
    // greyed out.
    for (const QString& list : personal_lists()) add_later(to_lists, list);
    add_later(lists, QStringLiteral("Проверить вхождение в списки"));
    actions->addSeparator();

    add_entry(actions, QStringLiteral("Добавить документ"), [this] {
        const QStringList paths =
            get_document_path(QString::fromUtf8(texts::ADD_DOCUMENT_TITLE), QString::fromUtf8(texts::ADD_DOCUMENT_FILTER));
        // Unlike the canvas context menu, no position is passed here.
        if (!paths.isEmpty()) add_documents(paths);
    });
    add_later(actions, QStringLiteral("Добавить данные из таблиц"));
    add_entry(actions, QStringLiteral("Добавить файлы на схему"), [this] {
        const QStringList folder = get_documents_pathes(QString::fromUtf8(texts::ADD_FILES_TITLE));
        // The dialogue's result is a list, but only its first path is used.
        if (!folder.isEmpty()) add_files(folder.front());
    });
    add_entry(actions, QStringLiteral("Добавить скопированное на схему"), [this] { paste_from_clipboard(); });
    actions->addSeparator();

    add_later(actions, QStringLiteral("Поиск"));
    add_entry(actions, QStringLiteral("Найти связь"), [this] { find_connections(); });
    add_later(actions, QStringLiteral("Поиск общих реквизитов"));
    actions->addSeparator();

    QMenu* relevance = add_submenu(actions, QStringLiteral("Установить значимость"));
    // The level's display text is itself the value passed to change_relevance.
    for (const QString& level : {QStringLiteral("Высокая"), QStringLiteral("Средняя"), QStringLiteral("Низкая")})
        add_change(relevance, level, *this, [this, level] { change_relevance(level); });

    QMenu* more = add_submenu(actions, QStringLiteral("Дополнительно"));
    add_later(more, QStringLiteral("Найти все объекты"));
    QAction* processing = add_entry(more, QStringLiteral("Обработка файлов"), [dialogue] {
        if (dialogue) dialogue->show_dialogue_by_version(QStringLiteral("extended"));
    });
    // Without a dialogue host, "Обработка файлов" and "Финансовый анализ" are shown but disabled.
    processing->setEnabled(dialogue != nullptr);
    QAction* finance = add_entry(more, QStringLiteral("Финансовый анализ"), [dialogue] {
        if (dialogue) dialogue->analyze_finance();
    });
    finance->setEnabled(dialogue != nullptr);

    // ---- Справка ----
    QMenu* help = m_menu_bar->addMenu(QStringLiteral("Справка"));
    add_later(help, QStringLiteral("Помощник"));
    return m_menu_bar;
}

}  // namespace korval
