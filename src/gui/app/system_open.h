#pragma once
// Handing a document to the program the system associates with it.

#include <QString>

#include <functional>

namespace korval {

// Opens `path` with the system's program for it. When the system cannot, `failed` is told why: at
// once, or, where the system's opener is a program of its own (xdg-open), once that program has ended.
// The path goes to the opener as one argument, never through a shell.
void open_with_system(const QString& path, std::function<void(const QString& reason)> failed);

}  // namespace korval
