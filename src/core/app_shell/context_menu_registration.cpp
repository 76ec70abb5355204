/*
 * Builds the file manager context-menu registration from one verb table.
 * registry_registration_text renders a registry editor file: it deletes the QZR menu keys for
 * files and folders, then recreates each as a submenu with one subkey and one command per verb.
 * desktop_entry_text renders a freedesktop desktop entry with one action per verb. add_to_registry
 * writes whichever of the two the platform uses. On Windows it also copies the single-instance
 * launcher next to the program, hands the file to regedit, and writes each label again through the
 * registry API.
 */
#include "app_shell/context_menu_registration.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

#ifdef _WIN32
#include <windows.h>
#endif

namespace korval {

namespace {

// Per-user classes root, so the menu is registered for the current user only.
const QString ROOT_KEY = "HKEY_CURRENT_USER\\Software\\Classes";
const QString MENU_NAME = "QZR";
constexpr const char* REGISTRATION_FILE_NAME = "registrate_QZR.reg";  // Windows only
constexpr const char* SINGLE_INSTANCE_NAME = "singleinstance.exe";

// Escapes text for a quoted .reg string value. Backslashes are doubled first, so the backslashes
// added before quotes are not doubled again; C:\a"b becomes C:\\a\"b.
QString reg_escaped(QString text) {
    text.replace("\\", "\\\\");
    text.replace("\"", "\\\"");
    return text;
}

// Turns every separator into a backslash and drops trailing ones, so C:/K/ joins with a file name
// as C:\K\QZR.exe, with no doubled separator.
QString windows_path(QString path) {
    path.replace('/', '\\');
    while (path.endsWith('\\')) path.chop(1);
    return path;
}

// One value line of a key. An empty name writes the default value as @. A dword value writes its
// text as is (already in dword:XXXXXXXX form); any other value is quoted and escaped.
struct RegValue {
    QString name;
    QString text;      // string value
    bool dword = false;
};

// Appends a [key] header under ROOT_KEY, then one name=data line per value, then a blank line, all
// ending in CRLF.
void write_key(QString& out, const QString& key, const std::vector<RegValue>& values) {
    out += "[" + ROOT_KEY + "\\" + key + "]\r\n";
    for (const RegValue& v : values) {
        const QString name = v.name.isEmpty() ? QString("@") : "\"" + v.name + "\"";
        out += name + "=" + (v.dword ? v.text : "\"" + reg_escaped(v.text) + "\"") + "\r\n";
    }
    out += "\r\n";
}

// Desktop entry Exec arguments: quoted, with the reserved characters escaped.
QString exec_quoted(const QString& argument) {
    QString escaped;
    for (const QChar c : argument) {
        // The four characters that Exec quoting reserves each get a backslash: /opt/a$b becomes
        // /opt/a\$b, and after the second pass below it becomes /opt/a\\$b.
        if (c == '"' || c == '`' || c == '$' || c == '\\') escaped += '\\';
        escaped += c;
    }
    escaped = "\"" + escaped + "\"";
    // Inside a desktop entry value a backslash is itself escaped once more.
    escaped.replace("\\", "\\\\");
    return escaped;
}

}  // namespace

// Built once, on the first call. The start codes do not follow list order: check_files_objects
// stands fourth but carries 5. Only the first four verbs have folder labels, and only the second
// has a folder separator.
const std::vector<ContextMenuVerb>& context_menu_verbs() {
    static const std::vector<ContextMenuVerb> verbs = {
        {"process_files_lists", "0", "Поиск пересечений со словарями", "Поиск пересечений со словарями", false, false},
        {"process_files_no_lists", "1", "Поиск пересечений в документах", "Поиск пересечений в документах", true, true},
        {"process_files_objects", "2", "Извлечь только объекты и реквизиты (до 100 файлов)",
         "Извлечь только объекты и реквизиты", true, false},
        {"check_files_objects", "5", "Первая проверка по объектам и реквизитам (до 100 файлов)",
         "Первая проверка по объектам и реквизитам", true, false},
        {"recognize_text", "3", "Извлечь текст из документов", nullptr, false, false},
        {"draw_empty_graph", "4", "Открыть пустую схему", nullptr, false, false},
    };
    return verbs;
}

QString registry_registration_text(const QString& program_folder, const QString& executable_name) {
    const QString folder = windows_path(program_folder);
    const QString exe = folder + "\\" + executable_name;
    const QString si = folder + "\\" + SINGLE_INSTANCE_NAME;
    // Icon value: the quoted executable path followed by resource index 0.
    const QString icon = "\"" + exe + "\",0";
    // Added to each verb marked with a separator. Because it is a dword value, its text is written
    // unquoted.
    const RegValue separator{"CommandFlags", "dword:00000040", true};

    QString out = "Windows Registry Editor Version 5.00\r\n\r\n";
    // The [-key] form deletes both menu keys first, so verbs left over in them are cleared before
    // the keys are written again.
    out += "[-" + ROOT_KEY + "\\*\\shell\\" + MENU_NAME + "]\r\n\r\n";
    out += "[-" + ROOT_KEY + "\\directory\\shell\\" + MENU_NAME + "]\r\n\r\n";

    // draw_empty_graph starts the program directly, with an empty first argument. Every other verb
    // goes through the launcher. For folder C:\K and QZR.exe, code 0 gives
    // "C:\K\singleinstance.exe" "%1" "C:\K\QZR.exe" $files 0, and write_key then escapes its
    // quotes and backslashes.
    const auto command_for = [&](const ContextMenuVerb& verb) {
        if (QString(verb.key) == "draw_empty_graph") return "\"" + exe + "\" \"\" " + verb.code;
        return "\"" + si + "\" \"%1\" \"" + exe + "\" $files " + verb.code;
    };

    const QString files_root = "*\\shell\\" + MENU_NAME;
    // Files submenu: Player asks the shell to pass a multiple selection to one invocation, and the
    // empty subcommands value makes the key a cascade whose items come from its shell subkey.
    write_key(out, files_root, {{"MultiSelectModel", "Player"}, {"subcommands", ""}, {"Icon", icon}});
    for (const ContextMenuVerb& verb : context_menu_verbs()) {
        std::vector<RegValue> values = {{"MUIVerb", verb.file_label}};
        if (verb.separator_before) values.push_back(separator);
        values.push_back({"MultiSelectModel", "Player"});
        const QString key = files_root + "\\shell\\" + verb.key;
        write_key(out, key, values);
        write_key(out, key + "\\command", {{"", command_for(verb)}});
    }

    const QString folder_root = "directory\\shell\\" + MENU_NAME;
    // The folder submenu uses Single, so it is offered for one selected folder at a time and holds
    // only verbs with a folder label.
    write_key(out, folder_root, {{"MultiSelectModel", "Single"}, {"subcommands", ""}, {"Icon", icon}});
    for (const ContextMenuVerb& verb : context_menu_verbs()) {
        if (!verb.folder_label) continue;
        std::vector<RegValue> values = {{"MUIVerb", verb.folder_label}};
        if (verb.folder_separator_before) values.push_back(separator);
        const QString key = folder_root + "\\shell\\" + verb.key;
        write_key(out, key, values);
        write_key(out, key + "\\command", {{"", command_for(verb)}});
    }
    return out;
}

QString desktop_entry_text(const QString& executable_path) {
    const QString exe = exec_quoted(executable_path);
    QString actions;
    QString sections;
    for (const ContextMenuVerb& verb : context_menu_verbs()) {
        actions += QString(verb.key) + ";";
        // Every other verb gets %F, the field code for the selected files, before its code;
        // draw_empty_graph gets an empty quoted argument instead. Code 0 gives Exec="<path>" %F 0.
        const QString arguments = QString(verb.key) == "draw_empty_graph" ? QString("\"\" ") + verb.code
                                                                          : QString("%F ") + verb.code;
        sections += QString("\n[Desktop Action %1]\nName=%2\nExec=%3 %4\n")
                        .arg(verb.key, verb.file_label, exe, arguments);
    }
    // The main Exec takes %F with no code. Actions lists every verb key, and each key is matched
    // by the [Desktop Action key] section appended after it.
    return "[Desktop Entry]\nType=Application\nName=Корвал\nComment=Поиск пересечений объектов в документах\n"
           "Exec=" + exe + " %F\nTerminal=false\n"
           "MimeType=inode/directory;text/plain;text/csv;text/rtf;application/pdf;application/msword;"
           "application/vnd.openxmlformats-officedocument.wordprocessingml.document;application/vnd.ms-excel;"
           "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet;image/png;image/jpeg;image/tiff;"
           "image/bmp;application/octet-stream;\n"
           "Actions=" + actions + "\n" + sections;
}

RegistrationResult add_to_registry(const QString& program_folder, const QString& resource_folder,
                                   const QString& executable_path) {
    RegistrationResult result;
#ifdef _WIN32
    const QString launcher_source = resource_folder + "/" + SINGLE_INSTANCE_NAME;
    const QString launcher_target = program_folder + "/" + SINGLE_INSTANCE_NAME;
    // The launcher is copied only when source and target are different files. QFile::copy does not
    // overwrite, hence the remove. A missing file has an empty canonical path, so when both are
    // missing nothing is copied.
    if (QFileInfo(launcher_source).canonicalFilePath() != QFileInfo(launcher_target).canonicalFilePath()) {
        QFile::remove(launcher_target);
        QFile::copy(launcher_source, launcher_target);
    }
    // The file goes in the current working folder. QSaveFile replaces it only at commit, so a
    // failed write leaves no partial file behind.
    const QString reg_path = QDir::current().absoluteFilePath(REGISTRATION_FILE_NAME);
    QSaveFile file(reg_path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(registry_registration_text(program_folder, QFileInfo(executable_path).fileName()).toUtf8()) < 0 ||
        !file.commit()) {
        result.message = "Не удалось записать файл " + reg_path;
        return result;
    }
    // startDetached does not wait, so the result below reports success once the file is handed
    // over, not once regedit has imported it.
    QProcess::startDetached("regedit.exe", {QDir::toNativeSeparators(reg_path)});
    // The labels again through the registry interface, so the Cyrillic text is stored exactly.
    for (const ContextMenuVerb& verb : context_menu_verbs()) {
        // One target per label, for files and for folders; a null folder label is skipped by the
        // check below.
        const struct { const char* root; const char* label; } targets[] = {{"*", verb.file_label},
                                                                           {"directory", verb.folder_label}};
        for (const auto& t : targets) {
            if (!t.label) continue;
            const QString key = QString("Software\\Classes\\%1\\shell\\QZR\\shell\\%2").arg(t.root, verb.key);
            HKEY handle = nullptr;
            // A key that cannot be opened is skipped silently, and the result still reports
            // success.
            if (RegCreateKeyExW(HKEY_CURRENT_USER, reinterpret_cast<const wchar_t*>(key.utf16()), 0, nullptr, 0,
                                KEY_WRITE, nullptr, &handle, nullptr) != ERROR_SUCCESS)
                continue;
            const QString label = QString::fromUtf8(t.label);
            // The size in bytes counts the terminating null: a 5-character label stores (5 + 1) ×
            // 2 = 12 bytes.
            RegSetValueExW(handle, L"MUIVerb", 0, REG_SZ, reinterpret_cast<const BYTE*>(label.utf16()),
                           static_cast<DWORD>((label.size() + 1) * sizeof(wchar_t)));
            RegCloseKey(handle);
        }
    }
    result.ok = true;
    result.written = reg_path;
    result.message = "Файл регистрации передан редактору реестра: " + reg_path;
#else
    Q_UNUSED(program_folder);
    Q_UNUSED(resource_folder);
    // Elsewhere the desktop entry goes into the user's applications folder, created if absent; the
    // two folder arguments are not used.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
    QDir().mkpath(folder);
    const QString path = folder + "/korval.desktop";
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(desktop_entry_text(executable_path).toUtf8()) < 0 ||
        !file.commit()) {
        result.message = "Не удалось записать файл " + path;
        return result;
    }
    result.ok = true;
    result.written = path;
    result.message = "Действия Корвал добавлены в контекстное меню файлового менеджера: " + path;
#endif
    return result;
}

}  // namespace korval
