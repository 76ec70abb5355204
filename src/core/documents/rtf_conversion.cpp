// The conversion of an RTF source into its document text (declared in rtf_text.h).
#include <vector>

#include "documents/rtf_fonts.h"
#include "documents/rtf_text.h"

namespace korval {

namespace {

// Real documents nest groups a few dozen deep. Deeper groups are not stacked one by one, so a file of
// nothing but braces costs no memory; they share the state saved where the limit was reached.
constexpr size_t MAX_STACKED_GROUPS = 4096;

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

class RtfConverter {
public:
    explicit RtfConverter(QStringView source) : m_scanner(source)
    {
        m_parts[BODY].reserve(static_cast<int>(std::min<qsizetype>(source.size(), 1 << 24)));
    }

    QString run()
    {
        RtfToken token;
        while (m_scanner.next(token)) {
            const bool after_star = m_after_star;
            m_after_star = false;
            switch (token.kind) {
            case RtfToken::Kind::Brace: brace(token.character == u'{'); break;
            case RtfToken::Kind::Symbol: symbol(token.character); break;
            case RtfToken::Kind::Word: word(token, after_star); break;
            case RtfToken::Kind::Hex: byte(token.hex, false); break;
            case RtfToken::Kind::LineBreak: break;  // line breaks of the source are not text
            case RtfToken::Kind::Char:
                if (token.character < 0x80 && m_lead >= 0)
                    byte(static_cast<int>(token.character), true);
                else
                    character(token.character);
                break;
            }
        }
        end_lead();
        // The body, then the other parts by kind, as Word documents are read.
        QString text = std::move(m_parts[BODY]);
        for (int part = BODY + 1; part < PARTS; ++part) {
            if (m_parts[part].isEmpty())
                continue;
            if (!text.isEmpty() && !text.endsWith(QLatin1Char('\n')))
                text += QLatin1Char('\n');
            text += m_parts[part];
        }
        return text;
    }

private:
    // What a group holds: text, nothing (a destination), font definitions, or the row properties of a
    // nested table (whose only text is the end of the row).
    enum class Kind : unsigned char { Text, Ignored, FontTable, NestedRow };
    // Where a group's text goes: the body, or one of the parts read after it.
    enum Part : unsigned char { BODY, HEADERS, FOOTERS, FOOTNOTES, ENDNOTES, COMMENTS, PARTS };
    struct Group {
        qint64 unicode_skip = 0;  // characters that stand in for each \u character (\uc)
        qint64 font = RtfFonts::NO_FONT;
        Kind kind = Kind::Text;
        Part part = BODY;
    };

    QString& out() { return m_parts[m_group.part]; }

    // The destination words whose text is read as a part of its own.
    static int part_of(std::string_view w)
    {
        if (w == "header" || w == "headerl" || w == "headerr" || w == "headerf")
            return HEADERS;
        if (w == "footer" || w == "footerl" || w == "footerr" || w == "footerf")
            return FOOTERS;
        if (w == "footnote")
            return FOOTNOTES;
        if (w == "annotation")
            return COMMENTS;
        return -1;
    }

    void brace(bool open)
    {
        m_pending_skip = 0;
        end_lead();
        if (open) {
            if (m_stack.size() < MAX_STACKED_GROUPS) {
                m_stack.push_back(m_group);
            } else {
                if (m_unstacked == 0)
                    m_state_at_limit = m_group;
                ++m_unstacked;
            }
        } else if (m_unstacked > 0) {
            --m_unstacked;
            m_group = m_state_at_limit;
        } else if (!m_stack.empty()) {  // an unmatched "}" is ignored
            // Each header, footer, note and comment ends its own line.
            const Part closed = m_group.part;
            m_group = m_stack.back();
            m_stack.pop_back();
            QString& part = m_parts[closed];
            if (closed != m_group.part && !part.isEmpty() && !part.endsWith(QLatin1Char('\n')))
                part += QLatin1Char('\n');
        }
    }

    void symbol(char32_t c)
    {
        m_pending_skip = 0;
        if (m_lead >= 0 && (c == u'\\' || c == u'{' || c == u'}')) {
            byte(static_cast<int>(c), true);  // an escaped trail byte of a two-byte character
            return;
        }
        end_lead();
        if (c == u'*') {
            m_group.kind = Kind::Ignored;
            m_after_star = true;
            return;
        }
        if (m_group.kind != Kind::Text)
            return;
        if (c == u'~')
            out().append(QChar(0x00A0));
        else if (c == u'_')
            out().append(QLatin1Char('-'));  // non-breaking hyphen, as in phone numbers
        else if (c == u'{' || c == u'}' || c == u'\\')
            out().append(QChar(static_cast<char16_t>(c)));
    }

    void word(const RtfToken& token, bool after_star)
    {
        m_pending_skip = 0;
        end_lead();
        const RtfWord ascii(token.word);
        const std::string_view w = ascii.view();
        const bool has = token.has_argument;
        const qint64 argument = token.argument;

        if (w == "bin") {
            // Raw bytes, possibly braces and backslashes among them: never read as RTF.
            if (has)
                m_scanner.skip(argument);
            return;
        }
        if (after_star && (w == "fldrslt" || w == "field")) {
            m_group.kind = m_stack.empty() || m_unstacked > 0 ? Kind::Text : m_stack.back().kind;
            return;
        }
        if (w == "nesttableprops") {
            m_group.kind = Kind::NestedRow;
            return;
        }
        if (w == "fonttbl") {
            m_group.kind = Kind::FontTable;
            return;
        }
        if (const int part = part_of(w); part >= 0 && !m_stack.empty() && m_unstacked == 0) {
            // Read as Word documents are: after the body, unless the group holding it is not text.
            if (m_stack.back().kind == Kind::Text) {
                m_group.kind = Kind::Text;
                m_group.part = static_cast<Part>(part);
            } else {
                m_group.kind = Kind::Ignored;
            }
            return;
        }
        if (w == "ftnalt" && m_group.part == FOOTNOTES) {
            m_group.part = ENDNOTES;
            return;
        }
        if (w == "shptxt" && !m_stack.empty() && m_unstacked == 0) {
            // A text box's text stands where the shape is anchored, as in Word's own text.
            m_group.kind = Kind::Text;
            return;
        }
        if (is_rtf_destination(w)) {
            m_group.kind = Kind::Ignored;
            return;
        }
        document_word(w, has, argument);
        switch (m_group.kind) {
        case Kind::FontTable:
            if (!has)
                break;
            if (w == "f")
                m_fonts.define(argument);
            else if (w == "fcharset")
                m_fonts.set_charset(argument);
            else if (w == "cpg")
                m_fonts.set_code_page(argument);
            break;
        case Kind::NestedRow:
            if (w == "nestrow")
                end_row();
            break;
        case Kind::Ignored:
            break;
        case Kind::Text:
            text_word(w, has, argument);
            break;
        }
    }

    // Words that describe the whole document, wherever they stand.
    void document_word(std::string_view w, bool has, qint64 argument)
    {
        if (w == "ansicpg" && has)
            m_fonts.set_document_code_page(argument);
        else if (w == "pc")
            m_fonts.set_document_code_page(437);
        else if (w == "pca")
            m_fonts.set_document_code_page(850);
        else if (w == "mac")
            m_fonts.set_document_code_page(10000);
        else if (w == "deff" && has)
            m_fonts.set_default_font(argument);
    }

    void text_word(std::string_view w, bool has, qint64 argument)
    {
        if (const std::u16string_view special = rtf_special_chars(w); !special.empty()) {
            out().append(reinterpret_cast<const QChar*>(special.data()), static_cast<int>(special.size()));
        } else if (w == "cell" || w == "nestcell") {
            out().append(QLatin1Char('\t'));
            m_cell_end[m_group.part] = out().size();
        } else if (w == "row" || w == "nestrow") {
            end_row();
        } else if (w == "uc" && has) {
            m_group.unicode_skip = argument;
        } else if (w == "u" && has) {
            append_code_point(out(), argument < 0 ? argument + 65536 : argument);
            m_pending_skip = m_group.unicode_skip;
        } else if (w == "f" && has) {
            m_group.font = argument;
        } else if (w == "plain") {
            m_group.font = RtfFonts::NO_FONT;
        }
    }

    // The tab that ended the row's last cell becomes the line feed that ends the row.
    void end_row()
    {
        QString& text = out();
        const qsizetype cell_end = m_cell_end[m_group.part];
        if (cell_end == text.size() && cell_end > 0)
            text[text.size() - 1] = QLatin1Char('\n');
        else
            out().append(QLatin1Char('\n'));
    }

    // An escaped byte, or (as a trail byte) a plain character that completes a two-byte character.
    void byte(int value, bool trail_only)
    {
        if (m_pending_skip > 0) {
            --m_pending_skip;
            return;
        }
        if (m_group.kind != Kind::Text)
            return;
        const auto b = static_cast<unsigned char>(value);
        if (m_lead >= 0) {
            m_lead_decoder->append_pair(out(), static_cast<unsigned char>(m_lead), b);
            m_lead = -1;
            return;
        }
        if (trail_only) {
            character(static_cast<char32_t>(value));
            return;
        }
        const CodePageDecoder& decoder = m_fonts.decoder(m_group.font);
        if (decoder.is_lead_byte(b)) {
            m_lead = b;
            m_lead_decoder = &decoder;
            return;
        }
        out().append(QChar(decoder.character(b)));
    }

    void character(char32_t c)
    {
        if (m_pending_skip > 0) {
            --m_pending_skip;
            return;
        }
        end_lead();
        if (m_group.kind == Kind::Text)
            append_code_point(out(), c);
    }

    // A lead byte that no trail byte followed.
    void end_lead()
    {
        if (m_lead < 0)
            return;
        m_lead = -1;
        out().append(QChar(QChar::ReplacementCharacter));
    }

    RtfScanner m_scanner;
    RtfFonts m_fonts;
    QString m_parts[PARTS];
    std::vector<Group> m_stack;
    Group m_group;
    size_t m_unstacked = 0;  // groups open beyond the stack's limit
    Group m_state_at_limit;
    qint64 m_pending_skip = 0;
    bool m_after_star = false;
    qsizetype m_cell_end[PARTS] = {-1, -1, -1, -1, -1, -1};  // where the last cell's tab ended each part
    int m_lead = -1;            // a lead byte waiting for its trail
    const CodePageDecoder* m_lead_decoder = nullptr;
};

}  // namespace

QString rtf_to_text(QStringView source)
{
    return RtfConverter(source).run();
}

}  // namespace korval
