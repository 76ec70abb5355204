/*
 * Implements the RTF tokenizer and the word lookups used by the conversion. RtfScanner::next reads
 * one token at m_position and moves past it, and skip jumps over \bin data. Control words are
 * copied into RtfWord byte views and looked up in two function-local static tables. One table
 * holds destinations, whose groups carry no text, and the other holds words that stand for
 * characters. The QStringView overloads reject words longer than MAX_RTF_WORD, so a word cut to
 * its first 32 letters can never match by accident.
 */
#include "documents/rtf_text.h"

#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "documents/single_byte_tables.h"

namespace korval {

namespace {

// Control words whose group holds no document text.
const char* const RTF_DESTINATIONS[] = {
    "aftncn", "aftnsep", "aftnsepc", "annotation", "atnauthor", "atndate", "atnicn", "atnid", "atnparent",
    "atnref", "atntime", "atrfend", "atrfstart", "author", "background", "bkmkend", "bkmkstart", "blipuid",
    "buptim", "category", "colorschememapping", "colortbl", "comment", "company", "creatim", "datafield",
    "datastore", "defchp", "defpap", "do", "doccomm", "docvar", "dptxbxtext", "ebcend", "ebcstart",
    "factoidname", "falt", "fchars", "ffdeftext", "ffentrymcr", "ffexitmcr", "ffformat", "ffhelptext", "ffl",
    "ffname", "ffstattext", "file", "filetbl", "fldinst", "fldtype", "fname", "fontemb",
    "fontfile", "fonttbl", "footer", "footerf", "footerl", "footerr", "footnote", "formfield", "ftncn",
    "ftnsep", "ftnsepc", "g", "generator", "gridtbl", "header", "headerf", "headerl", "headerr", "hl",
    "hlfr", "hlinkbase", "hlloc", "hlsrc", "hsv", "htmltag", "info", "keycode", "keywords", "latentstyles",
    "lchars", "levelnumbers", "leveltext", "lfolevel", "linkval", "list", "listlevel", "listname",
    "listoverride", "listoverridetable", "listpicture", "liststylename", "listtable", "listtext",
    "lsdlockedexcept", "macc", "maccPr", "mailmerge", "maln", "malnScr", "manager", "margPr", "mbar",
    "mbarPr", "mbaseJc", "mbegChr", "mborderBox", "mborderBoxPr", "mbox", "mboxPr", "mchr", "mcount",
    "mctrlPr", "md", "mdeg", "mdegHide", "mden", "mdiff", "mdPr", "me", "mendChr", "meqArr", "meqArrPr",
    "mf", "mfName", "mfPr", "mfunc", "mfuncPr", "mgroupChr", "mgroupChrPr", "mgrow", "mhideBot", "mhideLeft",
    "mhideRight", "mhideTop", "mhtmltag", "mlim", "mlimloc", "mlimlow", "mlimlowPr", "mlimupp", "mlimuppPr",
    "mm", "mmaddfieldname", "mmath", "mmathPict", "mmathPr", "mmaxdist", "mmc", "mmcJc", "mmconnectstr",
    "mmconnectstrdata", "mmcPr", "mmcs", "mmdatasource", "mmheadersource", "mmmailsubject", "mmodso",
    "mmodsofilter", "mmodsofldmpdata", "mmodsomappedname", "mmodsoname", "mmodsorecipdata", "mmodsosort",
    "mmodsosrc", "mmodsotable", "mmodsoudl", "mmodsoudldata", "mmodsouniquetag", "mmPr", "mmquery", "mmr",
    "mnary", "mnaryPr", "mnoBreak", "mnum", "mobjDist", "moMath", "moMathPara", "moMathParaPr", "mopEmu",
    "mphant", "mphantPr", "mplcHide", "mpos", "mr", "mrad", "mradPr", "mrPr", "msepChr", "mshow", "mshp",
    "msPre", "msPrePr", "msSub", "msSubPr", "msSubSup", "msSubSupPr", "msSup", "msSupPr", "mstrikeBLTR",
    "mstrikeH", "mstrikeTLBR", "mstrikeV", "msub", "msubHide", "msup", "msupHide", "mtransp", "mtype",
    "mvertJc", "mvfmf", "mvfml", "mvtof", "mvtol", "mzeroAsc", "mzeroDesc", "mzeroWid", "nesttableprops",
    "nextfile", "nonesttables", "objalias", "objclass", "objdata", "object", "objname", "objsect", "objtime",
    "oldcprops", "oldpprops", "oldsprops", "oldtprops", "oleclsid", "operator", "panose", "password",
    "passwordhash", "pgp", "pgptbl", "picprop", "pict", "pn", "pnseclvl", "pntext", "pntxta", "pntxtb",
    "printim", "private", "propname", "protend", "protstart", "protusertbl", "pxe", "result", "revtbl",
    "revtim", "rsidtbl", "rxe", "shp", "shpgrp", "shpinst", "shppict", "shprslt", "shptxt", "sn", "sp",
    "staticval", "stylesheet", "subject", "sv", "svb", "tc", "template", "themedata", "title", "txe", "ud",
    "upr", "userprops", "wgrffmtfilter", "windowcaption", "writereservation", "writereservhash", "xe",
    "xform", "xmlattrname", "xmlattrvalue", "xmlclose", "xmlname", "xmlnstbl", "xmlopen"
};

// The set is built once, on first use. Its views point at string literals, so they stay valid for
// the whole program.
const std::unordered_set<std::string_view>& destinations()
{
    static const std::unordered_set<std::string_view> set(std::begin(RTF_DESTINATIONS), std::end(RTF_DESTINATIONS));
    return set;
}

// "sect" and "page" map to two line feeds, giving a blank line, while "par" and "line" map to one.
const std::unordered_map<std::string_view, std::u16string_view>& special_chars()
{
    static const std::unordered_map<std::string_view, std::u16string_view> map = {
        {"par", u"\n"},          {"sect", u"\n\n"},       {"page", u"\n\n"},       {"line", u"\n"},
        {"tab", u"\t"},          {"emdash", u"\u2014"},   {"endash", u"\u2013"},   {"emspace", u"\u2003"},
        {"enspace", u"\u2002"},  {"qmspace", u"\u2005"},  {"bullet", u"\u2022"},   {"lquote", u"\u2018"},
        {"rquote", u"\u2019"},   {"ldblquote", u"\u201C"}, {"rdblquote", u"\u201D"},
    };
    return map;
}

inline bool is_ascii_letter(char16_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
inline bool is_ascii_digit(char16_t c) { return c >= '0' && c <= '9'; }
// -1 marks a character that is not a hex digit, and callers test for it with ">= 0".
inline int hex_value(char16_t c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}  // namespace

bool RtfScanner::next(RtfToken& token)
{
    const qsizetype size = m_source.size();
    const qsizetype start = m_position;
    // At the end of the source nothing is written to the token and false is returned.
    if (start >= size)
        return false;
    // QChar is a single UTF-16 unit, so the view's data can be read as char16_t.
    const char16_t* s = reinterpret_cast<const char16_t*>(m_source.data());
    // Resetting the token keeps the fields of the previous token from leaking into this one.
    token = RtfToken{};
    token.start = start;
    const char16_t c = s[start];
    qsizetype end = start + 1;
    // A backslash that is the last character of the source fails this test and becomes a plain
    // Char token.
    if (c == u'\\' && start + 1 < size) {
        const char16_t d = s[start + 1];
        if (is_ascii_letter(d)) {
            qsizetype i = start + 1;
            // A run of more than 32 letters is cut there. For a run of 40 letters, the word gets
            // 32 and the remaining 8 come back as Char tokens.
            while (i < size && i - (start + 1) < MAX_RTF_WORD && is_ascii_letter(s[i]))
                ++i;
            token.kind = RtfToken::Kind::Word;
            token.word = m_source.mid(start + 1, i - (start + 1));
            qsizetype j = i;
            // The '-' is consumed only if digits follow. For "\li-x", digits_end stays equal to j
            // and i is not moved, so the '-' becomes the next Char token.
            const bool negative = j < size && s[j] == u'-';
            if (negative)
                ++j;
            qsizetype digits_end = j;
            // At most 10 digits are read, so the value stays at or below 9999999999, well inside
            // qint64. Further digits are scanned as text.
            while (digits_end < size && digits_end - j < 10 && is_ascii_digit(s[digits_end]))
                ++digits_end;
            if (digits_end > j) {
                qint64 value = 0;
                for (qsizetype k = j; k < digits_end; ++k)
                    value = value * 10 + (s[k] - u'0');
                token.has_argument = true;
                token.argument = negative ? -value : value;
                i = digits_end;
            }
            // A single space after the word or its argument is the delimiter and is dropped. A
            // second space stays in the text.
            if (i < size && s[i] == u' ')
                ++i;
            end = i;
        } else if (d == u'\'' && start + 3 < size && hex_value(s[start + 2]) >= 0 && hex_value(s[start + 3]) >= 0) {
            token.kind = RtfToken::Kind::Hex;
            token.hex = hex_value(s[start + 2]) * 16 + hex_value(s[start + 3]);
            end = start + 4;
        } else {
            token.kind = RtfToken::Kind::Symbol;
            // An escaped character outside the BMP is joined from its surrogate pair into one code
            // point.
            if (QChar::isHighSurrogate(d) && start + 2 < size && QChar::isLowSurrogate(s[start + 2])) {
                token.character = QChar::surrogateToUcs4(d, s[start + 2]);
                end = start + 3;
            } else {
                token.character = d;
                end = start + 2;
            }
        }
    } else if (c == u'{' || c == u'}') {
        token.kind = RtfToken::Kind::Brace;
        token.character = c;
    } else if (c == u'\r' || c == u'\n') {
        token.kind = RtfToken::Kind::LineBreak;
        // A run of mixed CR and LF characters becomes a single LineBreak token.
        while (end < size && (s[end] == u'\r' || s[end] == u'\n'))
            ++end;
    } else {
        token.kind = RtfToken::Kind::Char;
        // A lone surrogate is kept as it stands rather than joined.
        if (QChar::isHighSurrogate(c) && end < size && QChar::isLowSurrogate(s[end])) {
            token.character = QChar::surrogateToUcs4(c, s[end]);
            ++end;
        } else {
            token.character = c;
        }
    }
    token.length = end - start;
    m_position = end;
    return true;
}

void RtfScanner::skip(qint64 count)
{
    // The comparison is written against the remaining length so that m_position + count cannot
    // overflow. Any count past the end moves to the end, and a count of zero or less changes
    // nothing.
    if (count > 0)
        m_position = count >= m_source.size() - m_position ? m_source.size() : m_position + count;
}

RtfWord::RtfWord(QStringView word)
{
    // The copy is cut at MAX_RTF_WORD because the buffer holds only that many bytes.
    const qsizetype size = std::min<qsizetype>(word.size(), MAX_RTF_WORD);
    for (qsizetype i = 0; i < size; ++i)
        m_buffer[i] = static_cast<char>(word[i].unicode());
    m_view = std::string_view(m_buffer, static_cast<size_t>(size));
}

bool is_rtf_destination(std::string_view word)
{
    return destinations().count(word) > 0;
}

bool is_rtf_destination(QStringView word)
{
    // A word longer than 32 letters returns false here instead of being looked up by its cut form.
    return word.size() <= MAX_RTF_WORD && is_rtf_destination(RtfWord(word).view());
}

std::u16string_view rtf_special_chars(std::string_view word)
{
    const auto& map = special_chars();
    const auto found = map.find(word);
    // None of the map's values is empty, so an empty view can only mean that the word is absent.
    return found == map.end() ? std::u16string_view() : found->second;
}

QString rtf_special_text(QStringView word)
{
    // A word too long to be a control word gives a null QString, the same result as an unknown
    // word.
    if (word.size() > MAX_RTF_WORD)
        return QString();
    const std::u16string_view text = rtf_special_chars(RtfWord(word).view());
    // The null QString for an unknown word lets callers test the result with isNull or isEmpty.
    return text.empty() ? QString() : QString::fromUtf16(text.data(), static_cast<int>(text.size()));
}

}  // namespace korval
