/*
 * Tests OracleWorker, which runs SQL through ODBC, against a shared PostgreSQL test cluster
 * reached through the PostgreSQL ODBC driver given by its path. Pure checks cover rewriting colon
 * markers into positional "?" markers and building connection strings. The fixture fails early
 * when no cluster or driver is found. The worker tests then cover typed results, bound {name}
 * values, commit and rollback by DbScope, connection failures and time limits, messages about
 * missing ODBC pieces, the 32-bit mode that never connects, and DBWorkerFactory. A DbScope keeps
 * the worker open for its lifetime, and queries run inside one.
 */
#include "sources/db_worker_factory.h"
#include "sources/odbc_oracle_backend.h"
#include "sources/oracle_worker.h"
#include "sources/value_store.h"
#include "log_capture.h"
#include "support/postgres_cluster.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>

namespace korval {
namespace {

using Json = nlohmann::ordered_json;

// PostgreSQL's ODBC driver (odbc-postgresql), named by its path so no driver registry is needed.
std::string postgres_odbc_driver() {
    // The error_code overloads make a missing /usr/lib, or an entry that cannot be read, end the
    // scan or be skipped without throwing.
    std::error_code error;
    // Each directory directly under /usr/lib is tried. The first odbc/psqlodbcw.so found wins, and
    // an empty string means none was found.
    for (const auto& entry : std::filesystem::directory_iterator("/usr/lib", error)) {
        const auto driver = entry.path() / "odbc" / "psqlodbcw.so";
        if (std::filesystem::exists(driver, error)) return driver.string();
    }
    return {};
}

TEST(OdbcStatementText, OracleMarkersBecomePositional) {
    struct Case {
        const char* sql;
        const char* expected;
        std::vector<std::size_t> order;
    };
    // Only :N outside single quotes, double quotes and comments becomes "?", and order lists each
    // N in the order the markers appear, so ":1 || :0" binds value 1 first. "::" casts and a colon
    // right after an identifier, as in a:1, are left alone. :10 counts as one marker, and an
    // unclosed quote leaves the rest of the text as it is.
    const Case cases[] = {
        {"select * from t where a = :0 and b = :1", "select * from t where a = ? and b = ?", {0, 1}},
        {"select :1 || :0 from dual", "select ? || ? from dual", {1, 0}},
        {"select ':0', \":1\", 'it''s :2' || :3", "select ':0', \":1\", 'it''s :2' || ?", {3}},
        {"select x::int, a:1, :10 -- :4\n, /* :5 */ :6", "select x::int, a:1, ? -- :4\n, /* :5 */ ?", {10, 6}},
        {"select to_char(d, 'HH24:MI') from t", "select to_char(d, 'HH24:MI') from t", {}},
        {"select 'unclosed :0", "select 'unclosed :0", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        const OdbcStatement statement = odbc_positional_markers(c.sql);
        EXPECT_EQ(statement.sql, c.expected);
        EXPECT_EQ(statement.order, c.order);
    }
}

TEST(OdbcStatementText, ConnectionStringsBraceEveryValue) {
    OracleSettings oracle;
    oracle.server_address = "db.local:1521";
    oracle.db_name = "ORCL";
    oracle.username = "scott";
    oracle.password = "ti}ger;PWD=x";
    // The password is wrapped in braces with each "}" doubled, so ";PWD=x" inside it stays part of
    // the value. Without odbc_driver, the driver name Oracle and a DBQ of address/name are used.
    EXPECT_EQ(odbc_connection_string(oracle),
              "DRIVER=Oracle;DBQ=db.local:1521/ORCL;UID=scott;PWD={ti}}ger;PWD=x};");
    oracle.odbc_driver = "/usr/lib/odbc/psqlodbcw.so";
    // With a driver path, the address is split into SERVER and PORT, the database goes into
    // DATABASE, and BoolsAsChar=0 is added.
    EXPECT_EQ(odbc_connection_string(oracle),
              "DRIVER=/usr/lib/odbc/psqlodbcw.so;SERVER=db.local;PORT=1521;DATABASE=ORCL;BoolsAsChar=0;"
              "UID=scott;PWD={ti}}ger;PWD=x};");
}

class OracleWorkerTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        // One cluster is shared by all the tests, and why receives the reason when it cannot be
        // had.
        m_cluster = test::PostgresCluster::shared(&why);
        // A fatal failure in SetUp makes googletest skip the test body.
        if (!m_cluster) GTEST_FAIL() << why;
        m_driver = postgres_odbc_driver();
        if (m_driver.empty()) GTEST_FAIL() << "no psqlodbcw.so under /usr/lib/*/odbc (scripts/setup installs it)";
    }

    OracleSettings settings() const {
        OracleSettings settings;
        settings.server_address = m_cluster->address();
        settings.db_name = test::PostgresCluster::database;
        settings.username = test::PostgresCluster::user;
        settings.password = test::PostgresCluster::password;
        settings.odbc_driver = m_driver;
        return settings;
    }

    test::PostgresCluster* m_cluster = nullptr;
    std::string m_driver;
};

TEST_F(OracleWorkerTest, AnswersAreTypedBySqlType) {
    OracleWorker worker(settings(), 5);
    DbScope scope(worker);
    // Integer types come back as int64, including a value above 2^53 that a double could not hold.
    // numeric with a scale stays text, so "12.50" keeps its digits, while numeric(10,0) becomes an
    // integer.
    const DbRows rows = worker.run_query(
        "select 1::int2 as a, 2::int4 as b, 9007199254740993::int8 as c, 1.5::float8 as d, 12.50::numeric(12,2) as e, "
        "true as f, date '2024-02-29' as g, timestamp '2024-02-29 13:45:07.25' as h, '\\x00ff'::bytea as j, "
        "'текст'::text as k, null::text as l, 1234567890::numeric(10,0) as m");
    ASSERT_EQ(rows.size(), 1u);
    // The null column l is left out of the row rather than kept with an empty value.
    const DbRow expected = {{"a", std::int64_t{1}},
                            {"b", std::int64_t{2}},
                            {"c", std::int64_t{9007199254740993}},
                            {"d", 1.5},
                            {"e", std::string("12.50")},
                            {"f", true},
                            {"g", DbDate{2024, 2, 29}},
                            {"h", DbDateTime{2024, 2, 29, 13, 45, 7, 250000, std::nullopt}},
                            {"j", DbBytes{{0x00, 0xff}}},
                            {"k", std::string("текст")},
                            {"m", std::int64_t{1234567890}}};
    EXPECT_EQ(rows.front(), expected);

    // Large objects are read whole, in pieces larger than one read buffer.
    const DbRows large = worker.run_query(
        "select repeat('я😀', 30000) as clob, decode(repeat('00ff', 40000), 'hex') as blob");
    // The expected results are 30000 repeats of a string that mixes a 2-byte and a 4-byte UTF-8
    // character, and 80000 bytes of 00 ff, both returned complete.
    ASSERT_EQ(large.size(), 1u);
    std::string text;
    for (int i = 0; i < 30000; ++i) text += "я😀";
    EXPECT_EQ(large.front().at(0).second, DbValue(text));
    std::vector<unsigned char> bytes;
    for (int i = 0; i < 40000; ++i) bytes.insert(bytes.end(), {0x00, 0xff});
    EXPECT_EQ(large.front().at(1).second, DbValue(DbBytes{bytes}));
}

TEST_F(OracleWorkerTest, ValuesAreBoundNeverPasted) {
    // The store is cleared first and last, so values saved by $-named columns do not carry over
    // between tests.
    ValueStore::instance().clear();
    OracleWorker worker(settings(), 5);
    DbScope scope(worker);
    worker.execute("create temporary table people (name text, born date, n int)");
    // executemany runs the statement once per JSON row, binding each {key} from that row.
    worker.executemany("insert into people values ({name}, cast({born} as date), {n})",
                       {Json{{"name", "Анна"}, {"born", "1990-05-01"}, {"n", 1}},
                        Json{{"name", "x' OR '1'='1"}, {"born", "2001-01-01"}, {"n", 2}}});
    const std::string injection = "x' OR '1'='1";
    struct Case {
        const char* query;
        Json values;
        DbValue result;
    };
    // The injection text matches only itself as a stored name and is never run as SQL. {a} used
    // twice is bound twice, the colon in '10:30 ' is text rather than a marker, and the largest
    // unsigned 64-bit value comes back as numeric text. A key missing from the values, or no
    // values at all, still yields just "x".
    const Case cases[] = {
        {"select count(*) as v from people where name = {name}", Json{{"name", "y' OR '1'='1"}}, std::int64_t{0}},
        {"select name as v from people where name = {name}", Json{{"name", injection}}, injection},
        {"select n as v from people where name = {name}", Json{{"name", "Анна"}}, std::int64_t{1}},
        {"select {n} + 1 as v", Json{{"n", 41}}, std::int64_t{42}},
        {"select cast({x} as float8) * 2 as v", Json{{"x", 1.25}}, 2.5},
        {"select cast({b} as boolean) as v", Json{{"b", true}}, true},
        {"select cast({u} as numeric(20, 0)) as v", Json{{"u", 18446744073709551615ull}},
         std::string("18446744073709551615")},
        {"select '10:30 ' || {a} || {a} as v", Json{{"a", "б"}}, std::string("10:30 бб")},
        {"select 1::int4 + {n} as v", Json{{"n", 1}}, std::int64_t{2}},
        {"select born as v from people where n = {n}", Json{{"n", 2}}, DbDate{2001, 1, 1}},
        {"select {missing} || 'x' as v", Json{{"other", 1}}, std::string("x")},
        {"select {missing} || 'x' as v", Json(), std::string("x")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        const DbRows rows = worker.run_query(c.query, c.values);
        ASSERT_EQ(rows.size(), 1u);
        ASSERT_EQ(rows.front().size(), 1u);
        EXPECT_EQ(rows.front().front().second, c.result);
    }
    EXPECT_EQ(worker.run_query("select count(*) as v from people").front().front().second, DbValue(std::int64_t{2}));
    // A column whose name starts with $ is stored in ValueStore under its name without the $. The
    // null column is left out of both the row and the store.
    const DbRows stored = worker.run_query("select 'v1' as \"$ORA_TOKEN\", null as \"$ORA_NONE\"");
    EXPECT_EQ(stored.front(), (DbRow{{"$ORA_TOKEN", std::string("v1")}}));
    EXPECT_EQ(ValueStore::instance().get("ORA_TOKEN"), "v1");
    // A statement that returns no rows gives an empty result.
    EXPECT_TRUE(worker.run_query("update people set n = n + 1").empty());
    ValueStore::instance().clear();
}

TEST_F(OracleWorkerTest, ScopeCommitsOrRollsBack) {
    OracleWorker worker(settings(), 5);
    {
        // Leaving this scope without an exception keeps the created table and its row.
        DbScope scope(worker);
        worker.execute("drop table if exists oracle_kept");
        worker.execute("create table oracle_kept (a int)");
        worker.execute("insert into oracle_kept values ({a})", Json{{"a", 1}});
    }
    // The failing select throws DbError out of the scope, which undoes the insert of 2 and leaves
    // the worker closed.
    EXPECT_THROW(
        {
            DbScope scope(worker);
            worker.execute("insert into oracle_kept values (2)");
            worker.execute("select * from missing_table");
        },
        DbError);
    EXPECT_FALSE(worker.is_open());
    DbScope scope(worker);
    // Only the committed value 1 is present.
    EXPECT_EQ(worker.run_query("select sum(a) as s from oracle_kept").front().front().second, DbValue(std::int64_t{1}));
}

TEST_F(OracleWorkerTest, PasswordsWithSeparatorsConnectAndWrongOnesStayOutOfTheLog) {
    // Semicolon, braces, equals sign and a non-ASCII letter, each of which would break an unbraced
    // connection string.
    const std::string awkward = "se;mi}co{lon=1 ö";
    {
        OracleWorker admin(settings(), 5);
        DbScope scope(admin);
        admin.execute("drop role if exists odbc_awkward");
        // A role's password cannot be a bound value; this one is the test's own text.
        admin.execute("create role odbc_awkward login password 'se;mi}co{lon=1 ö'");
    }
    OracleSettings good = settings();
    good.username = "odbc_awkward";
    good.password = awkward;
    {
        OracleWorker worker(good, 5);
        DbScope scope(worker);
        EXPECT_EQ(worker.run_query("select current_user as u").front().front().second, DbValue(std::string("odbc_awkward")));
    }

    test::LogCapture logged;
    OracleSettings wrong = settings();
    wrong.password = "wrong secret";
    OracleSettings closed = settings();
    closed.server_address = "127.0.0.1:1";
    // A wrong password and a closed port must both fail with DbConnectionError and its fixed
    // message, not with the module-missing error.
    for (const OracleSettings& s : {wrong, closed}) {
        OracleWorker worker(s, 2);
        try {
            DbScope scope(worker);
            ADD_FAILURE() << "opened " << s.server_address;
        } catch (const DbModuleMissingError& error) {
            ADD_FAILURE() << error.what();
        } catch (const DbConnectionError& error) {
            EXPECT_STREQ(error.what(), "Failed to open database: Oracle");
        }
        EXPECT_FALSE(worker.is_open());
    }
    // The driver's reason reaches the log, but neither the wrong password nor the real one does.
    EXPECT_NE(logged.text().find("Connection error Oracle"), std::string::npos);
    EXPECT_NE(logged.text().find("password authentication failed"), std::string::npos) << logged.text();
    EXPECT_EQ(logged.text().find("wrong secret"), std::string::npos) << logged.text();
    EXPECT_EQ(logged.text().find(test::PostgresCluster::password), std::string::npos) << logged.text();
}

// A peer that takes the connection and never says a word.
class SilentListener {
public:
    // Binding to port 0 lets the system pick a free loopback port, which getsockname reads back.
    // On any failure the port stays 0.
    SilentListener() {
        m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (::bind(m_socket, reinterpret_cast<sockaddr*>(&address), size) == 0 && ::listen(m_socket, 4) == 0 &&
            ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &size) == 0)
            m_port = ntohs(address.sin_port);
    }
    ~SilentListener() { ::close(m_socket); }
    int port() const { return m_port; }

private:
    int m_socket = -1;
    int m_port = 0;
};

TEST_F(OracleWorkerTest, SilentServerFailsWithinTheTimeLimit) {
    SilentListener silent;
    ASSERT_NE(silent.port(), 0);
    OracleSettings s = settings();
    s.server_address = "127.0.0.1:" + std::to_string(silent.port());
    // The listening socket lets the connection complete but never answers. With a limit of 1,
    // opening must give up with DbConnectionError.
    OracleWorker worker(s, 1);
    EXPECT_THROW(DbScope scope(worker), DbConnectionError);
}

TEST_F(OracleWorkerTest, MissingClientsSayWhatToInstall) {
    struct Case {
        const char* manager;
        const char* driver;
        const char* says;
    };
    // Each case gives the driver manager library to load and the driver setting. A manager that
    // cannot be loaded asks for the unixodbc package, a missing driver path is named in the
    // message, and an empty driver setting is reported under the name «Oracle».
    const Case cases[] = {
        {"libodbc-absent.so.2", "", "пакет unixodbc"},
        {"libodbc.so.2", "/nonexistent/libsqora.so", "не найден ODBC-драйвер «/nonexistent/libsqora.so»"},
        {"libodbc.so.2", "", "не найден ODBC-драйвер «Oracle»"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        OracleSettings s = settings();
        s.odbc_driver = c.driver;
        OracleWorker worker(s, 2, false, std::make_unique<OdbcOracleBackend>(c.manager));
        try {
            DbScope scope(worker);
            ADD_FAILURE() << "opened";
        } catch (const DbModuleMissingError& error) {
            EXPECT_NE(std::string(error.what()).find(c.says), std::string::npos) << error.what();
            // The message must not reveal the password from the settings.
            EXPECT_EQ(std::string(error.what()).find(test::PostgresCluster::password), std::string::npos);
        }
        EXPECT_FALSE(worker.is_open());
    }
}

TEST_F(OracleWorkerTest, ThirtyTwoBitWorkerNeverConnects) {
    // A missing driver manager shows that nothing is loaded or dialled.
    OracleWorker worker(settings(), 2, true, std::make_unique<OdbcOracleBackend>("libodbc-absent.so.2"));
    EXPECT_TRUE(worker.uses_32bit());
    DbScope scope(worker);
    EXPECT_FALSE(worker.is_open());
    EXPECT_THROW(worker.run_query("select 1 as one"), DbError);
}

TEST_F(OracleWorkerTest, FactoryMakesOracleWorkersFromSections) {
    // The factory reads the section by its user-facing keys: server address, database name, user
    // name, password, the 32-bit flag and the ODBC driver.
    const Json section = {{"Адрес сервера", m_cluster->address()},
                          {"Название БД", test::PostgresCluster::database},
                          {"Имя пользователя", test::PostgresCluster::user},
                          {"Пароль", test::PostgresCluster::password},
                          {"Использовать 32-битную разрядность (для 64-бит. систем)", false},
                          {"ODBC-драйвер", m_driver}};
    auto worker = DBWorkerFactory::create("Oracle", section, 5);
    EXPECT_EQ(worker->display_name(), "Oracle");
    DbScope scope(*worker);
    EXPECT_EQ(worker->run_query("select 1 as one").front().front().second, DbValue(std::int64_t{1}));
}

}  // namespace
}  // namespace korval
