#pragma once
// The installation's "config.ini" and the working paths it gives: read once at start and published
// as environment variables, from which every other part of the program takes them.

#include <map>
#include <optional>
#include <stdexcept>
#include <string>

#include <QString>

namespace korval {

inline constexpr const char* ENV_LOGS_PATH = "KORVAL_LOGS_PATH";
inline constexpr const char* ENV_TEMP_PATH = "KORVAL_TEMP_PATH";
inline constexpr const char* ENV_SETTINGS_PATH = "KORVAL_SETTINGS_PATH";
// Where the installation keeps its own secrets (the settings key, the initial settings password).
inline constexpr const char* ENV_INSTALLATION_PATH = "KORVAL_INSTALLATION_PATH";

inline constexpr const char* CONFIG_FILE_NAME = "config.ini";
inline constexpr const char* CONFIG_SECTION = "PATH";

// A start that cannot go on: the message names the file and the entry at fault.
class StartupError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Sections and entries of an INI text. Entry names are matched without regard to case; values are
// taken literally (a backslash in a Windows path stays a backslash).
class IniFile {
public:
    static IniFile parse(const std::string& text);
    bool has_section(const std::string& section) const;
    // Empty when absent.
    std::optional<std::string> value(const std::string& section, const std::string& key) const;

private:
    std::map<std::string, std::map<std::string, std::string>> m_sections;  // keys lower-cased
};

struct StartPaths {
    QString program_folder;
    QString logs;
    QString temp;
    QString usettings;
    QString installation;
};

// The folder of the running executable, with "/" separators.
QString program_folder();

// "~" or "~/..." becomes the user's home folder.
QString expand_home(const QString& path);

// Reads "config.ini" of the program folder. Fails with StartupError when the file, the section "PATH",
// "Logs", "Usettings" or "Temp" is missing, or when "Temp" names a folder that emptying would harm.
StartPaths read_start_paths(const QString& program_folder);

// Creates the log file's folder and the temporary folder, and sets the environment variables.
void publish_start_paths(const StartPaths& paths);

// Paths as published (empty when not set).
QString logs_path();
QString temp_path();
QString settings_path();
QString installation_path();

// The path with every link resolved; components that do not exist yet are appended as written.
QString resolved_path(const QString& path);

// True for folders that must never be used as the temporary folder: a filesystem root, a home folder
// of any user (or a folder that holds one), the program folder or one of its parents. Links are
// resolved first, so a link to such a folder is refused as well.
bool is_protected_folder(const QString& folder, const QString& program_folder);

// Makes the program's own marked subfolder of the configured temporary folder (removing those of
// earlier runs that ended without cleaning up) and returns it; this is the published temporary folder.
QString start_temp_session(const QString& configured);

// Removes the program's own temporary subfolder with everything in it; nothing else is touched.
void end_temp_session();

}  // namespace korval
