/*
 * Runs PostgresWorker against a real PostgreSQL cluster that the whole test binary shares. The
 * tests cover how answers are typed, how placeholders travel as bound values, how DbScope commits
 * or rolls back, and how connection failures are reported. The fixture fetches the cluster in
 * SetUp and builds settings from it, and each test opens a DbScope before calling execute,
 * executemany or run_query. ValueStore is process-wide, so the test that writes to it clears it at
 * both ends.
 */
#include "sources/db_worker_factory.h"
#include "sources/postgres_worker.h"
#include "sources/value_store.h"
#include "log_capture.h"
#include "support/postgres_cluster.h"

#include <gtest/gtest.h>

namespace korval {
namespace {

using Json = nlohmann::ordered_json;

class PostgresWorkerTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        // shared writes the reason into why when no cluster is available, and the test then fails
        // with that reason.
        m_cluster = test::PostgresCluster::shared(&why);
        if (!m_cluster) GTEST_FAIL() << why;
    }

    PostgresSettings settings() const {
        PostgresSettings settings;
        settings.server_address = m_cluster->address();
        settings.db_name = test::PostgresCluster::database;
        settings.username = test::PostgresCluster::user;
        settings.password = test::PostgresCluster::password;
        return settings;
    }

    test::PostgresCluster* m_cluster = nullptr;
};

TEST_F(PostgresWorkerTest, AnswersAreTypedByColumnType) {
    PostgresWorker worker(settings(), 5);
    DbScope scope(worker);
    // Every integer width comes back as std::int64_t; 9007199254740993 is above 2^53, so it would
    // change if it passed through a double. numeric stays text so its scale survives ("12.50"), an
    // array comes back as its text form, and the null column l is left out of the row.
    const DbRows rows = worker.run_query(
        "select 1::int2 as a, 2::int4 as b, 9007199254740993::int8 as c, 1.5::float8 as d, 12.50::numeric as e, "
        "true as f, date '2024-02-29' as g, timestamp '2024-02-29 13:45:07.25' as h, "
        "timestamptz '2024-02-29 13:45:07+03' as i, '\\x00ff'::bytea as j, 'текст'::text as k, null::text as l, "
        "array[1, 2] as m");
    ASSERT_EQ(rows.size(), 1u);
    // A timestamp without zone keeps no offset, and its .25 s becomes 250000 microseconds.
    DbDateTime stamp{2024, 2, 29, 13, 45, 7, 250000, std::nullopt};
    // timestamptz is converted to the session zone, so 13:45:07 at +03 becomes 10:45:07 with
    // offset 0.
    DbDateTime zoned{2024, 2, 29, 10, 45, 7, 0, 0};
    const DbRow expected = {{"a", std::int64_t{1}},
                            {"b", std::int64_t{2}},
                            {"c", std::int64_t{9007199254740993}},
                            {"d", 1.5},
                            {"e", std::string("12.50")},
                            {"f", true},
                            {"g", DbDate{2024, 2, 29}},
                            {"h", stamp},
                            {"i", zoned},
                            {"j", DbBytes{{0x00, 0xff}}},
                            {"k", std::string("текст")},
                            {"m", std::string("{1,2}")}};
    // The session's zone is the server's (UTC in a fresh cluster).
    EXPECT_EQ(rows.front(), expected);
}

TEST_F(PostgresWorkerTest, ValuesTravelBoundWithTheirTypes) {
    // Clearing the process-wide store keeps values from other tests out of the $-column check
    // below.
    ValueStore::instance().clear();
    PostgresWorker worker(settings(), 5);
    DbScope scope(worker);
    worker.execute("create temporary table people (name text, born date, n int)");
    // executemany runs the statement once per object and binds that object's values, so two rows
    // are inserted.
    worker.executemany("insert into people values ({name}, {born}, {n})",
                       {Json{{"name", "Анна"}, {"born", "1990-05-01"}, {"n", 1}},
                        Json{{"name", "x' OR '1'='1"}, {"born", "2001-01-01"}, {"n", 2}}});
    const std::string injection = "x' OR '1'='1";
    struct Case {
        const char* query;
        Json values;
        DbValue result;
    };
    // Placeholders reach the server as bound parameters, so quote text is only compared as data:
    // the first case counts 0 and the second finds its stored row. Numbers, floats and booleans
    // keep their types (41 + 1 = 42, 1.25 * 2 = 2.5). '%%' in the text becomes '%', each {a} is
    // bound separately, and a missing name binds an empty string.
    const Case cases[] = {
        {"select count(*) as v from people where name = {name}", Json{{"name", "y' OR '1'='1"}}, std::int64_t{0}},
        {"select name as v from people where name = {name}", Json{{"name", injection}}, injection},
        {"select {a} as v", Json{{"a", injection}}, injection},
        {"select {n} + 1 as v", Json{{"n", 41}}, std::int64_t{42}},
        {"select {x} * 2 as v", Json{{"x", 1.25}}, 2.5},
        {"select not {b} as v", Json{{"b", false}}, true},
        {"select born as v from people where n = {n}", Json{{"n", 1}}, DbDate{1990, 5, 1}},
        {"select 'a%%' || {a} || {a} as v", Json{{"a", "б"}}, std::string("a%бб")},
        {"select {missing} as v", Json{{"other", 1}}, std::string("")},
        {"select {missing} || 'x' as v", Json(), std::string("x")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        const DbRows rows = worker.run_query(c.query, c.values);
        ASSERT_EQ(rows.size(), 1u);
        ASSERT_EQ(rows.front().size(), 1u);
        EXPECT_EQ(rows.front().front().second, c.result);
    }
    // A column whose name starts with $ is also saved in ValueStore under its name without the $.
    // Such a column holding null is left out of the row.
    const DbRows stored = worker.run_query("select 'v1' as \"$PG_TOKEN\", null as \"$PG_NONE\"");
    EXPECT_EQ(stored.front(), (DbRow{{"$PG_TOKEN", std::string("v1")}}));
    EXPECT_EQ(ValueStore::instance().get("PG_TOKEN"), "v1");
    // A statement that returns no result set gives no rows.
    EXPECT_TRUE(worker.run_query("update people set n = n + 1").empty());
    ValueStore::instance().clear();
}

TEST_F(PostgresWorkerTest, ScopeCommitsOrRollsBack) {
    PostgresWorker worker(settings(), 5);
    {
        // Leaving this first scope normally commits. Dropping the table if it exists makes the
        // table fresh on every run against the shared cluster.
        DbScope scope(worker);
        worker.execute("drop table if exists kept");
        worker.execute("create table kept (a int)");
        worker.execute("insert into kept values (1)");
    }
    // The failing select throws out of the scope, which rolls back the insert of 2, so the sum
    // below is still 1.
    EXPECT_THROW(
        {
            DbScope scope(worker);
            worker.execute("insert into kept values (2)");
            worker.execute("select * from missing_table");
        },
        DbError);
    DbScope scope(worker);
    const DbRows rows = worker.run_query("select sum(a) as s from kept");
    EXPECT_EQ(rows.front().front().second, DbValue(std::int64_t{1}));
}

TEST_F(PostgresWorkerTest, ConnectionFailuresNameTheWorker) {
    // Captures log output so the test can check what the failures wrote.
    test::LogCapture logged;
    PostgresSettings wrong = settings();
    wrong.password = "wrong secret";
    PostgresSettings closed = settings();
    closed.server_address = "127.0.0.1:1";
    // A bad password and an address where the connect fails must both end with the same error
    // naming the worker.
    for (const PostgresSettings& s : {wrong, closed}) {
        PostgresWorker worker(s, 2);
        try {
            DbScope scope(worker);
            ADD_FAILURE() << "opened " << s.server_address;
        } catch (const DbConnectionError& error) {
            EXPECT_STREQ(error.what(), "Failed to open database: Postgres");
        }
        // A failed open leaves the worker closed.
        EXPECT_FALSE(worker.is_open());
    }
    // The log names the worker but must contain neither password.
    EXPECT_NE(logged.text().find("Connection error Postgres"), std::string::npos);
    EXPECT_EQ(logged.text().find("wrong secret"), std::string::npos) << logged.text();
    EXPECT_EQ(logged.text().find(test::PostgresCluster::password), std::string::npos) << logged.text();
}

TEST_F(PostgresWorkerTest, FactoryMakesWorkersFromSections) {
    const Json section = {{"Адрес сервера", m_cluster->address()},
                          {"Название БД", test::PostgresCluster::database},
                          {"Имя пользователя", test::PostgresCluster::user},
                          {"Пароль", test::PostgresCluster::password}};
    // The factory reads the labelled section, and the worker it returns can open and query.
    auto worker = DBWorkerFactory::create("Postgres", section, 5);
    EXPECT_EQ(worker->display_name(), "Postgres");
    DbScope scope(*worker);
    EXPECT_EQ(worker->run_query("select 1 as one").size(), 1u);
}

TEST(PostgresAddress, HostAndPort) {
    using Pair = std::pair<std::string, std::string>;
    // With no port, the port is empty. A colon followed by nothing keeps the colon in the host.
    EXPECT_EQ(PostgresWorker::split_address("db.local"), (Pair{"db.local", ""}));
    EXPECT_EQ(PostgresWorker::split_address("db.local:6432"), (Pair{"db.local", "6432"}));
    EXPECT_EQ(PostgresWorker::split_address("127.0.0.1:"), (Pair{"127.0.0.1:", ""}));
}

}  // namespace
}  // namespace korval
