// The node's menu tree: its order, the templates of the node's type across sections, group content,
// mapper entries, and answers merged as attributes.

#include "app_shell/setting_names.h"
#include "graph/graph_queries.h"
#include "graph_fixture.h"
#include "menu/context_menu.h"

#include <QTemporaryDir>

namespace korval::test {
namespace {

// Every leaf as "path/to/leaf" with "-" in front when disabled, in menu order.
void flatten(const ContextMenu& menu, const std::optional<QString>& prefix, QStringList& out) {
    // The prefix is empty only at the starting menu, so its own entries get no leading "/".
    for (const auto& [name, item] : menu.items()) {
        const QString path = prefix ? *prefix + "/" + name : name;
        if (const ContextMenu* sub = item_menu(item)) flatten(*sub, path, out);
        else out.push_back((item_action(item)->enable() ? "" : "-") + path);
    }
}

QStringList leaves(const ContextMenu& menu, const QString& under = {}) {
    const ContextMenu* start = &menu;
    for (const QString& part : under.split('/', Qt::SkipEmptyParts)) {
        const ContextItem* item = start->get(part);
        // A missing or non-submenu step yields one marker entry, so the comparison fails with a
        // readable value instead of walking a null pointer.
        if (!item || !item_menu(*item)) return {QStringLiteral("<no %1>").arg(under)};
        start = item_menu(*item);
    }
    QStringList out;
    flatten(*start, {}, out);
    return out;
}

QStringList names(const ContextMenu& menu, const QString& under = {}) {
    const ContextMenu* start = &menu;
    // Only the direct children are named, without descending; every step of `under` is taken to
    // exist.
    for (const QString& part : under.split('/', Qt::SkipEmptyParts)) start = item_menu(*start->get(part));
    QStringList out;
    for (const auto& [name, item] : start->items()) out.push_back(name);
    return out;
}

const ContextAction* action_at(const ContextMenu& menu, const QString& path) {
    const QStringList parts = path.split('/');
    const ContextMenu* at = &menu;
    // All parts but the last must be submenus; the last names the action itself, and a break
    // anywhere gives nullptr.
    for (int i = 0; i + 1 < parts.size(); ++i) {
        const ContextItem* item = at->get(parts[i]);
        if (!item || !item_menu(*item)) return nullptr;
        at = item_menu(*item);
    }
    const ContextItem* leaf = at->get(parts.back());
    return leaf ? item_action(*leaf) : nullptr;
}

ordered_json sql_record(const char* type, ordered_json groups = ordered_json::array(), const char* note = "") {
    // The fifth element is read as the entry's icon path in EntryIconWhenItsFileExists; the note
    // becomes the entry's tooltip, and a group list such as {"Single", "Поиск"} disables the entry
    // on groups and adds it under a "Поиск" submenu.
    return ordered_json::array({"select 1", type, std::move(groups), note, ""});
}

ordered_json app_record(const char* type) {
    return ordered_json::array({"/bin/echo", ordered_json::array({"{TAG}"}), "", type, "", ordered_json::array(),
                                ordered_json::array(), "программа", ""});
}

class NodeMenuTest : public GraphTest {
protected:
    void SetUp() override {
        // Templates sit under source, section "SQL", node type and name; "A" exists in both SQLite
        // and App, "z" belongs to another type, "#B" is hidden by its "#", and the "osn" source is
        // never offered.
        store.sources = {
            {"SQLite",
             {{"SQL",
               {{"ФИО",
                 {{"A", sql_record("ФИО")},
                  {"#B", sql_record("ФИО")},
                  {"c", sql_record("Адрес", ordered_json::array({"Single", "Поиск", ""}), "по адресу")}}}}}}},
            {"App", {{"SQL", {{"ФИО", {{"A", app_record("ФИО")}}}}}}},
            {"Postgres", {{"SQL", {{"ФИО", {{"b", sql_record("ФИО")}}}, {"ИНН ЮЛ", {{"z", sql_record("ФИО")}}}}}}},
            {"osn", {{"SQL", {{"ФИО", {{"o", ordered_json::array({"a", "b", "c", "d", "e", "f", "g", "h"})}}}}}}}};
        // Scripts are tied to node types by "types": only "Сценарий" fits ФИО nodes, since
        // "#скрытый" is hidden and "Чужой" serves addresses.
        store.scripts = {{"Сценарий", {{"types", {"ФИО"}}, {"queries_names", ordered_json::array()}}},
                         {"#скрытый", {{"types", {"ФИО"}}, {"queries_names", ordered_json::array()}}},
                         {"Чужой", {{"types", {"Адрес"}}, {"queries_names", ordered_json::array()}}}};
    }
};

TEST_F(NodeMenuTest, TopLevelOrderByKindOfNode) {
    // A register entry makes document nodes offer "Извлечь реквизиты в Реестр", with "Реестр" as
    // its submenu.
    setting("register") = {{"Реестр", {{"type", "SQLite"}, {"query", "insert"}}}};
    add("Иванов", {{"k", "v"}}, "ФИО");
    // Only this node gains the document entries among the expected top levels below; "g" alone
    // gains "Разгруппировать".
    add("Отчет.DOCX ", {}, "Документ");
    add("m1", {}, "ФИО");
    add("m2", {}, "ФИО");
    make_group("g", {"m1", "m2"}, "ФИО");
    add("странный", {}, "Нет такого типа");

    const struct {
        const char* node;
        QStringList top;
    } cases[] = {
        {"Иванов",
         {"Атрибуты", "Изменить тип", "Извлечь реквизиты из карточки на Схему", "Выполнить", "Удалить объект"}},
        {"Отчет.DOCX ",
         {"Атрибуты", "Изменить тип", "Открыть документ", "Извлечь реквизиты в Реестр",
          "Внести связанные данные в документ", "Извлечь реквизиты из карточки на Схему", "Выполнить", "Удалить объект"}},
        {"g",
         {"Атрибуты", "Разгруппировать", "Изменить тип", "Извлечь реквизиты из карточки на Схему", "Выполнить",
          "Удалить объект"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.node);
        const ContextMenu menu = graph.build_node_context_menu(c.node, {});
        EXPECT_EQ(menu.name(), "Node");
        EXPECT_EQ(names(menu), c.top);
    }
    const ContextMenu single = graph.build_node_context_menu("Иванов", {});
    EXPECT_EQ(names(single, "Атрибуты"), (QStringList{"Добавить", "Переименовать", "Удалить", "Извлечь атрибуты",
                                                    "Найти и добавить", "Выполнить"}));
    // The names come out ordered by code point, so the uppercase RELEVANCE and TAG precede the
    // user's "k", although the node stores "k" first.
    EXPECT_EQ(names(single, "Атрибуты/Извлечь атрибуты"), (QStringList{"RELEVANCE", "TAG", "k"}));
    EXPECT_EQ(names(single, "Изменить тип").mid(0, 3), (QStringList{"Документ", "ИНН ЮЛ", "ИНН ФЛ"}));
    EXPECT_EQ(names(single, "Извлечь реквизиты из карточки на Схему").front(), "Все реквизиты");
    // Operations that come later are listed, greyed out.
    EXPECT_FALSE(action_at(single, "Атрибуты/Добавить")->enable());
    EXPECT_FALSE(action_at(single, "Атрибуты/Переименовать/k")->enable());
    const ContextMenu document = graph.build_node_context_menu("Отчет.DOCX ", {});
    EXPECT_EQ(names(document, "Извлечь реквизиты в Реестр/Реестр").mid(0, 3),
              (QStringList{"По умолчанию", "Все реквизиты", "Документ"}));
    // A type the settings do not know offers the templates of "Пользовательский" (here none).
    EXPECT_EQ(leaves(graph.build_node_context_menu("странный", {}), "Выполнить"), QStringList{});
}

TEST_F(NodeMenuTest, TemplatesOfTheTypeAcrossSections) {
    add("Иванов", {}, "ФИО");
    add("m1", {}, "ФИО");
    add("m2", {}, "ФИО");
    make_group("g", {"m1", "m2"}, "ФИО");
    const struct {
        const char* node;
        const char* under;
        QStringList entries;
    } cases[] = {
        // "A" in SQLite and App is listed once; "#B" and "#скрытый" never; "osn" records are not offered.
        {"Иванов", "Выполнить", {"Все функции/A", "Все функции/b", "Все функции/c", "Все функции/Сценарий", "Поиск/c"}},
        // Scripts only make nodes.
        {"Иванов", "Атрибуты/Выполнить", {"Все функции/A", "Все функции/b", "Все функции/c", "Поиск/c"}},
        // "Single" entries are disabled on a group node.
        {"g", "Выполнить", {"Все функции/A", "Все функции/b", "-Все функции/c", "Все функции/Сценарий", "-Поиск/c"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.node) + " " + c.under);
        EXPECT_EQ(leaves(graph.build_node_context_menu(c.node, {}), c.under), c.entries);
    }

    const ContextMenu menu = graph.build_node_context_menu("Иванов", {});
    EXPECT_EQ(action_at(menu, "Выполнить/Поиск/c")->tooltip(), "по адресу");
    EXPECT_TRUE(item_menu(*item_menu(*menu.get("Выполнить"))->get("Поиск"))->tooltips_visible());

    // The later section's template runs.
    action_at(menu, "Выполнить/Все функции/A")->trigger();
    EXPECT_EQ(graph.statuses().front().text, "Выполнение запросов к App: A");
    // Selection is cleared before the script entry is triggered, and the expected status is the
    // last one recorded.
    graph.select({});
    action_at(menu, "Выполнить/Все функции/Сценарий")->trigger();
    EXPECT_EQ(graph.statuses().back().text, "Будет доступно в следующей версии");
}

TEST_F(NodeMenuTest, EntryIconWhenItsFileExists) {
    QTemporaryDir folder;
    const QString icon = folder.filePath("icon.png");
    QFile file(icon);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("png");
    file.close();
    store.sources["SQLite"]["SQL"]["ФИО"]["A"][4] = icon.toStdString();
    store.sources["SQLite"]["SQL"]["ФИО"]["c"][4] = folder.filePath("missing.png").toStdString();
    // Without App, the "A" entry comes from SQLite's record, whose icon was just set; otherwise
    // App's record would supply it.
    store.sources.erase("App");
    add("Иванов", {}, "ФИО");
    const ContextMenu menu = graph.build_node_context_menu("Иванов", {});
    EXPECT_EQ(action_at(menu, "Выполнить/Все функции/A")->icon_path(), icon);
    // A path to a file that does not exist gives no icon at all, not the path itself.
    EXPECT_EQ(action_at(menu, "Выполнить/Все функции/c")->icon_path(), "");
}

TEST_F(NodeMenuTest, GroupContentUpToTheLimit) {
    add("outside", {}, "Компания");
    const QString long_name = QString(45, QChar(u'Ж'));
    add("m1", {{"RELEVANCE", 0.5}, {"ICON", "/pics/face.jpeg"}, {"город", "Тверь"}}, "ФИО");
    add(long_name, {{"город", "Тверь"}}, "ФИО");
    // The second edge is given no relevance, so its entry below shows the default of 0.49 as
    // "49.00%", next to this one's 0.75 as "75.00%".
    graph.add_edge("outside", "m1", {}, {{"FROM", "outside"}, {"RELEVANCE", 0.75}});
    graph.add_edge(long_name, "outside", {}, {{"FROM", long_name.toStdString()}});
    make_group("g", {"m1", long_name}, "ФИО");
    // A member without a relevance of its own is listed under empty text.
    graph.get_node_data(long_name).erase("RELEVANCE");
    // Names longer than the limit are cut to 40 characters plus "...", so the 45-character name
    // appears as 40 Ж and the dots.
    const QString cut = QString(40, QChar(u'Ж')) + "...";

    const ContextMenu menu = graph.build_node_context_menu("g", {});
    EXPECT_EQ(names(menu, "Атрибуты/Содержимое"),
              (QStringList{"Все", "Входящие", "Исходящие", "Имя ICON", "Значимость", "Значимость связи", "Поля"}));
    const struct {
        const char* under;
        QStringList entries;
    } cases[] = {
        {"Атрибуты/Содержимое/Все", {"m1", cut}},
        {"Атрибуты/Содержимое/Входящие", {"outside/m1"}},
        {"Атрибуты/Содержимое/Исходящие", {cut + "/outside"}},
        {"Атрибуты/Содержимое/Имя ICON", {"face/m1"}},
        {"Атрибуты/Содержимое/Значимость", {"50.00%/m1", "/" + cut}},
        {"Атрибуты/Содержимое/Значимость связи", {"m1/75.00%/outside", cut + "/49.00%/outside"}},
        {"Атрибуты/Содержимое/Поля/ГОРОД", {"Тверь/m1", "Тверь/" + cut}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.under);
        EXPECT_EQ(leaves(menu, c.under), c.entries);
    }
    // Leaves open the node's card and show its data.
    const ContextAction* leaf = action_at(menu, "Атрибуты/Содержимое/Все/m1");
    EXPECT_TRUE(leaf->tooltip().contains("Тверь"));
    leaf->trigger();
    EXPECT_TRUE(graph.calls_named("show_node_card").contains("show_node_card m1"));
    // The attribute names offered for a group are its members' union.
    EXPECT_TRUE(names(menu, "Атрибуты/Извлечь атрибуты").contains("город"));
}

TEST_F(NodeMenuTest, LargeGroupHasEmptyContent) {
    QStringList members;
    for (int i = 0; i < 150; ++i) {
        members.push_back(QStringLiteral("m%1").arg(i));
        add(members.back(), {}, "ФИО");
    }
    make_group("g", members, "ФИО");
    const ContextMenu menu = graph.build_node_context_menu("g", {});
    const ContextItem* content = item_menu(*menu.get("Атрибуты"))->get("Содержимое");
    ASSERT_NE(content, nullptr);
    // 150 members exceed the default limit, so the content submenu exists but is left empty rather
    // than omitted.
    EXPECT_TRUE(item_menu(*content)->empty());
    setting("Лимит вершин в группе для автообновления") = 150;
    // Raising the limit to exactly 150 lists every member, so a group the size of the limit still
    // counts as within it.
    EXPECT_EQ(leaves(graph.build_node_context_menu("g", {}), "Атрибуты/Содержимое/Все").size(), 150);
}

TEST_F(NodeMenuTest, MapperEntries) {
    setting("Начало запроса в веб-приложение") = "http://127.0.0.1:9/app//";
    add("Иванов", {{"ИНН", "7707083893"}}, "ФИО");
    const MapperLookup lookup = graph.queries().prepare_mapper_lookup("Иванов");
    // Trailing slashes of the configured start are stripped before it serves as the host.
    EXPECT_EQ(lookup.host, "http://127.0.0.1:9/app");
    ASSERT_EQ(lookup.nodes.size(), 1u);
    EXPECT_EQ(lookup.nodes.front()["ИНН"], "7707083893");

    ContextMenu run(QStringLiteral("Выполнить"));
    graph.queries().add_mapper_menu("Иванов", run, {{"Связи", true}, {"Счета", false}});
    // Each mapper entry is listed both under "Все функции" and "Маппер", and a false flag gives a
    // disabled entry in both places.
    EXPECT_EQ(leaves(run), (QStringList{"Все функции/Связи", "-Все функции/Счета", "Маппер/Связи", "-Маппер/Счета"}));
    EXPECT_EQ(action_at(run, "Маппер/Связи")->icon_path(), "");
    action_at(run, "Маппер/Связи")->trigger();
    EXPECT_EQ(graph.statuses().front().text, "Выполнение запросов к Mapper: Связи");

    setting("Начало запроса в веб-приложение") = "";
    // With an empty start the lookup yields no query.
    EXPECT_TRUE(graph.queries().get_mapper_query(graph.queries().prepare_mapper_lookup("Иванов")).empty());
}

TEST_F(NodeMenuTest, AnswersAsAttributes) {
    add("n1", {{"old", "1"}}, "ФИО");
    add("n2", {}, "ФИО");
    const ordered_json answers = {
        {"n1", {{"SQLite", {{"ФИО", ordered_json::array({{{"old", "2"}, {"new", "x"}}, {{"TAG", "n1 новый"}}})}}}}},
        {"n2", {{"SQLite", {{"ФИО", ordered_json::array()}}}}},
        {"gone", {{"SQLite", {{"ФИО", ordered_json::array({{{"a", "b"}}})}}}}}};
    const QStringList answered = graph.get_attributes_from_query(answers);

    // Every answered name is returned, including "gone", which has no node, and n1 under its new
    // TAG.
    EXPECT_EQ(answered, (QStringList{"n1 новый", "n2", "gone"}));
    ASSERT_TRUE(graph.has_node("n1 новый"));
    EXPECT_EQ(graph.get_node_data("n1 новый")["new"], "x");
    EXPECT_EQ(graph.statuses().front().text, "Пожалуйста, подождите, идет обработка полученных данных из СУБД");
    // n1's two records carry three keys, old, new and TAG, and n1 is the only existing node with
    // records, matching the counts of 3 and 1.
    EXPECT_EQ(graph.statuses().back().text, "Атрибутов добавлено: 3\nКол-во вершин: 1");
    EXPECT_EQ(graph.statuses().back().code, StatusCode::GREEN);
}

TEST_F(NodeMenuTest, RunCopiesTheNodesOfTypesWithTheTemplate) {
    add("Иванов", {{"ИНН", "1"}}, "ФИО");
    add("Петров", {}, "ФИО");
    add("ООО", {}, "ИНН ЮЛ");
    add("Тверь", {}, "Адрес");
    // "b" is a Postgres template of type ФИО, so only the ФИО nodes are copied, in the order
    // given, while ООО and Тверь are dropped.
    const QueryJob job = graph.queries().prepare_query("b", {"Иванов", "ООО", "Тверь", "Петров"}, "Postgres");
    ASSERT_EQ(job.types.size(), 1u);
    EXPECT_EQ(job.types[0].type, "ФИО");
    ASSERT_EQ(job.types[0].nodes.size(), 2u);
    EXPECT_EQ(job.types[0].nodes[0].name, "Иванов");
    EXPECT_EQ(job.types[0].nodes[0].attributes["ИНН"], "1");
    EXPECT_EQ(job.types[0].nodes[1].name, "Петров");
    // The job does not carry the "SQL" section of the source's settings.
    EXPECT_FALSE(job.settings.contains("SQL"));
    EXPECT_EQ(job.timeout, 10);
    // The general settings the executors follow travel with the job.
    EXPECT_EQ(job.environment.ca_file, "");
    EXPECT_EQ(job.environment.program_time_limit, 3600);
    // These settings are read anew for each job, so the job prepared after the change carries
    // them.
    setting(setting_names::HTTPS_CA_FILE) = "/etc/korval/ca.pem";
    setting(setting_names::PROGRAM_TIME_LIMIT) = 30;
    const QueryJob tuned = graph.queries().prepare_query("b", {"Иванов"}, "Postgres");
    EXPECT_EQ(tuned.environment.ca_file, "/etc/korval/ca.pem");
    EXPECT_EQ(tuned.environment.program_time_limit, 30);
}

}  // namespace
}  // namespace korval::test
