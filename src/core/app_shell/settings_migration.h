#pragma once
// The version check of the settings file: brings an older file up to CURRENT_VERSION one step at a
// time, keeping a copy of every older form in "usettings_old_version" of the program folder.

#include "app_shell/start_paths.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace korval {

// The settings file has a version without a step; start-up cannot go on.
class UnsupportedSettingsVersion : public std::runtime_error {
public:
    UnsupportedSettingsVersion() : std::runtime_error("Usetting version not supported") {}
};

inline constexpr const char* OLD_VERSIONS_FOLDER = "usettings_old_version";

class UpdateVersionUsettings {
public:
    // Does the whole migration of the file at `settings_path`. A missing file is left alone; a file
    // that is not a JSON object is left unchanged and copied aside (see broken_copy_path()).
    // Throws UnsupportedSettingsVersion for a version without a step, SettingsFileError when a file
    // cannot be written, InstallationError when a step needs the installation secrets and they fail.
    explicit UpdateVersionUsettings(const QString& settings_path = korval::settings_path(),
                                    const QString& program_folder = korval::program_folder());

    // Where the unreadable settings file was copied (beside it, with the time in its name), so that
    // start-up can tell the user; empty when the file was fine or missing.
    const std::optional<QString>& broken_copy_path() const { return m_broken_copy; }

    const nlohmann::ordered_json& document() const { return m_document; }
    void set_document(nlohmann::ordered_json document) { m_document = std::move(document); }
    // The file's version ("1.0" when it has none).
    std::string version() const;

    // Runs the step from `from_version` with its copy, save and log lines. Throws
    // UnsupportedSettingsVersion when there is no such step.
    void update_info(const std::string& from_version);
    // Writes the document to `file_path` (UTF-8, non-ASCII characters unescaped, atomically).
    void save_settings(const QString& file_path) const;
    void save_old_version_copy(const QString& file_path) const;
    void last_version() {}

    // The steps: each changes the document and sets "version" to its target.
    void update_to_version_1_1();
    void update_to_version_1_2();
    void update_to_version_1_3();
    void update_to_version_1_4();
    void update_to_version_1_5();
    void update_to_version_1_6();
    void update_to_version_1_7();
    void update_to_version_1_8();
    void update_to_version_1_9();
    void update_to_version_1_10();
    void update_to_version_1_11();
    void update_to_version_1_12();
    void update_to_version_1_13();
    void update_to_version_1_14();
    void update_to_version_1_15();
    void update_to_version_1_16();
    void update_to_version_1_17();
    void update_to_version_1_18();
    void update_to_version_1_19();
    void update_to_version_1_20();
    void update_to_version_1_21();
    void update_to_version_1_22();
    void update_to_version_1_23();
    void update_to_version_1_24();
    void update_to_version_1_25();
    void update_to_version_1_26();
    void update_to_version_1_27();
    void update_to_version_1_28();
    void update_to_version_1_29();
    void update_to_version_1_30();

private:
    void migrate();
    bool version_is_text() const;
    [[noreturn]] static void unsupported(const std::string& version);
    void copy_broken_file();

    QString m_settings_path;
    QString m_program_folder;
    nlohmann::ordered_json m_document;
    std::optional<QString> m_broken_copy;
};

}  // namespace korval
