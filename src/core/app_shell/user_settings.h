#pragma once
// The one in-memory copy of the settings file. The main dialogue owns it; the document parsers and
// the graphs hold references to its mappings, so an edit is seen everywhere at once. Source-section
// passwords are plain text here and only ever encrypted in the copy that is written to the file.

#include "app_shell/start_paths.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korval {

class UserSettings {
public:
    explicit UserSettings(const QString& program_folder = korval::program_folder());

    // Reads the settings file at `path` into memory, with a fallback for every missing entry; a file
    // that is missing or does not parse gives the defaults. Later saves go to the same path.
    void load(const QString& path = korval::settings_path());
    // Every in-memory value back to its default (the settings path is kept).
    void reset_config();
    // Writes the whole file from the in-memory values (atomically), keeping "version", the history
    // and "node_view" of the stored file. Throws SettingsFileError when the file cannot be written.
    void update_frequencies();
    // Rewrites one non-secret entry of the file (section, field), leaving the rest as stored.
    bool update_settings(const std::vector<std::string>& key_path, const nlohmann::ordered_json& data);

    const QString& settings_path() const { return m_settings_path; }
    void set_settings_path(const QString& path) { m_settings_path = path; }
    const QString& program_folder() const { return m_program_folder; }
    QString default_special_dictionaries_path() const;
    // True when the last load found no usable file and took the defaults.
    bool loaded_defaults() const { return m_loaded_defaults; }

    // Built-in types followed by the user-defined ones.
    std::vector<std::string> current_types() const;
    // True when `typed` is the settings password.
    bool check_password(std::string_view typed) const;
    // Stores the hash of a new settings password (written with the next save).
    void set_password(std::string_view new_password);

    QString& special_dictionaries_path() { return m_special_dictionaries_path; }
    const QString& special_dictionaries_path() const { return m_special_dictionaries_path; }
    // The last documents folder: a text, or null when none was chosen.
    nlohmann::ordered_json& documents_path() { return m_documents_path; }
    const nlohmann::ordered_json& documents_path() const { return m_documents_path; }
    nlohmann::ordered_json& settings() { return m_settings; }
    const nlohmann::ordered_json& settings() const { return m_settings; }
    nlohmann::ordered_json& custom_types() { return m_custom_types; }
    const nlohmann::ordered_json& custom_types() const { return m_custom_types; }
    nlohmann::ordered_json& formats() { return m_formats; }
    const nlohmann::ordered_json& formats() const { return m_formats; }
    nlohmann::ordered_json& fields() { return m_fields; }
    const nlohmann::ordered_json& fields() const { return m_fields; }
    nlohmann::ordered_json& regular_expressions() { return m_regular_expressions; }
    const nlohmann::ordered_json& regular_expressions() const { return m_regular_expressions; }
    nlohmann::ordered_json& groups_tags() { return m_groups_tags; }
    const nlohmann::ordered_json& groups_tags() const { return m_groups_tags; }
    nlohmann::ordered_json& scripts() { return m_scripts; }
    const nlohmann::ordered_json& scripts() const { return m_scripts; }
    nlohmann::ordered_json& files() { return m_files; }
    const nlohmann::ordered_json& files() const { return m_files; }
    nlohmann::ordered_json& checks() { return m_checks; }
    const nlohmann::ordered_json& checks() const { return m_checks; }
    // The salted hash of the settings password.
    std::string& password() { return m_password; }
    const std::string& password() const { return m_password; }
    nlohmann::ordered_json& apis() { return m_apis; }
    const nlohmann::ordered_json& apis() const { return m_apis; }
    // Section name ("OrientDB", "Oracle", "Postgres", "osn", "API", "SQLite", "App") → its fields and
    // "SQL"; passwords in plain text.
    nlohmann::ordered_json& sources() { return m_sources; }
    const nlohmann::ordered_json& sources() const { return m_sources; }

private:
    void take_document(nlohmann::ordered_json document);
    void finish_load();
    void take_special_dictionaries_path(const nlohmann::ordered_json& document);
    void take_sources(const nlohmann::ordered_json& document);

    QString m_program_folder;
    QString m_settings_path;
    bool m_loaded_defaults = false;

    QString m_special_dictionaries_path;
    nlohmann::ordered_json m_documents_path;
    nlohmann::ordered_json m_settings;
    nlohmann::ordered_json m_custom_types;
    nlohmann::ordered_json m_formats;
    nlohmann::ordered_json m_fields;
    nlohmann::ordered_json m_regular_expressions;
    nlohmann::ordered_json m_groups_tags;
    nlohmann::ordered_json m_scripts;
    nlohmann::ordered_json m_files;
    nlohmann::ordered_json m_checks;
    std::string m_password;
    nlohmann::ordered_json m_apis;
    nlohmann::ordered_json m_sources;
};

}  // namespace korval
