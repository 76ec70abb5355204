// The query executors over 1,000 objects: an HTTP API on a local server through one executor (its
// connections reused: the server counts the connections it accepted), and database templates on
// SQLite and PostgreSQL, where each object opens its own connection.

#include "sources/api_query_executor.h"
#include "sources/db_query_executor.h"
#include "sources/postgres_worker.h"
#include "sources/sqlite_worker.h"
#include "support/http_test_server.h"
#include "support/postgres_cluster.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

namespace {

using korval::DbScope;
using korval::QueryNode;
using korval::create_query_executor;
using Json = nlohmann::ordered_json;

constexpr int OBJECTS = 1000;

// The meta value is 500100000000 + i as text, so i = 7 gives "500100000007"; the SQLite and
// PostgreSQL rows are seeded with these same values.
QueryNode node(int i) { return QueryNode{"Объект " + std::to_string(i), Json{{"ИНН ФЛ", std::to_string(500100000000 + i)}}}; }

// Fixed query name and node type; only the query text differs between the SQLite and PostgreSQL
// runs.
korval::SQLParams sql(const std::string& query) {
    korval::SQLParams params;
    params.query_name = "Люди";
    params.query = query;
    params.node_type = "ФИО";
    return params;
}

void BM_ApiExecutor1000Objects(benchmark::State& state) {
    korval::test::HttpTestServer server;
    // Echoes the raw request query string back as the "inn" value of a one-element array, so each
    // execute call should yield one row.
    server.route("/people", [](const korval::test::HttpTestRequest& request) {
        return korval::test::HttpTestResponse{200, "application/json",
                                              R"([{"inn": ")" + request.query + R"(", "name": "Человек", "n": [1, 2]}])"};
    });
    korval::APIParams params;
    params.query_name = "Люди";
    params.query = server.base_url() + "/people";
    params.node_type = "ФИО";
    params.obj_name = "name";
    params.attributes = {"inn=ИНН ФЛ", "name", "n"};
    params.advanced_settings.params = {{"inn", "{ИНН ФЛ}"}};
    std::size_t rows = 0;
    for (auto _ : state) {
        // A new executor per iteration, shared by its 1,000 calls, so connection reuse shows
        // within one run.
        auto executor = create_query_executor("API", Json::object(), 10);
        for (int i = 0; i < OBJECTS; ++i) rows += executor->execute(node(i), params).size();
    }
    state.SetItemsProcessed(state.iterations() * OBJECTS);
    // The server outlives the loop, so its count is cumulative and is divided by the iteration
    // count.
    state.counters["connections_per_run"] =
        static_cast<double>(server.accepted_connections()) / static_cast<double>(state.iterations());
    state.counters["rows_per_run"] = static_cast<double>(rows) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ApiExecutor1000Objects)->Unit(benchmark::kMillisecond);

// Static, so the folder holding people.db lives until the program ends.
QTemporaryDir& scratch() {
    static QTemporaryDir dir;
    return dir;
}

// The static initializer builds the table and its 1,000 rows once, on the first call; later calls
// return the same section. The backup path and archive days are left empty.
const Json& sqlite_people() {
    static const Json section = [] {
        const Json made{{"Путь к файлу БД", scratch().filePath("people.db").toStdString()},
                        {"Путь для резервного копирования", ""},
                        {"Хранение архива, (дней)", ""}};
        korval::SQLiteWorker worker(korval::SQLiteSettings::from_json(made), 10);
        DbScope scope(worker);
        worker.execute("create table people (inn text primary key, name text, born date)");
        std::vector<Json> rows;
        for (int i = 0; i < OBJECTS; ++i)
            rows.push_back(Json{{"i", std::to_string(500100000000 + i)}, {"n", "Человек " + std::to_string(i)}});
        // {i} and {n} are filled from each row object, giving inn values 500100000000 to
        // 500100000999.
        worker.executemany("insert into people values ({i}, {n}, '1980-01-02')", rows);
        return made;
    }();
    return section;
}

void BM_SQLiteExecutor1000Objects(benchmark::State& state) {
    const Json& section = sqlite_people();
    const auto params = sql("select name as TAG, born from people where inn = {ИНН ФЛ}");
    for (auto _ : state) {
        // Each iteration creates a new executor from the same section, over the database seeded
        // once.
        auto executor = create_query_executor("SQLite", section, 10);
        for (int i = 0; i < OBJECTS; ++i) benchmark::DoNotOptimize(executor->execute(node(i), params));
    }
    state.SetItemsProcessed(state.iterations() * OBJECTS);
}
BENCHMARK(BM_SQLiteExecutor1000Objects)->Unit(benchmark::kMillisecond);

void BM_PostgresExecutor1000Objects(benchmark::State& state) {
    auto* cluster = korval::test::PostgresCluster::shared();
    // With no shared cluster the benchmark is skipped rather than failed.
    if (!cluster) return state.SkipWithError("no PostgreSQL cluster");
    const Json section{{"Адрес сервера", cluster->address()},
                       {"Название БД", korval::test::PostgresCluster::database},
                       {"Имя пользователя", korval::test::PostgresCluster::user},
                       {"Пароль", korval::test::PostgresCluster::password}};
    {
        // The block closes the setup worker before the timed loop starts.
        korval::PostgresWorker worker(korval::PostgresSettings::from_json(section), 10);
        DbScope scope(worker);
        // Dropping the table first lets a rerun start from the same rows.
        worker.execute("drop table if exists executor_people");
        worker.execute("create table executor_people (inn text primary key, name text, born date, seen timestamp)");
        // generate_series(0, 999) is inclusive, so it gives exactly 1,000 rows whose inn values
        // match node(0) to node(999).
        worker.execute("insert into executor_people select (500100000000 + g)::text, 'Человек ' || g, "
                       "date '1980-01-02' + g, timestamp '2024-01-02 03:04:05' from generate_series(0, 999) g");
    }
    const auto params = sql("select name as TAG, born, seen from executor_people where inn = {ИНН ФЛ}");
    for (auto _ : state) {
        auto executor = create_query_executor("Postgres", section, 10);
        for (int i = 0; i < OBJECTS; ++i) benchmark::DoNotOptimize(executor->execute(node(i), params));
    }
    state.SetItemsProcessed(state.iterations() * OBJECTS);
}
// A single iteration, on the shared cluster.
BENCHMARK(BM_PostgresExecutor1000Objects)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
