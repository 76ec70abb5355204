#pragma once
// Long paths in labels: the first two and the last two components with "..." between them.

#include <QString>

namespace korval {

// "C:/a/b" stays whole; "C:/a/b/c/d" becomes "C:/a/.../c/d". A leading "/" (an absolute path on
// Linux) belongs to the first component, so "/home/u/x/y" becomes "/home/u/.../x/y".
QString shortened_path(const QString& path);

}  // namespace korval
