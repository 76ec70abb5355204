/*
 * Holds the settings file in memory as separate JSON sections and keeps them consistent. load
 * reads the file, or falls back to the defaults through reset_config. take_document keeps only
 * known keys, gives each section its fallback and trims the collections to what the defaults, the
 * available formats and the current types allow. finish_load then collapses choice lists and drops
 * expressions of unknown types; both load paths end there. update_frequencies writes everything
 * back into the stored file, encrypting source passwords only in the written copy.
 */
#include "app_shell/user_settings.h"

#include "app_shell/crypto.h"
#include "app_shell/default_regular_expressions.h"
#include "app_shell/installation.h"
#include "app_shell/logger.h"
#include "app_shell/setting_passwords.h"
#include "app_shell/settings_constants.h"
#include "app_shell/settings_file.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>

namespace korval {

using nlohmann::ordered_json;

namespace {

// A missing key and a value of the wrong kind (say "settings": 5) both give the fallback, so later
// code can assume an object.
ordered_json object_or(const ordered_json& document, const char* key, const ordered_json& fallback) {
    const auto found = document.find(key);
    return found != document.end() && found->is_object() ? *found : fallback;
}

// Keeps the entries whose keys `keep` accepts, in their order.
template <typename Keep>
void retain_keys(ordered_json& object, Keep&& keep) {
    // Rebuilding instead of erasing in place keeps the original key order; values are moved, not
    // copied.
    ordered_json kept = ordered_json::object();
    for (auto& item : object.items())
        if (keep(item.key())) kept[item.key()] = std::move(item.value());
    object = std::move(kept);
}

}  // namespace

UserSettings::UserSettings(const QString& program_folder) : m_program_folder(program_folder) {}

QString UserSettings::default_special_dictionaries_path() const {
    return korval::default_special_dictionaries_path(m_program_folder);
}

std::vector<std::string> UserSettings::current_types() const {
    // Built-in names come first, in FIELDS_NAMES order. A custom type whose key is a built-in name
    // is skipped, so no type appears twice.
    std::vector<std::string> types(FIELDS_NAMES.begin(), FIELDS_NAMES.end());
    if (m_custom_types.is_object())
        for (const auto& item : m_custom_types.items())
            if (!is_builtin_type(item.key())) types.push_back(item.key());
    return types;
}

bool UserSettings::check_password(std::string_view typed) const { return check_password_hash(m_password, typed); }

void UserSettings::set_password(std::string_view new_password) { m_password = hash_password(new_password); }

void UserSettings::reset_config() {
    m_special_dictionaries_path = default_special_dictionaries_path();
    // Null means that no documents folder was chosen.
    m_documents_path = nullptr;
    m_settings = default_settings();
    m_custom_types = ordered_json::object();
    m_formats = default_formats();
    m_fields = default_fields();
    m_sources = dbms_settings();
    m_apis = ordered_json::object();
    m_regular_expressions = default_regular_expressions_json();
    m_groups_tags = default_groups_tags();
    m_scripts = ordered_json::object();
    m_checks = ordered_json::object();
    m_files = ordered_json::object();
    // The initial hash replaces any password set before.
    m_password = initial_settings_password_hash();
    // The defaults hold choice lists; in memory a setting holds the chosen item.
    finish_load();
}

void UserSettings::load(const QString& path) {
    m_settings_path = path;
    JsonFileContent content = read_json_object_file(path);
    if (content.status != JsonFileStatus::Ok) {
        // Set before the reset so that loaded_defaults reports it; the path is still kept for the
        // next save.
        m_loaded_defaults = true;
        reset_config();
        return;
    }
    m_loaded_defaults = false;
    take_document(std::move(content.document));
}

void UserSettings::take_document(ordered_json document) {
    // 1. Only the entries of the structure are read.
    const ordered_json structure = frequencies_json_file_structure(m_program_folder);
    // Source sections are kept by DBMS name even though they are not in the structure. Every other
    // unknown key is dropped before anything else reads the document.
    retain_keys(document, [&](const std::string& key) { return structure.contains(key) || is_dbms_name(key); });

    // 2. The lists folder.
    take_special_dictionaries_path(document);
    {
        const auto found = document.find("documents_path");
        // Anything other than a string, for example a number, becomes null.
        m_documents_path = found != document.end() && found->is_string() ? *found : ordered_json();
    }

    // 3. The entries, each with its fallback.
    m_settings = object_or(document, "settings", default_settings());
    m_custom_types = object_or(document, "custom_types", ordered_json::object());
    // Formats and fields live nested under "filters"; a missing or non-object "filters" gives both
    // their defaults.
    const ordered_json filters = object_or(document, "filters", ordered_json::object());
    m_formats = object_or(filters, "formats", default_formats());
    m_fields = object_or(filters, "fields", default_fields());
    m_regular_expressions = object_or(document, "regular_expressions", default_regular_expressions_json());
    m_groups_tags = object_or(document, "groups_tags", default_groups_tags());
    m_scripts = object_or(document, "scripts", ordered_json::object());
    m_files = object_or(document, "files", default_files());
    m_checks = object_or(document, "checks", ordered_json::object());
    const auto password = document.find("password");
    // A missing or non-string hash falls back to the initial one.
    m_password = password != document.end() && password->is_string() ? password->get<std::string>()
                                                                     : initial_settings_password_hash();
    m_apis = object_or(document, "APIs", ordered_json::object());

    // 4. The source sections, passwords decrypted.
    take_sources(document);

    // 5. The named settings are exactly those of the defaults table.
    const ordered_json& defaults = default_settings();
    // Unknown named settings are dropped and missing ones added from the defaults. A file that
    // lacks one setting gets its default value, choice list included, which finish_load then
    // narrows.
    retain_keys(m_settings, [&](const std::string& key) { return defaults.contains(key); });
    for (const auto& item : defaults.items())
        if (!m_settings.contains(item.key())) m_settings[item.key()] = item.value();

    // 6. The formats are exactly the available ones.
    retain_keys(m_formats, [](const std::string& key) { return is_available_format(key); });
    // A format absent from the file is switched on (true).
    for (const QString& format : AVAILABLE_FORMATS)
        if (!m_formats.contains(format.toStdString())) m_formats[format.toStdString()] = true;

    // 7. One filter record per current type.
    const std::vector<std::string> types = current_types();
    retain_keys(m_fields, [&](const std::string& key) { return std::find(types.begin(), types.end(), key) != types.end(); });
    for (const auto& type : types)
        if (!m_fields.contains(type)) m_fields[type] = default_field_filter();

    // 8. Built-in types without expressions get the defaults.
    for (const auto& item : default_regular_expressions_json().items()) {
        const auto found = m_regular_expressions.find(item.key());
        // A value that is not an array, or is an empty array, counts as missing.
        if (found == m_regular_expressions.end() || !found->is_array() || found->empty())
            m_regular_expressions[item.key()] = item.value();
    }

    finish_load();
}

void UserSettings::finish_load() {
    // 9. A choice list stands for its first item.
    for (auto& item : m_settings.items()) {
        // Special and hidden settings keep their arrays as stored.
        if (is_special_setting(item.key()) || is_hidden_setting(item.key())) continue;
        // Example: a default ["a","b","c"] becomes "a"; an empty array stays as it is.
        if (item.value().is_array() && !item.value().empty()) item.value() = ordered_json(item.value().front());
    }
    // 10. Expressions only for types that exist.
    const std::vector<std::string> types = current_types();
    // Runs after step 8 of take_document, so defaults added for a built-in type survive.
    // Expressions keyed by a type that is no longer current are dropped.
    retain_keys(m_regular_expressions,
                [&](const std::string& key) { return std::find(types.begin(), types.end(), key) != types.end(); });
}

void UserSettings::take_special_dictionaries_path(const ordered_json& document) {
    const auto found = document.find("special_dictionaries_path");
    const QString stored = found != document.end() && found->is_string()
                               ? QString::fromStdString(found->get<std::string>())
                               : QString();
    // An empty or root path means "use the default".
    if (stored.isEmpty() || stored == "/") {
        m_special_dictionaries_path = default_special_dictionaries_path();
        return;
    }
    // A missing folder is created, one level only since mkdir makes no parents; if that fails the
    // default is used.
    if (!QFileInfo(stored).isDir() && !QDir().mkdir(stored)) {
        m_special_dictionaries_path = default_special_dictionaries_path();
        return;
    }
    m_special_dictionaries_path = stored;
}

void UserSettings::take_sources(const ordered_json& document) {
    m_sources = ordered_json::object();
    // Sections are rebuilt from the DBMS defaults table: only the fields listed there survive, and
    // each missing field takes its default.
    for (const auto& [name, defaults] : dbms_settings().items()) {
        const ordered_json stored = object_or(document, name.c_str(), ordered_json::object());
        ordered_json section = ordered_json::object();
        for (const auto& [field, default_value] : defaults.items()) {
            const auto found = stored.find(field);
            ordered_json value = found != stored.end() ? *found : default_value;
            // Stored password fields are turned back to plain text, with the quoted section name
            // passed as the location label.
            if (is_password_field(field) && value.is_string())
                value = stored_password_to_plain(value.get<std::string>(), "\"" + name + "\"");
            section[field] = std::move(value);
        }
        // Template passwords inside the section are turned back the same way, each with its own
        // location label.
        for_each_template_password(section, name, [](ordered_json& password, const std::string& where) {
            password = stored_password_to_plain(password.get<std::string>(), where);
        });
        ordered_json& sql = section["SQL"];
        // "SQL" is forced to be an object with one entry, possibly empty, per built-in type.
        if (!sql.is_object()) sql = ordered_json::object();
        for (const auto type : FIELDS_NAMES)
            if (!sql.contains(std::string(type))) sql[std::string(type)] = ordered_json::object();
        m_sources[name] = std::move(section);
    }
}

void UserSettings::update_frequencies() {
    // The file gets an encrypted copy; the in-memory passwords stay plain text.
    const ordered_json stored_sources = with_encrypted_passwords(m_sources);
    const ordered_json structure = frequencies_json_file_structure(m_program_folder);

    ordered_json document;
    JsonFileContent content = read_json_object_file(m_settings_path);
    switch (content.status) {
    case JsonFileStatus::Ok:
        document = std::move(content.document);
        // Unknown keys of the stored file are dropped and missing structure keys filled, so
        // entries not overwritten below keep their stored values.
        retain_keys(document, [&](const std::string& key) { return structure.contains(key); });
        for (const auto& item : structure.items())
            if (!document.contains(item.key())) document[item.key()] = item.value();
        break;
    case JsonFileStatus::Invalid:
    case JsonFileStatus::Unreadable:
        std::fputs("Error decode usettings file\n", stdout);
        std::fflush(stdout);
        // The broken file is copied aside before it is overwritten; when a copy is made, its path
        // is logged.
        if (const auto copy = copy_broken_file_aside(m_settings_path))
            log().warning(percent_format("The unreadable settings file was copied to %s", {copy->toStdString()}));
        // A missing or broken file restarts from the bare structure, and the in-memory values are
        // then written over it.
        document = structure;
        break;
    case JsonFileStatus::Missing:
        log().error("Usettings file not found");
        document = structure;
        break;
    }

    document["special_dictionaries_path"] = m_special_dictionaries_path.toStdString();
    document["documents_path"] = m_documents_path;
    document["settings"] = m_settings;
    document["filters"] = {{"formats", m_formats}, {"fields", m_fields}};
    document["regular_expressions"] = m_regular_expressions;
    document["groups_tags"] = m_groups_tags;
    document["scripts"] = m_scripts;
    document["checks"] = m_checks;
    document["files"] = m_files;
    document["custom_types"] = m_custom_types;
    document["password"] = m_password;
    document["APIs"] = m_apis;
    // Each source section replaces the stored one as a whole.
    for (const auto& [name, section] : stored_sources.items()) document[name] = section;

    write_settings_file(m_settings_path, document);
}

bool UserSettings::update_settings(const std::vector<std::string>& key_path, const ordered_json& data) {
    // Goes straight to the file at the settings path; this method itself leaves the in-memory
    // sections unchanged.
    return korval::update_settings(m_settings_path, key_path, data);
}

}  // namespace korval
