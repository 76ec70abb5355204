#pragma once
// Paths as text. "\" separates folders on Windows only; on Linux it is an ordinary character of a
// file name ("back\slash.txt" is one name there).

#include <QString>

namespace korval {

// Position of the last folder separator of `path`, -1 when it has none.
int last_path_separator(const QString& path);

// Windows: every "\" becomes "/"; elsewhere the path is returned unchanged.
QString with_forward_slashes(QString path);

}  // namespace korval

#include <filesystem>
#include <string>

namespace korval {

// UTF-8 text to a path and back (the standard's char8_t forms kept in one place).
inline std::filesystem::path utf8_path(const std::string& text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}
inline std::string path_utf8(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}
inline std::string generic_path_utf8(const std::filesystem::path& path) {
    const std::u8string text = path.generic_u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace korval
