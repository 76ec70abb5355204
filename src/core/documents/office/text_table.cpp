/*
 * Turns web pages and delimited text saved by spreadsheet programs into rows of strings, and
 * serves them as a one-sheet WorkbookReader. html_rows scans the markup by hand: append_text
 * decodes entities, collapsed squeezes white space, and rows are cut at tr, cells at td and th,
 * and one-cell rows at block tags outside cells. looks_like_html and html_charset inspect a file's
 * first bytes, and text_table_reader wraps the rows in TextTableReader.
 */
#include "documents/office/text_table.h"

#include "documents/document_error.h"

#include <QRegularExpression>

#include <utility>

namespace korval {

namespace {

class TextTableReader final : public WorkbookReader {
public:
    TextTableReader(QString name, std::vector<QStringList> rows) : m_name(std::move(name)), m_rows(std::move(rows)) {}

    int sheet_count() const override { return 1; }
    QString sheet_name(int) const override { return m_name; }
    void read_sheet(int sheet, const std::function<bool(int, const std::vector<Cell>&)>& on_row) override {
        if (sheet != 0) throw DocumentError("no such sheet");
        // The rectangle up to the last row and column holding text, as for every workbook.
        int last_row = -1;
        int width = 0;
        for (int r = 0; r < static_cast<int>(m_rows.size()); ++r) {
            // Trailing empty strings do not count, so trailing blank rows are never emitted, while
            // blank rows between filled ones come out as all-empty rows.
            int used = m_rows[r].size();
            while (used > 0 && m_rows[r].at(used - 1).isEmpty()) --used;
            if (used > 0) last_row = r;
            width = std::max(width, used);
        }
        // Each row charges its full width to the budget, which throws DocumentError once the
        // sheet's total passes the limit.
        SheetCellBudget budget;
        std::vector<Cell> cells;
        for (int r = 0; r <= last_row; ++r) {
            budget.spend(static_cast<std::uint64_t>(width));
            // Every row handed to on_row has exactly width cells, with unfilled ones left as
            // Cell{}; on_row returning false stops reading.
            cells.assign(static_cast<size_t>(width), Cell{});
            for (int c = 0; c < std::min(width, static_cast<int>(m_rows[r].size())); ++c)
                if (!m_rows[r].at(c).isEmpty()) cells[static_cast<size_t>(c)] = text_cell(m_rows[r].at(c));
            if (!on_row(r, cells)) return;
        }
    }

private:
    QString m_name;
    std::vector<QStringList> m_rows;
};

// Named entities of office exports and of hand-written pages; others stay as written.
QString named_entity(QStringView name) {
    static const std::pair<const char*, char16_t> entities[] = {
        {"amp", u'&'},        {"lt", u'<'},         {"gt", u'>'},         {"quot", u'"'},
        {"apos", u'\''},      {"nbsp", u'\u00A0'},  {"laquo", u'\u00AB'}, {"raquo", u'\u00BB'},
        {"ndash", u'\u2013'}, {"mdash", u'\u2014'}, {"hellip", u'\u2026'}, {"copy", u'\u00A9'},
        {"reg", u'\u00AE'},   {"deg", u'\u00B0'},   {"shy", u'\u00AD'},   {"euro", u'\u20AC'},
        {"bull", u'\u2022'},  {"ldquo", u'\u201C'}, {"rdquo", u'\u201D'}, {"lsquo", u'\u2018'},
        {"rsquo", u'\u2019'}, {"sect", u'\u00A7'},  {"numero", u'\u2116'}, {"times", u'\u00D7'},
    };
    // An unknown name yields an empty string, which append_text takes as a sign to keep the entity
    // as written.
    for (const auto& [entity, character] : entities)
        if (name == QLatin1String(entity)) return QString(QChar(character));
    return {};
}

// Decodes the entities of a piece of text between tags.
void append_text(QString& out, QStringView text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != QLatin1Char('&')) {
            out += c;
            continue;
        }
        // The ';' must lie within 12 characters of the '&' ("&amp;" has end - i = 4). A longer or
        // unterminated sequence, such as a bare "&", is copied unchanged.
        const qsizetype end = text.indexOf(QLatin1Char(';'), i + 1);
        if (end < 0 || end - i > 12) {
            out += c;
            continue;
        }
        const QStringView name = text.mid(i + 1, end - i - 1);
        QString decoded;
        if (name.startsWith(QLatin1Char('#'))) {
            bool ok = false;
            const bool hex = name.size() > 1 && (name[1] == QLatin1Char('x') || name[1] == QLatin1Char('X'));
            const uint code = (hex ? name.mid(2) : name.mid(1)).toUInt(&ok, hex ? 16 : 10);
            // Zero, surrogates and values beyond Unicode decode to nothing and stay literal;
            // "&#x41;" and "&#65;" both give "A".
            if (ok && code > 0 && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF)) {
                const char32_t point = code;
                decoded = QString::fromUcs4(&point, 1);
            }
        } else {
            decoded = named_entity(name);
        }
        if (decoded.isEmpty()) {
            out += c;
            continue;
        }
        out += decoded;
        i = end;
    }
}

// Runs of white space become one blank, and leading and trailing white space vanish: "  a \n b "
// gives "a b".
QString collapsed(const QString& text) {
    QString out;
    out.reserve(text.size());
    bool space = false;
    for (const QChar c : text) {
        // A no-break space is kept as a blank, like the browsers show it.
        if (c.isSpace()) {
            space = true;
            continue;
        }
        if (space && !out.isEmpty()) out += QLatin1Char(' ');
        space = false;
        out += c;
    }
    return out;
}

bool is_block_tag(QStringView name) {
    static const char* const blocks[] = {"p",  "div", "br", "h1", "h2",    "h3",     "h4",    "h5",  "h6",
                                         "li", "ul",  "ol", "dt", "dd",    "title",  "table", "pre", "hr",
                                         "tbody", "thead", "tfoot", "caption", "blockquote", "section", "article"};
    for (const char* block : blocks)
        if (name == QLatin1String(block)) return true;
    return false;
}

}  // namespace

std::vector<QStringList> html_rows(const QString& html) {
    std::vector<QStringList> rows;
    QStringList row;       // the table row being read
    QString piece;         // the text of the cell or block being read
    bool in_cell = false;  // inside <td> or <th>
    int tables = 0;

    // Inside a cell the text is appended even when it is empty, which keeps columns aligned;
    // outside a cell only non-empty text becomes a one-cell row.
    const auto end_piece = [&] {
        const QString text = collapsed(piece);
        piece.clear();
        if (in_cell) {
            row << text;
        } else if (!text.isEmpty()) {
            rows.push_back(QStringList{text});
        }
    };
    const auto end_row = [&] {
        if (in_cell) end_piece();
        in_cell = false;
        if (!row.isEmpty()) rows.push_back(std::move(row));
        row = QStringList();
    };

    const QStringView text(html);
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype open = text.indexOf(QLatin1Char('<'), i);
        append_text(piece, text.mid(i, (open < 0 ? text.size() : open) - i));
        if (open < 0) break;
        if (text.mid(open, 4) == QLatin1String("<!--")) {
            const qsizetype close = text.indexOf(QLatin1String("-->"), open + 4);
            i = close < 0 ? text.size() : close + 3;
            continue;
        }
        const qsizetype close = text.indexOf(QLatin1Char('>'), open + 1);
        if (close < 0) break;
        qsizetype n = open + 1;
        const bool closing = n < close && text[n] == QLatin1Char('/');
        if (closing) ++n;
        qsizetype name_end = n;
        // The name is the letters, digits and ':' after an optional '/', lower-cased; for
        // "<!DOCTYPE html>" it is empty, and the tag has no effect.
        while (name_end < close && (text[name_end].isLetterOrNumber() || text[name_end] == QLatin1Char(':')))
            ++name_end;
        const QString name = text.mid(n, name_end - n).toString().toLower();
        i = close + 1;
        if (!closing && (name == QLatin1String("script") || name == QLatin1String("style"))) {
            // The content up to the closing tag is skipped case-insensitively, and that tag is
            // then read as an ordinary one with no effect. If there is no closing tag, the rest of
            // the text is dropped.
            const qsizetype end = html.indexOf(QLatin1String("</") + name, i, Qt::CaseInsensitive);
            i = end < 0 ? text.size() : end;
            continue;
        }
        if (name == QLatin1String("table")) {
            tables += closing ? -1 : 1;
            if (tables < 0) tables = 0;
        }
        if (name == QLatin1String("tr")) {
            end_row();
        } else if (name == QLatin1String("td") || name == QLatin1String("th")) {
            end_piece();  // the cell before, or text met outside any cell
            // After a closing td, text up to the next cell is collected outside any cell, and the
            // next td or th emits it as its own row when it is not blank.
            in_cell = !closing;
        } else if (is_block_tag(name)) {
            // An opening table ends any open row. Inside a cell, a block tag only adds a
            // separating blank; outside one, it ends the current text block.
            if (name == QLatin1String("table") && !closing) end_row();
            if (in_cell) {
                piece += QLatin1Char(' ');
            } else {
                if (name == QLatin1String("table")) end_row();
                end_piece();
            }
        }
    }
    // The last row is flushed first, then any text that followed outside cells.
    end_row();
    end_piece();
    return rows;
}

QString html_charset(const QByteArray& head) {
    // The head is read as Latin-1, so no charset has to be known beforehand. The pattern captures
    // the ASCII name after "charset=", which matches both <meta charset> and a content type.
    static const QRegularExpression charset(QStringLiteral("<meta[^>]*charset\\s*=\\s*[\"']?([A-Za-z0-9_.:-]+)"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = charset.match(QString::fromLatin1(head));
    return match.hasMatch() ? match.captured(1) : QString();
}

bool looks_like_html(const QByteArray& head) {
    // A UTF-8 byte order mark and leading white space are skipped. "<!doctype html" and "<table"
    // must begin the text, while "<html" and "<body" may appear anywhere in the head.
    int start = head.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (start < head.size() && QChar::isSpace(static_cast<unsigned char>(head[start]))) ++start;
    if (start >= head.size() || head[start] != '<') return false;
    const QByteArray lower = head.mid(start).toLower();
    return lower.startsWith("<!doctype html") || lower.contains("<html") || lower.startsWith("<table")
        || lower.contains("<body");
}

std::unique_ptr<WorkbookReader> text_table_reader(QString sheet_name, std::vector<QStringList> rows) {
    return std::make_unique<TextTableReader>(std::move(sheet_name), std::move(rows));
}

}  // namespace korval
