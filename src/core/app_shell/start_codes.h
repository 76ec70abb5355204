#pragma once
// What one launch asks for: the start code (recognised by value among the arguments) and the
// paths, classified as no path, a list of existing files, or a folder.

#include <QString>
#include <QStringList>

#include <functional>
#include <utility>
#include <vector>

namespace korval {

enum class StartMode { Process, ProcessNoLists, ProcessAllObjects, ExtractText, EmptyGraph, CheckAllObjects };

struct StartCode {
    const char* code;
    StartMode mode;
    const char* mode_name;
};

// APPLICATION_START_CODES, in code order.
const std::vector<StartCode>& application_start_codes();
const char* start_mode_name(StartMode mode);

enum class PathKind { None, Files, Folder };

struct StartRequest {
    bool shell = false;
    StartMode mode = StartMode::Process;
    PathKind kind = PathKind::None;
    QStringList files;   // file mode: the first file and every further existing file, in order
    QString folder;      // folder mode: the first argument as given
};

// `arguments` excludes the executable. `is_existing_file` is asked about paths (replaceable in tests).
StartRequest classify_start_arguments(const QStringList& arguments,
                                      const std::function<bool(const QString&)>& is_existing_file);
StartRequest classify_start_arguments(const QStringList& arguments);

}  // namespace korval
