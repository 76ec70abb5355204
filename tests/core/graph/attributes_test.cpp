// Adding nodes and merging attributes into them.

#include "graph_fixture.h"

#include "support/test_support.h"

namespace korval::test {
namespace {

// One parameterised merge case. The steps are applied in order to a node that starts with
// RELEVANCE 0.5, and then the remaining attributes and the node's relevance are compared with the
// expected ones.
struct AttributeCase {
    const char* name;
    std::vector<ordered_json> steps;
    ordered_json expected;  // every attribute except "TAG", "RELEVANCE", "NODE_TYPE", "EDGE_RELEVANCE"
    // The node relevance expected once all steps have run.
    double relevance = 0.5;
    // These options are passed unchanged to every add_attributes call of the case.
    RelevancePolicy policy = RelevancePolicy::MAX;
    bool overwrite = false;
    // This is written into the "Удаление дублирующихся атрибутов" setting before the node is
    // created.
    bool remove_duplicates = false;
    // Lets gtest name each case by its name field in failure output.
    friend void PrintTo(const AttributeCase& c, std::ostream* out) { *out << c.name; }
};

class AttributeRules : public GraphTest, public ::testing::WithParamInterface<AttributeCase> {};

TEST_P(AttributeRules, MergeAsTheRulesSay) {
    const AttributeCase& c = GetParam();
    setting("Удаление дублирующихся атрибутов") = c.remove_duplicates;
    ModifiedNode* node = add("n", {{"RELEVANCE", 0.5}});
    AttributeOptions options;
    options.relevance_policy = c.policy;
    options.overwrite = c.overwrite;
    // add_attributes may return a different node or nullptr, so each step continues from the
    // pointer it returned.
    for (const ordered_json& step : c.steps) node = graph.add_attributes(node, step, options);
    ASSERT_NE(node, nullptr);

    ordered_json attributes = node->data();
    // The reserved keys are erased so that expected only has to list the attributes the steps set.
    for (const char* reserved : {"TAG", "RELEVANCE", "NODE_TYPE", "EDGE_RELEVANCE"}) attributes.erase(reserved);
    EXPECT_EQ(attributes, c.expected) << attributes.dump();
    EXPECT_DOUBLE_EQ(node->relevance(), c.relevance);
}

// A value equal to a stored one is not added again; letter case is ignored and a number equals its
// text, and the later spelling is kept. A new value goes under the name plus the next free number:
// Телефон, Телефон1, Телефон2. An empty or null value never replaces a stored one, but it is
// stored as "" for a new name. Under MAX, higher incoming relevance takes the plain name and
// pushes the old value to the numbered name; equal relevance does not. OLD never swaps, NEW always
// does. overwrite and duplicate removal keep one value, and a losing step stores nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, AttributeRules,
    ::testing::Values(
        AttributeCase{"NumberedDuplicates", {{{"Телефон", 1}}, {{"Телефон", 2}}, {{"Телефон", 2}}},
                      {{"Телефон", 1}, {"Телефон1", 2}}},
        AttributeCase{"ThirdValueGetsTheNextNumber", {{{"Телефон", 1}}, {{"Телефон", 2}}, {{"Телефон", 3}}},
                      {{"Телефон", 1}, {"Телефон1", 2}, {"Телефон2", 3}}},
        AttributeCase{"LetterCaseIsTheSameValue", {{{"Имя", "Иван"}}, {{"Имя", "иВАН"}}}, {{"Имя", "иВАН"}}},
        AttributeCase{"NumberAndItsTextAreTheSameValue", {{{"ИНН", 7707083893}}, {{"ИНН", "7707083893"}}},
                      {{"ИНН", "7707083893"}}},
        AttributeCase{"EmptyValueDoesNotReplace", {{{"Имя", "Иван"}}, {{"Имя", ""}}, {{"Имя", nullptr}}},
                      {{"Имя", "Иван"}}},
        AttributeCase{"EmptyValueOfANewAttributeIsStored", {{{"Имя", nullptr}}}, {{"Имя", ""}}},
        AttributeCase{"HigherRelevanceTakesThePlainName",
                      {{{"Телефон", 1}}, {{"Телефон", 2}, {"RELEVANCE", 0.9}}},
                      {{"Телефон", 2}, {"Телефон1", 1}}, 0.9},
        AttributeCase{"EqualRelevanceDoesNotSwap", {{{"Телефон", 1}}, {{"Телефон", 2}, {"RELEVANCE", 0.5}}},
                      {{"Телефон", 1}, {"Телефон1", 2}}},
        AttributeCase{"OldPolicyNeverWins", {{{"Телефон", 1}}, {{"Телефон", 2}, {"RELEVANCE", 0.9}}},
                      {{"Телефон", 1}, {"Телефон1", 2}}, 0.5, RelevancePolicy::OLD},
        AttributeCase{"NewPolicyAlwaysWins", {{{"Телефон", 1}}, {{"Телефон", 2}, {"RELEVANCE", 0.1}}},
                      {{"Телефон", 2}, {"Телефон1", 1}}, 0.1, RelevancePolicy::NEW},
        AttributeCase{"OverwriteKeepsOneValue", {{{"Телефон", 1}}, {{"Телефон", 2}}}, {{"Телефон", 2}}, 0.5,
                      RelevancePolicy::MAX, true},
        AttributeCase{"WithoutDuplicatesOnlyWinningDataIsStored",
                      {{{"Телефон", 1}, {"RELEVANCE", 0.6}}, {{"Телефон", 2}, {"RELEVANCE", 0.6}}, {{"Почта", "x"}}},
                      {{"Телефон", 1}}, 0.6, RelevancePolicy::MAX, false, true},
        AttributeCase{"WithoutDuplicatesNewDataReplaces", {{{"Телефон", 1}}, {{"Телефон", 2}}}, {{"Телефон", 2}},
                      0.5, RelevancePolicy::NEW, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GraphTest, EdgeRelevanceFollowsThePolicy) {
    struct Case {
        RelevancePolicy policy;
        double incoming;
        double expected;
    };
    // EDGE_RELEVANCE merges like node relevance. MAX keeps the larger value (0.7 over 0.4), NEW
    // takes the incoming one, and OLD keeps the stored one. The node is removed after each case,
    // so the next add starts from a fresh 0.7.
    for (const Case& c : {Case{RelevancePolicy::MAX, 0.4, 0.7}, Case{RelevancePolicy::MAX, 0.9, 0.9},
                          Case{RelevancePolicy::NEW, 0.4, 0.4}, Case{RelevancePolicy::OLD, 0.9, 0.7}}) {
        ModifiedNode* node = add("n", {{"EDGE_RELEVANCE", 0.7}});
        AttributeOptions options;
        options.relevance_policy = c.policy;
        node = graph.add_attributes(node, {{"EDGE_RELEVANCE", c.incoming}}, options);
        EXPECT_DOUBLE_EQ(node->data()["EDGE_RELEVANCE"].get<double>(), c.expected) << c.incoming;
        graph.remove_node("n");
    }
}

// An empty TAG deletes the node instead of merging into it. add_attributes returns nullptr, the
// edge from d disappears, "n" is removed from nodes_names in place, and the node is no longer
// visible.
TEST_F(GraphTest, EmptyTagRemovesTheNode) {
    ModifiedNode* node = add("n");
    add("d");
    graph.add_edge("d", "n");
    QStringList names{"x", "n"};
    AttributeOptions options;
    options.nodes_names = &names;
    EXPECT_EQ(graph.add_attributes(node, {{"TAG", ""}, {"Имя", "Иван"}}, options), nullptr);
    EXPECT_FALSE(graph.has_node("n"));
    EXPECT_TRUE(graph.get_node_neighbors("d").isEmpty());
    EXPECT_EQ(names, QStringList{"x"});
    EXPECT_FALSE(graph.is_visible("n"));
}

TEST_F(GraphTest, TagNamingAnotherNodeMergesIntoTheMoreRelevantOne) {
    ModifiedNode* node = add("a", {{"RELEVANCE", 0.3}, {"Имя", "Иван"}});
    add("b", {{"RELEVANCE", 0.8}});
    add("d");
    graph.add_edge("d", "a", QStringLiteral("нашли"));
    QStringList names{"a"};
    AttributeOptions options;
    options.nodes_names = &names;

    // A TAG that names an existing node merges the two nodes. The more relevant b (0.8 against
    // 0.3) survives under its own name and gets a's attributes plus the call's new ones. a's
    // incoming edge moves to b with its EDGE_TEXT, and FROM still names the source, d. nodes_names
    // is renamed in place.
    ModifiedNode* survivor = graph.add_attributes(node, {{"TAG", "b"}, {"Телефон", "1"}}, options);
    ASSERT_NE(survivor, nullptr);
    EXPECT_EQ(survivor->name(), "b");
    EXPECT_FALSE(graph.has_node("a"));
    EXPECT_EQ(names, QStringList{"b"});
    EXPECT_EQ(survivor->data()["Имя"], "Иван");
    EXPECT_EQ(survivor->data()["Телефон"], "1");
    EXPECT_EQ(graph.get_edge_data("d", "b")["EDGE_TEXT"], "нашли");
    EXPECT_EQ(graph.get_edge_data("d", "b")["FROM"], "d");
}

// NODE_TYPE changes the type only when the incoming data wins under the policy and change_meta is
// on. With no RELEVANCE, or with 0.9 but change_meta off, the type stays. At 0.95 it changes, and
// the type prefix of the name is rewritten, so ФИО-2 becomes Фамилия-2.
TEST_F(GraphTest, NodeTypeChangesTheTypeOnlyWhenTheDataWins) {
    ModifiedNode* node = add("ФИО-2", {{"RELEVANCE", 0.5}}, "ФИО");
    node = graph.add_attributes(node, {{"NODE_TYPE", "Фамилия"}});
    EXPECT_EQ(node->type(), "ФИО");
    AttributeOptions no_meta;
    no_meta.change_meta = false;
    node = graph.add_attributes(node, {{"NODE_TYPE", "Фамилия"}, {"RELEVANCE", 0.9}}, no_meta);
    EXPECT_EQ(node->type(), "ФИО");
    node = graph.add_attributes(node, {{"NODE_TYPE", "Фамилия"}, {"RELEVANCE", 0.95}});
    EXPECT_EQ(node->type(), "Фамилия");
    EXPECT_EQ(node->name(), "Фамилия-2");
    EXPECT_EQ(node->data()["NODE_TYPE"], "Фамилия");
}

TEST_F(GraphTest, AddNodeWithAnEmptyNameAddsNothing) {
    // An empty name is rejected before anything is stored, so the underlying graph stays empty.
    EXPECT_EQ(graph.add_node(""), nullptr);
    EXPECT_EQ(graph.graph().node_count(), 0u);
}

// Adding a name that already exists moves the node to the given position and merges data by the
// numbering rule (Имя, Имя1). The new meta is ignored, so the type stays ФИО, and meta also
// carries grouped and in_group, both false.
TEST_F(GraphTest, AddingAnExistingNodeMovesItAndMergesDataButKeepsMeta) {
    add("n", {{"Имя", "Иван"}}, "ФИО");
    NodeInit again;
    again.position = Position{10, 20};
    again.meta = ordered_json{{"type", "Компания"}};
    again.data = ordered_json{{"Имя", "Пётр"}};
    ModifiedNode* node = graph.add_node("n", std::move(again));
    EXPECT_EQ(node->position(), (Position{10, 20}));
    EXPECT_EQ(node->type(), "ФИО");
    EXPECT_EQ(node->data()["Имя"], "Иван");
    EXPECT_EQ(node->data()["Имя1"], "Пётр");
    EXPECT_EQ(node->meta(), (ordered_json{{"type", "ФИО"}, {"grouped", false}, {"in_group", false}}));
    // Without a position the stored one stays.
    EXPECT_EQ(graph.add_node("n")->position(), (Position{10, 20}));
}

// A new node's relevance comes from RELEVANCE in data first, then from extra, then from the
// store.fields entry for its type, and is 0.5 when the type has no entry. The node's name is also
// written into data as TAG.
TEST_F(GraphTest, NewNodeRelevanceComesFromDataExtraFilterOrDefault) {
    store.fields["ИНН ЮЛ"]["RELEVANCE"] = 0.8;
    struct Case {
        const char* name;
        ordered_json data;
        ordered_json extra;
        const char* type;
        double expected;
    };
    for (const Case& c : {Case{"data", {{"RELEVANCE", 0.3}}, nullptr, "ИНН ЮЛ", 0.3},
                          Case{"extra", ordered_json::object(), {{"RELEVANCE", 0.6}}, "ИНН ЮЛ", 0.6},
                          Case{"filter", ordered_json::object(), nullptr, "ИНН ЮЛ", 0.8},
                          Case{"default", ordered_json::object(), nullptr, "Тип без фильтра", 0.5}}) {
        NodeInit init;
        init.data = c.data;
        init.extra = c.extra;
        init.meta = ordered_json{{"type", c.type}};
        ModifiedNode* node = graph.add_node(c.name, std::move(init));
        EXPECT_DOUBLE_EQ(node->relevance(), c.expected) << c.name;
        EXPECT_EQ(node->data()["TAG"], c.name);
    }
    EXPECT_TRUE(graph.is_visible("data"));
}

TEST_F(GraphTest, UserDefinedTypeBringsItsEmptyAttributes) {
    // A custom type lists attributes, and any that the data lacks are added as empty strings, even
    // when the listed value is an array, as for Марка. A value already in the data is kept.
    store.custom_types["Авто"] = {{"name", "Авто"}, {"attributes", {{"Марка", ordered_json::array()}, {"Номер", ""}}}};
    ModifiedNode* node = add("А123ВС", {{"Номер", "А123ВС"}}, "Авто");
    EXPECT_EQ(node->data()["Марка"], "");
    EXPECT_EQ(node->data()["Номер"], "А123ВС");
    // Retyping to it adds them too.
    ModifiedNode* other = add("x", ordered_json::object(), "Компания");
    // change_node_type adds the new type's missing attributes in the same way.
    other = graph.change_node_type("x", "Авто");
    EXPECT_EQ(other->data()["Марка"], "");
    EXPECT_EQ(other->data()["Номер"], "");
}

TEST_F(GraphTest, ReceivedFileIsWrittenUnderItsBaseNameWithoutOverwriting) {
    ScratchDir temp;
    // bytedata is hex text. Its decoded bytes are written into the directory named by
    // KORVAL_TEMP_PATH under the base name of filename, so "../../elsewhere/" is dropped. A name
    // that is already taken gets "_2" before its extension.
    qputenv("KORVAL_TEMP_PATH", temp.path().toUtf8());
    const ordered_json bytes = QByteArray("picture").toHex().toStdString();
    ModifiedNode* first = add("a", {{"bytedata", bytes}, {"filename", "../../elsewhere/photo.png"}});
    ModifiedNode* second = add("b", {{"bytedata", bytes}, {"filename", "photo.png"}});
    // The variable only needs to be set while the nodes are added, because the files have been
    // written by then.
    qunsetenv("KORVAL_TEMP_PATH");

    const QString first_path = QString::fromStdString(first->data()["LOCATION"].get<std::string>());
    const QString second_path = QString::fromStdString(second->data()["LOCATION"].get<std::string>());
    EXPECT_EQ(first_path, temp.file("photo.png"));
    EXPECT_EQ(second_path, temp.file("photo_2.png"));
    EXPECT_EQ(read_file(first_path), "picture");
    EXPECT_EQ(read_file(second_path), "picture");
    // The written path is stored in both LOCATION and ICON, and bytedata is removed from the data.
    EXPECT_EQ(first->data()["ICON"], first->data()["LOCATION"]);
    EXPECT_FALSE(first->data().contains("bytedata"));
}

TEST_F(GraphTest, NodePropertiesReadTheRecord) {
    ModifiedNode* node = add("n", {{"Источник", "doc"}, {"Имя", "x"}, {"Источник1", "other"}});
    // sources_names collects Источник and its numbered variants in attribute order, skipping other
    // attributes.
    EXPECT_EQ(node->sources_names(), (QStringList{"doc", "other"}));
    node->meta().erase("in_group");
    // A missing meta flag makes its accessor throw NodeAttributeError, and the message names the
    // attribute.
    try {
        (void)node->in_group();
        FAIL() << "a missing flag must fail";
    } catch (const NodeAttributeError& error) {
        EXPECT_STREQ(error.what(), "Несуществующий атрибут: in_group");
    }
    add("doc");
    graph.add_edge("doc", "n", std::nullopt, {{"RELEVANCE", 0.9}});
    // max_input_edge_relevance reads RELEVANCE from the incoming edges. inners lists doc as a
    // neighbour of n even though the edge runs from doc to n.
    EXPECT_DOUBLE_EQ(node->max_input_edge_relevance(), 0.9);
    EXPECT_EQ(node->inners(), (ordered_json{{"n", {{"neighbors", {"doc"}}}}}));
}

}  // namespace
}  // namespace korval::test
