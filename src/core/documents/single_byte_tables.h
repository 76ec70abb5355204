#pragma once
// Upper halves (bytes 0x80-0xFF) of the single-byte code pages the program decodes itself; the lower
// halves are ASCII. 0 marks a byte the code page leaves undefined.

namespace korval {

extern const char16_t WINDOWS_1251_HIGH[128];
extern const char16_t WINDOWS_1252_HIGH[128];
extern const char16_t CP866_HIGH[128];

// The table of a Windows code page number (1251, 1252, 866); nullptr for any other.
const char16_t* single_byte_table(unsigned code_page);

}  // namespace korval
