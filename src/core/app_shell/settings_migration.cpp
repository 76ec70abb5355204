/*
 * Brings a settings file written by an older version up to CURRENT_VERSION. The constructor reads
 * the file into m_document. Then, while its "version" differs from CURRENT_VERSION, it looks that
 * version up in a fixed table of member-function steps. Each step is preceded by a backup of the
 * document in the old-versions folder and followed by a save of the whole file, so a failure
 * leaves the file at the last completed version. The steps change m_document and write nothing
 * themselves. The helpers they use read an absent or wrongly typed entry as empty instead of
 * failing. A missing file is ignored, and one that does not parse is copied aside untouched.
 */
#include "app_shell/settings_migration.h"

#include "app_shell/installation.h"
#include "app_shell/logger.h"
#include "app_shell/setting_passwords.h"
#include "app_shell/settings_constants.h"
#include "app_shell/settings_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <initializer_list>
#include <utility>
#include <vector>

namespace korval {

using nlohmann::ordered_json;

namespace {

using Step = void (UpdateVersionUsettings::*)();

// Old version → the step that leaves it.
const std::vector<std::pair<std::string, Step>>& migration_steps() {
    // Versions are matched as exact strings, so "1.3" and "1.30" are different keys. Each step
    // must set "version" to a new value, because migrate loops until CURRENT_VERSION: a step that
    // kept its input version would run again forever. A step that set a version that is neither
    // here nor CURRENT_VERSION makes update_info throw.
    static const std::vector<std::pair<std::string, Step>> steps{
        {"1.0", &UpdateVersionUsettings::update_to_version_1_1},
        {"1.1", &UpdateVersionUsettings::update_to_version_1_2},
        {"1.2", &UpdateVersionUsettings::update_to_version_1_3},
        {"1.3", &UpdateVersionUsettings::update_to_version_1_4},
        {"1.4", &UpdateVersionUsettings::update_to_version_1_5},
        {"1.5", &UpdateVersionUsettings::update_to_version_1_6},
        {"1.6", &UpdateVersionUsettings::update_to_version_1_7},
        {"1.7", &UpdateVersionUsettings::update_to_version_1_8},
        {"1.8", &UpdateVersionUsettings::update_to_version_1_9},
        {"1.9", &UpdateVersionUsettings::update_to_version_1_10},
        {"1.10", &UpdateVersionUsettings::update_to_version_1_11},
        {"1.11", &UpdateVersionUsettings::update_to_version_1_12},
        {"1.12", &UpdateVersionUsettings::update_to_version_1_13},
        {"1.13", &UpdateVersionUsettings::update_to_version_1_14},
        {"1.14", &UpdateVersionUsettings::update_to_version_1_15},
        {"1.15", &UpdateVersionUsettings::update_to_version_1_16},
        {"1.16", &UpdateVersionUsettings::update_to_version_1_17},
        {"1.17", &UpdateVersionUsettings::update_to_version_1_18},
        {"1.18", &UpdateVersionUsettings::update_to_version_1_19},
        {"1.19", &UpdateVersionUsettings::update_to_version_1_20},
        {"1.20", &UpdateVersionUsettings::update_to_version_1_21},
        {"1.21", &UpdateVersionUsettings::update_to_version_1_22},
        {"1.22", &UpdateVersionUsettings::update_to_version_1_23},
        {"1.23", &UpdateVersionUsettings::update_to_version_1_24},
        {"1.24", &UpdateVersionUsettings::update_to_version_1_25},
        {"1.25", &UpdateVersionUsettings::update_to_version_1_26},
        {"1.26", &UpdateVersionUsettings::update_to_version_1_27},
        {"1.27", &UpdateVersionUsettings::update_to_version_1_28},
        {"1.28", &UpdateVersionUsettings::update_to_version_1_29},
        {"1.29", &UpdateVersionUsettings::update_to_version_1_30},
    };
    return steps;
}

// Old files are known only through the entries the steps read: an entry that is absent (or of
// another kind) is read as empty and never stops the migration.
ordered_json* find_object(ordered_json& parent, const std::string& key) {
    // Returns null when the parent is not an object, the key is absent, or its value is not an
    // object, so a step can skip an old section without further checks.
    if (!parent.is_object()) return nullptr;
    const auto found = parent.find(key);
    return found != parent.end() && found->is_object() ? &*found : nullptr;
}

ordered_json* find_array(ordered_json& parent, const std::string& key) {
    if (!parent.is_object()) return nullptr;
    const auto found = parent.find(key);
    return found != parent.end() && found->is_array() ? &*found : nullptr;
}

ordered_json& ensure_object(ordered_json& parent, const std::string& key) {
    // On an object parent, operator[] inserts null for an absent key. A value of another kind, say
    // "settings": "x", is replaced by {} and lost.
    ordered_json& child = parent[key];
    if (!child.is_object()) child = ordered_json::object();
    return child;
}

std::string text_or_empty(const ordered_json& value) {
    // Any non-string, including null and numbers, reads as empty.
    return value.is_string() ? value.get<std::string>() : std::string();
}

std::string text_field(const ordered_json& object, const std::string& key) {
    if (!object.is_object()) return {};
    const auto found = object.find(key);
    return found != object.end() ? text_or_empty(*found) : std::string();
}

// Names of the user-defined types, whether "custom_types" is still a sequence or already a mapping.
std::vector<std::string> custom_type_names(const ordered_json& document) {
    std::vector<std::string> names;
    const auto found = document.find("custom_types");
    if (found == document.end()) return names;
    if (found->is_object()) {
        // ordered_json keeps insertion order, so names come out in the order the file lists them.
        // In the sequence form, non-string items are skipped.
        for (const auto& item : found->items()) names.push_back(item.key());
    } else if (found->is_array()) {
        for (const auto& name : *found)
            if (name.is_string()) names.push_back(name.get<std::string>());
    }
    return names;
}

ordered_json all_types_empty_sql(const ordered_json& document) {
    ordered_json names = ordered_json::array();
    for (const auto& name : custom_type_names(document)) names.push_back(name);
    return empty_sql_sections(names);
}

template <typename F>
void for_each_query_record(ordered_json& document, std::initializer_list<const char*> sections, F&& change) {
    for (const char* name : sections) {
        // The path walked is document[section]["SQL"][type][query name], and only array records
        // reach change. Sections or types of another kind are passed over.
        ordered_json* section = find_object(document, name);
        ordered_json* sql = section ? find_object(*section, "SQL") : nullptr;
        if (!sql) continue;
        for (auto& queries : *sql) {
            if (!queries.is_object()) continue;
            for (auto& record : queries)
                if (record.is_array()) change(record);
        }
    }
}

template <typename F>
void for_each_object_in(ordered_json& document, const char* key, F&& change) {
    ordered_json* entries = find_object(document, key);
    if (!entries) return;
    for (auto& entry : *entries)
        if (entry.is_object()) change(entry);
}

// The last element of an "API" query record: its request details.
template <typename F>
void for_each_api_details(ordered_json& document, F&& change) {
    for_each_query_record(document, {"API"}, [&](ordered_json& record) {
        // Steps 1.11 and 1.14 run before 1.28 appends an empty string, so back() is still the
        // details object appended by 1.8.
        if (!record.empty() && record.back().is_object()) change(record.back());
    });
}

std::string trimmed(std::string_view text) {
    // Trims the same whitespace set as isspace in the C locale.
    const auto first = text.find_first_not_of(" \t\n\r\f\v");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\n\r\f\v");
    return std::string(text.substr(first, last - first + 1));
}

std::string strip_chars(std::string_view text, std::string_view chars) {
    // Strips any of chars from both ends, not just one: "?#query" gives "query", and text made
    // only of those characters gives empty.
    const auto first = text.find_first_not_of(chars);
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(chars);
    return std::string(text.substr(first, last - first + 1));
}

// The folder part of a file path, for "/" and "\" alike ("C:/БД/data.db" → "C:/БД").
std::string folder_part(const std::string& path) {
    // Works on UTF-8 bytes, since no byte of a non-ASCII character equals / or \. Trailing
    // separators are dropped unless the one before is a drive colon or the head is all separators.
    // So "C:/data.db" gives "C:/", "a//b" gives "a", "/x" gives "/", and a bare name gives empty.
    const auto separator = path.find_last_of("/\\");
    if (separator == std::string::npos) return {};
    std::string head = path.substr(0, separator + 1);
    while (head.size() > 1 && (head.back() == '/' || head.back() == '\\') && head[head.size() - 2] != ':' &&
           head.find_first_not_of("/\\") != std::string::npos)
        head.pop_back();
    return head;
}

// The text without its first four and last four characters (not bytes).
std::string without_filler(const std::string& password) {
    // Counts code points, not bytes, so Cyrillic text is cut on character boundaries.
    // "1234pass5678" (12 characters) gives "pass", and 8 characters or fewer give empty.
    const std::u32string characters = QString::fromStdString(password).toStdU32String();
    if (characters.size() <= 8) return {};
    return QString::fromStdU32String(characters.substr(4, characters.size() - 8)).toStdString();
}

ordered_json multiplied_by_100(const ordered_json& value) {
    // An integer 1 becomes 100 and a double 0.5 becomes 50.0. Anything else, including an absent
    // entry, takes the default from default_settings() times 100.
    if (value.is_number_integer()) return value.get<std::int64_t>() * 100;
    if (value.is_number()) return 100 * value.get<double>();
    return 100 * default_settings().at("Начальная значимость рёбер").get<double>();
}

// Stored as text by update_to_version_1_29; nothing here fills its braced names.
constexpr const char* REGISTER_QUERY =
    R"sql(INSERT OR IGNORE INTO "реестр"(тип, значение, документ, путь, контекст, дата, пользователь) VALUES ({node_type}, UPPERCASE({value}), {document_name}, {file_path}, {context}, {current_date}, {user}))sql";

}  // namespace

UpdateVersionUsettings::UpdateVersionUsettings(const QString& settings_path, const QString& program_folder)
    : m_settings_path(settings_path), m_program_folder(program_folder) {
    // The whole migration runs during construction, so its exceptions escape the constructor.
    migrate();
}

std::string UpdateVersionUsettings::version() const {
    const auto found = m_document.find("version");
    // Missing or null reads as "1.0". A number is dumped, so 1.3 gives "1.3", which migrate then
    // refuses unless it equals CURRENT_VERSION.
    if (found == m_document.end() || found->is_null()) return "1.0";
    return found->is_string() ? found->get<std::string>() : found->dump();
}

void UpdateVersionUsettings::migrate() {
    // An empty path leaves m_document null and touches no file.
    if (m_settings_path.isEmpty()) return;
    JsonFileContent content = read_json_object_file(m_settings_path);
    switch (content.status) {
    case JsonFileStatus::Missing:
        return;
    case JsonFileStatus::Unreadable:
        log().error(percent_format("Cannot read the settings file %s", {m_settings_path.toStdString()}));
        return;
    case JsonFileStatus::Invalid:
        log().error("Ошибка декодирования файла настроек");
        log().error("The settings file cannot be read: " + content.error);
        // Nothing is thrown here: migrate returns normally, and broken_copy_path() reports where
        // the copy went.
        copy_broken_file();
        return;
    case JsonFileStatus::Ok:
        break;
    }
    m_document = std::move(content.document);
    // Each pass runs one step and writes the file. A file several versions old is therefore saved
    // once per step, with a backup of each intermediate form.
    while (version() != CURRENT_VERSION) {
        log().info("Файл настроек v" + version() + "(устаревшая версия). Производится обновление...");
        // A version written as a number is ambiguous (1.3 equals 1.30): no step takes it.
        if (!version_is_text()) unsupported(version());
        update_info(version());
    }
    log().info("Файл настроек v" + version() + "(последняя версия)");
    // last_version does nothing; it only marks the end of a run.
    last_version();
}

// The file stays as it is (the loader falls back to the defaults), but the next save would replace
// it: a copy beside it keeps what the user had.
void UpdateVersionUsettings::copy_broken_file() {
    m_broken_copy = copy_broken_file_aside(m_settings_path);
    if (m_broken_copy)
        log().error(percent_format("The unreadable settings file was copied to %s", {m_broken_copy->toStdString()}));
    else
        log().error("Cannot copy the unreadable settings file aside");
}

bool UpdateVersionUsettings::version_is_text() const {
    const auto found = m_document.find("version");
    // An absent or null version counts as text because version() reads it as "1.0", which has a
    // step.
    return found == m_document.end() || found->is_null() || found->is_string();
}

void UpdateVersionUsettings::unsupported(const std::string& version) {
    log().error(percent_format(
        "Usetting check error, unsupported version. Max supported version %s, current usetting version %s",
        {CURRENT_VERSION, version}));
    throw UnsupportedSettingsVersion();
}

void UpdateVersionUsettings::update_info(const std::string& from_version) {
    const auto& steps = migration_steps();
    const auto step = std::find_if(steps.begin(), steps.end(), [&](const auto& s) { return s.first == from_version; });
    if (step == steps.end()) unsupported(from_version);
    const QString folder = m_program_folder + "/" + OLD_VERSIONS_FOLDER;
    // mkpath also returns true for a folder that already exists, so only a real failure throws.
    if (!QDir().mkpath(folder))
        throw SettingsFileError("Cannot create " + QDir::toNativeSeparators(folder).toStdString());
    std::string copy_name = "usettings_" + from_version;
    // The dots become underscores: from "1.10" the backup is usettings_1_10.json.
    std::replace(copy_name.begin(), copy_name.end(), '.', '_');
    // The backup is written before the step runs, so it holds the document in its from_version
    // form. If the step or the save then throws, the settings file itself is still at
    // from_version.
    save_old_version_copy(folder + "/" + QString::fromStdString(copy_name + ".json"));
    (this->*(step->second))();
    save_settings(m_settings_path);
    log().info("Файл настроек успешно обновлен до версии v" + version());
}

void UpdateVersionUsettings::save_settings(const QString& file_path) const { write_settings_file(file_path, m_document); }

// Versions before passwords were encrypted kept them as plain text: the copy gets them encrypted as
// the current file has them, and is readable by its owner only.
void UpdateVersionUsettings::save_old_version_copy(const QString& file_path) const {
    // Works on a copy so m_document, and with it the settings file, keeps its passwords as they
    // are.
    ordered_json copy = m_document;
    for (auto& [name, section] : copy.items()) {
        if (!is_dbms_name(name) || !section.is_object()) continue;
        for (auto& [field, value] : section.items()) {
            if (!is_password_field(field) || !value.is_string()) continue;
            const std::string stored = value.get<std::string>();
            // A non-empty value that decrypt_setting_password does not accept is taken as plain
            // text and encrypted. A value it accepts is kept, so an already encrypted password is
            // not encrypted twice.
            if (!stored.empty() && !decrypt_setting_password(stored)) value = encrypt_setting_password(stored);
        }
    }
    write_settings_file(file_path, copy);
    restrict_to_owner(file_path);
}

void UpdateVersionUsettings::update_to_version_1_1() { m_document["version"] = "1.1"; }

void UpdateVersionUsettings::update_to_version_1_2() {
    // Builds a new "APIs" mapping from every record under API.SQL, which stays in place; an
    // existing "APIs" is replaced.
    ordered_json apis = ordered_json::object();
    ordered_json* api = find_object(m_document, "API");
    ordered_json* sql = api ? find_object(*api, "SQL") : nullptr;
    if (sql) {
        for (auto& [type, queries] : sql->items()) {
            ordered_json& by_type = apis[type];
            // A type whose queries are not a mapping still gets an empty entry.
            by_type = ordered_json::object();
            if (!queries.is_object()) continue;
            for (auto& [name, stored] : queries.items()) {
                // A named copy: lambdas may not capture structured bindings on every compiler.
                const ordered_json& record = stored;
                const auto field = [&record](std::size_t i, ordered_json fallback) {
                    // Returns a copy of element i, or fallback when the record is not an array or
                    // is too short.
                    return record.is_array() && record.size() > i ? record[i] : fallback;
                };
                // The record [url, type, tag, attributes] maps by position. ["u", "person", "t",
                // ["a"]] gives query_url "u" and an output_name with type "person", tag "t" and
                // attributes ["a"].
                by_type[name] = {{"url_keys", ordered_json::object()},
                                 {"query_url", field(0, "")},
                                 {"use_ssl", false},
                                 {"outputs",
                                  {{"output_name",
                                    {{"type", field(1, "")}, {"tag", field(2, "")}, {"attributes", field(3, ordered_json::array())}}}}}};
            }
        }
    }
    m_document["APIs"] = std::move(apis);
    m_document["version"] = "1.2";
}

void UpdateVersionUsettings::update_to_version_1_3() { m_document["version"] = "1.3"; }

void UpdateVersionUsettings::update_to_version_1_4() {
    ordered_json types = ordered_json::object();
    const auto found = m_document.find("custom_types");
    // A mapping left by an earlier run is kept as it is. A sequence such as ["Phone"] becomes
    // {"Phone": {"name": "Phone", "attributes": []}}, and an absent entry gives {}.
    if (found != m_document.end() && found->is_object()) {
        types = *found;
    } else {
        for (const auto& name : custom_type_names(m_document))
            types[name] = {{"name", name}, {"attributes", ordered_json::array()}};
    }
    m_document["custom_types"] = std::move(types);
    m_document["version"] = "1.4";
}

void UpdateVersionUsettings::update_to_version_1_5() {
    for_each_object_in(m_document, "custom_types", [](ordered_json& type) {
        const auto found = type.find("attributes");
        // Attributes that are already a mapping are left alone. ["a", "b"] becomes {"a": "", "b":
        // ""}, and an absent or other value becomes {}.
        if (found != type.end() && found->is_object()) return;
        ordered_json attributes = ordered_json::object();
        if (found != type.end() && found->is_array())
            for (const auto& name : *found)
                if (name.is_string()) attributes[name.get<std::string>()] = "";
        type["attributes"] = std::move(attributes);
    });
    m_document["version"] = "1.5";
}

void UpdateVersionUsettings::update_to_version_1_6() {
    const auto stored = m_document.find("Начальная значимость ребер");
    // The old edge weight, scaled by 100, is used for every field; multiplied_by_100 supplies the
    // fallback.
    const ordered_json relevance = multiplied_by_100(stored != m_document.end() ? *stored : ordered_json());
    ordered_json fields = ordered_json::object();
    for (const auto type : FIELDS_NAMES)
        fields[std::string(type)] = {{"parsing", false}, {"matching", false}, {"RELEVANCE", relevance}};
    // A custom type named like a built-in field overwrites that entry with the same values.
    for (const auto& name : custom_type_names(m_document))
        fields[name] = {{"parsing", false}, {"matching", false}, {"RELEVANCE", relevance}};
    // The whole "fields" mapping is replaced, not merged.
    ensure_object(m_document, "filters")["fields"] = std::move(fields);
    m_document["version"] = "1.6";
}

void UpdateVersionUsettings::update_to_version_1_7() {
    if (ordered_json* filters = find_object(m_document, "filters"))
        for_each_object_in(*filters, "fields", [](ordered_json& record) { record["favorites"] = false; });
    // Appends a one-item list as the new last element of every query record in these five
    // sections.
    for_each_query_record(m_document, {"Oracle", "API", "osn", "OrientDB", "SQLite"},
                          [](ordered_json& record) { record.push_back(ordered_json::array({"Все источники"})); });
    for_each_object_in(m_document, "scripts", [](ordered_json& script) {
        // These two are overwritten even when the script already has them.
        script["groups_names"] = ordered_json::array();
        script["description"] = "";
    });
    m_document["version"] = "1.7";
}

void UpdateVersionUsettings::update_to_version_1_8() {
    // Each API record gains a details object as its last element; later steps find it by that
    // position.
    for_each_query_record(m_document, {"API"}, [](ordered_json& record) {
        record.push_back({{"request_type", "GET"}, {"params", ordered_json::object()}, {"headers", ordered_json::object()},
                          {"body", ""}});
    });
    m_document["version"] = "1.8";
}

void UpdateVersionUsettings::update_to_version_1_9() {
    // Replaces any existing "files" entry with the defaults.
    m_document["files"] = default_files();
    m_document["version"] = "1.9";
}

void UpdateVersionUsettings::update_to_version_1_10() {
    for_each_object_in(m_document, "scripts", [](ordered_json& script) {
        ordered_json* names = find_array(script, "queries_names");
        if (!names) return;
        ordered_json pairs = ordered_json::array();
        for (const auto& entry : *names) {
            if (!entry.is_string()) {
                pairs.push_back(entry);  // already a pair
                continue;
            }
            const std::string name = entry.get<std::string>();
            // Only the first character sets a flag, but all leading and trailing markers are
            // stripped. "?@Name" gives ["Name", {is_filter: true, to_attribute: false, …}].
            pairs.push_back(ordered_json::array({strip_chars(name, "?@#$"),
                                                 {{"is_filter", name.starts_with('?')},
                                                  {"to_attribute", name.starts_with('@')},
                                                  {"hide_in_menu", name.starts_with('#')},
                                                  {"parsing", name.starts_with('$')},
                                                  {"note", ""}}}));
        }
        *names = std::move(pairs);
    });
    for_each_object_in(m_document, "checks", [](ordered_json& check) {
        ordered_json* names = find_array(check, "queries_names");
        if (!names) return;
        ordered_json pairs = ordered_json::array();
        // A plain name becomes [name, {"filter": "", "note": ""}]; a non-string entry is kept as
        // it is.
        for (const auto& entry : *names)
            pairs.push_back(entry.is_string() ? ordered_json::array({entry, {{"filter", ""}, {"note", ""}}}) : entry);
        *names = std::move(pairs);
    });
    m_document["version"] = "1.10";
}

void UpdateVersionUsettings::update_to_version_1_11() {
    for_each_api_details(m_document, [](ordered_json& details) { details["auth_type"] = "No auth"; });
    m_document["version"] = "1.11";
}

void UpdateVersionUsettings::update_to_version_1_12() {
    // An existing App mapping is left alone; otherwise App gets empty SQL for every custom type.
    if (!find_object(m_document, "App")) m_document["App"] = {{"SQL", all_types_empty_sql(m_document)}};
    m_document["version"] = "1.12";
}

void UpdateVersionUsettings::update_to_version_1_13() {
    ordered_json& sqlite = ensure_object(m_document, "SQLite");
    // The backup folder starts as the folder of the database file: "C:/БД/data.db" gives "C:/БД",
    // and an absent path gives empty.
    sqlite["Путь для резервного копирования"] = folder_part(text_field(sqlite, "Путь к файлу БД"));
    sqlite["Хранение архива, (дней)"] = 0;
    m_document["version"] = "1.13";
}

void UpdateVersionUsettings::update_to_version_1_14() {
    for_each_api_details(m_document, [](ordered_json& details) {
        // A string such as "No auth" becomes {"name": "No auth", "params": {}}; an object left by
        // an earlier run is kept.
        const auto found = details.find("auth_type");
        if (found != details.end() && found->is_string())
            *found = {{"name", found->get<std::string>()}, {"params", ordered_json::object()}};
    });
    m_document["version"] = "1.14";
}

void UpdateVersionUsettings::update_to_version_1_15() {
    ordered_json& settings = ensure_object(m_document, "settings");
    std::string hidden;
    if (const auto found = settings.find("Скрытые атрибуты вершины"); found != settings.end()) {
        hidden = text_or_empty(*found);
        settings.erase(found);
    }
    ordered_json fields = ordered_json::array();
    // Splits on '&' and trims each piece, so "a & b" gives ["a", "b"]. An absent or empty value
    // still gives one empty name, [""], because the loop pushes before it checks for a separator.
    std::string_view rest = hidden;
    while (true) {
        const auto separator = rest.find('&');
        fields.push_back(trimmed(rest.substr(0, separator)));
        if (separator == std::string_view::npos) break;
        rest.remove_prefix(separator + 1);
    }
    // The old key was erased above; node_view is replaced as a whole.
    settings["node_view"] = {{"groups", ordered_json::object()}, {"hide_fields", std::move(fields)}};
    m_document["version"] = "1.15";
}

void UpdateVersionUsettings::update_to_version_1_16() {
    ordered_json& settings = ensure_object(m_document, "settings");
    // Set unconditionally, replacing any values already there.
    settings["Граница низкорелевантной информации"] = 0.4;
    settings["Граница высокорелевантной информации"] = 0.7;
    settings["Граница низкозначимой информации"] = 0.4;
    settings["Граница высокозначимой информации"] = 0.7;
    m_document["version"] = "1.16";
}

void UpdateVersionUsettings::update_to_version_1_17() {
    ensure_object(m_document, "settings")["Автоматическое открытие карточки узла"] = true;
    m_document["version"] = "1.17";
}

void UpdateVersionUsettings::update_to_version_1_18() {
    if (!m_document.contains("password")) m_document["password"] = initial_settings_password_hash();
    m_document["version"] = "1.18";
}

void UpdateVersionUsettings::update_to_version_1_19() { m_document["version"] = "1.19"; }

void UpdateVersionUsettings::update_to_version_1_20() { m_document["version"] = "1.20"; }

void UpdateVersionUsettings::update_to_version_1_21() {
    for_each_object_in(m_document, "custom_types", [](ordered_json& type) {
        if (!type.contains("preformat")) type["preformat"] = "";
    });
    m_document["version"] = "1.21";
}

void UpdateVersionUsettings::update_to_version_1_22() { m_document["version"] = "1.22"; }

void UpdateVersionUsettings::update_to_version_1_23() {
    // node_view is created when absent and replaced when it is not a mapping; merged_fields and
    // separator are overwritten.
    ordered_json& node_view = ensure_object(ensure_object(m_document, "settings"), "node_view");
    node_view["merged_fields"] = ordered_json::object();
    node_view["separator"] = "\n";
    m_document["version"] = "1.23";
}

void UpdateVersionUsettings::update_to_version_1_24() {
    ensure_object(ensure_object(m_document, "settings"), "node_view")["sorting_fields"] = ordered_json::array();
    m_document["version"] = "1.24";
}

void UpdateVersionUsettings::update_to_version_1_25() {
    ensure_object(m_document, "settings")["Кодировка"] = "АВТО";
    m_document["version"] = "1.25";
}

void UpdateVersionUsettings::update_to_version_1_26() {
    ordered_json& sqlite = ensure_object(m_document, "SQLite");
    sqlite["Использовать шифрование БД"] = false;
    // The SQLite password is set to empty before the loop, so the loop stores it as the encryption
    // of an empty text.
    sqlite["Пароль"] = "";
    for (const char* name : {"OrientDB", "Oracle", "SQLite"}) {
        ordered_json* section = find_object(m_document, name);
        if (!section) continue;
        const auto found = section->find("Пароль");
        // Drops the four characters at each end and encrypts the rest. A stored password of 8
        // characters or fewer, or none at all, is encrypted as empty.
        const std::string stored = found != section->end() ? text_or_empty(*found) : std::string();
        (*section)["Пароль"] = encrypt_setting_password(without_filler(stored));
    }
    m_document["version"] = "1.26";
}

void UpdateVersionUsettings::update_to_version_1_27() {
    // Added only when absent, with an encrypted empty password and empty SQL for every custom
    // type.
    if (!find_object(m_document, "Postgres")) {
        m_document["Postgres"] = {{"Адрес сервера", ""},
                                  {"Название БД", ""},
                                  {"Имя пользователя", ""},
                                  {"Пароль", encrypt_setting_password("")},
                                  {"SQL", all_types_empty_sql(m_document)}};
    }
    m_document["version"] = "1.27";
}

void UpdateVersionUsettings::update_to_version_1_28() {
    // Every query record in these six sections gets an empty string appended as its last element.
    for_each_query_record(m_document, {"Oracle", "API", "OrientDB", "SQLite", "Postgres", "App"},
                          [](ordered_json& record) { record.push_back(""); });
    for_each_object_in(m_document, "scripts", [](ordered_json& script) { script["icon_path"] = ""; });
    m_document["version"] = "1.28";
}

void UpdateVersionUsettings::update_to_version_1_29() {
    // Replaces any "register" mapping with the single "Реестр" entry.
    ensure_object(m_document, "settings")["register"] = {{"Реестр", {{"type", "SQLite"}, {"query", REGISTER_QUERY}}}};
    m_document["version"] = "1.29";
}

void UpdateVersionUsettings::update_to_version_1_30() {
    // Any existing templates are replaced by an empty list.
    ensure_object(m_document, "settings")["templates"] = ordered_json::array();
    m_document["version"] = "1.30";
}

}  // namespace korval
