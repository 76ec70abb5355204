/*
 * Checks that each source settings type reads a JSON section by its Russian display keys or by
 * English field names. Optional fields such as encryption, password and the HTTP flag come out
 * false or empty when absent. The archive-days value is turned into an integer. A missing or
 * wrongly typed field throws SettingsValidationError naming the English field. The last test
 * covers FileStorage: save writes escaped ASCII-only JSON, load keeps key order and drops bytes
 * that are not valid UTF-8, and clear removes the file and does nothing if it is already gone.
 */
#include "app_shell/settings_constants.h"
#include "app_shell/source_settings.h"
#include "app_shell/storage.h"
#include "support/test_support.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace korval {
namespace {

using nlohmann::ordered_json;

TEST(SourceSettings, ReadRussianOrEnglishKeys) {
    const auto sqlite = SQLiteSettings::from_json(ordered_json::parse(
        R"j({"Путь к файлу БД": "a.db", "Путь для резервного копирования": "b", "Хранение архива, (дней)": 7,
            "Использовать шифрование БД": true, "Пароль": "p", "SQL": {}})j"));
    EXPECT_EQ(sqlite.db_path, "a.db");
    EXPECT_EQ(sqlite.backup_path, "b");
    EXPECT_EQ(sqlite.backup_duration, 7);
    EXPECT_TRUE(sqlite.use_encryption);
    EXPECT_EQ(sqlite.password, "p");

    // English names are accepted as well, and a section with no encryption or password entry gets
    // false and an empty string.
    const auto english = SQLiteSettings::from_json({{"db_path", "a.db"}, {"backup_path", "b"}, {"backup_duration", 3}});
    EXPECT_EQ(english.backup_duration, 3);
    EXPECT_FALSE(english.use_encryption);
    EXPECT_EQ(english.password, "");

    const auto orient = OrientDBSettings::from_json(
        {{"Адрес сервера", "h:2424"}, {"db_name", "g"}, {"Имя пользователя", "u"}, {"HTTP-соединение", true}});
    EXPECT_EQ(orient.server_address, "h:2424");
    EXPECT_EQ(orient.db_name, "g");
    EXPECT_TRUE(orient.use_http);
    EXPECT_EQ(orient.password, "");
    // Empty strings for the required fields are accepted; a missing HTTP flag reads as false.
    EXPECT_FALSE(OrientDBSettings::from_json({{"Адрес сервера", ""}, {"Название БД", ""}, {"Имя пользователя", ""}}).use_http);

    // The default sections from dbms_settings() must parse without error, and they leave the
    // server address and username empty.
    EXPECT_EQ(PostgresSettings::from_json(dbms_settings()["Postgres"]).server_address, "");
    EXPECT_EQ(OracleSettings::from_json(dbms_settings()["Oracle"]).username, "");
    EXPECT_EQ(MapperSettings::from_json({{"Адрес сервера", "https://m/"}}).base_url, "https://m/");
    const auto reg = RegisterSettings::from_json({{"name", "Реестр"}, {"type", "SQLite"}, {"query", "INSERT"}});
    // Joining the three fields checks name, type and query in one comparison.
    EXPECT_EQ(reg.name + reg.type + reg.query, "РеестрSQLiteINSERT");
    EXPECT_NO_THROW(APISettings::from_json(dbms_settings()["API"]));
    EXPECT_NO_THROW(AppSettings::from_json(ordered_json::object()));
}

TEST(SourceSettings, ArchiveDaysOfNewFileCountAsZero) {
    // A new file holds "" here; the graph must still open with the defaults.
    const std::pair<ordered_json, int> cases[] = {{"", 0}, {"abc", 0}, {"12", 12}, {0, 0}, {30.0, 30}};
    for (const auto& [days, expected] : cases) {
        ordered_json section = dbms_settings()["SQLite"];
        section["Хранение архива, (дней)"] = days;
        // Printing days.dump() on failure shows which case broke.
        EXPECT_EQ(SQLiteSettings::from_json(section).backup_duration, expected) << days.dump();
    }
}

TEST(SourceSettings, ValidationFailsOnMissingOrWrongType) {
    // Takes any from_json function pointer. A call that returns normally is reported as a failure.
    // A SettingsValidationError must name the English field even when the section used the Russian
    // key. Any other exception escapes and fails the test.
    const auto fails = [](auto read, const ordered_json& section, const std::string& names) {
        try {
            read(section);
            ADD_FAILURE() << section.dump();
        } catch (const SettingsValidationError& error) {
            EXPECT_NE(std::string(error.what()).find(names), std::string::npos) << error.what();
        }
    };
    // The backup path is missing entirely.
    fails(&SQLiteSettings::from_json, {{"Путь к файлу БД", "a"}, {"Хранение архива, (дней)", 1}}, "backup_path");
    // The db path is present but is a number instead of a string.
    fails(&SQLiteSettings::from_json, {{"Путь к файлу БД", 5}, {"Путь для резервного копирования", "b"}, {"Хранение архива, (дней)", 1}}, "db_path");
    fails(&SQLiteSettings::from_json, {{"Путь к файлу БД", "a"}, {"Путь для резервного копирования", "b"}}, "backup_duration");
    fails(&SQLiteSettings::from_json, {{"Путь к файлу БД", "a"}, {"Путь для резервного копирования", "b"}, {"Хранение архива, (дней)", 1.5}}, "backup_duration");
    // The string "да" is not taken as a boolean here, unlike the flag reading in SearchSettings.
    fails(&SQLiteSettings::from_json,
          {{"Путь к файлу БД", "a"}, {"Путь для резервного копирования", "b"}, {"Хранение архива, (дней)", 1}, {"Использовать шифрование БД", "да"}},
          "use_encryption");
    fails(&PostgresSettings::from_json, {{"Адрес сервера", "h"}, {"Название БД", "d"}}, "username");
    // The integer 1 is not accepted where a boolean is required.
    fails(&OrientDBSettings::from_json, {{"Адрес сервера", "h"}, {"Название БД", "d"}, {"Имя пользователя", "u"}, {"HTTP-соединение", 1}}, "use_http");
    fails(&MapperSettings::from_json, ordered_json::object(), "base_url");
    fails(&RegisterSettings::from_json, {{"name", "r"}, {"type", "SQLite"}}, "query");
    // An array in place of an object fails with a message naming the settings type rather than a
    // field.
    fails(&APISettings::from_json, ordered_json::array(), "APISettings");
}

TEST(FileStorage, SavesEscapedLoadsLenientlyClearsIfPresent) {
    test::ScratchDir dir;
    const std::string key = dir.file("граф.json").toStdString();
    FileStorage storage;
    const ordered_json data = {{"узел", {{"x", 1.0}, {"y", 2}}}, {"a", "ё"}};
    storage.save(data, key);
    const QByteArray bytes = test::read_file(QString::fromStdString(key));
    // Every byte must have its high bit clear, so non-ASCII text can reach the file only as
    // escapes.
    for (const char c : bytes) EXPECT_EQ(static_cast<unsigned char>(c) & 0x80, 0) << "only ASCII on disk";
    EXPECT_TRUE(bytes.contains("\\u0443\\u0437\\u0435\\u043b"));
    EXPECT_EQ(storage.load(key), data);
    // begin().key() confirms that the first key written is still the first key after loading.
    EXPECT_EQ(storage.load(key).begin().key(), "узел");

    // The bytes 0xFF and 0xFE inside the string are dropped on load rather than making the load
    // fail.
    test::write_file(QString::fromStdString(key), QByteArray("{\"a\": \"b\xff\xfe" "c\"}"));
    EXPECT_EQ(storage.load(key), (ordered_json{{"a", "bc"}}));

    storage.clear(key);
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(key)));
    // A second clear on a file that no longer exists does not throw, but loading it now throws
    // StorageError.
    EXPECT_NO_THROW(storage.clear(key));
    EXPECT_THROW(storage.load(key), StorageError);
}

}  // namespace
}  // namespace korval
