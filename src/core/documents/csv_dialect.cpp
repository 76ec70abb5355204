/*
 * Guesses a CSV separator from a sample and reads records from text given whole or in pieces.
 * sniff_csv_dialect splits the sample into non-blank lines outside quotes, then counts each
 * candidate separator per line against the first line's count. CsvRecordParser is a
 * character-by-character state machine whose flags persist between feed calls, so a quoted field
 * or a "\r\n" may straddle two pieces; finish flushes the last record. parse_csv runs one parser
 * over a whole string and stops at a record limit.
 */
#include "documents/csv_dialect.h"

#include <array>

namespace korval {

namespace {

// In order of preference when two separators split the sample equally well. A blank is no
// candidate: a one-column header with blanks in it would be split.
constexpr std::array<char16_t, 5> CANDIDATES{u',', u'\t', u';', u'|', u':'};

// The sample's lines that hold anything, split at line breaks outside quotes.
QStringList sample_lines(const QString& sample, QChar quote) {
    QStringList lines;
    QString line;
    bool quoted = false;
    for (qsizetype i = 0; i < sample.size(); ++i) {
        const QChar c = sample.at(i);
        // A doubled quote toggles twice, leaving the quoting state unchanged.
        if (c == quote) quoted = !quoted;
        // "\r\n" leaves an empty line between the two characters; the blank check drops it.
        if (!quoted && (c == QLatin1Char('\n') || c == QLatin1Char('\r'))) {
            if (!line.trimmed().isEmpty()) lines.push_back(line);
            line.clear();
            continue;
        }
        line += c;
    }
    if (!line.trimmed().isEmpty()) lines.push_back(line);
    return lines;
}

int count_outside_quotes(const QString& line, QChar delimiter, QChar quote) {
    int count = 0;
    bool quoted = false;
    for (const QChar c : line) {
        if (c == quote) quoted = !quoted;
        else if (!quoted && c == delimiter) ++count;
    }
    return count;
}

}  // namespace

std::optional<CsvDialect> sniff_csv_dialect(const QString& sample, bool complete) {
    const QChar quote = QLatin1Char('"');
    QStringList lines = sample_lines(sample, quote);
    // A cut sample may end mid-line, so that line's count would mislead.
    if (!complete && lines.size() > 1) lines.removeLast();
    if (lines.isEmpty()) return std::nullopt;

    std::optional<CsvDialect> best;
    int best_consistent = 0;
    for (const char16_t candidate : CANDIDATES) {
        const QChar delimiter(candidate);
        const int expected = count_outside_quotes(lines.front(), delimiter, quote);
        // The first line sets the expected count; a candidate absent from it is never chosen.
        if (expected == 0) continue;
        int consistent = 0;
        for (const QString& line : lines)
            if (count_outside_quotes(line, delimiter, quote) == expected) ++consistent;
        // Strict ">" keeps the earlier candidate on a tie. Lines "a;b,c", "1;2", "3;4": comma
        // scores 1, semicolon 3, so ";" wins.
        if (consistent > best_consistent) {
            best_consistent = consistent;
            best = CsvDialect{delimiter, quote};
        }
    }
    return best;
}

CsvRecordParser::CsvRecordParser(CsvDialect dialect) : m_dialect(dialect) {}

void CsvRecordParser::end_field() {
    m_record << m_field;
    m_field.clear();
}

bool CsvRecordParser::end_record(const std::function<bool(QStringList&)>& on_record) {
    // On an empty line nothing was read, so no field is added and the record has no fields.
    if (m_in_record) end_field();
    m_in_record = false;
    m_at_field_start = true;
    // The callback may move the fields out; the record is reset afterwards either way.
    const bool more = on_record(m_record);
    m_record = QStringList();
    return more;
}

bool CsvRecordParser::feed(QStringView text, const std::function<bool(QStringList&)>& on_record) {
    for (const QChar c : text) {
        // The character after a quote inside quotes decides: another quote is a literal quote,
        // anything else closes the quoting and is then handled as unquoted.
        if (m_quote_pending) {
            // A quote inside quotes: doubled it is one quote, else it closed the quoting.
            m_quote_pending = false;
            if (c == m_dialect.quote) {
                m_field += c;
                continue;
            }
            m_quoted = false;
        }
        if (m_quoted) {
            if (c == m_dialect.quote)
                m_quote_pending = true;
            else
                m_field += c;
            continue;
        }
        // The flag is cleared for every unquoted character, so only a line feed directly after
        // "\r" is skipped.
        const bool after_cr = m_after_cr;
        m_after_cr = false;
        if (c == m_dialect.delimiter) {
            end_field();
            m_in_record = true;
            m_at_field_start = true;
        } else if (c == QLatin1Char('\r')) {
            m_after_cr = true;
            if (!end_record(on_record)) return false;
        } else if (c == QLatin1Char('\n')) {
            if (!after_cr && !end_record(on_record)) return false;  // "\r\n" ends one record
        } else if (c == m_dialect.quote && m_at_field_start) {
            m_quoted = true;
            m_in_record = true;
            m_at_field_start = false;
        } else {
            m_field += c;
            m_in_record = true;
            m_at_field_start = false;
        }
    }
    return true;
}

void CsvRecordParser::finish(const std::function<bool(QStringList&)>& on_record) {
    // A quote that was the text's last character closes the quoting.
    if (m_quote_pending) {
        m_quote_pending = false;
        m_quoted = false;
    }
    // An unclosed quoted field at the end still yields its record.
    if (m_in_record || m_quoted) end_record(on_record);
    m_quoted = false;
}

std::vector<QStringList> parse_csv(const QString& text, const CsvDialect& dialect, std::size_t max_records) {
    std::vector<QStringList> records;
    // With no records wanted, the text is not parsed at all.
    if (max_records == 0) return records;
    CsvRecordParser parser(dialect);
    const auto keep = [&](QStringList& record) {
        records.push_back(std::move(record));
        // Returning false at the limit stops feed, and finish is then skipped, so no extra record
        // is appended.
        return records.size() < max_records;
    };
    if (parser.feed(text, keep)) parser.finish(keep);
    return records;
}

}  // namespace korval
