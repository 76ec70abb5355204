#pragma once
// Plain text of an RTF document: a scanner for its tokens and the conversion that keeps the document
// text and drops the destinations (font tables, fields, headers, pictures and the like).

#include <QString>
#include <QStringView>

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

private:
    QStringView m_source;
    qsizetype m_position = 0;
};

// Whether a control word opens a group that holds no document text (294 words, matched exactly).
bool is_rtf_destination(QStringView word);

// The text of a control word that stands for a character ("par", "tab", "emdash", ...); null when the
// word is not one of them.
QString rtf_special_text(QStringView word);

// The document text of the decoded RTF source. Hexadecimal escapes are decoded through the code page
// the document names with \ansicpg (1251, 1252 and 866 are known; Windows-1252 otherwise), since
// Cyrillic documents write their letters that way.
QString rtf_to_text(QStringView source);

}  // namespace korval
