// Groups: by type and visible neighbours, joining, taking out, dissolving, mixed and plain groups,
// and visual grouping.

#include "graph_fixture.h"

#include "core/textformats/log_capture.h"
#include "graph/square_grid.h"

namespace korval::test {
namespace {

const QString INN = QStringLiteral("ИНН ЮЛ");
const QString GROUP3 = QStringLiteral("Группа ИНН ЮЛ-1(3)");

// One graph with its own settings, so that a table of cases can build a fresh one per case.
struct Scene {
    SettingsStore store;
    RecordingGraphHost graph{store.view()};

    ModifiedNode* add(const QString& name, ordered_json data = ordered_json::object(), const char* type = nullptr) {
        NodeInit init;
        init.data = std::move(data);
        if (type) init.meta = ordered_json{{"type", type}};
        return graph.add_node(name, std::move(init));
    }

    // A group node recorded as the grouping code records one, shown, holding the given nodes.
    ModifiedNode* make_group(const QString& name, const QStringList& members, bool custom = true,
                             const char* type = "ИНН ЮЛ") {
        NodeInit init;
        init.meta = ordered_json{{"type", type}, {"grouped", true}};
        init.data = ordered_json{{"custom", custom}};
        graph.add_node(name, std::move(init));
        for (const QString& member : members) {
            graph.add_group_member(name, member, graph.get_node_neighbors(member));
            graph.get_node(member)->set_in_group(true);
            graph.hide_node(member);
        }
        return graph.get_node(name);
    }

    // A document "Док" linked to three nodes 1, 2, 3 of the type with link relevances 0.3, 0.8, 0.5,
    // and a fourth node "У" of that type linked to "Док" and "Док2" (a neighbour set of its own).
    void three_on_one_document(const char* type = "ИНН ЮЛ") {
        add("Док");
        add("Док2");
        const std::vector<std::tuple<QString, Position, double>> objects{
            {"1", {0, 0}, 0.3}, {"2", {30, 60}, 0.8}, {"3", {60, 120}, 0.5}};
        for (const auto& [name, position, relevance] : objects) {
            NodeInit init;
            init.position = position;
            init.meta = ordered_json{{"type", type}};
            init.data = ordered_json{{"RELEVANCE", 0.4}};
            graph.add_node(name, std::move(init));
            graph.add_edge("Док", name, std::nullopt, ordered_json{{"RELEVANCE", relevance}});
        }
        add("У", ordered_json::object(), type);
        graph.add_edge("Док", "У");
        graph.add_edge("Док2", "У");
    }

    QStringList members_of(const QString& group) const { return graph.existing_members(group); }

    void expect_member(const QString& name, bool member) const {
        ASSERT_TRUE(graph.has_node(name)) << name.toStdString();
        EXPECT_EQ(graph.get_node(name)->is_member(), member) << name.toStdString();
        EXPECT_EQ(graph.is_visible(name), !member) << name.toStdString();
    }
};

TEST(Groups, NodesOfOneTypeOnTheSameDocumentFoldIntoOneGroup) {
    struct Case {
        const char* name;
        bool type_shown;
    };
    for (const Case& c : {Case{"type shown", true}, Case{"type hidden by the filter", false}}) {
        SCOPED_TRACE(c.name);
        Scene s;
        s.three_on_one_document();
        s.graph.set_type_to_hide(INN, c.type_shown);

        const auto candidates = s.graph.get_graph_typed_groups();
        ASSERT_NE(candidates.find(INN), nullptr);
        EXPECT_EQ(*candidates.find(INN), (QList<QStringList>{{"1", "2", "3"}, {"У"}}));

        EXPECT_EQ(s.graph.group_nodes_by_types(), QStringList{GROUP3});
        ModifiedNode* group = s.graph.get_node(GROUP3);
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(s.members_of(GROUP3), (QStringList{"1", "2", "3"}));
        EXPECT_EQ(group->type(), INN);
        EXPECT_TRUE(group->grouped());
        EXPECT_EQ(group->data()["custom"], true);
        EXPECT_DOUBLE_EQ(group->data()["RELEVANCE"].get<double>(), 0.4);
        EXPECT_EQ(group->position(), (Position{30, 60}));
        for (const char* member : {"1", "2", "3"}) s.expect_member(member, true);
        // Linked from the document with the strongest of the members' links.
        ASSERT_NE(s.graph.get_edge("Док", GROUP3), nullptr);
        EXPECT_EQ(s.graph.get_edge_data("Док", GROUP3)["FROM"], "Док");
        EXPECT_DOUBLE_EQ(s.graph.get_edge_data("Док", GROUP3)["RELEVANCE"].get<double>(), 0.8);
        // A hidden type's group that hangs on documents only stays hidden.
        EXPECT_EQ(s.graph.is_visible(GROUP3), c.type_shown);
        // The node with neighbours of its own is left alone.
        s.expect_member("У", false);
        EXPECT_EQ(s.graph.get_grouped_nodes(), QStringList{GROUP3});
    }
}

TEST(Groups, GroupGrowsWithLaterNodesAndShrinksAsMembersLeave) {
    Scene s;
    s.three_on_one_document();
    ASSERT_EQ(s.graph.group_nodes_by_types(), QStringList{GROUP3});

    s.add("4", ordered_json::object(), "ИНН ЮЛ");
    s.graph.add_edge("Док", "4");
    EXPECT_TRUE(s.graph.group_nodes_by_types().isEmpty());
    const QString group4 = QStringLiteral("Группа ИНН ЮЛ-1(4)");
    ASSERT_TRUE(s.graph.has_node(group4));
    EXPECT_FALSE(s.graph.has_node(GROUP3));
    EXPECT_EQ(s.members_of(group4), (QStringList{"1", "2", "3", "4"}));
    s.expect_member("4", true);

    // Leaving one at a time: the count follows, the index rises past a taken name, the last one
    // removes the group.
    s.add("Группа ИНН ЮЛ-1(2)");
    struct Step {
        const char* leaving;
        const char* group_after;
    };
    for (const Step& step : {Step{"1", "Группа ИНН ЮЛ-1(3)"}, Step{"2", "Группа ИНН ЮЛ-2(2)"},
                             Step{"3", "Группа ИНН ЮЛ-2(1)"}, Step{"4", nullptr}}) {
        SCOPED_TRACE(step.leaving);
        s.graph.extract_node_from_groups(step.leaving);
        s.expect_member(step.leaving, false);
        EXPECT_NE(s.graph.get_edge("Док", step.leaving), nullptr);
        const QStringList groups = s.graph.get_grouped_nodes();
        if (step.group_after) EXPECT_EQ(groups, QStringList{QString::fromUtf8(step.group_after)});
        else EXPECT_TRUE(groups.isEmpty());
    }
}

TEST(Groups, DissolvingAGroupReleasesWhatDoesNotRegroup) {
    struct Case {
        const char* name;
        bool custom;
        QStringList members;
        QStringList groups_after;
        QStringList released;
    };
    const std::vector<Case> cases{
        // The members would fold back into the very same group: all are released.
        {"type group, same regrouping", true, {"1", "2", "3"}, {}, {"1", "2", "3"}},
        // "У" has neighbours of its own; the other three form a group again.
        {"type group, partial regrouping", true, {"1", "2", "3", "У"}, {GROUP3}, {"У"}},
        {"plain group", false, {"1", "2", "3"}, {}, {"1", "2", "3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s;
        s.store.settings["Автораспределение вершин"] = "Круговое распределение";
        s.three_on_one_document();
        const QString name = QStringLiteral("Группа ИНН ЮЛ-1(%1)").arg(c.members.size());
        s.make_group(name, c.members, c.custom);
        s.graph.add_edge("Док", name);
        s.graph.update_node_position(name, Position{1000, 1000});
        s.graph.clear_calls();

        s.graph.ungroup_nodes({name, "Док"}, true);
        EXPECT_EQ(s.graph.get_grouped_nodes(), c.groups_after);
        for (const QString& member : c.released) {
            s.expect_member(member, false);
            EXPECT_NE(s.graph.get_edge("Док", member), nullptr);
        }
        for (const QString& group : c.groups_after)
            for (const QString& member : s.members_of(group)) s.expect_member(member, true);
        // Members are spread on the grid around the group.
        const auto places = get_square_distribution(Position{1000, 1000}, c.members);
        EXPECT_EQ(s.graph.get_node(c.members.back())->position(), places.back().second);
        EXPECT_EQ(s.graph.calls_named("redistribute_nodes"),
                  QStringList{"redistribute_nodes Круговое распределение"});
    }
}

TEST(Groups, SelectionOfDifferentTypesFoldsIntoOneMixedGroup) {
    Scene s;
    s.add("Док");
    s.add("1", ordered_json{{"ICON", "inn.png"}, {"RELEVANCE", 0.7}}, "ИНН ЮЛ");
    s.add("Ф", ordered_json{{"RELEVANCE", 0.2}}, "ФИО");
    s.graph.add_edge("Док", "1");
    s.graph.add_edge("Док", "Ф");
    s.graph.add_edge("1", "Ф");
    s.graph.set_type_to_hide("Пользовательский", false);

    EXPECT_TRUE(s.graph.group_different_types_nodes().isEmpty());
    EXPECT_TRUE(s.graph.get_grouped_nodes().isEmpty());

    s.graph.move_on_canvas("Ф", Position{100, 40});
    s.graph.select({"1", "Ф"});
    const QString name = s.graph.group_different_types_nodes();
    EXPECT_EQ(name, "Группа Пользовательский-1(2)");
    ModifiedNode* group = s.graph.get_node(name);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->type(), "Пользовательский");
    EXPECT_EQ(s.members_of(name), (QStringList{"1", "Ф"}));
    EXPECT_EQ(group->position(), (Position{50, 20}));
    EXPECT_DOUBLE_EQ(group->relevance(), 0.7);
    EXPECT_EQ(group->data()["ICON"], "merge_icon_1.png");
    EXPECT_EQ(group->data()["custom"], true);
    s.expect_member("1", true);
    s.expect_member("Ф", true);
    // Linked from the document once; the members' link to each other stays inside.
    EXPECT_EQ(s.graph.get_node_neighbors(name), QStringList{"Док"});
    EXPECT_EQ(s.graph.get_edge_data("Док", name)["FROM"], "Док");
    EXPECT_TRUE(s.graph.get_type_to_hide("Пользовательский"));
}

TEST(Groups, PlainGroupsAndMemberLists) {
    Scene s;
    s.three_on_one_document();
    ModifiedNode* group = s.graph.add_group_node_with_edges({"1", "2", "нет"}, INN);
    ASSERT_NE(group, nullptr);
    const QString name = group->name();
    EXPECT_EQ(name, "Группа ИНН ЮЛ-1(2)");
    EXPECT_EQ(group->data()["custom"], false);
    EXPECT_EQ(group->position(), Position{});
    EXPECT_DOUBLE_EQ(group->data()["RELEVANCE"].get<double>(), 0.4);
    EXPECT_EQ(s.graph.get_node_neighbors(name), QStringList{"Док"});
    s.expect_member("1", true);

    EXPECT_EQ(s.graph.add_group_node({"нет"}, INN), nullptr);
    const QStringList all = s.graph.get_all_nodes_from_groups({name, "Док", "1", "нет"});
    EXPECT_EQ(QSet<QString>(all.begin(), all.end()), (QSet<QString>{"1", "2", "Док"}));
    EXPECT_EQ(all.size(), 3);

    // Joining renames the group for its new count.
    EXPECT_EQ(s.graph.add_to_group({"3"}, name), GROUP3);
    EXPECT_EQ(s.members_of(GROUP3), (QStringList{"1", "2", "3"}));
    s.expect_member("3", true);
}

TEST(Groups, GroupNamesRaiseTheIndexUntilFree) {
    Scene s;
    s.add("Группа ИНН ЮЛ-1(3)");
    s.add("Группа (р-с)-1-1(2)");
    struct Case {
        const char* type;
        int count;
        int index;
        QStringList avoid;
        const char* expected;
    };
    const std::vector<Case> cases{
        {"ИНН ЮЛ", 3, 1, {}, "Группа ИНН ЮЛ-2(3)"},
        {"ИНН ЮЛ", 2, 1, {}, "Группа ИНН ЮЛ-1(2)"},
        {"ИНН ЮЛ", 3, 1, {"Группа ИНН ЮЛ-2(3)"}, "Группа ИНН ЮЛ-3(3)"},
        {"ИНН ЮЛ", 5, 4, {}, "Группа ИНН ЮЛ-4(5)"},
        {"(р-с)-1", 2, 1, {}, "Группа (р-с)-1-2(2)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(s.graph.create_group_name(QString::fromUtf8(c.type), c.count, c.index, c.avoid), c.expected)
            << c.type;
}

TEST(Groups, TypeNamesWithBracketsAndHyphensSurviveRenames) {
    Scene s;
    const char* type = "Счет (р-с)-2(1)";
    s.three_on_one_document(type);
    const QString group3 = QStringLiteral("Группа Счет (р-с)-2(1)-1(3)");
    ASSERT_EQ(s.graph.group_nodes_by_types(), QStringList{group3});

    s.add("4", ordered_json::object(), type);
    s.graph.add_edge("Док", "4");
    s.graph.group_nodes_by_types();
    EXPECT_EQ(s.graph.get_grouped_nodes(), QStringList{"Группа Счет (р-с)-2(1)-1(4)"});

    s.graph.extract_node_from_groups("4");
    EXPECT_EQ(s.graph.get_grouped_nodes(), QStringList{group3});
}

TEST(Groups, VisualGroupingFoldsNodesHangingOnTheSameSources) {
    Scene s;
    s.store.settings["Автораспределение вершин"] = "Островное распределение";
    // Док → X1, X2, X3 (companies); X1 → R1, R2; X2 → R3; X3 → R5; Док → R4 (all "ИНН ЮЛ");
    // R1 and R5 both point at Z.
    s.add("Док");
    for (const char* name : {"X1", "X2", "X3"}) s.add(name, ordered_json::object(), "Компания");
    for (const char* name : {"R1", "R2", "R3", "R5", "R4"}) s.add(name, ordered_json::object(), "ИНН ЮЛ");
    s.add("Z", ordered_json::object(), "Фамилия");
    const std::vector<std::pair<const char*, const char*>> links{
        {"Док", "X1"}, {"Док", "X2"}, {"Док", "X3"}, {"X1", "R1"}, {"X1", "R2"},
        {"X2", "R3"},  {"X3", "R5"},  {"Док", "R4"}, {"R1", "Z"},  {"R5", "Z"}};
    for (const auto& [from, to] : links) s.graph.add_edge(from, to, std::nullopt, ordered_json{{"RELEVANCE", 0.6}});
    // An earlier group on the canvas is rebuilt from its members (which come last in the work set).
    s.make_group("Группа Компания-7(2)", {"X1", "X2"}, true, "Компания");

    LogCapture log;
    s.graph.GraphData::group_visual({}, true);

    const QString companies = QStringLiteral("Группа Компания-1(3)");
    const QString inns = GROUP3;
    EXPECT_EQ(s.graph.get_grouped_nodes(), (QStringList{companies, inns}));
    EXPECT_EQ(s.members_of(companies), (QStringList{"X3", "X1", "X2"}));
    // R1-R2 and R3 hang on companies of one group and merge; then R5 would join too, but R1 feeds
    // Z, a neighbour of R5, so it stays apart, as does R4, whose source is in no group.
    EXPECT_EQ(s.members_of(inns), (QStringList{"R1", "R2", "R3"}));
    for (const char* name : {"Док", "R4", "R5", "Z"}) s.expect_member(name, false);
    for (const char* name : {"X1", "R1", "R3"}) s.expect_member(name, true);

    EXPECT_EQ(s.graph.get_edge_data("Док", companies)["FROM"], "Док");
    EXPECT_EQ(s.graph.get_edge_data(companies, inns)["FROM"], companies.toStdString());
    EXPECT_EQ(s.graph.get_edge_data(inns, "Z")["FROM"], inns.toStdString());
    EXPECT_DOUBLE_EQ(s.graph.get_edge_data(inns, "Z")["RELEVANCE"].get<double>(), 0.6);

    ASSERT_GE(s.graph.statuses().size(), 2u);
    EXPECT_EQ(s.graph.statuses().front().text, "Выполняется визуальное группирование вершин");
    EXPECT_EQ(s.graph.statuses().front().code, StatusCode::RED);
    EXPECT_EQ(s.graph.statuses().back().text, "Визуальное группирование завершено");
    EXPECT_EQ(s.graph.statuses().back().code, StatusCode::GREEN);
    EXPECT_EQ(s.graph.calls_named("redistribute_nodes"), QStringList{"redistribute_nodes Островное распределение"});
    for (const char* line : {"Visual grouping...", "- first iteration: ", "- next iteration: ",
                             "- visual groups creating done in ", "- main visualizing step done in ",
                             "- last visualizing step done in ", "- update edge text step done in "})
        EXPECT_TRUE(log.contains(line)) << line;
}

}  // namespace
}  // namespace korval::test
