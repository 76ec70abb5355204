#pragma once
// The local database check and its daily backup, run whenever a graph is created: the database path
// and the backup folder get their defaults when unset, today's copy is made once, and copies older
// than the archive length are deleted.

#include "app_shell/source_settings.h"

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace korval {

struct LocalDatabaseCheck {
    SQLiteSettings settings;
    int timeout = 10;
    // The folder of the executable: "БД" lies in it.
    std::string program_folder;
    std::chrono::year_month_day today;
    // Writes one key of the "SQLite" section into the settings file.
    std::function<void(const std::string& key, const std::string& value)> save_setting;
    // A message to the user: title and text.
    std::function<void(const std::string& title, const std::string& text)> tell_user;
};

struct LocalDatabaseCheckResult {
    std::string db_path;
    std::string backup_folder;
    // Today's copy, when this check made it.
    std::string backup_file;
    std::vector<std::string> deleted;
    // Why the check stopped early (the database could not be opened, the copy failed).
    std::string error;
};

// "<folder>/БД" and "<folder>/БД/korvaldata_sqlite.db".
std::string sqlite_db_dir(const std::string& program_folder);
std::string sqlite_db_path(const std::string& program_folder);
// "YYYY-MM-DD_backup.db".
std::string backup_file_name(std::chrono::year_month_day day);

LocalDatabaseCheckResult check_local_database(const LocalDatabaseCheck& check);

}  // namespace korval
