#pragma once
// The dictionary files store words one byte per letter in the Windows-1251 code page. Only what the
// dictionary can hold is mapped: ASCII and the Russian alphabet with "ё".

#include <optional>
#include <string>
#include <string_view>

#include <QString>

namespace korval {

// Nothing when the text has a character outside that set (such a word is in no dictionary table).
std::optional<std::string> to_cyrillic_bytes(const QString& text);
std::string to_cyrillic_bytes_or_throw(std::string_view utf8);
QString from_cyrillic_bytes(std::string_view bytes);

}  // namespace korval
