/*
 * Maps the numeric start codes to modes and splits a launch's arguments into a shell flag, a mode
 * and paths. classify_start_arguments checks for "--shell" first, then removes the first argument
 * that equals a code. The first remaining argument decides whether the rest are files or a folder,
 * and file checks go through a replaceable predicate.
 */
#include "app_shell/start_codes.h"

#include <QFileInfo>

namespace korval {

const std::vector<StartCode>& application_start_codes() {
    static const std::vector<StartCode> codes = {
        {"0", StartMode::Process, "PROCESS"},
        {"1", StartMode::ProcessNoLists, "PROCESS_NO_LISTS"},
        {"2", StartMode::ProcessAllObjects, "PROCESS_ALL_OBJECTS"},
        {"3", StartMode::ExtractText, "EXTRACT_TEXT"},
        {"4", StartMode::EmptyGraph, "EMPTY_GRAPH"},
        {"5", StartMode::CheckAllObjects, "CHECK_ALL_OBJECTS"},
    };
    return codes;
}

// A value absent from the table gets "PROCESS".
const char* start_mode_name(StartMode mode) {
    for (const auto& code : application_start_codes())
        if (code.mode == mode) return code.mode_name;
    return "PROCESS";
}

StartRequest classify_start_arguments(const QStringList& arguments,
                                      const std::function<bool(const QString&)>& is_existing_file) {
    StartRequest request;
    // "--shell" anywhere ends the work here: the mode and the paths keep their defaults.
    if (arguments.contains("--shell")) {
        request.shell = true;
        return request;
    }
    QStringList rest = arguments;
    // The code is found by value before any path is looked at: a file literally named "2" is a code.
    for (int i = 0; i < rest.size(); ++i) {
        bool found = false;
        for (const auto& code : application_start_codes()) {
            if (rest[i] == QLatin1String(code.code)) {
                request.mode = code.mode;
                found = true;
                break;
            }
        }
        if (found) {
            // Only the first code is removed. For ["a.txt", "3", "5"], the mode becomes
            // ExtractText and "5" stays as a path.
            rest.removeAt(i);
            break;
        }
    }
    if (rest.isEmpty()) return request;
    // If the first remaining argument is not an existing file, it is taken as the folder and every
    // later argument is ignored.
    if (is_existing_file(rest.front())) {
        request.kind = PathKind::Files;
        for (const QString& path : rest)
            if (is_existing_file(path)) request.files.push_back(path);
    } else {
        request.kind = PathKind::Folder;
        request.folder = rest.front();
    }
    return request;
}

StartRequest classify_start_arguments(const QStringList& arguments) {
    return classify_start_arguments(arguments, [](const QString& path) {
        const QFileInfo info(path);
        // A folder is not a file here, so a folder path falls to folder mode.
        return !path.isEmpty() && info.exists() && info.isFile();
    });
}

}  // namespace korval
