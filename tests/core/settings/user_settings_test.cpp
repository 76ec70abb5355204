/*
 * Exercises UserSettings in a scratch folder per test. The object is built with a program folder,
 * load(path) reads the settings file or falls back to defaults, update_frequencies writes the
 * whole state back, and update_settings rewrites a single entry in the stored file. The tests fix
 * how the loader merges a file with the default tables and where the lists folder ends up. They
 * also check that source and API passwords are encrypted on disk but kept plain in memory, that
 * key order and value types survive a round trip, and what happens when the file is deleted or
 * broken.
 */
#include "app_shell/crypto.h"
#include "app_shell/default_regular_expressions.h"
#include "app_shell/setting_passwords.h"
#include "app_shell/settings_constants.h"
#include "app_shell/user_settings.h"
#include "settings_test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>

namespace korval {
namespace {

using nlohmann::ordered_json;
using test::ScratchDir;

class Settings : public ::testing::Test {
protected:
    // Runs before every test, so the installation path is redirected before any UserSettings is
    // built or installation_secrets() is called.
    void SetUp() override { test::use_scratch_installation(); }

    QString path() const { return m_dir.file("usettings.json"); }
    QString program() const { return m_dir.path(); }
    // Builds a new object on each call, so a test that calls loaded() again reads what is now on
    // disk rather than the state it holds in memory.
    UserSettings loaded() {
        UserSettings settings(program());
        settings.load(path());
        return settings;
    }

    // path() and program() both point into this one folder, so the settings file sits inside the
    // program folder, where the broken-file copies are also looked for.
    ScratchDir m_dir;
};

TEST_F(Settings, MissingFileGivesDefaults) {
    UserSettings settings = loaded();
    EXPECT_TRUE(settings.loaded_defaults());
    // With no file, the lists folder defaults to a subfolder of the program folder and the
    // documents path is null.
    EXPECT_EQ(settings.special_dictionaries_path(), program() + "/Мои списки");
    EXPECT_TRUE(settings.documents_path().is_null());
    // The loaded settings keep exactly the keys of the default table, in the same order.
    EXPECT_EQ(test::keys_of(settings.settings()), test::keys_of(default_settings()));
    EXPECT_EQ(settings.settings()["Уровень логирования"], "CRITICAL");
    EXPECT_EQ(settings.settings()["Автораспределение вершин"], "нет");
    EXPECT_EQ(settings.settings()["Цветная заливка фона"], ordered_json::parse("[1.0, 0]")) << "special settings stay pairs";
    EXPECT_EQ(settings.settings()["templates"], ordered_json::array()) << "hidden settings stay sequences";
    // The archive-days key belongs to the SQLite source section, where a new file holds an empty
    // string; SourceSettings reads that value as 0 days.
    EXPECT_EQ(settings.settings()["Хранение архива, (дней)"], nullptr) << "not a named setting";
    EXPECT_EQ(settings.sources()["SQLite"]["Хранение архива, (дней)"], "");
    EXPECT_EQ(settings.fields()["ФИО"], default_field_filter());
    EXPECT_EQ(settings.formats().size(), AVAILABLE_FORMATS.size());
    // With no stored hash, only the empty password is accepted.
    EXPECT_TRUE(settings.check_password(""));
    EXPECT_FALSE(settings.check_password("x"));
    EXPECT_EQ(test::keys_of(settings.sources()), (std::vector<std::string>{"OrientDB", "Oracle", "Postgres", "osn", "API", "SQLite", "App"}));
}

TEST_F(Settings, LoaderAddsMissingAndDropsUnknown) {
    // The first file stores a known level plus an unknown setting. The second stores no level, so
    // the level falls back to CRITICAL.
    const std::pair<ordered_json, std::string> cases[] = {
        {{{"Уровень логирования", "INFO"}, {"Неизвестная настройка", 1}}, "INFO"},
        {{{"Окно отладки", true}}, "CRITICAL"},
    };
    for (const auto& [stored, level] : cases) {
        // The file mixes kinds of input on purpose: an unknown top-level key, one custom type, a
        // format filter for one known and one unknown extension, a field filter for an unknown
        // field, and regular expressions for one known and one unknown field.
        test::write_json(path(), {{"version", "1.30"},
                                  {"unknown_top_level", {{"a", 1}}},
                                  {"settings", stored},
                                  {"custom_types", {{"Машина", {{"name", "Машина"}, {"attributes", ordered_json::object()}}}}},
                                  {"filters", {{"formats", {{".txt", false}, {".exe", true}}}, {"fields", {{"Чужой", default_field_filter()}}}}},
                                  {"regular_expressions", {{"ФИО", ordered_json::array({"x"})}, {"Чужой", ordered_json::array({"y"})}}},
                                  {"password", hash_password("p")}});
        UserSettings settings = loaded();
        EXPECT_FALSE(settings.loaded_defaults());
        EXPECT_EQ(settings.settings()["Уровень логирования"], level);
        EXPECT_FALSE(settings.settings().contains("Неизвестная настройка"));
        EXPECT_EQ(settings.settings().size(), default_settings().size());
        EXPECT_EQ(settings.settings()["Кодировка"], "АВТО");
        EXPECT_EQ(settings.settings()["Язык распознавания текста"], "rus") << "a setting newer than the file";
        // A stored format value is kept, the extension outside the known formats is dropped, and a
        // format missing from the file is added as true.
        EXPECT_EQ(settings.formats()[".txt"], false);
        EXPECT_FALSE(settings.formats().contains(".exe"));
        EXPECT_EQ(settings.formats()[".pdf"], true);
        // The unknown field filter is dropped and the custom type gets the default filter, so the
        // count is the fixed field names plus one.
        EXPECT_FALSE(settings.fields().contains("Чужой"));
        EXPECT_EQ(settings.fields()["Машина"], default_field_filter());
        EXPECT_EQ(settings.fields().size(), FIELDS_NAMES.size() + 1);
        EXPECT_EQ(settings.regular_expressions()["ФИО"], ordered_json::array({"x"}));
        EXPECT_EQ(settings.regular_expressions()["Дата"], default_regular_expressions_json()["Дата"]);
        EXPECT_FALSE(settings.regular_expressions().contains("Чужой"));
        EXPECT_TRUE(settings.check_password("p"));
        EXPECT_EQ(settings.files(), default_files());

        // Saving writes the merged state: the unknown top-level key is gone and the stored level
        // is kept.
        settings.update_frequencies();
        const ordered_json saved = test::read_json(path());
        EXPECT_FALSE(saved.contains("unknown_top_level"));
        EXPECT_EQ(saved["settings"]["Уровень логирования"], level);
    }
}

TEST_F(Settings, ListsFolderIsCreatedOrFallsBack) {
    const QString wanted = m_dir.file("списки");
    const std::pair<ordered_json, QString> cases[] = {
        {wanted.toStdString(), wanted},
        {"/", program() + "/Мои списки"},
        {nullptr, program() + "/Мои списки"},
        {m_dir.file("нет/и/нет").toStdString(), program() + "/Мои списки"},  // only one level is created
    };
    for (const auto& [stored, expected] : cases) {
        test::write_json(path(), {{"version", "1.30"}, {"special_dictionaries_path", stored}});
        EXPECT_EQ(loaded().special_dictionaries_path(), expected) << stored.dump();
    }
    // After the loop, the wanted folder exists on disk, which shows that the first case created
    // it.
    EXPECT_TRUE(QFileInfo(wanted).isDir());
}

TEST_F(Settings, PasswordIsEncryptedOnDiskAndPlainInMemory) {
    const std::string secret = "s3cr3t-Пароль";
    UserSettings settings = loaded();
    // The plain passwords are set directly on the in-memory sources, and the save that follows
    // must encrypt them.
    settings.sources()["SQLite"]["Пароль"] = secret;
    settings.sources()["Oracle"]["Пароль"] = secret;
    settings.update_frequencies();

    EXPECT_EQ(settings.sources()["SQLite"]["Пароль"], secret) << "in memory stays plain";
    const QByteArray text = test::read_file(path());
    EXPECT_FALSE(text.contains(QByteArray::fromStdString(secret)));
    // Neither the password nor the installation key may appear anywhere in the saved file text.
    EXPECT_FALSE(text.contains(QByteArray::fromStdString(installation_secrets().settings_key)));
    const ordered_json saved = ordered_json::parse(text.begin(), text.end());
    const std::string token = saved["SQLite"]["Пароль"].get<std::string>();
    EXPECT_TRUE(token.starts_with("gAAAAA")) << token;
    // Decrypting the stored token with the installation key must give back the plain password.
    EXPECT_EQ(Fernet(installation_secrets().settings_key).decrypt(token), secret);

    EXPECT_EQ(loaded().sources()["SQLite"]["Пароль"], secret);
    settings.update_frequencies();  // a second save encrypts the plain value again, not the token
    // The Oracle password was saved twice. It still loads as plain text, which would fail if the
    // second save had encrypted the token a second time.
    EXPECT_EQ(loaded().sources()["Oracle"]["Пароль"], secret);
}

TEST_F(Settings, BasicAuthPasswordOfApiTemplateIsEncryptedOnDiskAndPlainInMemory) {
    const std::string secret = "basic-Пароль";
    // Builds an API query record: an eight-element array whose element at index 6 holds the
    // request options, including BasicAuth credentials.
    const auto record = [](const std::string& password) {
        const ordered_json advanced = {{"request_type", "GET"}, {"params", ordered_json::object()},
                                       {"headers", ordered_json::object()}, {"body", ""}, {"keyword", ""},
                                       {"auth_type", {{"name", "BasicAuth"},
                                                      {"params", {{"username", "u"}, {"password", password}}}}}};
        return ordered_json::array({"https://h/{ИНН ФЛ}", "Компания", "name", ordered_json::array(),
                                    ordered_json::array(), "", advanced, ""});
    };
    const auto password_of = [](const ordered_json& sources) {
        // Follows the path from the sources object to the BasicAuth password inside the query
        // record.
        return sources["API"]["SQL"]["ИНН ФЛ"]["Запрос"][6]["auth_type"]["params"]["password"].get<std::string>();
    };
    // A file written before the rule holds the password in plain text: it is read as it stands.
    ordered_json document = {{"version", "1.30"}, {"API", {{"SQL", {{"ИНН ФЛ", {{"Запрос", record(secret)}}}}}}}};
    test::write_json(path(), document);
    UserSettings settings = loaded();
    EXPECT_EQ(password_of(settings.sources()), secret);

    settings.update_frequencies();
    EXPECT_EQ(password_of(settings.sources()), secret) << "in memory stays plain";
    const QByteArray text = test::read_file(path());
    EXPECT_FALSE(text.contains(QByteArray::fromStdString(secret)));
    const ordered_json saved = ordered_json::parse(text.begin(), text.end());
    EXPECT_EQ(Fernet(installation_secrets().settings_key).decrypt(password_of(saved)), secret);
    // Only the password is encrypted; the username in the same object stays plain.
    EXPECT_EQ(saved["API"]["SQL"]["ИНН ФЛ"]["Запрос"][6]["auth_type"]["params"]["username"], "u");

    EXPECT_EQ(password_of(loaded().sources()), secret);
}

TEST_F(Settings, UndecryptablePasswordIsTakenAsPlainAndEncryptedAtSave) {
    // The stored Oracle password is a plain string that is not a valid token.
    test::write_json(path(), {{"version", "1.30"}, {"Oracle", {{"Пароль", "старый-пароль"}}}});
    test::LogCapture logs;
    UserSettings settings = loaded();
    EXPECT_EQ(settings.sources()["Oracle"]["Пароль"], "старый-пароль");
    // Falling back to the plain value logs exactly one warning, and no log text may contain the
    // password.
    ASSERT_EQ(logs.messages(LogLevel::Warning).size(), 1u);
    EXPECT_EQ(logs.all_text().find("старый-пароль"), std::string::npos) << "never logged";

    settings.update_frequencies();
    const ordered_json saved = test::read_json(path());
    // decrypt_setting_password reverses the encryption done at save, so the value was encrypted on
    // this save.
    EXPECT_EQ(decrypt_setting_password(saved["Oracle"]["Пароль"].get<std::string>()), "старый-пароль");
}

TEST_F(Settings, KeyOrderAndValueTypesSurviveLoadAndSave) {
    ordered_json settings = ordered_json::object();
    const auto& defaults = default_settings();
    std::vector<std::string> reversed = test::keys_of(defaults);
    std::reverse(reversed.begin(), reversed.end());
    // The settings are written in the reverse of the default order, to show that the loader keeps
    // the file's order instead of the default table's.
    for (const auto& key : reversed) settings[key] = defaults[key];
    settings["Уровень логирования"] = "DEBUG";
    settings["Лимит контекстов одного объекта"] = 7;
    test::write_json(path(), {{"version", "1.30"},
                              {"password", hash_password("p")},
                              {"processed_files", {"a.docx"}},
                              {"objects", {{"ООО Ромашка", {"a.docx"}}}},
                              {"settings", settings},
                              {"groups_tags", {{"Я", {"б"}}, {"А", {"в"}}}},
                              {"node_view", {{"kept", true}}}});
    UserSettings loaded_settings = loaded();
    loaded_settings.update_frequencies();

    const QByteArray text = test::read_file(path());
    const ordered_json saved = ordered_json::parse(text.begin(), text.end());
    EXPECT_EQ(test::keys_of(saved["settings"]), reversed);
    std::vector<std::string> top_level = test::keys_of(saved);
    // Only the first seven keys are compared, because the save may add further top-level keys
    // after the ones the file already had.
    top_level.resize(7);
    EXPECT_EQ(top_level, (std::vector<std::string>{"version", "password", "processed_files", "objects", "settings",
                                                    "groups_tags", "node_view"}));
    // The keys under groups_tags keep their file order and are not sorted.
    EXPECT_EQ(test::keys_of(saved["groups_tags"]), (std::vector<std::string>{"Я", "А"}));
    EXPECT_EQ(saved["objects"], (ordered_json{{"ООО Ромашка", {"a.docx"}}}));
    EXPECT_EQ(saved["node_view"], (ordered_json{{"kept", true}}));
    EXPECT_EQ(saved["settings"]["Лимит контекстов одного объекта"], 7);
    // These checks use the raw text. The width factor is written as 2.0, an empty string stays an
    // empty string, and Cyrillic is written unescaped, unlike the escaped output of FileStorage.
    EXPECT_TRUE(text.contains("\"Коэффициент увеличения ширины колонок отчета\": 2.0")) << "a float stays a float";
    EXPECT_TRUE(text.contains("\"Начало запроса в веб-приложение\": \"\""));
    EXPECT_TRUE(text.contains("Мои списки")) << "non-ASCII unescaped";
}

TEST_F(Settings, SavingAfterFileWasDeletedWritesCompleteFile) {
    test::write_json(path(), {{"version", "1.30"},
                              {"custom_types", {{"Машина", {{"name", "Машина"}, {"attributes", {{"Цвет", ""}}}, {"preformat", ""}}}}}});
    UserSettings settings = loaded();
    // The file is deleted after loading, so the save that follows finds nothing to merge into.
    QFile::remove(path());
    test::LogCapture logs;
    settings.update_frequencies();

    // The save logs exactly one error with this message and still writes a complete file.
    EXPECT_EQ(logs.messages(LogLevel::Error), std::vector<std::string>{"Usettings file not found"});
    const ordered_json saved = test::read_json(path());
    // The rewritten file has exactly the top-level keys of the default structure, the current
    // version, the custom type, and a field filter added for that type.
    EXPECT_EQ(test::keys_of(saved), test::keys_of(frequencies_json_file_structure(program())));
    EXPECT_EQ(saved["version"], CURRENT_VERSION);
    EXPECT_EQ(saved["custom_types"]["Машина"]["attributes"], (ordered_json{{"Цвет", ""}}));
    EXPECT_TRUE(saved["filters"]["fields"].contains("Машина"));
    EXPECT_TRUE(saved["osn"]["SQL"].contains("ФИО")) << "the web-application query section";
    // The query section of the web application lists its fields in the order of FIELDS_NAMES.
    EXPECT_EQ(test::keys_of(saved["osn"]["SQL"]), std::vector<std::string>(FIELDS_NAMES.begin(), FIELDS_NAMES.end()));
}

TEST_F(Settings, BrokenFileGivesDefaultsAndIsCopiedBeforeSaveReplacesIt) {
    // The file is not valid JSON, so loading falls back to defaults.
    test::write_file(path(), "{broken");
    UserSettings settings = loaded();
    EXPECT_TRUE(settings.loaded_defaults());
    settings.update_frequencies();
    EXPECT_EQ(test::read_json(path())["version"], CURRENT_VERSION);
    // Before replacing the broken file, the save leaves exactly one copy named after it with the
    // .broken- suffix, holding the original bytes.
    const QStringList copies = QDir(program()).entryList({"usettings.json.broken-*"}, QDir::Files);
    ASSERT_EQ(copies.size(), 1);
    EXPECT_EQ(test::read_file(m_dir.file(copies.front())), "{broken");
}

TEST_F(Settings, UpdateSettingsRewritesOneEntryOnly) {
    UserSettings settings = loaded();
    settings.sources()["SQLite"]["Пароль"] = "секрет";
    // A full save first, so the file holds an encrypted token for the password.
    settings.update_frequencies();
    const ordered_json before = test::read_json(path());

    // update_settings takes a key path and a new value, and returns true when the stored file was
    // updated.
    EXPECT_TRUE(settings.update_settings({"SQLite", "Путь к файлу БД"}, "D:/БД/new.db"));
    ordered_json after = test::read_json(path());
    EXPECT_EQ(after["SQLite"]["Путь к файлу БД"], "D:/БД/new.db");
    EXPECT_EQ(after["SQLite"]["Пароль"], before["SQLite"]["Пароль"]) << "the stored token is left as it was";
    after["SQLite"]["Путь к файлу БД"] = before["SQLite"]["Путь к файлу БД"];
    // Once the changed path is put back, the two documents must be equal, which shows no other
    // entry changed.
    EXPECT_EQ(after, before);

    test::write_file(path(), "{broken");
    // When the stored file is broken, update_settings returns false and leaves the file exactly as
    // it was.
    EXPECT_FALSE(settings.update_settings({"SQLite", "Путь к файлу БД"}, "x"));
    EXPECT_EQ(test::read_file(path()), "{broken");
}

}  // namespace
}  // namespace korval
