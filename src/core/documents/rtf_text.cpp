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
    "ffname", "ffstattext", "field", "file", "filetbl", "fldinst", "fldrslt", "fldtype", "fname", "fontemb",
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

const std::unordered_set<std::string_view>& destinations()
{
    static const std::unordered_set<std::string_view> set(std::begin(RTF_DESTINATIONS), std::end(RTF_DESTINATIONS));
    return set;
}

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

constexpr int MAX_WORD = 32;

inline bool is_ascii_letter(char16_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
inline bool is_ascii_digit(char16_t c) { return c >= '0' && c <= '9'; }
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

// Control words are ASCII letters: a view of them as bytes for the lookups.
struct AsciiWord {
    char buffer[MAX_WORD];
    std::string_view view;
    explicit AsciiWord(QStringView word)
    {
        const qsizetype size = std::min<qsizetype>(word.size(), MAX_WORD);
        for (qsizetype i = 0; i < size; ++i)
            buffer[i] = static_cast<char>(word[i].unicode());
        view = std::string_view(buffer, static_cast<size_t>(size));
    }
};

void append_code_point(QString& out, qint64 code)
{
    if (code >= 0 && code <= 0xFFFF) {
        out.append(QChar(static_cast<char16_t>(code)));
    } else if (code > 0xFFFF && code <= 0x10FFFF) {
        const char32_t c = static_cast<char32_t>(code);
        out.append(QChar(QChar::highSurrogate(c)));
        out.append(QChar(QChar::lowSurrogate(c)));
    } else {
        out.append(QChar(QChar::ReplacementCharacter));  // no such character: mark the place
    }
}

}  // namespace

bool RtfScanner::next(RtfToken& token)
{
    const qsizetype size = m_source.size();
    const qsizetype start = m_position;
    if (start >= size)
        return false;
    const char16_t* s = reinterpret_cast<const char16_t*>(m_source.data());
    token = RtfToken{};
    token.start = start;
    const char16_t c = s[start];
    qsizetype end = start + 1;
    if (c == u'\\' && start + 1 < size) {
        const char16_t d = s[start + 1];
        if (is_ascii_letter(d)) {
            qsizetype i = start + 1;
            while (i < size && i - (start + 1) < MAX_WORD && is_ascii_letter(s[i]))
                ++i;
            token.kind = RtfToken::Kind::Word;
            token.word = m_source.mid(start + 1, i - (start + 1));
            qsizetype j = i;
            const bool negative = j < size && s[j] == u'-';
            if (negative)
                ++j;
            qsizetype digits_end = j;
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
            if (i < size && s[i] == u' ')
                ++i;
            end = i;
        } else if (d == u'\'' && start + 3 < size && hex_value(s[start + 2]) >= 0 && hex_value(s[start + 3]) >= 0) {
            token.kind = RtfToken::Kind::Hex;
            token.hex = hex_value(s[start + 2]) * 16 + hex_value(s[start + 3]);
            end = start + 4;
        } else {
            token.kind = RtfToken::Kind::Symbol;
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
        while (end < size && (s[end] == u'\r' || s[end] == u'\n'))
            ++end;
    } else {
        token.kind = RtfToken::Kind::Char;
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

bool is_rtf_destination(QStringView word)
{
    if (word.size() > MAX_WORD)
        return false;
    return destinations().count(AsciiWord(word).view) > 0;
}

QString rtf_special_text(QStringView word)
{
    if (word.size() > MAX_WORD)
        return QString();
    const auto& map = special_chars();
    const auto found = map.find(AsciiWord(word).view);
    if (found == map.end())
        return QString();
    return QString::fromUtf16(found->second.data(), static_cast<int>(found->second.size()));
}

QString rtf_to_text(QStringView source)
{
    struct GroupState {
        qint64 unicode_skip;
        bool ignorable;
    };
    std::vector<GroupState> stack;
    bool ignorable = false;
    qint64 unicode_skip = 0;  // characters that stand in for each \u character (\uc)
    qint64 pending_skip = 0;
    const char16_t* code_page = WINDOWS_1252_HIGH;
    const auto& special = special_chars();

    QString out;
    out.reserve(static_cast<int>(std::min<qsizetype>(source.size(), 1 << 24)));
    RtfScanner scanner(source);
    RtfToken token;
    while (scanner.next(token)) {
        switch (token.kind) {
        case RtfToken::Kind::Brace:
            pending_skip = 0;
            if (token.character == u'{') {
                stack.push_back({unicode_skip, ignorable});
            } else if (!stack.empty()) {
                unicode_skip = stack.back().unicode_skip;
                ignorable = stack.back().ignorable;
                stack.pop_back();
            }
            break;
        case RtfToken::Kind::Symbol:
            pending_skip = 0;
            if (token.character == u'~') {
                if (!ignorable)
                    out.append(QChar(0x00A0));
            } else if (token.character == u'{' || token.character == u'}' || token.character == u'\\') {
                if (!ignorable)
                    out.append(QChar(static_cast<char16_t>(token.character)));
            } else if (token.character == u'*') {
                ignorable = true;
            }
            break;
        case RtfToken::Kind::Word: {
            pending_skip = 0;
            const AsciiWord word(token.word);
            if (word.view == "ansicpg" && token.has_argument) {
                const qint64 page = token.argument;
                const char16_t* table = page > 0 && page < 100000 ? single_byte_table(static_cast<unsigned>(page)) : nullptr;
                code_page = table ? table : WINDOWS_1252_HIGH;
            }
            if (destinations().count(word.view)) {
                ignorable = true;
            } else if (ignorable) {
                // nothing inside a destination
            } else if (const auto found = special.find(word.view); found != special.end()) {
                out.append(QString::fromUtf16(found->second.data(), static_cast<int>(found->second.size())));
            } else if (word.view == "uc" && token.has_argument) {
                unicode_skip = token.argument;
            } else if (word.view == "u" && token.has_argument) {
                append_code_point(out, token.argument < 0 ? token.argument + 65536 : token.argument);
                pending_skip = unicode_skip;
            }
            break;
        }
        case RtfToken::Kind::Hex:
            if (pending_skip > 0) {
                --pending_skip;
            } else if (!ignorable) {
                const char16_t unit = token.hex < 0x80 ? char16_t(token.hex) : code_page[token.hex - 0x80];
                // A byte the code page leaves undefined keeps its own value.
                out.append(QChar(unit ? unit : char16_t(token.hex)));
            }
            break;
        case RtfToken::Kind::LineBreak:
            break;
        case RtfToken::Kind::Char:
            if (pending_skip > 0) {
                --pending_skip;
            } else if (!ignorable) {
                append_code_point(out, token.character);
            }
            break;
        }
    }
    return out;
}

}  // namespace korval
