/*
 * Tests the database executors. SQLite runs on a file filled through SQLiteWorker, and Postgres
 * runs only when a shared test cluster is available. Static helpers are checked directly:
 * answer_rows for converting cells, output_atrribute_processing for nested JSON, and
 * write_icon_files for Oracle images. A failing statement becomes an error row. A connection
 * failure is thrown from execute but becomes a row in execute_batch. The last test checks what the
 * factory builds for each kind and how it fails.
 */
#include "sources/api_query_executor.h"
#include "sources/app_query_executor.h"
#include "sources/db_query_executor.h"
#include "sources/mapper_query_executor.h"
#include "sources/sqlite_worker.h"
#include "sources/value_store.h"
#include "log_capture.h"
#include "support/postgres_cluster.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <filesystem>

namespace korval {
namespace {

using Json = nlohmann::ordered_json;

// The keys match what SQLiteSettings::from_json and the SQLite executor read. Backup path and
// retention are left empty.
Json sqlite_section(const QString& path) {
    return Json{{"Путь к файлу БД", path.toStdString()}, {"Путь для резервного копирования", ""}, {"Хранение архива, (дней)", ""}};
}

SQLParams sql(const std::string& query) {
    SQLParams params;
    params.query_name = "Запрос";
    params.query = query;
    params.node_type = "ФИО";
    return params;
}

QueryNode node(const std::string& name, Json attributes = Json::object()) { return QueryNode{name, std::move(attributes)}; }

// A file with a people table; each executor opens it on its own.
QString people_db(test::ScratchDir& dir) {
    const QString path = dir.file("люди.db");
    // The table is created and filled while the DbScope is alive. The executors later open the
    // same file separately.
    SQLiteWorker worker(SQLiteSettings::from_json(sqlite_section(path)), 5);
    DbScope scope(worker);
    worker.execute("create table people (inn text, name text, born text, tags text)");
    worker.execute("insert into people values ('7701', 'Иванов Иван', '1980-01-02', null)");
    worker.execute("insert into people values ('7701', 'Петров Пётр', null, '[1, 2]')");
    worker.execute("insert into people values ('7702', 'Сидоров', null, null)");
    return path;
}

TEST(DbQueryExecutor, SQLiteRowsForEachNodeWithBoundValues) {
    test::ScratchDir dir;
    const QString path = people_db(dir);
    auto executor = create_query_executor("SQLite", sqlite_section(path), 5);
    // "{ИНН ЮЛ}" is filled from the node's attribute of that name and compared as a value.
    const Json rows = executor->execute(node("7701", {{"ИНН ЮЛ", "7701"}}),
                                        sql("select name as TAG, born from people where inn = {ИНН ЮЛ} order by name"));
    // A NULL born is left out of the second row, not given as null.
    EXPECT_EQ(rows, Json::parse(R"([{"TAG": "Иванов Иван", "born": "1980-01-02"}, {"TAG": "Петров Пётр"}])"));

    // A value that reads as SQL is only ever a value.
    const Json none = executor->execute(node("x", {{"ИНН ЮЛ", "7701' or '1'='1"}}),
                                        sql("select name from people where inn = {ИНН ЮЛ}"));
    // The quoted text is compared as one whole inn value, so it matches no row.
    EXPECT_EQ(none, Json::array());
}

TEST(DbQueryExecutor, FailingStatementGivesOneErrorRowAndTheBatchGoesOn) {
    test::ScratchDir dir;
    const QString path = people_db(dir);
    auto executor = create_query_executor("SQLite", sqlite_section(path), 5);
    test::LogCapture capture;
    // The error row's TAG is plain "ОШИБКА" without the node name. The database message, which
    // names the missing table, goes into "Error text".
    const Json rows = executor->execute(node("a"), sql("select * from nowhere"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["TAG"], "ОШИБКА");
    EXPECT_EQ(rows[0]["NODE_TYPE"], "ВНИМАНИЕ");
    EXPECT_NE(rows[0]["Error text"].get<std::string>().find("nowhere"), std::string::npos);
    EXPECT_NE(capture.text().find("Error executing query: "), std::string::npos);

    // The failed statement left no transaction behind: the next node writes and reads.
    const Json written = executor->execute(node("b"), sql("insert into people values ('1', '2', null, null)"));
    // A statement that returns no rows yields an empty array. The next query on a new node finds
    // the inserted row.
    EXPECT_EQ(written, Json::array());
    EXPECT_EQ(executor->execute(node("c", {{"i", "1"}}), sql("select name from people where inn = {i}")),
              Json::parse(R"([{"name": "2"}])"));

    // execute_batch returns results keyed by node name, and each node gets its own error row.
    const auto batch = executor->execute_batch({node("a"), node("b")}, sql("select * from nowhere"));
    ASSERT_EQ(batch.size(), 2u);
    EXPECT_EQ(batch.at("b")[0]["TAG"], "ОШИБКА");
}

TEST(DbQueryExecutor, ConnectionFailureIsRaisedForTheCallerAndBatchMakesItARow) {
    test::ScratchDir dir;
    // A folder where the file should be: the database cannot be opened.
    const QString path = dir.file("folder.db");
    QDir().mkpath(path);
    // A directory at the file path makes opening fail. execute raises DbConnectionError, while
    // execute_batch returns one row that names the failure.
    auto executor = create_query_executor("SQLite", sqlite_section(path), 1);
    EXPECT_THROW(executor->execute(node("a"), sql("select 1")), DbConnectionError);
    const auto batch = executor->execute_batch({node("a")}, sql("select 1"));
    ASSERT_EQ(batch.at("a").size(), 1u);
    EXPECT_EQ(batch.at("a")[0]["Error text"], "Failed to open database: SQLite");
}

TEST(DbQueryExecutor, CellsBecomeDisplayable) {
    struct Case {
        DbValue cell;
        Json shown;
    };
    // Dates show as day.month.year. A datetime drops its last two fields. Bytes that read as text
    // are shown as text; other bytes are shown as "0x" followed by hex.
    const Case cases[] = {
        {DbDate{2024, 3, 5}, "05.03.2024"},
        {DbDateTime{2024, 12, 31, 7, 8, 9, 123456, 180}, "2024-12-31 07:08:09"},
        {std::int64_t{42}, 42},
        {2.5, 2.5},
        {true, true},
        {std::string("текст"), "текст"},
        {DbBytes{{'a', 'b'}}, "ab"},
        {DbBytes{{0xff, 0x00, 0x10}}, "0xff0010"},
    };
    for (const Case& c : cases) {
        const Json rows = DBQueryExecutor::answer_rows({{{"v", c.cell}}});
        EXPECT_EQ(rows[0]["v"], c.shown) << c.shown;
    }
    // NULL cells are dropped from the row, so only "a" remains.
    EXPECT_EQ(DBQueryExecutor::answer_rows({{{"n", DbNull{}}, {"a", std::int64_t{1}}}}), Json::parse(R"([{"a": 1}])"));
}

TEST(DbQueryExecutor, SequencesAndMappingsBecomeAsciiJsonText) {
    Json rows = Json::parse(R"([{"list": [1, "Иван", {"k": null}], "map": {"ключ": [true]}, "n": 1, "s": "ё"}])");
    AbstractQueryExecutor::output_atrribute_processing(rows);
    EXPECT_EQ(rows[0]["list"], R"([1, "\u0418\u0432\u0430\u043d", {"k": null}])");
    EXPECT_EQ(rows[0]["map"], R"({"\u043a\u043b\u044e\u0447": [true]})");
    EXPECT_EQ(rows[0]["n"], 1);
    EXPECT_EQ(rows[0]["s"], "ё");
}

TEST(DbQueryExecutor, OracleImagesAreWrittenOncePerContent) {
    test::ScratchDir dir;
    const DbBytes first{{0xff, 0xd8, 1}};
    const DbBytes second{{0xff, 0xd8, 2}};
    DbRows rows = {{{"TAG", std::string("a")}, {"ICON", first}},
                   {{"TAG", std::string("b")}, {"ICON", second}},
                   {{"TAG", std::string("c")}, {"ICON", first}},
                   {{"TAG", std::string("d")}, {"ICON", std::string("/icons/x.png")}}};
    // The call returns 2, one file for each distinct content. Rows a and c hold the same bytes and
    // get the same path, and a text ICON is kept as it is.
    EXPECT_EQ(OracleQueryExecutor::write_icon_files(rows, dir.path().toStdString()), 2u);
    // Each row is a list of pairs, and index 1 is ICON, which now holds the written file's path.
    const auto path_of = [&](std::size_t i) { return std::get<std::string>(rows[i][1].second); };
    EXPECT_EQ(path_of(0), path_of(2));
    EXPECT_NE(path_of(0), path_of(1));
    EXPECT_EQ(path_of(3), "/icons/x.png");
    for (std::size_t i : {0u, 1u}) {
        const std::filesystem::path file(path_of(i));
        EXPECT_EQ(file.parent_path(), std::filesystem::path(dir.path().toStdString()));
        EXPECT_EQ(file.extension(), ".jpeg");
        EXPECT_EQ(std::filesystem::file_size(file), 3u);
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);
}

TEST(DbQueryExecutor, PostgresDatesAndTimestamps) {
    std::string why;
    // shared() returns null and fills why when no cluster can be used, and the test is then
    // skipped.
    test::PostgresCluster* cluster = test::PostgresCluster::shared(&why);
    if (!cluster) GTEST_SKIP() << why;
    const Json section{{"Адрес сервера", cluster->address()},
                       {"Название БД", test::PostgresCluster::database},
                       {"Имя пользователя", test::PostgresCluster::user},
                       {"Пароль", test::PostgresCluster::password}};
    auto executor = create_query_executor("Postgres", section, 5);
    const Json rows = executor->execute(
        node("n", {{"d", "2021-02-03"}}),
        sql("select {d}::date as day, ({d}::date + time '04:05:06.789')::timestamp as moment, "
            "timestamptz '2021-02-03 23:30:00+03' at time zone 'UTC' as utc, array[1,2] as arr, 'x' as \"$PG_MARK\""));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["day"], "03.02.2021");
    EXPECT_EQ(rows[0]["moment"], "2021-02-03 04:05:06");
    EXPECT_EQ(rows[0]["utc"], "2021-02-03 20:30:00");
    EXPECT_EQ(ValueStore::instance().get("PG_MARK"), "x");
}

TEST(QueryExecutorFactory, UnknownKindIsLoggedAndRaised) {
    test::LogCapture capture;
    try {
        create_query_executor("Excel", Json::object(), 5);
        FAIL() << "no failure";
    } catch (const QueryRunError& failure) {
        EXPECT_STREQ(failure.what(), "Unknown executor type: Excel");
    }
    EXPECT_NE(capture.text().find("Unknown executor type: Excel"), std::string::npos);
    const Json connection{{"Адрес сервера", "127.0.0.1:1"}, {"Название БД", "d"}, {"Имя пользователя", "u"}};
    // Each database kind is built without connecting, even to an address with nothing listening,
    // and kind() returns the name it was created with.
    for (const char* kind : {"Postgres", "Oracle", "OrientDB"}) {
        auto executor = create_query_executor(kind, connection, 5);
        ASSERT_NE(dynamic_cast<DBQueryExecutor*>(executor.get()), nullptr) << kind;
        EXPECT_EQ(static_cast<DBQueryExecutor*>(executor.get())->kind(), kind);
    }
    EXPECT_NE(dynamic_cast<APIQueryExecutor*>(create_query_executor("API", Json::object(), 5).get()), nullptr);
    EXPECT_NE(dynamic_cast<AppQueryExecutor*>(create_query_executor("App", Json::object(), 5).get()), nullptr);
    EXPECT_NE(dynamic_cast<MapperQueryExecutor*>(
                  create_query_executor("Mapper", Json{{"url", "https://app/api/connector/"}}, 5).get()),
              nullptr);
    // The Mapper kind needs "url" in its section and fails without one.
    EXPECT_THROW(create_query_executor("Mapper", Json::object(), 5), QueryRunError);
    // A section that does not fit its kind fails while the executor is built.
    try {
        // A non-string server address fails while the executor is built, and the message starts
        // with a prefix naming the kind.
        create_query_executor("Postgres", Json{{"Адрес сервера", 5}}, 5);
        FAIL() << "no failure";
    } catch (const QueryRunError& failure) {
        EXPECT_EQ(std::string(failure.what()).rfind("Failed to create Postgres executor: ", 0), 0u) << failure.what();
    }
}

}  // namespace
}  // namespace korval
