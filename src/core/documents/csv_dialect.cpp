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
        if (c == quote) quoted = !quoted;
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
    if (!complete && lines.size() > 1) lines.removeLast();
    if (lines.isEmpty()) return std::nullopt;

    std::optional<CsvDialect> best;
    int best_consistent = 0;
    for (const char16_t candidate : CANDIDATES) {
        const QChar delimiter(candidate);
        const int expected = count_outside_quotes(lines.front(), delimiter, quote);
        if (expected == 0) continue;
        int consistent = 0;
        for (const QString& line : lines)
            if (count_outside_quotes(line, delimiter, quote) == expected) ++consistent;
        if (consistent > best_consistent) {
            best_consistent = consistent;
            best = CsvDialect{delimiter, quote};
        }
    }
    return best;
}

std::vector<QStringList> parse_csv(const QString& text, const CsvDialect& dialect, std::size_t max_records) {
    std::vector<QStringList> records;
    if (max_records == 0) return records;
    QStringList record;
    QString field;
    bool in_record = false;      // something of this line has been read
    bool at_field_start = true;  // a quote opens quoting only here
    bool quoted = false;
    const qsizetype size = text.size();
    const auto end_field = [&] {
        record << field;
        field.clear();
    };
    const auto end_record = [&] {
        if (in_record) end_field();
        records.push_back(std::move(record));
        record = QStringList();
        in_record = false;
    };
    for (qsizetype i = 0; i < size && records.size() < max_records; ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c != dialect.quote) {
                field += c;
            } else if (i + 1 < size && text.at(i + 1) == dialect.quote) {
                field += c;
                ++i;
            } else {
                quoted = false;
            }
            continue;
        }
        if (c == dialect.delimiter) {
            end_field();
            in_record = true;
            at_field_start = true;
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            if (c == QLatin1Char('\r') && i + 1 < size && text.at(i + 1) == QLatin1Char('\n')) ++i;
            end_record();
            at_field_start = true;
        } else if (c == dialect.quote && at_field_start) {
            quoted = true;
            in_record = true;
            at_field_start = false;
        } else {
            field += c;
            in_record = true;
            at_field_start = false;
        }
    }
    if ((in_record || quoted) && records.size() < max_records) end_record();
    return records;
}

}  // namespace korval
