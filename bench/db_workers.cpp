// The database workers: one-row queries for 1,000 objects on SQLite and PostgreSQL, with a connection
// per object (as the query path opens them) and with one connection for the run; a table import of
// 1,000,000 rows x 10 columns; the daily backup of that database (bytes per second).

#include "sources/postgres_worker.h"
#include "sources/sqlite_worker.h"
#include "support/postgres_cluster.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <filesystem>
#include <memory>

namespace {

using korval::BindValues;
using korval::DbScope;
using korval::SQLiteSettings;
using korval::SQLiteWorker;
using Json = nlohmann::ordered_json;

// Serves both as the number of rows in the people table and as the number of queries made in each
// timed pass.
constexpr int OBJECTS = 1000;

// A function-level static, so it is created on first use and shared by every database file of the
// run. A QTemporaryDir removes its folder and contents when it is destroyed at exit.
QTemporaryDir& scratch() {
    static QTemporaryDir dir;
    return dir;
}

// Calls with the same name return the same path. This is how the import and backup benchmarks both
// reach "import.db".
SQLiteSettings sqlite_settings(const char* name) {
    SQLiteSettings settings;
    settings.db_path = scratch().filePath(name).toStdString();
    return settings;
}

// A people table of OBJECTS rows keyed by tax number.
const SQLiteSettings& people_db() {
    // Fills and indexes the table only on the first call; later calls return the same settings.
    // Row i has the tax number 500100000000 + i as text, so object 0 is "500100000000" and object
    // 999 is "500100000999". The worker used for filling is destroyed before the settings are
    // returned.
    static const SQLiteSettings settings = [] {
        SQLiteSettings made = sqlite_settings("people.db");
        SQLiteWorker worker(made, 10);
        DbScope scope(worker);
        std::vector<BindValues> rows;
        for (int i = 0; i < OBJECTS; ++i)
            rows.push_back({std::to_string(500100000000 + i), "Человек " + std::to_string(i), i});
        worker.run_query_multi_insert("people", {"inn", "name", "n"}, rows);
        // The index names the table "БД_people", the same name QUERY reads, although the insert is
        // given "people".
        worker.execute(R"(create index people_inn on "БД_people" (inn))");
        return made;
    }();
    return settings;
}

// {ИНН ФЛ} is filled from the node's key of the same name. node(i) therefore selects exactly the
// row of object i.
const char* QUERY = R"(select name, n from "БД_people" where inn = {ИНН ФЛ})";

Json node(int i) { return Json{{"ИНН ФЛ", std::to_string(500100000000 + i)}}; }

// Builds a new worker and scope for each of the 1,000 objects, so the setup of every connection
// falls inside the timed loop. The PerRun variant opens one connection per pass instead, and the
// gap between the two is the cost of the connections.
void BM_SQLiteConnectionPerObject(benchmark::State& state) {
    const SQLiteSettings& settings = people_db();
    for (auto _ : state) {
        for (int i = 0; i < OBJECTS; ++i) {
            SQLiteWorker worker(settings, 10);
            DbScope scope(worker);
            benchmark::DoNotOptimize(worker.run_query(QUERY, node(i)));
        }
    }
    // Counting items as iterations × OBJECTS makes the reported rate one of queries, not of
    // passes.
    state.SetItemsProcessed(state.iterations() * OBJECTS);
}
BENCHMARK(BM_SQLiteConnectionPerObject)->Unit(benchmark::kMillisecond);

void BM_SQLiteConnectionPerRun(benchmark::State& state) {
    const SQLiteSettings& settings = people_db();
    for (auto _ : state) {
        SQLiteWorker worker(settings, 10);
        DbScope scope(worker);
        for (int i = 0; i < OBJECTS; ++i) benchmark::DoNotOptimize(worker.run_query(QUERY, node(i)));
    }
    state.SetItemsProcessed(state.iterations() * OBJECTS);
}
BENCHMARK(BM_SQLiteConnectionPerRun)->Unit(benchmark::kMillisecond);

korval::PostgresSettings postgres_settings(korval::test::PostgresCluster& cluster) {
    korval::PostgresSettings settings;
    settings.server_address = cluster.address();
    settings.db_name = korval::test::PostgresCluster::database;
    settings.username = korval::test::PostgresCluster::user;
    settings.password = korval::test::PostgresCluster::password;
    return settings;
}

// Sets up the shared cluster only once and caches the result. When no cluster is available the
// cached null makes both PostgreSQL benchmarks skip. The table is dropped first, so every run
// starts from the same 1,000 rows that generate_series(0, 999) produces on the server, with the
// same keys as the SQLite table.
korval::test::PostgresCluster* postgres_people() {
    static korval::test::PostgresCluster* cluster = [] {
        auto* shared = korval::test::PostgresCluster::shared();
        if (!shared) return shared;
        korval::PostgresWorker worker(postgres_settings(*shared), 10);
        DbScope scope(worker);
        worker.execute("drop table if exists people");
        worker.execute("create table people (inn text primary key, name text, n int)");
        worker.execute("insert into people select (500100000000 + g)::text, 'Человек ' || g, g "
                       "from generate_series(0, 999) g");
        return shared;
    }();
    return cluster;
}

const char* PG_QUERY = "select name, n from people where inn = {ИНН ФЛ}";

void BM_PostgresConnectionPerObject(benchmark::State& state) {
    auto* cluster = postgres_people();
    // Returning here leaves the state loop unrun, which is what a skipped benchmark requires.
    if (!cluster) return state.SkipWithError("no PostgreSQL cluster");
    const auto settings = postgres_settings(*cluster);
    for (auto _ : state) {
        for (int i = 0; i < OBJECTS; ++i) {
            korval::PostgresWorker worker(settings, 10);
            DbScope scope(worker);
            benchmark::DoNotOptimize(worker.run_query(PG_QUERY, node(i)));
        }
    }
    state.SetItemsProcessed(state.iterations() * OBJECTS);
}
// A single iteration, because one pass already opens 1,000 connections.
BENCHMARK(BM_PostgresConnectionPerObject)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PostgresConnectionPerRun(benchmark::State& state) {
    auto* cluster = postgres_people();
    if (!cluster) return state.SkipWithError("no PostgreSQL cluster");
    const auto settings = postgres_settings(*cluster);
    for (auto _ : state) {
        korval::PostgresWorker worker(settings, 10);
        DbScope scope(worker);
        for (int i = 0; i < OBJECTS; ++i) benchmark::DoNotOptimize(worker.run_query(PG_QUERY, node(i)));
    }
    state.SetItemsProcessed(state.iterations() * OBJECTS);
}
BENCHMARK(BM_PostgresConnectionPerRun)->Unit(benchmark::kMillisecond);

// 1,000,000 rows x 10 columns of short texts and numbers, as a table import brings them.
const std::vector<BindValues>& import_rows() {
    // Builds the million rows once and shares them between runs, outside any timed loop. Row i
    // holds, in order: i, a name, the ten-digit number 7700000000 + i, an address with house i %
    // 200, a phone, the double i * 0.5, a fixed company, a date whose day runs from 10 to 29, an
    // empty string, and a note.
    static const std::vector<BindValues> rows = [] {
        std::vector<BindValues> made;
        made.reserve(1000000);
        for (int i = 0; i < 1000000; ++i) {
            BindValues row;
            row.reserve(10);
            row.emplace_back(i);
            row.emplace_back("Иванов Иван " + std::to_string(i));
            row.emplace_back(std::to_string(7700000000 + i));
            row.emplace_back("г. Москва, ул. Тверская, д. " + std::to_string(i % 200));
            row.emplace_back("+7 495 " + std::to_string(1000000 + i % 9000000));
            row.emplace_back(i * 0.5);
            row.emplace_back("ООО Ромашка");
            row.emplace_back("2024-01-" + std::to_string(10 + i % 20));
            row.emplace_back("");
            row.emplace_back("примечание");
            made.push_back(std::move(row));
        }
        return made;
    }();
    return rows;
}

// One header for each of the ten row values, in the same order. The ninth header is empty, as is
// the ninth value.
const std::vector<std::string> HEADERS = {"n", "ФИО", "ИНН", "Адрес", "Телефон", "Сумма", "Компания", "Дата", "", "Комментарий"};

// Every iteration writes into the same "import.db", and the registration runs it once. The file
// left behind is the input of the backup benchmark.
void BM_SQLiteMultiInsert1Mx10(benchmark::State& state) {
    const auto& rows = import_rows();
    const SQLiteSettings settings = sqlite_settings("import.db");
    for (auto _ : state) {
        SQLiteWorker worker(settings, 10);
        DbScope scope(worker);
        // A failed import is reported as a skip. The loop still ends normally.
        if (!worker.run_query_multi_insert("import.table", HEADERS, rows).ok) state.SkipWithError("import failed");
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(rows.size()));
}
BENCHMARK(BM_SQLiteMultiInsert1Mx10)->Unit(benchmark::kSecond)->Iterations(1);

// Depends on "import.db" written by the import benchmark, which is registered earlier and so runs
// first. Without that file the benchmark is skipped.
void BM_SQLiteBackup(benchmark::State& state) {
    const SQLiteSettings settings = sqlite_settings("import.db");
    const std::string copy = scratch().filePath("copy.db").toStdString();
    if (!std::filesystem::exists(settings.db_path)) return state.SkipWithError("run the import benchmark first");
    // The size is read once, before the loop. Each iteration counts it as the bytes processed, and
    // the "MB" counter shows it in decimal megabytes (divided by 1e6).
    const auto size = std::filesystem::file_size(settings.db_path);
    for (auto _ : state) {
        // Deletes the copy from the previous iteration so that every backup writes a fresh file.
        std::filesystem::remove(copy);
        SQLiteWorker worker(settings, 10);
        DbScope scope(worker);
        worker.backup(copy);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(size));
    state.counters["MB"] = static_cast<double>(size) / 1e6;
}
BENCHMARK(BM_SQLiteBackup)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
