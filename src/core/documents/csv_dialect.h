#pragma once
// CSV files of unknown origin: guessing the field separator from a sample of the text, and reading
// records with that separator (double-quote quoting, a doubled quote inside quotes is a quote, line
// breaks inside quotes belong to the field).

#include <QChar>
#include <QString>
#include <QStringView>
#include <QStringList>

#include <cstddef>
#include <functional>
#include <limits>
#include <optional>
#include <vector>

namespace korval {

struct CsvDialect {
    QChar delimiter = QLatin1Char(',');
    QChar quote = QLatin1Char('"');
    bool operator==(const CsvDialect&) const = default;
};

// How much of a file's text the separator is guessed from when a caller has no reason to choose.
inline constexpr qsizetype CSV_SNIFF_SAMPLE = 4096;

// The separator among ",", tab, ";", "|" and ":" that splits the sample's lines most consistently
// (the same count outside quotes on as many lines as the first line has, which must have one);
// on a tie the earlier one of that list. `complete` false means the sample was cut from a longer
// text, so its last line is left out when there are others. Absent when no candidate occurs in the
// first line (a file of one column).
std::optional<CsvDialect> sniff_csv_dialect(const QString& sample, bool complete = true);

// Records of text handed over in pieces (blocks of a large file): the state of a record, a field or a
// quoting carries over from one piece to the next.
class CsvRecordParser {
public:
    explicit CsvRecordParser(CsvDialect dialect);
    // Hands on each record the text completes; `on_record` may take the fields and returns false to stop
    // (feed then returns false).
    bool feed(QStringView text, const std::function<bool(QStringList& record)>& on_record);
    // The text ended: the last record, when the text did not end with a line break.
    void finish(const std::function<bool(QStringList& record)>& on_record);

private:
    void end_field();
    bool end_record(const std::function<bool(QStringList&)>& on_record);

    CsvDialect m_dialect;
    QStringList m_record;
    QString m_field;
    bool m_in_record = false;      // something of this line has been read
    bool m_at_field_start = true;  // a quote opens quoting only here
    bool m_quoted = false;
    bool m_quote_pending = false;  // a quote inside quotes, its meaning known with the next character
    bool m_after_cr = false;       // a line feed right after a carriage return ends no other record
};

// The records of the text, at most `max_records` of them. A trailing line break ends the last record
// without starting another; an empty line is a record without fields.
std::vector<QStringList> parse_csv(const QString& text, const CsvDialect& dialect,
                                   std::size_t max_records = std::numeric_limits<std::size_t>::max());

}  // namespace korval
