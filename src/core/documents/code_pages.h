#pragma once
// Bytes of a Windows or DOS code page as text: the single-byte pages the program has tables for, and
// every other page (Central European, Greek, Thai, the East Asian double-byte pages, ...) through ICU.

#include <QString>

#include <array>

struct UConverter;

namespace korval {

class CodePageDecoder {
public:
    // A page that neither the program nor ICU knows reads as Windows-1252; known() then says false.
    explicit CodePageDecoder(unsigned code_page);
    ~CodePageDecoder();
    CodePageDecoder(const CodePageDecoder&) = delete;
    CodePageDecoder& operator=(const CodePageDecoder&) = delete;

    bool known() const { return m_known; }
    bool double_byte() const { return m_double_byte; }
    // Whether the byte opens a two-byte character (only ever on double-byte pages).
    bool is_lead_byte(unsigned char byte) const { return m_lead[byte]; }
    // The character of one byte; a byte the page leaves undefined keeps its own value.
    char16_t character(unsigned char byte) const { return m_single[byte]; }
    // Appends the character of a lead byte and its trail byte; U+FFFD when the page has none.
    void append_pair(QString& out, unsigned char lead, unsigned char trail) const;

private:
    bool m_known = false;
    bool m_double_byte = false;
    std::array<char16_t, 256> m_single{};
    std::array<bool, 256> m_lead{};
    UConverter* m_converter = nullptr;
};

// The Windows code page of an RTF or Windows font character set (204 → 1251, 128 → 932, ...); 0 for
// the sets that carry no code page of their own (ANSI, default, symbol) and for unknown ones.
unsigned code_page_of_charset(int charset);

}  // namespace korval
