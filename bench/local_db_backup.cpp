// The daily backup of the local database as a new graph window makes it: a database of about 1 GB,
// made here in a temporary folder, copied by check_local_database (the whole file in one backup step)
// and, for comparison, by the backup facility one page per step; then the same for an encrypted
// database when SQLCipher can be loaded.

#include "sources/local_db_backup.h"
#include "sources/sqlite_cipher_worker.h"
#include "sources/sqlite_worker.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace {

namespace fs = std::filesystem;
using korval::SQLiteSettings;

// 262,144 rows of 3,900 random bytes: one 4 KiB page each, about 1.07 GB.
constexpr int ROWS = 262144;

QTemporaryDir& scratch() {
    static QTemporaryDir dir;
    return dir;
}

std::string scratch_path(const char* name) { return scratch().filePath(name).toStdString(); }

void exec(sqlite3* db, const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string text = error ? error : "unknown";
        sqlite3_free(error);
        throw std::runtime_error(text);
    }
}

const std::string& plain_database() {
    static const std::string path = [] {
        const std::string made = scratch_path("local.db");
        sqlite3* db = nullptr;
        sqlite3_open(made.c_str(), &db);
        exec(db, "pragma journal_mode = off; pragma synchronous = off;"
                 "create table t (n integer primary key, payload blob);");
        const std::string fill = "with recursive c(n) as (select 1 union all select n + 1 from c where n < " +
                                 std::to_string(ROWS) + ") insert into t select n, randomblob(3900) from c;";
        exec(db, fill.c_str());
        sqlite3_close(db);
        return made;
    }();
    return path;
}

const char* const KEY = "ключ с 'кавычкой'";

// An encrypted copy of the plain database; empty when SQLCipher cannot be loaded.
const std::string& encrypted_database() {
    static const std::string path = []() -> std::string {
        if (!korval::SQLiteCipherWorker::available()) return {};
        SQLiteSettings settings;
        settings.db_path = plain_database();
        settings.use_encryption = true;
        settings.password = KEY;
        const std::string made = scratch_path("local_encrypted.db");
        korval::SQLiteCipherWorker worker(settings, 10);
        return worker.encrypt(made) ? made : std::string();
    }();
    return path;
}

// Each iteration is another day, so each makes its copy; the copy is removed outside the timing.
void run_daily_backup(benchmark::State& state, SQLiteSettings settings) {
    const std::string folder = scratch_path("backups");
    fs::create_directories(folder);
    settings.backup_path = folder;
    settings.backup_duration = 365;
    const auto size = static_cast<std::int64_t>(fs::file_size(settings.db_path));
    std::chrono::sys_days day = std::chrono::sys_days{std::chrono::year(2030) / 1 / 1};
    for (auto _ : state) {
        korval::LocalDatabaseCheck check;
        check.settings = settings;
        check.program_folder = scratch().path().toStdString();
        check.today = std::chrono::year_month_day{day};
        const korval::LocalDatabaseCheckResult result = korval::check_local_database(check);
        if (result.backup_file.empty()) return state.SkipWithError(("no copy: " + result.error).c_str());
        state.PauseTiming();
        fs::remove(result.backup_file);
        day += std::chrono::days(1);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * size);
    state.counters["MB"] = static_cast<double>(size) / 1e6;
}

void BM_DailyBackup1GB(benchmark::State& state) {
    SQLiteSettings settings;
    settings.db_path = plain_database();
    run_daily_backup(state, settings);
}
BENCHMARK(BM_DailyBackup1GB)->Unit(benchmark::kSecond)->Iterations(2)->UseRealTime();

// The facility one page per step, as a plain reading of it would copy: the same file, more steps.
void BM_BackupOnePagePerStep1GB(benchmark::State& state) {
    const std::string& source_path = plain_database();
    const std::string copy = scratch_path("one_page_copy.db");
    const auto size = static_cast<std::int64_t>(fs::file_size(source_path));
    for (auto _ : state) {
        sqlite3* source = nullptr;
        sqlite3* target = nullptr;
        sqlite3_open_v2(source_path.c_str(), &source, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_open(copy.c_str(), &target);
        sqlite3_backup* backup = sqlite3_backup_init(target, "main", source, "main");
        int step = SQLITE_OK;
        while (step == SQLITE_OK) step = sqlite3_backup_step(backup, 1);
        sqlite3_backup_finish(backup);
        sqlite3_close(target);
        sqlite3_close(source);
        if (step != SQLITE_DONE) return state.SkipWithError("backup step failed");
        state.PauseTiming();
        fs::remove(copy);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * size);
}
BENCHMARK(BM_BackupOnePagePerStep1GB)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

void BM_EncryptedDailyBackup1GB(benchmark::State& state) {
    const std::string& path = encrypted_database();
    if (path.empty()) return state.SkipWithError("SQLCipher cannot be loaded here");
    SQLiteSettings settings;
    settings.db_path = path;
    settings.use_encryption = true;
    settings.password = KEY;
    run_daily_backup(state, settings);
}
BENCHMARK(BM_EncryptedDailyBackup1GB)->Unit(benchmark::kSecond)->Iterations(2)->UseRealTime();

}  // namespace
