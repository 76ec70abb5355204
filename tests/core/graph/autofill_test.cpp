// Objects found in node texts stored as attributes, and the autofill of user-defined types.

#include "graph_fixture.h"

namespace korval::test {
namespace {

// A host that knows one script, "Проверка", and records what it was asked to start.
class ScriptHost : public RecordingGraphHost {
public:
    using RecordingGraphHost::RecordingGraphHost;
    QStringList started;
    bool start_autofill_script(const QString& function, const QString& node) override {
        if (function != QStringLiteral("Проверка")) return false;
        started << function + "|" + node;
        return true;
    }
};

class AutofillTest : public ::testing::Test {
protected:
    SettingsStore store;
    ScriptHost graph{init()};

    GraphSettings init() {
        store.custom_types["Человек"] = {
            {"name", "Человек"},
            {"attributes",
             {{"Телефон", {"Номер телефона"}}, {"Почта", {"ALL"}}, {"Заметка", {"Проверка", "нет такой функции"}}}}};
        return store.view();
    }

    ModifiedNode* add(const QString& name, ordered_json data, const char* type) {
        NodeInit init;
        init.data = std::move(data);
        init.meta = ordered_json{{"type", type}};
        return graph.add_node(name, std::move(init));
    }
    static std::string text(const ordered_json& value) { return value.is_string() ? value.get<std::string>() : value.dump(); }
};

TEST_F(AutofillTest, AttributesOfAUserTypeAreFilledFromTheirFunctions) {
    ModifiedNode* node = add("Иванов", {{"Телефон", "моб. +79123456789, вечером"}, {"Почта", "ivanov@example.com"}},
                             "Человек");
    ASSERT_NE(node, nullptr);
    for (const char* attribute : {"Телефон", "Почта", "Заметка"}) EXPECT_EQ(graph.find_attributes(node, attribute), node);
    ordered_json& data = node->data();
    EXPECT_EQ(text(data["Номер телефона"]), "9123456789");
    EXPECT_EQ(text(data["E-mail"]), "ivanov@example.com");
    // The phone attribute's own text is the only source: its functions do not reach the e-mail.
    EXPECT_FALSE(data.contains("Номер телефона1"));
    // Attributes of the type's list that were missing are there, empty; their script was started
    // (by the autofill of the new node, which reaches empty attributes, and by the call above).
    EXPECT_EQ(text(data["Заметка"]), "");
    EXPECT_EQ(graph.started, (QStringList{"Проверка|Иванов", "Проверка|Иванов"}));
}

TEST_F(AutofillTest, OnlyPlainNodesOfUserTypesAreFilled) {
    ModifiedNode* other = add("Петров", {{"Телефон", "+79123456789 "}}, "ФИО");
    EXPECT_FALSE(other->data().contains("Номер телефона"));
    ModifiedNode* same = graph.find_attributes(other, "Телефон");
    EXPECT_EQ(same, other);
    EXPECT_FALSE(other->data().contains("Номер телефона"));
    EXPECT_TRUE(graph.started.isEmpty());
}

TEST_F(AutofillTest, ObjectsAreNumberedUnlessOverwritten) {
    add("n", {{"Текст", "звонить +79123456789 или 913-0001122, вечером"}, {"Номер телефона", "111"}}, "ФИО");
    const QStringList phones{"Номер телефона"};
    const ordered_json written = graph.get_attributes_objects({"n"}, phones, false, QStringLiteral("Текст"));
    // The values come in the order the type's expressions give them (the dashed form's first).
    EXPECT_EQ(written, (ordered_json{{"n", {{"Номер телефона1", "9130001122"}, {"Номер телефона2", "9123456789"}}}}));
    ordered_json& data = graph.get_node_data("n");
    EXPECT_EQ(text(data["Номер телефона"]), "111");

    // Found again: equal values are found in place, nothing new is numbered.
    graph.get_attributes_objects({"n"}, phones, false, QStringLiteral("Текст"));
    EXPECT_FALSE(data.contains("Номер телефона3"));

    const ordered_json overwritten = graph.get_attributes_objects({"n"}, phones, false, QStringLiteral("Текст"), true);
    EXPECT_EQ(overwritten, (ordered_json{{"n", {{"Номер телефона", "9123456789"}}}}));
    EXPECT_EQ(text(data["Номер телефона"]), "9123456789");
}

TEST_F(AutofillTest, SelectionAndGroupMembersAreTheDefaultNodes) {
    add("a", {{"Текст", "a@example.com"}}, "ФИО");
    add("b", {{"Текст", "b@example.com"}}, "ФИО");
    NodeInit group;
    group.meta = ordered_json{{"type", "ФИО"}, {"grouped", true}};
    graph.add_node("ФИО(2)", group);
    graph.add_group_member("ФИО(2)", "a", {});
    graph.add_group_member("ФИО(2)", "b", {});
    graph.select({"ФИО(2)"});
    const ordered_json written = graph.get_attributes_objects({}, QStringList{"E-mail"}, false, QStringLiteral("Текст"));
    EXPECT_EQ(written, (ordered_json{{"a", {{"E-mail", "a@example.com"}}}, {"b", {{"E-mail", "b@example.com"}}}}));
    // Attribute names as types: each named attribute is taken as it is.
    const DocumentData own = graph.get_objects_from_node("a", {"Текст", "нет"}, std::nullopt, {});
    ASSERT_NE(own.find("Текст"), nullptr);
    EXPECT_EQ(*own.find("Текст"), QStringList{"a@example.com"});
    EXPECT_EQ(own.find("нет"), nullptr);
}

}  // namespace
}  // namespace korval::test
