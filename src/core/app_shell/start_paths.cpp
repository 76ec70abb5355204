/*
 * Reads the installation's "config.ini", turns its PATH entries into absolute paths, refuses a
 * temporary folder whose emptying could harm other data, and publishes the result as environment
 * variables. The expected order is read_start_paths, then publish_start_paths, which creates the
 * folders, opens the temporary session and sets the variables. The four getters only read those
 * variables back and are empty before publishing. is_protected_folder runs at both steps and
 * relies on resolved_path to see through links. The temporary session lives in one file-level
 * pointer shared by start_temp_session and end_temp_session.
 */
#include "app_shell/start_paths.h"

#include "app_shell/temp_session.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStorageInfo>

#include <algorithm>
#include <cstdlib>
#include <sstream>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#include <climits>
#include <pwd.h>
#endif

namespace korval {

namespace {

// Only spaces, tabs and line ends are trimmed; a text made only of them becomes empty.
std::string trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

std::string lower_ascii(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Configuration paths may be written with either separator, whatever the platform.
QString clean(QString path) { return QDir::cleanPath(path.replace(QLatin1Char('\\'), QLatin1Char('/'))); }

}  // namespace

IniFile IniFile::parse(const std::string& source) {
    IniFile ini;
    std::string text = source;
    // A UTF-8 byte order mark at the start is dropped so that it does not stick to the first line.
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
    std::istringstream in(text);
    std::string line;
    std::string section;
    bool in_section = false;
    while (std::getline(in, line)) {
        const std::string stripped = trim(line);
        // Only whole lines are comments; a "#" after a value stays part of the value.
        if (stripped.empty() || stripped[0] == '#' || stripped[0] == ';') continue;
        if (stripped.front() == '[' && stripped.back() == ']') {
            section = trim(stripped.substr(1, stripped.size() - 2));
            // Touching the map registers the section, so has_section is true even for a header
            // with no entries. Section names keep their case, so "[path]" is not "PATH", and a
            // repeated header adds to the same section.
            ini.m_sections[section];
            in_section = true;
            continue;
        }
        // Entries before the first header are dropped.
        if (!in_section) continue;
        // The first "=" or ":" splits the line, so in "Temp = C:/tmp" the drive colon stays in the
        // value. A later entry with the same name overwrites an earlier one.
        const auto sep = stripped.find_first_of("=:");
        if (sep == std::string::npos) continue;
        ini.m_sections[section][lower_ascii(trim(stripped.substr(0, sep)))] = trim(stripped.substr(sep + 1));
    }
    return ini;
}

bool IniFile::has_section(const std::string& section) const { return m_sections.count(section) > 0; }

std::optional<std::string> IniFile::value(const std::string& section, const std::string& key) const {
    const auto s = m_sections.find(section);
    if (s == m_sections.end()) return std::nullopt;
    // Lowering the key here matches the lowering at parse time, so "logs" and "Logs" find the same
    // entry.
    const auto v = s->second.find(lower_ascii(key));
    if (v == s->second.end()) return std::nullopt;
    return v->second;
}

QString program_folder() {
#ifdef _WIN32
    wchar_t buffer[MAX_PATH * 4];
    const DWORD n = GetModuleFileNameW(nullptr, buffer, static_cast<DWORD>(std::size(buffer)));
    const QString exe = QString::fromWCharArray(buffer, static_cast<int>(n));
#else
    char buffer[PATH_MAX];
    // readlink does not end the text with a zero, so its length n is passed explicitly; one byte
    // of the buffer is held back.
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    const QString exe = n > 0 ? QString::fromLocal8Bit(buffer, static_cast<int>(n)) : QString();
#endif
    return QDir::fromNativeSeparators(QFileInfo(exe).absolutePath());
}

QString expand_home(const QString& path) {
    if (path == "~") return QDir::homePath();
    // Only a "~" that stands alone or comes before a separator expands; "~user/x" is left as
    // written. mid(1) keeps the separator, so "~/logs" becomes the home folder followed by
    // "/logs".
    if (path.startsWith("~/") || path.startsWith("~\\")) return QDir::homePath() + path.mid(1);
    return path;
}

StartPaths read_start_paths(const QString& folder) {
    const QString config_path = folder + "/" + CONFIG_FILE_NAME;
    QFile file(config_path);
    if (!file.exists())
        throw StartupError("Не найден файл конфигурации " + config_path.toStdString() +
                           ": программа не может быть запущена без него.");
    if (!file.open(QIODevice::ReadOnly))
        throw StartupError("Не удалось прочитать файл конфигурации " + config_path.toStdString() + ".");
    const IniFile ini = IniFile::parse(file.readAll().toStdString());
    if (!ini.has_section(CONFIG_SECTION))
        throw StartupError("В файле конфигурации " + config_path.toStdString() + " нет раздела [" +
                           CONFIG_SECTION + "].");
    // A relative path is taken from the program folder, where "config.ini" itself lives, never from
    // whatever folder the program happened to be started in.
    const auto absolute = [&](const QString& path) {
        // With folder "/opt/korval", "../tmp" becomes "/opt/tmp", while "/var/tmp" is kept as
        // given.
        return QDir::isRelativePath(path) ? clean(QDir(folder).filePath(path)) : path;
    };
    auto required = [&](const char* key) {
        const auto value = ini.value(CONFIG_SECTION, key);
        // An entry that is present but empty counts as not set.
        if (!value || value->empty())
            throw StartupError("В файле конфигурации " + config_path.toStdString() + " в разделе [" +
                               CONFIG_SECTION + "] не задан параметр \"" + key + "\".");
        // The home is expanded before the relative check; otherwise "~/x" would be taken as
        // relative to the program folder.
        return absolute(clean(expand_home(QString::fromStdString(*value))));
    };
    StartPaths paths;
    paths.program_folder = folder;
    paths.logs = required("Logs");
    paths.temp = required("Temp");
    paths.usettings = required("Usettings");
    const auto installation = ini.value(CONFIG_SECTION, "Installation");
    if (installation && !installation->empty()) {
        paths.installation = absolute(clean(expand_home(QString::fromStdString(*installation))));
    } else {
        // Without "Installation", the file goes under the user's generic configuration folder as
        // QStandardPaths gives it.
        paths.installation =
            clean(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/Korval/installation.json");
    }
    // This check runs against the configured text before anything is created on disk.
    if (is_protected_folder(paths.temp, folder))
        throw StartupError("В файле конфигурации " + config_path.toStdString() + " параметр \"Temp\" (" +
                           paths.temp.toStdString() +
                           ") указывает на корень диска, домашнюю папку или папку программы. Эта папка "
                           "очищается при выходе из программы: укажите отдельную папку для временных файлов.");
    return paths;
}

void publish_start_paths(const StartPaths& paths) {
    // Logs names a file, so only its parent folder is created, and that result is not checked.
    QDir().mkpath(QFileInfo(paths.logs).absolutePath());
    // The rule is checked again on the folder as it now stands: a link may have been put in its
    // place since the configuration was read.
    if (!QDir().mkpath(paths.temp))
        throw StartupError("Не удалось создать папку для временных файлов " + paths.temp.toStdString() + ".");
    if (is_protected_folder(paths.temp, paths.program_folder))
        throw StartupError("Папка для временных файлов " + paths.temp.toStdString() +
                           " указывает на корень диска, домашнюю папку или папку программы.");
    QString session;
    try {
        // The published temporary path is the session's subfolder, not the configured folder
        // itself.
        session = start_temp_session(paths.temp);
    } catch (const std::exception& e) {
        throw StartupError("Не удалось создать папку для временных файлов в " + paths.temp.toStdString() + ": " +
                           e.what());
    }
    // The variables are set only after every step above has succeeded, so a call that throws sets
    // none of them.
    qputenv(ENV_LOGS_PATH, paths.logs.toUtf8());
    qputenv(ENV_TEMP_PATH, session.toUtf8());
    qputenv(ENV_SETTINGS_PATH, paths.usettings.toUtf8());
    qputenv(ENV_INSTALLATION_PATH, paths.installation.toUtf8());
}

QString logs_path() { return qEnvironmentVariable(ENV_LOGS_PATH); }
QString temp_path() { return qEnvironmentVariable(ENV_TEMP_PATH); }
QString settings_path() { return qEnvironmentVariable(ENV_SETTINGS_PATH); }
QString installation_path() { return qEnvironmentVariable(ENV_INSTALLATION_PATH); }

QString resolved_path(const QString& path) {
    // If "/data/link" is a link to "/mnt/x" and "new/sub" beneath it does not exist, rest becomes
    // ["new", "sub"] and the result is "/mnt/x/new/sub".
    QString existing = clean(QFileInfo(path).absoluteFilePath());
    QStringList rest;
    // The part that exists is resolved through its links; what does not exist yet cannot be a link.
    while (!existing.isEmpty() && !QFileInfo::exists(existing)) {
        const QFileInfo info(existing);
        const QString parent = info.absolutePath();
        // At the root the parent equals the path itself, which ends the walk.
        if (parent == existing) break;
        rest.prepend(info.fileName());
        existing = parent;
    }
    QString canonical = QFileInfo(existing).canonicalFilePath();
    // canonicalFilePath is empty when the path cannot be resolved; the cleaned absolute path is
    // then used as it is.
    if (canonical.isEmpty()) canonical = existing;
    for (const QString& part : rest) canonical = clean(canonical + '/' + part);
    return canonical;
}

namespace {

QStringList user_homes() {
    QStringList homes{QDir::homePath()};
#ifndef _WIN32
    // Every account's home, not only the current user's: the program may run as one user and be
    // pointed at another's folder.
    setpwent();
    while (const passwd* entry = getpwent())
        if (entry->pw_dir && *entry->pw_dir) homes << QFile::decodeName(entry->pw_dir);
    endpwent();
#endif
    return homes;
}

}  // namespace

bool is_protected_folder(const QString& folder, const QString& program) {
    // An empty folder is refused outright.
    if (folder.isEmpty()) return true;
    const QString path = resolved_path(folder);
    const auto is_same_or_parent = [&](const QString& other) {
        if (other.isEmpty()) return false;
        const QString o = resolved_path(other);
        // This matches when the other folder is this one or lies under it, ignoring case on every
        // platform. For path "/opt", the program folder "/opt/korval" matches, but "/optional"
        // does not, thanks to the added "/".
        return o.compare(path, Qt::CaseInsensitive) == 0 ||
               o.startsWith(path.endsWith('/') ? path : path + '/', Qt::CaseInsensitive);
    };
    // A root, or a path that resolves to nothing, is refused; the drive loop below also catches
    // drive roots such as "C:/".
    if (path.isEmpty() || QDir(path).isRoot()) return true;
    for (const QFileInfo& drive : QDir::drives())
        if (clean(drive.absoluteFilePath()).compare(path, Qt::CaseInsensitive) == 0) return true;
    if (is_same_or_parent(program)) return true;
    for (const QString& home : user_homes())
        if (home != "/" && is_same_or_parent(home)) return true;
    // The folder that holds the homes ("/home", "C:/Users") and every folder directly in it is a home,
    // whether or not its account is known here.
    const QString home_parent = resolved_path(QFileInfo(QDir::homePath()).absolutePath());
    if (path.compare(home_parent, Qt::CaseInsensitive) == 0) return true;
    // When the parent of the homes is "/" (a home such as "/root"), this check is skipped. Every
    // top-level folder, "/tmp" included, has "/" as its parent and would otherwise be refused.
    if (home_parent != "/" &&
        clean(QFileInfo(path).absolutePath()).compare(home_parent, Qt::CaseInsensitive) == 0)
        return true;
    return false;
}

namespace {
std::unique_ptr<TempSession> g_temp_session;
}  // namespace

QString start_temp_session(const QString& configured) {
    // Any earlier session is released before the new one is opened.
    g_temp_session.reset();
    g_temp_session = TempSession::open(configured);
    return g_temp_session->folder();
}

void end_temp_session() {
    // This does nothing when no session is open.
    if (g_temp_session) g_temp_session->close();
    g_temp_session.reset();
}

}  // namespace korval
