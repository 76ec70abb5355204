/*
 * Checks general_record_problems, which inspects the general settings sections, the per-type field
 * records and the custom types, and returns one readable message for each record that does not
 * fit. In the table test, each case sends one section through problems_of and expects either no
 * message or exactly one message that starts with the expected text. A second test checks that
 * misfits in several sections are all reported, in section order and then record order. It also
 * checks that RegisterSettings takes its name from the mapping key when built by from_record, but
 * from the record itself when built by from_json.
 */
#include "sources/general_records_check.h"

#include "app_shell/source_settings.h"

#include <gtest/gtest.h>

namespace korval {
namespace {

using Json = nlohmann::ordered_json;

// Where a case's value goes: a named setting, or the per-type mappings.
std::vector<std::string> problems_of(const std::string& key, const Json& value) {
    // The three arguments are general settings, field records and custom types. A "fields" or
    // "custom_types" case skips the settings object and goes into the second or third argument,
    // with the other two left empty.
    if (key == "fields") return general_record_problems(Json::object(), value, Json::object());
    if (key == "custom_types") return general_record_problems(Json::object(), Json::object(), value);
    // Any other key becomes a one-entry settings object, so only that section is checked.
    return general_record_problems(Json{{key, value}}, Json::object(), Json::object());
}

TEST(GeneralRecords, LoadCheckRefusesEveryMisfitNamingSectionAndRecord) {
    struct Case {
        std::string key;
        Json value;
        // The one message expected; empty for a record that fits.
        std::string refused;
    };
    // A register accepts either a mapping keyed by record name, where an inner name is optional,
    // or a sequence of records that carry their own name. As the template cases show, a sequence
    // record without a name is labelled "№" plus its 1-based position. An empty refused text means
    // the record must pass.
    const Case cases[] = {
        {"register", Json::parse(R"({"Реестр": {"type": "SQLite", "query": "INSERT"}})"), ""},
        {"register", Json::parse(R"({"Реестр": {"name": "Реестр", "type": "Postgres", "query": "I"}})"), ""},
        {"register", Json::parse(R"([{"name": "Реестр", "type": "SQLite", "query": "I"}])"), ""},
        {"register", Json::parse(R"({"Реестр": {"type": "SQLite"}})"),
         R"(Section "register", record "Реестр": the field "query" (query) is required)"},
        {"register", Json::parse(R"({"Реестр": {"type": 1, "query": "I"}})"),
         R"(Section "register", record "Реестр": the field "type" (type) must be text)"},
        {"register", Json::parse(R"({"Реестр": ["SQLite", "INSERT"]})"), R"(Section "register", record "Реестр")"},
        {"register", Json::parse(R"([{"name": "Старый", "query": "I"}])"),
         R"(Section "register", record "Старый": the field "type" (type) is required)"},
        {"register", "Реестр", R"(Section "register": the setting is not a mapping of records)"},

        {"templates", Json::parse(R"([{"enable": false, "name": "Отчет", "path": "r.html", "icon_path": "",
                                       "types": ["ФИО"]}])"), ""},
        {"templates", Json::parse(R"([{"name": "Отчет"}])"),
         R"(Section "templates", record "Отчет": the key "path" is missing)"},
        {"templates", Json::parse(R"([{"name": "А", "path": "a.html"}, {"path": "r.html"}])"),
         R"(Section "templates", record "№2": the key "name" is missing)"},
        {"templates", Json::parse(R"([{"name": "Отчет", "path": "r.html", "enable": "да"}])"),
         R"(Section "templates", record "Отчет": "enable" must be a truth value)"},
        {"templates", Json::parse(R"([["Отчет", "r.html"]])"),
         R"(Section "templates", record "№1": the record is not a mapping)"},
        {"templates", Json::object(), R"(Section "templates": the setting is not a sequence of records)"},

        {"quick_panel", Json::parse(R"([{"name": "Поиск", "type": "SQLite", "icon_path": null}, {"name": "Б"}])"), ""},
        {"quick_panel", Json::parse(R"([{"type": "API"}])"), R"(Section "quick_panel", record "№1": the key "name" is missing)"},
        {"quick_panel", Json::parse(R"([{"name": "Поиск", "icon_path": 5}])"),
         R"(Section "quick_panel", record "Поиск": "icon_path" must be text)"},

        {"node_view", Json::parse(R"({"groups": {}, "hide_fields": []})"), ""},
        {"node_view", Json::parse(R"({"groups": {"ФЛ": ["ИНН", "ФИО"]}, "merged_fields": {"Имя": "Фамилия"},
                                      "hide_fields": "Служебн", "sorting_fields": ["Дата"], "separator": "; "})"), ""},
        {"node_view", Json::parse(R"({"groups": []})"),
         R"(Section "node_view", record "groups": must be a mapping of names to field patterns)"},
        {"node_view", Json::parse(R"({"merged_fields": {"Имя": [1]}})"),
         R"(Section "node_view", record "merged_fields": the entry "Имя" must be a sequence of text)"},
        {"node_view", Json::parse(R"({"sorting_fields": 3})"), R"(Section "node_view", record "sorting_fields": must be a sequence of text)"},
        {"node_view", Json::parse(R"({"separator": 1})"), R"(Section "node_view", record "separator": must be text)"},
        {"node_view", Json::array({Json::object(), Json::array()}), R"(Section "node_view": the setting is not a mapping)"},

        {"fields", Json::parse(R"({"ФИО": {"parsing": true, "matching": false, "RELEVANCE": 0.5, "favorites": true}})"), ""},
        {"fields", Json::parse(R"({"ФИО": {"RELEVANCE": "0.5"}})"), R"(Section "fields", record "ФИО": "RELEVANCE" must be a number)"},
        {"fields", Json::parse(R"({"ИНН ФЛ": [true, true, 0.5]})"), R"(Section "fields", record "ИНН ФЛ": the record is not a mapping)"},
        {"custom_types", Json::parse(R"({"Машина": {"name": "Машина", "attributes": {"Номер": []}, "preformat": ""}})"), ""},
        {"custom_types", Json::parse(R"({"Машина": {"name": "Машина", "attributes": []}})"),
         R"(Section "custom_types", record "Машина": "attributes" must be a mapping)"},
        {"custom_types", Json::parse(R"({"Машина": {"preformat": 0}})"),
         R"(Section "custom_types", record "Машина": "preformat" must be text)"},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> problems = problems_of(c.key, c.value);
        if (c.refused.empty()) {
            // The streamed message is evaluated only when the expectation fails, so front() is
            // reached only when problems is not empty.
            EXPECT_TRUE(problems.empty()) << c.key << " " << c.value.dump() << ": " << problems.front();
            continue;
        }
        EXPECT_EQ(problems.size(), 1u) << c.key << " " << c.value.dump();
        // Indexing is skipped when the count is wrong, so a failing case cannot read past the end.
        if (problems.size() != 1u) continue;
        // rfind from position 0 returns 0 only when the message starts with the expected text, so
        // a message may carry more detail after it, as the list-shaped register record does.
        EXPECT_EQ(problems[0].rfind(c.refused, 0), 0u) << problems[0];
    }
}

TEST(GeneralRecords, EveryMisfitIsNamedAndTheKeyNamesARegisterRecord) {
    const Json settings = Json::parse(R"({
        "register": {"Первый": {"type": "SQLite"}, "Второй": {"type": "SQLite", "query": "I"}, "Третий": []},
        "templates": [{"name": "Отчет"}, {"name": "Хороший", "path": "r.html"}],
        "node_view": {"separator": 1}})");
    // Expected in order: "Первый" lacks query, "Третий" is not a mapping, template "Отчет" lacks
    // path, and the node_view separator is not text. "Второй" and "Хороший" fit and add nothing.
    const std::vector<std::string> problems = general_record_problems(settings, Json::object(), Json::object());
    ASSERT_EQ(problems.size(), 4u);
    EXPECT_NE(problems[0].find("\"Первый\""), std::string::npos);
    EXPECT_NE(problems[1].find("\"Третий\""), std::string::npos);
    EXPECT_NE(problems[2].find("\"Отчет\""), std::string::npos);
    EXPECT_NE(problems[3].find("\"separator\""), std::string::npos);

    // The setting keys its records by name; a name stored inside the record does not override the key.
    const RegisterSettings keyed = RegisterSettings::from_record("Реестр", Json{{"name", "Старое"}, {"type", "SQLite"}, {"query", "I"}});
    EXPECT_EQ(keyed.name, "Реестр");
    // from_json has no key to go by, so the name stored inside the record is used.
    EXPECT_EQ(RegisterSettings::from_json(Json{{"name", "Старое"}, {"type", "SQLite"}, {"query", "I"}}).name, "Старое");
}

}  // namespace
}  // namespace korval
