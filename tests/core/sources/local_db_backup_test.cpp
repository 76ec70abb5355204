/*
 * Tests check_local_database, which opens the configured local SQLite database and fills in
 * default database and backup paths when they are unset. It also writes a dated copy of the
 * database into the backup folder and prunes older copies. check_for builds a LocalDatabaseCheck
 * whose save_setting and tell_user callbacks write into a Recorded, so each test can see which
 * settings were stored and what the user was told. The day is fixed through check.today so that
 * backup file names are predictable.
 */
#include "sources/local_db_backup.h"
#include "sources/sqlite_worker.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <map>

namespace korval {
namespace {

using namespace std::chrono;

constexpr year_month_day TODAY{year(2026), month(3), day(2)};

// Gives the backup file name for the day a given number of days before TODAY; the sys_days
// arithmetic carries across month boundaries.
std::string day_name(int days_ago) { return backup_file_name(year_month_day{sys_days{TODAY} - days(days_ago)}); }

// saved maps each setting key to its last value. told keeps every message as "title: text", in
// call order.
struct Recorded {
    std::map<std::string, std::string> saved;
    std::vector<std::string> told;
};

LocalDatabaseCheck check_for(const test::ScratchDir& dir, const SQLiteSettings& settings, Recorded& recorded) {
    LocalDatabaseCheck check;
    check.settings = settings;
    check.timeout = 5;
    check.program_folder = dir.path().toStdString();
    check.today = TODAY;
    // Both callbacks capture recorded by reference, so it must outlive every check_local_database
    // call made with this check.
    check.save_setting = [&recorded](const std::string& key, const std::string& value) { recorded.saved[key] = value; };
    check.tell_user = [&recorded](const std::string& title, const std::string& text) {
        recorded.told.push_back(title + ": " + text);
    };
    return check;
}

// Creates a real database file whose table t holds one row, so that copies can be opened and read
// back.
void make_database(const QString& path) {
    SQLiteSettings settings;
    settings.db_path = path.toStdString();
    SQLiteWorker worker(settings, 5);
    DbScope scope(worker);
    worker.execute("create table t (a)");
    worker.execute("insert into t values (1)");
}

TEST(LocalDatabaseBackup, UnsetPathsGetDefaultsOnce) {
    test::ScratchDir dir;
    Recorded recorded;
    SQLiteSettings settings;
    settings.backup_duration = 3;
    // Both paths are left empty, and backups are kept for three days.
    const auto result = check_for(dir, settings, recorded);
    const LocalDatabaseCheckResult first = check_local_database(result);
    const std::string db = sqlite_db_path(dir.path().toStdString());
    const std::string folder = sqlite_db_dir(dir.path().toStdString());
    EXPECT_EQ(first.db_path, db);
    EXPECT_TRUE(QFile::exists(QString::fromStdString(db)));
    // Each default is saved once under its setting key and announced once, database path first.
    EXPECT_EQ(recorded.saved, (std::map<std::string, std::string>{{"Путь к файлу БД", db},
                                                                   {"Путь для резервного копирования", folder}}));
    EXPECT_EQ(recorded.told, (std::vector<std::string>{"Внимание: Установлен путь к базе данных: " + db,
                                                       "Внимание: Установлен путь для резервного копирования: " + folder}));
    // The first run writes today's copy.
    EXPECT_TRUE(QFile::exists(QString::fromStdString(folder + "/" + day_name(0))));

    // A second graph the same day with the saved settings changes nothing.
    settings.db_path = db;
    settings.backup_path = folder;
    Recorded again;
    const LocalDatabaseCheckResult second = check_local_database(check_for(dir, settings, again));
    EXPECT_TRUE(again.saved.empty());
    EXPECT_TRUE(again.told.empty());
    // Today's copy already exists, so no new backup file is reported.
    EXPECT_TRUE(second.backup_file.empty());
}

TEST(LocalDatabaseBackup, ConfiguredPathThatFailsToOpenIsKept) {
    test::ScratchDir dir;
    // 4096 bytes of 'x' are not a SQLite file, so opening the configured path fails.
    test::write_file(dir.file("mine.db"), QByteArray(4096, 'x'));
    SQLiteSettings settings;
    settings.db_path = dir.file("mine.db").toStdString();
    settings.backup_path = dir.path().toStdString();
    settings.backup_duration = 3;
    Recorded recorded;
    const LocalDatabaseCheckResult result = check_local_database(check_for(dir, settings, recorded));
    EXPECT_EQ(result.db_path, settings.db_path);
    EXPECT_FALSE(result.error.empty());
    // A configured path that fails is neither replaced by a default nor saved again, and the user
    // gets one message that names it.
    EXPECT_TRUE(recorded.saved.empty());
    ASSERT_EQ(recorded.told.size(), 1u);
    EXPECT_NE(recorded.told.front().find(settings.db_path), std::string::npos);
    // No folder named "БД" is created in the program folder.
    EXPECT_FALSE(QDir(dir.file("БД")).exists());
}

TEST(LocalDatabaseBackup, RetentionByDays) {
    struct Case {
        int days;
        bool copied;
        std::vector<int> kept;  // days ago
    };
    // Copies dated 1, 3 and 5 days ago exist beforehand. With 3 days, the copies 1 and 3 days old
    // stay, the 5-day copy goes and today's copy is added. With 0, no copy is made and every dated
    // copy goes. With 1, only today's and yesterday's copies remain.
    const Case cases[] = {
        {3, true, {0, 1, 3}},
        {0, false, {}},
        {1, true, {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.days);
        test::ScratchDir dir;
        make_database(dir.file("data.db"));
        QDir(dir.path()).mkdir("copies");
        const QString copies = dir.file("copies");
        for (int ago : {1, 3, 5}) test::write_file(copies + "/" + QString::fromStdString(day_name(ago)), "old");
        // Files whose names lie outside the exact backup-name form; every case expects them left
        // untouched.
        for (const char* other : {"notes_backup.db", "2026-02-30_backup.db", "2026-01-01_backup.db.bak", "2020-01-01.db"})
            test::write_file(copies + "/" + other, "other");

        SQLiteSettings settings;
        settings.db_path = dir.file("data.db").toStdString();
        settings.backup_path = copies.toStdString();
        settings.backup_duration = c.days;
        Recorded recorded;
        const LocalDatabaseCheckResult result = check_local_database(check_for(dir, settings, recorded));
        EXPECT_EQ(!result.backup_file.empty(), c.copied);
        EXPECT_TRUE(recorded.told.empty());

        // Expected files are the untouched names plus the kept dated copies. Both lists are
        // sorted, because entryList order need not match the order the files were written.
        QStringList expected = {"notes_backup.db", "2026-02-30_backup.db", "2026-01-01_backup.db.bak", "2020-01-01.db"};
        for (int ago : c.kept) expected << QString::fromStdString(day_name(ago));
        QStringList present = QDir(copies).entryList(QDir::Files);
        expected.sort();
        present.sort();
        EXPECT_EQ(present, expected);
    }
}

TEST(LocalDatabaseBackup, TodaysCopyIsTheDatabase) {
    test::ScratchDir dir;
    make_database(dir.file("data.db"));
    SQLiteSettings settings;
    settings.db_path = dir.file("data.db").toStdString();
    settings.backup_path = dir.path().toStdString();
    settings.backup_duration = 2;
    Recorded recorded;
    const LocalDatabaseCheckResult result = check_local_database(check_for(dir, settings, recorded));
    ASSERT_FALSE(result.backup_file.empty());
    SQLiteSettings copy;
    copy.db_path = result.backup_file;
    SQLiteWorker reader(copy, 5);
    DbScope scope(reader);
    // The copy is a working database that holds the one row written by make_database.
    EXPECT_EQ(reader.run_query("select a from t").size(), 1u);
}

}  // namespace
}  // namespace korval
