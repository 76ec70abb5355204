/*
 * Covers the definitions behind configured queries: the query-type names, the column layouts per
 * kind, and QueryParamsFactory building a typed params view from a stored record. It also covers
 * the checks that reject badly shaped records with messages naming section, type and record, and
 * the query entries that pass a call on to their strategy. Records of most kinds are JSON arrays
 * with a fixed element order, while scripts and checks are JSON mappings. sql_record, api_record
 * and app_record each give one valid array record for the tests to copy and break.
 */
#include "sources/pattern_parts.h"
#include "sources/query.h"
#include "sources/query_params_factory.h"
#include "sources/query_records_check.h"
#include "sources/query_types.h"

#include "app_shell/source_settings.h"

#include <gtest/gtest.h>

namespace korval {
namespace {

using Json = nlohmann::ordered_json;

// The message of the SettingsValidationError or QueryTypeError thrown by `build`, or "" when none is.
template <typename Build>
std::string failure(Build build) {
    // Only these two error types are caught; any other exception propagates out of the test.
    try {
        build();
    } catch (const SettingsValidationError& error) {
        return error.what();
    } catch (const QueryTypeError& error) {
        return error.what();
    }
    return {};
}

// Five elements: the statement, the node type, the groups, the note and an empty last field.
Json sql_record() { return Json::array({"select * from t where inn = {ИНН ФЛ}", "ФИО", {"Избранное"}, "описание", ""}); }

Json api_record(Json advanced) {
    // Eight elements, with the advanced settings seventh and the icon path last.
    return Json::array({"https://h/{ИНН ФЛ}", "Компания", "name", {"ogrn"}, Json::array(), "", advanced, "i.png"});
}

Json app_record() {
    // Nine elements, with args second and the required names third.
    return Json::array({"/bin/echo", {"{ИНН ФЛ}"}, "ИНН ФЛ", "Компания", "name", Json::array(), Json::array(), "", ""});
}

TEST(QueryTypes, TextsAndDatabaseKinds) {
    // Each type's text maps back to that type. "osn" is a pattern kind but not a query type, so it
    // maps to nothing.
    EXPECT_EQ(query_type_text(QueryTypes::ORIENT_DB), "OrientDB");
    EXPECT_EQ(query_type_text(QueryTypes::SCRIPTS), "Сценарии");
    EXPECT_EQ(query_type_text(QueryTypes::SPECIAL), "Встроенные");
    for (const QueryTypes type : ALL_QUERY_TYPES) EXPECT_EQ(query_type_of(query_type_text(type)), type);
    EXPECT_EQ(query_type_of("osn"), std::nullopt);
    // get_dbms_types lists the database kinds in this order, and is_dbms_type accepts either the
    // text or the enum.
    EXPECT_EQ(get_dbms_types(), (std::array{QueryTypes::ORACLE, QueryTypes::POSTGRES, QueryTypes::SQLITE,
                                            QueryTypes::ORIENT_DB}));
    EXPECT_TRUE(is_dbms_type("OrientDB"));
    EXPECT_FALSE(is_dbms_type(QueryTypes::API));
    EXPECT_FALSE(is_dbms_type("App"));
}

TEST(PatternParts, KindsAndColumns) {
    std::vector<std::string_view> kinds;
    // Kinds come in PATTERN_PARTS order, including osn, which has columns but no query type.
    for (const auto& [kind, columns] : PATTERN_PARTS()) kinds.push_back(kind);
    EXPECT_EQ(kinds, (std::vector<std::string_view>{"Oracle", "Postgres", "OrientDB", "SQLite", "osn", "API", "App",
                                                    "Scripts", "Checks", "Files"}));
    // Each column is a title and a width, and the statement column is wider for Postgres (750)
    // than for SQLite (700). An unknown kind gives nullptr.
    EXPECT_EQ(pattern_parts("SQLite")->at(3), (PatternColumn{"Запрос", 700}));
    EXPECT_EQ(pattern_parts("Postgres")->at(3), (PatternColumn{"Запрос", 750}));
    EXPECT_EQ(pattern_parts("API")->back(), (PatternColumn{"Настройка", 75}));
    EXPECT_EQ(pattern_parts("App")->size(), 11u);
    EXPECT_EQ(pattern_parts("Checks")->at(1), (PatternColumn{"Наименование", 250}));
    EXPECT_EQ(pattern_parts("Нет"), nullptr);
}

TEST(QueryParamsFactory, KindGivesItsViewAndUnknownKindsFailWithTheirMessages) {
    // All SQL database kinds share SQLParams, OrientDB and SQLite included. The kind may be text
    // or a QueryTypes value, and a script is read from a mapping, not an array.
    EXPECT_TRUE(std::holds_alternative<SQLParams>(QueryParamsFactory::create("OrientDB", "q", sql_record())));
    EXPECT_TRUE(std::holds_alternative<SQLParams>(QueryParamsFactory::create(QueryTypes::SQLITE, "q", sql_record())));
    EXPECT_TRUE(std::holds_alternative<APIParams>(QueryParamsFactory::create("API", "q", api_record(Json::object()))));
    EXPECT_TRUE(std::holds_alternative<AppParams>(QueryParamsFactory::create("App", "q", app_record())));
    EXPECT_TRUE(std::holds_alternative<MapperParams>(
        QueryParamsFactory::create("Встроенные", "q", Json::array({"https://m/api/connector/", {"Маппер"}, ""}))));
    const auto script = QueryParamsFactory::create("Сценарии", "s", {{"types", {"ФИО"}}, {"queries_names", Json::array()}});
    EXPECT_TRUE(std::holds_alternative<ScriptParams>(script));

    // A known type without a params view gets the "unsupported" message, and any other text gets
    // "unknown". Matching is case-sensitive, so "sqlite" counts as unknown.
    const std::pair<const char*, const char*> cases[] = {
        {"Проверки", "Неподдерживаемый тип запроса: Проверки"},
        {"Типы", "Неподдерживаемый тип запроса: Типы"},
        {"Mongo", "Неизвестный тип запроса: Mongo"},
        {"osn", "Неизвестный тип запроса: osn"},
        {"sqlite", "Неизвестный тип запроса: sqlite"},
    };
    for (const auto& [type, message] : cases)
        EXPECT_EQ(failure([&] { QueryParamsFactory::create(type, "q", sql_record()); }), message);
}

TEST(QueryParams, ViewsReadTheRecordFieldsInOrder) {
    const auto sql = std::get<SQLParams>(QueryParamsFactory::create("Postgres", "Поиск", sql_record()));
    EXPECT_EQ(sql.query_name, "Поиск");
    EXPECT_EQ(sql.node_type, "ФИО");
    EXPECT_EQ(sql.groups, std::vector<std::string>{"Избранное"});
    EXPECT_EQ(sql.note, "описание");
    // to_record writes the fields back in the same order, so it returns the record they were read
    // from.
    EXPECT_EQ(sql.to_record(), sql_record());

    const auto app = std::get<AppParams>(QueryParamsFactory::create("App", "Эхо", app_record()));
    EXPECT_EQ(app.args, std::vector<std::string>{"{ИНН ФЛ}"});
    EXPECT_EQ(app.required_params, "ИНН ФЛ");
    EXPECT_EQ(app.to_record(), app_record());
    AppParams required;
    // required_names splits on & and &&, trims blanks, and keeps a comma that sits inside a name.
    required.required_params = " ИНН ФЛ & ОГРН && Адрес, индекс ";
    EXPECT_EQ(required.required_names(), (std::vector<std::string>{"ИНН ФЛ", "ОГРН", "Адрес, индекс"}));
}

TEST(QueryParams, RecordOfWrongShapeIsRefusedNamingSectionAndRecord) {
    struct Case {
        const char* kind;
        Json record;
        const char* problem;
    };
    Json four = sql_record();
    four.erase(four.size() - 1);
    Json six = sql_record();
    six.push_back("");
    Json groups_as_text = sql_record();
    groups_as_text[2] = "Избранное";
    Json seven = api_record(Json::object());
    seven.erase(seven.size() - 1);
    // Element numbers in the messages count from 1, so groups at index 2 is element 3. A params
    // value that is not text, advanced settings that are not a mapping, args given as text, a step
    // that is not a name-and-options pair, and a non-boolean flag are each refused.
    const Case cases[] = {
        {"Postgres", four, "4 elements where 5 are expected"},
        {"SQLite", six, "6 elements where 5 are expected"},
        {"Oracle", groups_as_text, "element 3 (groups) must be a sequence of text"},
        {"OrientDB", Json::object(), "not a sequence of 5 elements"},
        {"API", seven, "7 elements where 8 are expected"},
        {"API", api_record({{"params", {{"page", 1}}}}), "advanced_settings.params"},
        {"API", api_record("GET"), "element 7 (advanced_settings) must be a mapping"},
        {"App", Json::array({"/bin/echo", "{a}", "", "", "", Json::array(), Json::array(), "", ""}), "element 2 (args)"},
        {"Встроенные", Json::array({"https://m/", Json::array()}), "2 elements where 3 are expected"},
        {"Сценарии", {{"types", {"ФИО"}}}, "\"queries_names\" is missing"},
        {"Сценарии", Json::parse(R"({"types": ["ФИО"], "queries_names": [["шаг"]]})"), "step 1 must be a pair"},
        {"Сценарии", Json::parse(R"({"types": ["ФИО"], "queries_names": [["шаг", {"is_filter": "да"}]]})"),
         "step 1 (\"шаг\"): \"is_filter\" must be a truth value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record.dump());
        // The fourth argument is the node type, and every message must begin with the section,
        // type and record names.
        const std::string message = failure([&] { QueryParamsFactory::create(c.kind, "Поиск", c.record, "ФИО"); });
        EXPECT_NE(message.find(std::string("Section \"") + c.kind + "\", type \"ФИО\", record \"Поиск\""),
                  std::string::npos)
            << message;
        EXPECT_NE(message.find(c.problem), std::string::npos) << message;
    }
}

TEST(QueryParams, NewApiRecordDefaultsAndOlderAdvancedSettings) {
    // A new API record starts with GET, empty params, headers, body and keyword, and NoAuth.
    EXPECT_EQ(APIAdvancedSettings::new_record_json(),
              Json::parse(R"({"request_type": "GET", "params": {}, "headers": {}, "body": "", "keyword": "",
                              "auth_type": {"name": "NoAuth", "params": {}}})"));
    // Files written before "keyword" and the mapping form of "auth_type" still read.
    const auto older = std::get<APIParams>(QueryParamsFactory::create(
        "API", "q",
        api_record({{"request_type", "POST"}, {"params", {{"inn", "{ИНН ФЛ}"}}}, {"headers", Json::object()},
                    {"body", "{}"}, {"auth_type", "No auth"}})));
    // The older text form of auth_type becomes its name with basic() false, and the missing
    // keyword reads as empty.
    const APIAdvancedSettings& advanced = older.advanced_settings;
    EXPECT_EQ(advanced.request_type, "POST");
    EXPECT_EQ(advanced.params, (TextPairs{{"inn", "{ИНН ФЛ}"}}));
    EXPECT_EQ(advanced.keyword, "");
    EXPECT_EQ(advanced.auth_type.name, "No auth");
    EXPECT_FALSE(advanced.auth_type.basic());

    const auto basic = std::get<APIParams>(QueryParamsFactory::create(
        "API", "q",
        api_record({{"auth_type", {{"name", "BasicAuth"}, {"params", {{"username", "u"}, {"password", "п"}}}}}})));
    // A BasicAuth mapping exposes its username and password. When request_type is absent it falls
    // back to GET.
    EXPECT_TRUE(basic.advanced_settings.auth_type.basic());
    EXPECT_EQ(basic.advanced_settings.auth_type.username(), "u");
    EXPECT_EQ(basic.advanced_settings.auth_type.password(), "п");
    EXPECT_EQ(basic.advanced_settings.request_type, "GET");
    EXPECT_EQ(basic.icon_path, "i.png");
}

TEST(QueryRecords, LoadCheckNamesEveryRefusedRecordAndChangesNothing) {
    Json sources = {{"Postgres", {{"SQL", {{"ФИО", {{"хороший", sql_record()}, {"короткий", Json::array({"q", "ФИО"})}}}}}}},
                    {"osn", {{"SQL", {{"ФИО", {{"любой", Json::array({1})}}}}}}},
                    {"App", {{"SQL", {{"ИНН ФЛ", {{"прога", app_record()}}}}}}}};
    const Json scripts = {{"сценарий", {{"types", Json::array()}, {"queries_names", Json::array()}}},
                          {"сломанный", Json::array()}};
    const Json checks = Json::parse(R"({"проверка": {"queries_names": [["шаг", {"filter": 1, "note": ""}]]}})");
    const Json before = sources;
    // Problems come in order: sources first, then scripts, then checks, one entry per refused
    // record. Here they are the two-element Postgres record, the script entry that is an array,
    // and the check whose filter is a number. The osn entry and the valid records add nothing, and
    // the input is left unchanged.
    const std::vector<std::string> problems = query_record_problems(sources, scripts, checks);
    ASSERT_EQ(problems.size(), 3u);
    EXPECT_NE(problems[0].find("Section \"Postgres\", type \"ФИО\", record \"короткий\": the record has 2 elements"),
              std::string::npos)
        << problems[0];
    EXPECT_NE(problems[1].find("Section \"scripts\", record \"сломанный\""), std::string::npos) << problems[1];
    EXPECT_NE(problems[2].find("Section \"checks\", record \"проверка\": step 1 (\"шаг\"): \"filter\""),
              std::string::npos)
        << problems[2];
    EXPECT_EQ(sources, before);
}

TEST(ScriptParams, StepsAndFlagsRoundTrip) {
    const Json record = Json::parse(R"({"types": ["ФИО", "ИНН ФЛ"],
        "queries_names": [["Поиск", {"is_filter": true, "to_attribute": false, "hide_in_menu": false,
                                     "parsing": true, "note": "шаг"}],
                          ["Второй", {}]],
        "groups_names": ["Избранное"], "description": "d", "icon_path": "s.png"})");
    const ScriptParams script = ScriptParams::from_record({"scripts", {}, "Сценарий"}, record);
    ASSERT_EQ(script.queries.size(), 2u);
    // Step options map to ScriptStep in the order name, is_filter, to_attribute, hide_in_menu,
    // parsing, note. A step given {} gets false flags and an empty note.
    EXPECT_EQ(script.queries[0], (ScriptStep{"Поиск", true, false, false, true, "шаг"}));
    EXPECT_EQ(script.queries[1], (ScriptStep{"Второй", false, false, false, false, ""}));
    EXPECT_EQ(script.types, (std::vector<std::string>{"ФИО", "ИНН ФЛ"}));
    // Writing the script back and reading it again gives the same steps.
    EXPECT_EQ(ScriptParams::from_record({"scripts", {}, "Сценарий"}, script.to_record()).queries, script.queries);

    const CheckParams check = CheckParams::from_record(
        {"checks", {}, "Проверка"}, Json::parse(R"({"queries_names": [["Шаг", {"filter": "Фильтр", "note": ""}]]})"));
    // A check step carries a name, a filter and a note.
    EXPECT_EQ(check.queries, (std::vector<CheckStep>{{"Шаг", "Фильтр", ""}}));
    EXPECT_EQ(check.to_record()["queries_names"][0][1]["filter"], "Фильтр");
}

TEST(QueryEntries, ReadThroughAndRunTheirStrategy) {
    struct Call {
        std::string query_name;
        QStringList nodes;
        std::string query_type;
        bool create_nodes = false;
    };
    std::vector<Call> calls;
    // The strategy only records each call, so the test can see what the entries pass on.
    const QueryStrategy strategy = [&](const std::string& name, const QStringList& nodes, const std::string& type,
                                       bool create) { calls.push_back({name, nodes, type, create}); };
    const SQLQuery sql("Поиск", sql_record(), "Postgres", "ИНН ФЛ", strategy);
    EXPECT_EQ(sql.query_name(), "Поиск");
    EXPECT_EQ(sql.note(), "описание");
    EXPECT_EQ(sql.params().query, sql_record()[0]);
    EXPECT_EQ(sql.source_node_type(), "ИНН ФЛ");
    // create_nodes is true for this SQL entry, and its "Избранное" group puts it on the node card
    // toolbar.
    EXPECT_TRUE(sql.create_nodes());
    EXPECT_TRUE(sql.on_node_card_toolbar());
    // Calling an entry with a node hands the strategy the entry's name, that node as a one-item
    // list, the query type and create_nodes.
    sql(QStringLiteral("500100732259"));

    // The last argument, false, makes create_nodes false for this mapper entry, as the second
    // recorded call shows.
    const MapperQuery mapper(MapperParams{"Связи", "https://m/api/connector/", {"Маппер"}, ""}, "Mapper",
                             "Пользовательский", strategy, false);
    EXPECT_EQ(mapper.icon_path(), "");
    mapper(QStringLiteral("узел"));

    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].query_name, "Поиск");
    EXPECT_EQ(calls[0].nodes, QStringList{"500100732259"});
    EXPECT_EQ(calls[0].query_type, "Postgres");
    EXPECT_TRUE(calls[0].create_nodes);
    EXPECT_EQ(calls[1].query_type, "Mapper");
    EXPECT_FALSE(calls[1].create_nodes);

    std::vector<std::pair<std::string, QStringList>> script_calls;
    // A script entry takes a two-argument callback, and a name starting with # makes it hidden.
    const ScriptQuery script("#Скрытый", {{"types", {"ФИО"}}, {"queries_names", Json::array()}}, "ФИО",
                             [&](const std::string& name, const QStringList& nodes) {
                                 script_calls.emplace_back(name, nodes);
                             });
    EXPECT_EQ(script.query_type(), "Сценарии");
    EXPECT_TRUE(script.hidden());
    script(QStringLiteral("Иванов"));
    ASSERT_EQ(script_calls.size(), 1u);
    EXPECT_EQ(script_calls[0].first, "#Скрытый");
    EXPECT_EQ(script_calls[0].second, QStringList{"Иванов"});

    // A record of the wrong shape makes the constructor throw, and failure catches the error.
    EXPECT_FALSE(failure([] { SQLQuery("q", Json::array({"q"}), "SQLite", "ФИО", {}); }).empty());
}

TEST(QueryEntries, MenuGroups) {
    using Groups = std::vector<std::string>;
    struct Case {
        Groups groups;
        Groups shown;
        bool on_groups;
        bool favourite;
    };
    // No groups shows only "Все функции" and allows group nodes. "Single" turns group nodes off
    // and is not shown, blanks are dropped, and duplicates collapse with "Все функции" first.
    // "Избранное" puts the entry on the toolbar.
    const Case cases[] = {
        {{}, {"Все функции"}, true, false},
        {{"Все источники", "", "Single"}, {"Все функции", "Все источники"}, false, false},
        {{"Избранное", "Все функции", "Избранное"}, {"Все функции", "Избранное"}, true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shown_menu_groups(c.groups), c.shown);
        EXPECT_EQ(enabled_on_group_nodes(c.groups), c.on_groups);
        EXPECT_EQ(on_node_card_toolbar(c.groups), c.favourite);
    }
    // Only a leading # hides an entry from menus.
    EXPECT_TRUE(hidden_from_menus("#шаг"));
    EXPECT_FALSE(hidden_from_menus("шаг#"));
}

}  // namespace
}  // namespace korval
