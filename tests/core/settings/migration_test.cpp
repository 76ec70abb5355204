/*
 * Tests UpdateVersionUsettings, which upgrades a settings file one version at a time up to 1.30
 * when it is constructed. Before each step it keeps a copy of the older file in the program
 * folder's usettings_old_version directory. The fixture gives each test a scratch settings path
 * and program folder. holding() builds a migrator with empty paths, so a single update_to_version
 * step can run on an in-memory document. Tests cover whole chains, current, unsupported, missing
 * and broken files, log lines, and the exact output of several steps.
 */
#include "app_shell/setting_passwords.h"
#include "app_shell/settings_constants.h"
#include "app_shell/settings_migration.h"
#include "settings_test_support.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace korval {
namespace {

using nlohmann::ordered_json;
using test::ScratchDir;

class Migration : public ::testing::Test {
protected:
    // Runs before any migrator is built, so installation secrets used during migration come from a
    // scratch file.
    void SetUp() override { test::use_scratch_installation(); }

    QString settings_path() const { return m_dir.file("usettings.json"); }
    QString program() const { return m_dir.file("program"); }
    // Names are sorted, so tests can compare the full list of copies in order.
    QStringList old_copies() const {
        return QDir(program() + "/usettings_old_version").entryList(QDir::Files, QDir::Name);
    }
    // A migrator that only holds `document`, to run single steps.
    static UpdateVersionUsettings holding(ordered_json document) {
        // With empty paths no file is read or written; the document set afterwards is the only
        // input.
        UpdateVersionUsettings migration{QString(), QString()};
        migration.set_document(std::move(document));
        return migration;
    }

    ScratchDir m_dir;
};

TEST_F(Migration, From129KeepsCopyOfOldFile) {
    const ordered_json old = {{"version", "1.29"}, {"settings", {{"Кодировка", "utf-8"}}}, {"extra", 1}};
    test::write_json(settings_path(), old);
    test::LogCapture logs;
    // Construction alone performs the whole upgrade; there is no separate call to run it.
    UpdateVersionUsettings migration(settings_path(), program());

    const ordered_json now = test::read_json(settings_path());
    EXPECT_EQ(now["version"], "1.30");
    EXPECT_EQ(now["settings"]["templates"], ordered_json::array());
    EXPECT_EQ(now["settings"]["Кодировка"], "utf-8");
    // The copy is named after the old version with dots turned into underscores, and it holds the
    // file exactly as it was.
    EXPECT_EQ(old_copies(), QStringList{"usettings_1_29.json"});
    EXPECT_EQ(test::read_json(program() + "/usettings_old_version/usettings_1_29.json"), old);
    // Three info lines in order: the old version found, the upgrade finished, and the final
    // version.
    EXPECT_EQ(logs.messages(LogLevel::Info),
              (std::vector<std::string>{"Файл настроек v1.29(устаревшая версия). Производится обновление...",
                                        "Файл настроек успешно обновлен до версии v1.30",
                                        "Файл настроек v1.30(последняя версия)"}));
}

TEST_F(Migration, From125LeavesFiveCopies) {
    test::write_json(settings_path(), {{"version", "1.25"}, {"settings", ordered_json::object()}});
    UpdateVersionUsettings migration(settings_path(), program());
    // Each step from 1.25 keeps a copy of the version it started from, giving five copies for 1.25
    // through 1.29.
    EXPECT_EQ(old_copies(), (QStringList{"usettings_1_25.json", "usettings_1_26.json", "usettings_1_27.json",
                                         "usettings_1_28.json", "usettings_1_29.json"}));
    EXPECT_EQ(test::read_json(settings_path())["version"], "1.30");
    EXPECT_EQ(test::read_json(program() + "/usettings_old_version/usettings_1_27.json")["version"], "1.27");
}

TEST_F(Migration, CurrentFileIsLeftAsItIs) {
    // Written as raw text so the check can show the file is not rewritten: the spacing and 2.0
    // must survive byte for byte.
    test::write_file(settings_path(), R"({"version": "1.30", "x": 2.0})");
    test::LogCapture logs;
    UpdateVersionUsettings migration(settings_path(), program());
    EXPECT_EQ(test::read_file(settings_path()), R"({"version": "1.30", "x": 2.0})");
    EXPECT_TRUE(old_copies().isEmpty());
    EXPECT_EQ(logs.messages(LogLevel::Info), std::vector<std::string>{"Файл настроек v1.30(последняя версия)"});
}

TEST_F(Migration, UnsupportedVersionStopsWithError) {
    // A version that is too new, one that is too old, and a number instead of a string are all
    // refused.
    for (const ordered_json& version : {ordered_json("1.31"), ordered_json("0.9"), ordered_json(1.29)}) {
        const ordered_json old = {{"version", version}, {"settings", ordered_json::object()}};
        test::write_json(settings_path(), old);
        test::LogCapture logs;
        try {
            UpdateVersionUsettings migration(settings_path(), program());
            ADD_FAILURE() << version.dump();
        } catch (const std::exception& error) {
            EXPECT_STREQ(error.what(), "Usetting version not supported");
        }
        // The log shows a string version as it is, and any other value as its JSON text.
        const std::string shown = version.is_string() ? version.get<std::string>() : version.dump();
        EXPECT_EQ(logs.messages(LogLevel::Error),
                  std::vector<std::string>{"Usetting check error, unsupported version. Max supported version 1.30, "
                                           "current usetting version " + shown});
        // A refused file is not changed.
        EXPECT_EQ(test::read_json(settings_path()), old);
    }
}

TEST_F(Migration, MissingFileDoesNothing) {
    UpdateVersionUsettings migration(settings_path(), program());
    EXPECT_FALSE(QFileInfo::exists(settings_path()));
    // When no file exists, no broken copy is made either.
    EXPECT_FALSE(migration.broken_copy_path());
}

TEST_F(Migration, InvalidJsonIsLeftAloneAndCopiedAside) {
    // Nested 100,000 deep: refused before anything recursive sees it.
    const QByteArray deep = "{\"version\": \"1.29\", \"x\": " + QByteArray(100000, '[') + QByteArray(100000, ']') + "}";
    // Truncated JSON, a top-level array, and the deep nesting. Each is kept as it is and copied
    // aside as usettings.json.broken-… in the same folder.
    for (const QByteArray& text : {QByteArray("{\"version\": \"1.29\", "), QByteArray("[1, 2]"), deep}) {
        ScratchDir dir;
        const QString path = dir.file("usettings.json");
        test::write_file(path, text);
        test::LogCapture logs;
        UpdateVersionUsettings migration(path, program());
        EXPECT_EQ(test::read_file(path), text);
        ASSERT_TRUE(migration.broken_copy_path());
        const QString copy = *migration.broken_copy_path();
        EXPECT_TRUE(QFileInfo(copy).fileName().startsWith("usettings.json.broken-")) << copy.toStdString();
        EXPECT_EQ(QFileInfo(copy).absolutePath(), QFileInfo(path).absolutePath());
        EXPECT_EQ(test::read_file(copy), text);
        ASSERT_FALSE(logs.messages(LogLevel::Error).empty());
        EXPECT_EQ(logs.messages(LogLevel::Error).front(), "Ошибка декодирования файла настроек");
    }
}

// A file of the first format, holding every entry that a step reads.
ordered_json version_1_0_file() {
    // Has no version entry. The chain treats it like version 1.0 and runs every step. The Oracle
    // password carries four filler characters on each side, which step 1.26 strips.
    return ordered_json::parse(R"({
        "settings": {"Скрытые атрибуты вершины": " Телефон & Адрес ", "Окно отладки": true},
        "Начальная значимость ребер": 0.5,
        "custom_types": ["Машина"],
        "filters": {"formats": {".txt": true}},
        "API": {"SQL": {"ИНН ЮЛ": {"Поиск": ["http://x/{ИНН ЮЛ}", "Компания", "name", ["a"]]}}},
        "Oracle": {"Адрес сервера": "db", "Пароль": "xxxxСекретyyyy", "SQL": {"ФИО": {"q": ["select 1", "ФИО", "note"]}}},
        "OrientDB": {"Пароль": "", "SQL": {}},
        "SQLite": {"Путь к файлу БД": "C:/БД/data.db", "SQL": {}},
        "scripts": {"Скрипт": {"queries_names": ["?фильтр", "@атрибут", "обычный"]}},
        "checks": {"Проверка": {"queries_names": ["q"]}}
    })");
}

TEST_F(Migration, WholeChainFromVersionOneAndFromFilesLackingEntries) {
    // A full 1.0 file, an empty object and a bare version 1.0 all run the whole chain and end with
    // the same 1.30 defaults.
    for (const ordered_json& old : {version_1_0_file(), ordered_json::object(), ordered_json{{"version", "1.0"}}}) {
        ScratchDir dir;
        const QString path = dir.file("usettings.json");
        const QString folder = dir.file("program");
        test::write_json(path, old);
        UpdateVersionUsettings migration(path, folder);
        // One copy per step from 1.0 up to 1.29, 30 in all.
        EXPECT_EQ(QDir(folder + "/usettings_old_version").entryList(QDir::Files).size(), 30);
        const ordered_json now = test::read_json(path);
        EXPECT_EQ(now["version"], "1.30");
        EXPECT_EQ(now["settings"]["templates"], ordered_json::array());
        EXPECT_EQ(now["settings"]["node_view"]["sorting_fields"], ordered_json::array());
        EXPECT_TRUE(now["password"].is_string());
        // The Postgres password added along the way is an encrypted empty string.
        EXPECT_EQ(decrypt_setting_password(now["Postgres"]["Пароль"].get<std::string>()), "");
    }

    // Runs the full chain again on the fixture paths, to check single entries of the result.
    const ordered_json now = [&] {
        test::write_json(settings_path(), version_1_0_file());
        UpdateVersionUsettings migration(settings_path(), program());
        return test::read_json(settings_path());
    }();
    // The custom type list becomes an object keyed by name, with empty attributes and preformat.
    EXPECT_EQ(now["custom_types"]["Машина"],
              (ordered_json{{"name", "Машина"}, {"attributes", ordered_json::object()}, {"preformat", ""}}));
    // Custom types also get a field filter entry, with parsing and matching off and RELEVANCE 50.
    EXPECT_EQ(now["filters"]["fields"]["Машина"],
              (ordered_json{{"parsing", false}, {"matching", false}, {"RELEVANCE", 50.0}, {"favorites", false}}));
    EXPECT_EQ(now["filters"]["formats"], (ordered_json{{".txt", true}}));
    // Old API query lists keep their four items and gain a source list, a request description and
    // a final empty string.
    EXPECT_EQ(now["API"]["SQL"]["ИНН ЮЛ"]["Поиск"], ordered_json::parse(R"(["http://x/{ИНН ЮЛ}", "Компания", "name", ["a"],
        ["Все источники"], {"request_type": "GET", "params": {}, "headers": {}, "body": "",
        "auth_type": {"name": "No auth", "params": {}}}, ""])"));
    // The same query also appears in the APIs definitions built by step 1.2.
    EXPECT_EQ(now["APIs"]["ИНН ЮЛ"]["Поиск"]["query_url"], "http://x/{ИНН ЮЛ}");
    EXPECT_EQ(now["Oracle"]["SQL"]["ФИО"]["q"], ordered_json::parse(R"(["select 1", "ФИО", "note", ["Все источники"], ""])"));
    EXPECT_EQ(decrypt_setting_password(now["Oracle"]["Пароль"].get<std::string>()), "Секрет");
    EXPECT_EQ(decrypt_setting_password(now["OrientDB"]["Пароль"].get<std::string>()), "");
    // The backup path is the folder part of the database file path.
    EXPECT_EQ(now["SQLite"]["Путь для резервного копирования"], "C:/БД");
    EXPECT_EQ(now["SQLite"]["Хранение архива, (дней)"], 0);
    // App and Postgres query sets gain an entry for the custom type.
    EXPECT_TRUE(now["App"]["SQL"].contains("Машина"));
    EXPECT_TRUE(now["Postgres"]["SQL"].contains("Машина"));
    // hide_fields comes from the old " Телефон & Адрес " split on & and trimmed. The old key is
    // removed while other settings are kept.
    EXPECT_EQ(now["settings"]["node_view"], ordered_json::parse(R"({"groups": {}, "hide_fields": ["Телефон", "Адрес"],
        "merged_fields": {}, "separator": "\n", "sorting_fields": []})"));
    EXPECT_FALSE(now["settings"].contains("Скрытые атрибуты вершины"));
    EXPECT_EQ(now["settings"]["Окно отладки"], true);
    // A missing encoding entry is filled in with АВТО.
    EXPECT_EQ(now["settings"]["Кодировка"], "АВТО");
    EXPECT_EQ(now["files"], ordered_json::parse(R"({"CSV": {"settings": {}, "queries": {}}})"));
    EXPECT_EQ(now["scripts"]["Скрипт"]["icon_path"], "");
    // Check query names become [name, {filter, note}] pairs.
    EXPECT_EQ(now["checks"]["Проверка"]["queries_names"], ordered_json::parse(R"([["q", {"filter": "", "note": ""}]])"));
}

TEST_F(Migration, Step12BuildsApiDefinitions) {
    // The second API entry has only a URL, so its type, tag and attributes become empty values.
    auto migration = holding(ordered_json::parse(R"({"version": "1.1", "API": {"SQL": {
        "E-mail": {"Поиск": ["http://h/{E-mail}", "ФИО", "fio", ["a", "b"]], "Короткий": ["http://short"]},
        "ФИО": {}}}})"));
    migration.update_to_version_1_2();
    EXPECT_EQ(migration.document()["APIs"], ordered_json::parse(R"({
        "E-mail": {
            "Поиск": {"url_keys": {}, "query_url": "http://h/{E-mail}", "use_ssl": false,
                      "outputs": {"output_name": {"type": "ФИО", "tag": "fio", "attributes": ["a", "b"]}}},
            "Короткий": {"url_keys": {}, "query_url": "http://short", "use_ssl": false,
                      "outputs": {"output_name": {"type": "", "tag": "", "attributes": []}}}},
        "ФИО": {}})"));
    // Each step also sets the version it produced.
    EXPECT_EQ(migration.version(), "1.2");
}

TEST_F(Migration, Step110TurnsScriptStepsIntoPairs) {
    auto migration = holding(ordered_json::parse(R"({"version": "1.9",
        "scripts": {"s": {"queries_names": ["?имя?", "@атр", "#скрыт", "$разбор", "?@оба", "просто"]}},
        "checks": {"c": {"queries_names": ["$проверка"]}}})"));
    // A leading ? marks a filter, @ an attribute, # hidden in menu, and $ parsing. "?@оба" loses
    // both marks yet gets only the filter flag, and "?имя?" loses its trailing ? too.
    migration.update_to_version_1_10();
    const auto flags = [](bool f, bool a, bool h, bool p) {
        return ordered_json{{"is_filter", f}, {"to_attribute", a}, {"hide_in_menu", h}, {"parsing", p}, {"note", ""}};
    };
    const ordered_json expected = ordered_json::array({
        ordered_json::array({"имя", flags(true, false, false, false)}),
        ordered_json::array({"атр", flags(false, true, false, false)}),
        ordered_json::array({"скрыт", flags(false, false, true, false)}),
        ordered_json::array({"разбор", flags(false, false, false, true)}),
        ordered_json::array({"оба", flags(true, false, false, false)}),
        ordered_json::array({"просто", flags(false, false, false, false)}),
    });
    EXPECT_EQ(migration.document()["scripts"]["s"]["queries_names"], expected);
    // Check steps are not read for marks: "$проверка" keeps its $ and only gains filter and note.
    EXPECT_EQ(migration.document()["checks"]["c"]["queries_names"],
              ordered_json::parse(R"([["$проверка", {"filter": "", "note": ""}]])"));
    EXPECT_EQ(migration.version(), "1.10");
}

TEST_F(Migration, Step115ReplacesHiddenAttributesByNodeView) {
    const std::pair<ordered_json, ordered_json> cases[] = {
        {{{"Скрытые атрибуты вершины", "Телефон &  Адрес&ИНН "}, {"Окно отладки", false}},
         ordered_json::array({"Телефон", "Адрес", "ИНН"})},
        {ordered_json::object(), ordered_json::array({""})},  // absent counts as ""
    };
    for (const auto& [settings, hidden] : cases) {
        auto migration = holding({{"version", "1.14"}, {"settings", settings}});
        migration.update_to_version_1_15();
        const ordered_json& now = migration.document()["settings"];
        EXPECT_FALSE(now.contains("Скрытые атрибуты вершины"));
        EXPECT_EQ(now["node_view"], (ordered_json{{"groups", ordered_json::object()}, {"hide_fields", hidden}}));
    }
}

// Copies of old versions keep what the user had, but never a password in plain text.
TEST_F(Migration, OldVersionCopiesHoldNoPlainPasswordAndAreTheOwnersOnly) {
    test::write_json(settings_path(), version_1_0_file());
    UpdateVersionUsettings migration(settings_path(), program());
    // A full chain leaves many copies, and each one is checked below.
    ASSERT_GT(old_copies().size(), 20);
    for (const QString& name : old_copies()) {
        SCOPED_TRACE(name.toStdString());
        const QString path = program() + "/usettings_old_version/" + name;
        // Even copies from before the encryption step must not hold the password in plain text.
        EXPECT_FALSE(QString::fromUtf8(test::read_file(path)).contains("Секрет"));
        // No group or other read bit may be set on any copy.
        EXPECT_EQ(QFileInfo(path).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
        const ordered_json copy = test::read_json(path);
        const std::string stored = copy["Oracle"]["Пароль"].get<std::string>();
        const auto plain = decrypt_setting_password(stored);
        ASSERT_TRUE(plain);
        // Copies made before step 1.26 keep the filler around the password, and later copies do
        // not. Both are stored encrypted.
        EXPECT_TRUE(*plain == "xxxxСекретyyyy" || *plain == "Секрет") << *plain;
    }
}

TEST_F(Migration, Step126RemovesFillerAndEncrypts) {
    auto migration = holding(ordered_json::parse(R"({"version": "1.25",
        "OrientDB": {"Пароль": "1234pass5678"}, "Oracle": {"Пароль": "abcdПарольwxyz"},
        "SQLite": {"Путь к файлу БД": "x.db"}, "Postgres": {"Пароль": "untouched"}})"));
    // The filler is four characters on each side: "1234pass5678" becomes "pass".
    migration.update_to_version_1_26();
    const ordered_json& now = migration.document();
    EXPECT_EQ(decrypt_setting_password(now["OrientDB"]["Пароль"].get<std::string>()), "pass");
    EXPECT_EQ(decrypt_setting_password(now["Oracle"]["Пароль"].get<std::string>()), "Пароль");
    // SQLite gains an encrypted empty password with database encryption switched off. Postgres is
    // left untouched by this step.
    EXPECT_EQ(decrypt_setting_password(now["SQLite"]["Пароль"].get<std::string>()), "");
    EXPECT_EQ(now["SQLite"]["Использовать шифрование БД"], false);
    EXPECT_EQ(now["Postgres"]["Пароль"], "untouched");
    EXPECT_EQ(now["version"], "1.26");
}

TEST_F(Migration, Step127AddsPostgresForEveryType) {
    auto migration = holding({{"version", "1.26"}, {"custom_types", {{"Машина", {{"name", "Машина"}}}}}});
    migration.update_to_version_1_27();
    const ordered_json& postgres = migration.document()["Postgres"];
    // Keys must appear in exactly this order. SQL gets an entry for each built-in field name, then
    // one for each custom type.
    EXPECT_EQ(test::keys_of(postgres),
              (std::vector<std::string>{"Адрес сервера", "Название БД", "Имя пользователя", "Пароль", "SQL"}));
    EXPECT_EQ(decrypt_setting_password(postgres["Пароль"].get<std::string>()), "");
    std::vector<std::string> types(FIELDS_NAMES.begin(), FIELDS_NAMES.end());
    types.push_back("Машина");
    EXPECT_EQ(test::keys_of(postgres["SQL"]), types);
}

TEST_F(Migration, Step129AddsRegister) {
    auto migration = holding({{"version", "1.28"}, {"settings", {{"Окно отладки", true}}}});
    migration.update_to_version_1_29();
    // register holds a single Реестр entry of type SQLite with an insert template, and the other
    // settings are kept.
    EXPECT_EQ(migration.document()["settings"]["register"], ordered_json::parse(R"j({"Реестр": {"type": "SQLite",
        "query": "INSERT OR IGNORE INTO \"реестр\"(тип, значение, документ, путь, контекст, дата, пользователь) VALUES ({node_type}, UPPERCASE({value}), {document_name}, {file_path}, {context}, {current_date}, {user})"}})j"));
    EXPECT_EQ(migration.document()["settings"]["Окно отладки"], true);
}

}  // namespace
}  // namespace korval
