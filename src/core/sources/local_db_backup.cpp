/*
 * Checks the local SQLite database and keeps its daily backups: it sets a default database path
 * and backup folder when needed, makes today's copy once and deletes expired copies. It works on
 * its own copy of the settings; any change reaches the settings file only through save_setting and
 * the user only through tell_user. The result gives the path, the folder, the copy made, the names
 * deleted and any reason for stopping early.
 */
#include "sources/local_db_backup.h"

#include "app_shell/logger.h"
#include "common/path_text.h"
#include "sources/db_worker_factory.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace korval {

namespace fs = std::filesystem;

namespace {

// Shared by the name writer and the parser, so pruning only touches files named the way this code
// names them.
const std::string BACKUP_SUFFIX = "_backup.db";

// The day of a name "YYYY-MM-DD_backup.db"; not ok() for any other name.
std::chrono::year_month_day backup_day(const std::string& name) {
    const std::chrono::year_month_day none{};
    // The name must be exactly ten characters followed by the suffix; anything longer, shorter or
    // differently ended is rejected.
    if (name.size() != 10 + BACKUP_SUFFIX.size() || name.compare(10, std::string::npos, BACKUP_SUFFIX) != 0) return none;
    for (std::size_t at = 0; at < 10; ++at) {
        const bool dash = at == 4 || at == 7;
        // Positions 4 and 7 must be dashes, every other position a digit.
        if (dash ? name[at] != '-' : (name[at] < '0' || name[at] > '9')) return none;
    }
    const std::chrono::year_month_day day{std::chrono::year(std::stoi(name.substr(0, 4))),
                                          std::chrono::month(static_cast<unsigned>(std::stoi(name.substr(5, 2)))),
                                          std::chrono::day(static_cast<unsigned>(std::stoi(name.substr(8, 2))))};
    // Impossible dates, such as month 13 or the 31st of a 30-day month, are rejected, so such
    // files are never deleted.
    return day.ok() ? day : none;
}

std::string path_text(const fs::path& path) { return path_utf8(path); }

void delete_old_copies(const fs::path& folder, std::chrono::year_month_day today, int days,
                       LocalDatabaseCheckResult& result) {
    std::error_code error;
    // Converting to sys_days makes the subtraction below a count of whole days.
    const std::chrono::sys_days now{today};
    // A folder that cannot be opened or read ends the loop quietly, and nothing more is deleted.
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
        if (!entry->is_regular_file(error)) continue;
        const std::string name = path_utf8(entry->path().filename());
        const std::chrono::year_month_day day = backup_day(name);
        if (!day.ok()) continue;
        // With `days` 7, a copy 7 days old is kept and one 8 days old is deleted; with 0, only
        // today's copy survives.
        if ((now - std::chrono::sys_days{day}).count() <= days) continue;
        std::error_code removed;
        // remove returns false with no error when the file is already gone; only a real error is
        // logged.
        if (fs::remove(entry->path(), removed)) {
            result.deleted.push_back(name);
        } else if (removed) {
            log().error(percent_format("Cannot delete the backup %s: %s", {name, removed.message()}));
        }
    }
}

}  // namespace

std::string sqlite_db_dir(const std::string& program_folder) { return path_text(utf8_path(program_folder) / utf8_path("БД")); }

std::string sqlite_db_path(const std::string& program_folder) {
    return path_text(utf8_path(sqlite_db_dir(program_folder)) / "korvaldata_sqlite.db");
}

// Sixteen characters hold the ten-character date and its terminator for four-digit years.
std::string backup_file_name(std::chrono::year_month_day day) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(day.year()), static_cast<unsigned>(day.month()),
                  static_cast<unsigned>(day.day()));
    return text + BACKUP_SUFFIX;
}

LocalDatabaseCheckResult check_local_database(const LocalDatabaseCheck& check) {
    LocalDatabaseCheckResult result;
    // A copy, so that defaults can be filled in without touching the caller's settings.
    SQLiteSettings settings = check.settings;
    auto tell = [&](const std::string& text) {
        if (check.tell_user) check.tell_user("Внимание", text);
    };

    if (settings.db_path.empty()) {
        // Only an unset path gets the default; a configured one that fails to open is the user's and stays.
        settings.db_path = sqlite_db_path(check.program_folder);
        std::error_code error;
        fs::create_directories(utf8_path(sqlite_db_dir(check.program_folder)), error);
        try {
            // Opening a worker in a scope creates the database file; a failure is only logged, and
            // the default path is still saved and reported.
            auto worker = SQLiteFactory::create_worker(settings, check.timeout);
            DbScope scope(*worker);
        } catch (const std::exception& failure) {
            log().error(percent_format("Cannot create the local database %s: %s", {settings.db_path, failure.what()}));
        }
        if (check.save_setting) check.save_setting("Путь к файлу БД", settings.db_path);
        tell("Установлен путь к базе данных: " + settings.db_path);
    } else if (!SQLiteFactory::create_worker(settings, check.timeout)->check_connect()) {
        log().warning(percent_format("The local database %s cannot be opened; its path is kept", {settings.db_path}));
        tell("Не удалось открыть базу данных: " + settings.db_path +
             ". Путь в настройках не изменен, резервное копирование пропущено.");
        result.db_path = settings.db_path;
        result.error = "cannot open " + settings.db_path;
        return result;
    }
    result.db_path = settings.db_path;

    std::error_code error;
    // The backup folder falls back to the database folder when unset or when it is not an existing
    // directory.
    if (settings.backup_path.empty() || !fs::is_directory(utf8_path(settings.backup_path), error)) {
        settings.backup_path = sqlite_db_dir(check.program_folder);
        fs::create_directories(utf8_path(settings.backup_path), error);
        if (check.save_setting) check.save_setting("Путь для резервного копирования", settings.backup_path);
        tell("Установлен путь для резервного копирования: " + settings.backup_path);
    }
    result.backup_folder = settings.backup_path;

    const fs::path folder = utf8_path(settings.backup_path);
    const fs::path file = folder / utf8_path(backup_file_name(check.today));
    // When today's copy already exists, the check returns before pruning too, so old copies are
    // only deleted on the run that makes the copy.
    if (fs::exists(file, error)) return result;

    // An archive length of zero or less makes no copy, but pruning below still runs with that
    // length.
    if (settings.backup_duration > 0) {
        log().info("Выполняется резервное копирование");
        try {
            auto worker = SQLiteFactory::create_worker(settings, check.timeout);
            DbScope scope(*worker);
            worker->backup(path_text(file));
        } catch (const std::exception& failure) {
            log().error(percent_format("Backup error: %s", {failure.what()}));
            // A failed copy returns before pruning, so the old copies stay.
            result.error = failure.what();
            return result;
        }
        result.backup_file = path_text(file);
        log().info("Выполнено резервное копирование БД в файл: " + result.backup_file);
    }
    delete_old_copies(folder, check.today, settings.backup_duration, result);
    return result;
}

}  // namespace korval
