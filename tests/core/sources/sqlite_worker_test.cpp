/*
 * Tests the plain SQLite worker on scratch databases. The cases cover path-to-URI conversion,
 * commit and rollback by DbScope, typed query cells, "$"-named columns copied into ValueStore,
 * placeholder binding, the program's SQL functions, connection checks, table introspection, bulk
 * import and backup. Most tests work inside a DbScope, which opens the worker and closes it at the
 * end of the block. The scope commits when the block exits normally and rolls back when an
 * exception leaves it. The last test runs two workers on one file from two threads, showing that a
 * writer waits for another writer's lock.
 */
#include "sources/sqlite_worker.h"
#include "sources/value_store.h"
#include "log_capture.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <filesystem>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace korval {
namespace {

using Json = nlohmann::ordered_json;

SQLiteSettings settings_for(const QString& path) {
    SQLiteSettings settings;
    settings.db_path = path.toStdString();
    return settings;
}

// The one value of a one-row, one-column answer.
DbValue single(SQLiteWorker& worker, const std::string& query, const Json& values = nullptr) {
    // Throws instead of returning a default, so a query that yields no rows, several rows or
    // several columns fails the test loudly.
    const DbRows rows = worker.run_query(query, values);
    if (rows.size() != 1 || rows.front().size() != 1) throw std::runtime_error("not one cell: " + query);
    return rows.front().front().second;
}

TEST(SQLiteWorker, PathsBecomeFileUris) {
    const std::string cwd = std::filesystem::current_path().generic_string();
    struct Case {
        std::string path;
        std::string uri;
    };
    // Plain paths are made absolute and normalised, with "." and ".." folded away. The characters
    // '%', '#' and '?' are percent-escaped, so "50%#?" becomes "50%25%23%3F" and cannot start an
    // escape, fragment or query. Spaces and Cyrillic letters pass through unescaped. A path
    // already given as a file: URI is kept as it is, query included, and a relative path is joined
    // to the working directory.
    const Case cases[] = {
        {"/tmp/a b/БД.db", "file:///tmp/a b/БД.db"},
        {"/tmp/x/../y/./z.db", "file:///tmp/y/z.db"},
        {"/tmp/50%#?.db", "file:///tmp/50%25%23%3F.db"},
        {"file:/tmp/q.db?mode=ro", "file:/tmp/q.db?mode=ro"},
        {"rel.db", "file://" + cwd + "/rel.db"},
    };
    for (const Case& c : cases) EXPECT_EQ(SQLiteWorker::file_uri(c.path), c.uri) << c.path;

    // with_mode appends mode as a new query when there is none. If a mode parameter already
    // exists, it replaces only that value and leaves the others, such as cache, untouched.
    EXPECT_EQ(SQLiteWorker::with_mode("file:///a.db", "rw"), "file:///a.db?mode=rw");
    EXPECT_EQ(SQLiteWorker::with_mode("file:///a.db?cache=shared&mode=ro", "rw"), "file:///a.db?cache=shared&mode=rw");
}

TEST(SQLiteWorker, OddFileNamesOpenTheNamedFile) {
    test::ScratchDir dir;
    const QString path = dir.file("база 50%#1.db");
    SQLiteWorker worker(settings_for(path), 5);
    {
        DbScope scope(worker);
        worker.execute("create table t (a)");
    }
    EXPECT_TRUE(QFile::exists(path));
    // The folder holds exactly the named file and no second file under an escaped or shortened
    // name.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"база 50%#1.db"});
}

TEST(SQLiteWorker, ScopeCommitsOrRollsBackOnFailure) {
    test::ScratchDir dir;
    SQLiteWorker worker(settings_for(dir.file("t.db")), 5);
    {
        DbScope scope(worker);
        worker.execute("create table t (a)");
        worker.execute("insert into t values ({a})", Json{{"a", 1}});
    }
    // Leaving the scope also closes the worker.
    EXPECT_FALSE(worker.is_open());
    // The second insert targets a missing table; the exception leaving the scope rolls back the
    // value 2 as well, so afterwards only 1 remains.
    EXPECT_THROW(
        {
            DbScope scope(worker);
            worker.execute("insert into t values ({a})", Json{{"a", 2}});
            worker.execute("insert into missing values (1)");
        },
        DbError);
    EXPECT_FALSE(worker.is_open());
    DbScope scope(worker);
    EXPECT_EQ(single(worker, "select group_concat(a) from t"), DbValue(std::string("1")));
}

TEST(SQLiteWorker, RunQueryTypesCellsLeavesOutNullsAndStoresDollarColumns) {
    test::ScratchDir dir;
    // ValueStore is a shared instance, so it is cleared here and again at the end to keep other
    // tests unaffected.
    ValueStore::instance().clear();
    SQLiteWorker worker(settings_for(dir.file("t.db")), 5);
    DbScope scope(worker);
    test::LogCapture logged;
    // Each cell keeps its SQLite type: integers arrive as int64, reals as double, text as string
    // and blobs as DbBytes. Null cells are dropped from the row entirely, which is why "n" and
    // "$EMPTY" are absent from the expected row. A column named with a leading "$" is also stored
    // in ValueStore without the "$"; a null one stores empty text.
    const DbRows rows = worker.run_query(
        "select 7 as i, 2.5 as f, 'текст' as s, x'0001' as b, null as n, 'секрет' as \"$TOKEN\", null as \"$EMPTY\"");
    ASSERT_EQ(rows.size(), 1u);
    const DbRow expected = {{"i", std::int64_t{7}},
                            {"f", 2.5},
                            {"s", std::string("текст")},
                            {"b", DbBytes{{0, 1}}},
                            {"$TOKEN", std::string("секрет")}};
    EXPECT_EQ(rows.front(), expected);
    EXPECT_EQ(ValueStore::instance().get("TOKEN"), "секрет");
    EXPECT_EQ(ValueStore::instance().get("EMPTY"), "");
    // The name is logged, never the value (it may be a credential).
    EXPECT_NE(logged.text().find("TOKEN"), std::string::npos);
    EXPECT_EQ(logged.text().find("секрет"), std::string::npos);
    // A statement that returns no rows gives an empty list rather than an error.
    EXPECT_TRUE(worker.run_query("create table t (a)").empty());
    ValueStore::instance().clear();
}

TEST(SQLiteWorker, ValuesAreBoundNeverPasted) {
    test::ScratchDir dir;
    SQLiteWorker worker(settings_for(dir.file("t.db")), 5);
    DbScope scope(worker);
    worker.execute("create table users (name)");
    worker.executemany("insert into users values ({name})", {Json{{"name", "Анна"}}, Json{{"name", "Борис"}}});
    const std::string injection = "x' OR '1'='1";
    // The injection text is bound as one value: it matches no name, giving a count of 0, and is
    // returned unchanged when selected.
    EXPECT_EQ(single(worker, "select count(*) from users where name = {name}", Json{{"name", injection}}),
              DbValue(std::int64_t{0}));
    EXPECT_EQ(single(worker, "select {name}", Json{{"name", injection}}), DbValue(injection));
    // A missing value binds empty text, never null and never an unbound marker.
    EXPECT_EQ(single(worker, "select typeof({a}) || ':' || {a}", Json{{"b", 1}}), DbValue(std::string("text:")));
    EXPECT_EQ(single(worker, "select typeof({a})"), DbValue(std::string("text")));
    // A second statement is refused rather than run.
    EXPECT_THROW(worker.execute("select 1; drop table users"), DbError);
    EXPECT_EQ(single(worker, "select count(*) from users"), DbValue(std::int64_t{2}));
}

TEST(SQLiteWorker, ProgramFunctions) {
    test::ScratchDir dir;
    SQLiteWorker worker(settings_for(dir.file("t.db")), 5);
    DbScope scope(worker);
    struct Case {
        const char* query;
        const char* result;
    };
    // regexp joins every match with spaces, or the groups of the match when the pattern has
    // groups, so "иван@дом" gives "иван дом"; a number is matched as its text. concat joins its
    // arguments with ", ". initcap capitalises only the first letter of the whole text and lowers
    // the rest. The clean_itn functions return the number when it passes and empty text otherwise;
    // the two ul inputs differ only in their last digit, and only one is accepted.
    const Case cases[] = {
        {"select regexp('\\d+', 'a1 b22')", "1 22"},
        {"select regexp('\\d+', 'нет цифр')", ""},
        {"select regexp('(\\w+)@(\\w+)', 'почта: иван@дом')", "иван дом"},
        {"select regexp('\\d+', 12345)", "12345"},
        {"select concat('один', 'два')", "один, два"},
        {"select uppercase('привет, World')", "ПРИВЕТ, WORLD"},
        {"select initcap('иВАН пЕТРОВИЧ')", "Иван петрович"},
        {"select initcap('')", ""},
        {"select clean_itn_fl('123')", ""},
        {"select clean_itn_fl(500100732259)", "500100732259"},
        {"select clean_itn_ul('7707083893')", "7707083893"},
        {"select clean_itn_ul('7707083894')", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(single(worker, c.query), DbValue(std::string(c.result))) << c.query;
    // A pattern that does not compile raises DbError instead of returning empty text.
    EXPECT_THROW(worker.run_query("select regexp('(', 'x')"), DbError);
}

TEST(SQLiteWorker, CheckConnectOpensReadWriteWithoutCreating) {
    test::ScratchDir dir;
    const QString good = dir.file("good.db");
    {
        SQLiteWorker worker(settings_for(good), 5);
        DbScope scope(worker);
    }
    // Four kilobytes of 'x' form a file that exists but is not a database.
    test::write_file(dir.file("junk.db"), QByteArray(4096, 'x'));
    EXPECT_TRUE(SQLiteWorker(settings_for(good), 5).check_connect());
    EXPECT_FALSE(SQLiteWorker(settings_for(dir.file("junk.db")), 5).check_connect());
    EXPECT_FALSE(SQLiteWorker(settings_for(dir.file("missing.db")), 5).check_connect());
    // check_connect does not create a missing file.
    EXPECT_FALSE(QFile::exists(dir.file("missing.db")));
}

TEST(SQLiteWorker, IntrospectionTakesAnyTableName) {
    test::ScratchDir dir;
    SQLiteWorker worker(settings_for(dir.file("t.db")), 5);
    DbScope scope(worker);
    // Names use doubled quotes inside quoted identifiers; introspection returns them unquoted, for
    // example "мой \"список\" 1".
    worker.execute(R"(create table "мой ""список"" 1" ("колонка 1", "к""в", x))");
    worker.execute("create table plain (a)");
    const TableColumns expected = {{"мой \"список\" 1", {"колонка 1", "к\"в", "x"}}, {"plain", {"a"}}};
    EXPECT_EQ(worker.get_all_table_columns(), expected);
    // Text that looks like SQL is treated as the name of a table that does not exist: it gives no
    // columns, and plain keeps its column afterwards.
    EXPECT_EQ(worker.get_table_columns("plain); drop table plain; --"), std::vector<std::string>{});
    EXPECT_EQ(worker.get_table_columns("plain"), std::vector<std::string>{"a"});
}

TEST(SQLiteWorker, MultiInsertReplacesTheTableAndReportsFailure) {
    test::ScratchDir dir;
    SQLiteWorker worker(settings_for(dir.file("t.db")), 5);
    DbScope scope(worker);
    const std::vector<std::string> headers = {"Имя", "", "he\"ad"};
    // The source name "a.b.c" becomes the table "БД_a_b_c". An empty header is named by its
    // zero-based index, so the second header becomes "1"; a quote inside a header is kept.
    ImportStatus status = worker.run_query_multi_insert("a.b.c", headers, {{"Анна", 1, "x"}, {"Борис", 2, "y"}});
    EXPECT_TRUE(status.ok) << status.error;
    EXPECT_EQ(worker.get_table_columns("БД_a_b_c"), (std::vector<std::string>{"Имя", "1", "he\"ad"}));

    // A second import under the same name replaces the table, so only the new row is left.
    status = worker.run_query_multi_insert("a.b.c", headers, {{"Вера", 3, "z"}});
    EXPECT_TRUE(status.ok) << status.error;
    EXPECT_EQ(single(worker, R"(select group_concat("Имя") from "БД_a_b_c")"), DbValue(std::string("Вера")));

    // A row of the wrong width fails the whole import; the previous table stays.
    status = worker.run_query_multi_insert("a.b.c", headers, {{"Глеб", 4, "w"}, {"Дина"}});
    EXPECT_FALSE(status.ok);
    EXPECT_FALSE(status.error.empty());
    EXPECT_EQ(single(worker, R"(select group_concat("Имя") from "БД_a_b_c")"), DbValue(std::string("Вера")));
}

TEST(SQLiteWorker, BackupWritesACompleteCopy) {
    test::ScratchDir dir;
    SQLiteWorker worker(settings_for(dir.file("t.db")), 5);
    {
        DbScope scope(worker);
        worker.execute("create table t (a)");
        std::vector<Json> rows;
        // Five thousand rows make the backup span many pages; rowid 5000 holds the last row,
        // "строка 4999".
        for (int i = 0; i < 5000; ++i) rows.push_back(Json{{"a", "строка " + std::to_string(i)}});
        worker.executemany("insert into t values ({a})", rows);
    }
    const QString copy = dir.file("copy.db");
    {
        DbScope scope(worker);
        worker.backup(copy.toStdString());
    }
    EXPECT_FALSE(QFile::exists(copy + ".part"));
    SQLiteWorker reader(settings_for(copy), 5);
    DbScope scope(reader);
    EXPECT_EQ(single(reader, "select count(*) from t"), DbValue(std::int64_t{5000}));
    EXPECT_EQ(single(reader, "select a from t where rowid = 5000"), DbValue(std::string("строка 4999")));
}

}  // namespace
}  // namespace korval

namespace korval {
namespace {

TEST(SQLiteWorker, WriterWaitsForAnotherWritersLock) {
    test::ScratchDir dir;
    const SQLiteSettings settings = settings_for(dir.file("t.db"));
    {
        SQLiteWorker worker(settings, 5);
        DbScope scope(worker);
        worker.execute("create table t (a)");
    }
    // first is opened directly rather than through a DbScope, so its write stays pending after the
    // block ends, until the thread below closes it.
    SQLiteWorker first(settings, 5);
    std::thread holder;
    {
        first.open();
        first.execute("insert into t values (1)");
        // The first writer keeps its lock a little while; the second waits within its time-out.
        holder = std::thread([&first] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            // The final read shows both 1 and 2, so the insert made by first survives this close.
            first.close(false);
        });
    }
    SQLiteWorker second(settings, 5);
    {
        DbScope scope(second);
        // This insert has to wait for first's lock and succeeds once the holder thread closes
        // first, about 300 ms later.
        second.execute("insert into t values (2)");
    }
    // Joined before reading, so first is certainly closed and its write finished.
    holder.join();
    SQLiteWorker reader(settings, 5);
    DbScope scope(reader);
    EXPECT_EQ(single(reader, "select group_concat(a) from (select a from t order by a)"), DbValue(std::string("1,2")));
}

}  // namespace
}  // namespace korval
