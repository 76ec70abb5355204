#pragma once
// Plain text of an RTF document: a scanner for its tokens and the conversion that keeps the document
// text and drops the destinations (font tables, fields, headers, pictures and the like).

#include <QString>
#include <QStringView>

#include <string_view>

namespace korval {

// One token of the RTF source. The scanner reads exactly what the pattern
//   \\([a-z]{1,32})(-?\d{1,10})?[ ]?|\\'([0-9a-f]{2})|\\([^a-z])|([{}])|[\r\n]+|(.)
// (case-insensitive, alternatives tried in this order) matches, one match after another.
struct RtfToken {
    enum class Kind { Word, Hex, Symbol, Brace, LineBreak, Char };
    Kind kind = Kind::Char;
    qsizetype start = 0;      // position and length of the match in the source
    qsizetype length = 0;
    QStringView word;         // Word: the letters
    bool has_argument = false;
    qint64 argument = 0;      // Word: the signed numeric argument when present
    int hex = 0;              // Hex: the escaped byte
    char32_t character = 0;   // Symbol, Brace, Char: the character
};

class RtfScanner {
public:
    explicit RtfScanner(QStringView source) : m_source(source) {}
    // The next token; false at the end of the source.
    bool next(RtfToken& token);
    // Passes over raw data (\bin): one character of the decoded source for each byte.
    void skip(qint64 count);

private:
    QStringView m_source;
    qsizetype m_position = 0;
};

// Control words are at most this many ASCII letters.
constexpr int MAX_RTF_WORD = 32;

// A control word as bytes, the form the lookups take (cut at MAX_RTF_WORD letters).
class RtfWord {
public:
    explicit RtfWord(QStringView word);
    RtfWord(const RtfWord&) = delete;  // the view points into the object's own buffer
    RtfWord& operator=(const RtfWord&) = delete;
    std::string_view view() const { return m_view; }

private:
    char m_buffer[MAX_RTF_WORD];
    std::string_view m_view;
};

// Whether a control word opens a group that holds no document text (matched exactly). Field results
// are text, field instructions are not.
bool is_rtf_destination(QStringView word);
bool is_rtf_destination(std::string_view word);

// The text of a control word that stands for a character ("par", "tab", "emdash", ...); null (empty)
// when the word is not one of them.
QString rtf_special_text(QStringView word);
std::u16string_view rtf_special_chars(std::string_view word);

// The document text of the decoded RTF source. Table cells end with a tab and rows with a line feed;
// field results and nested tables are text. Escaped bytes are decoded in the code page of their font
// (its \cpg or \fcharset) or else of the document (\ansicpg), two-byte characters of the East Asian
// pages included.
QString rtf_to_text(QStringView source);

}  // namespace korval
