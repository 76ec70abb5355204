#pragma once
// The file manager's context menu: six verbs, each starting the program with a one-digit start code.
// On Windows a registration file for the registry editor plus a direct write of the labels; elsewhere a
// desktop entry with the same actions in the user's applications folder.

#include <QString>

#include <vector>

namespace korval {

struct ContextMenuVerb {
    const char* key;          // "process_files_lists"
    const char* code;         // start code passed on the command line
    const char* file_label;   // label for files
    const char* folder_label; // label for folders; nullptr when the verb is not offered for folders
    bool separator_before;    // CommandFlags 0x40 for files
    bool folder_separator_before;
};

// The verbs in menu order.
const std::vector<ContextMenuVerb>& context_menu_verbs();

// The registration text for the registry editor. `program_folder` uses "\" or "/" separators;
// `executable_name` is the program's file name ("QZR.exe" in the classic installation).
QString registry_registration_text(const QString& program_folder, const QString& executable_name);

// A desktop entry (freedesktop.org) with one action per verb, for file managers that read actions.
QString desktop_entry_text(const QString& executable_path);

struct RegistrationResult {
    bool ok = false;
    QString message;   // what was done or what failed, for the user
    QString written;   // the file written
};

// Registers the context menu for the current user (the `add_to_registry` operation).
RegistrationResult add_to_registry(const QString& program_folder, const QString& resource_folder,
                                   const QString& executable_path);

}  // namespace korval
