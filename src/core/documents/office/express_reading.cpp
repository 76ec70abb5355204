/*
 * Reads tabular documents that list objects by type into an ExpressReading, or gives an empty one
 * when the document lacks that shape. document_express_reading picks the workbook or CSV reader by
 * suffix and content. Both readers take the first row as a header and find the column whose header
 * contains TYPE_HEADER. For each later row, they hand the type in that column and the value in the
 * next column to a ReadingBuilder. The builder keeps types and values in first-met order, with
 * hashes of their indices for lookup.
 */
#include "documents/office/express_reading.h"

#include "app_shell/logger.h"
#include "documents/csv_dialect.h"
#include "documents/document_error.h"
#include "documents/encodings.h"
#include "documents/office/workbook.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <algorithm>

#include <optional>

namespace korval {

namespace {

const QString TYPE_HEADER = QStringLiteral("вид объекта");

// Builds the result keeping first-met order of types and values.
class ReadingBuilder {
public:
    // Appends value to its type's list and position to the value's list, so duplicates are kept: a
    // value seen twice appears twice, with two positions. The hashes store vector indices, so
    // entries must never be removed or reordered.
    void add(const QString& type, const QString& value, ExpressPosition position) {
        auto type_at = m_type_index.constFind(type);
        if (type_at == m_type_index.constEnd()) {
            type_at = m_type_index.insert(type, static_cast<int>(m_result.data.size()));
            m_result.data.emplace_back(type, QStringList());
        }
        m_result.data[static_cast<size_t>(*type_at)].second << value;
        auto value_at = m_value_index.constFind(value);
        if (value_at == m_value_index.constEnd()) {
            value_at = m_value_index.insert(value, static_cast<int>(m_result.positions.size()));
            m_result.positions.emplace_back(value, std::vector<ExpressPosition>());
        }
        m_result.positions[static_cast<size_t>(*value_at)].second.push_back(position);
    }
    ExpressReading take() { return std::move(m_result); }

private:
    ExpressReading m_result;
    QHash<QString, int> m_type_index;
    QHash<QString, int> m_value_index;
};

// Matches by containment after trimming and lowercasing, so a header such as " Вид объекта (код)"
// counts. The first matching column wins, and -1 means none matched.
int type_column(const QStringList& header) {
    for (int i = 0; i < header.size(); ++i)
        if (header.at(i).trimmed().toLower().contains(TYPE_HEADER)) return i;
    return -1;
}

// An unset callback knows no type, so without is_known_type nothing is read.
bool known(const ExpressTypes& types, const QString& type) {
    return types.is_known_type && types.is_known_type(type);
}

// The opposite default: an unset callback enables every type.
bool enabled(const ExpressTypes& types, const QString& type) {
    return !types.is_parsing_enabled || types.is_parsing_enabled(type);
}

void log_elapsed(const QElapsedTimer& timer) {
    log().info("Read express in " + QString::number(timer.elapsed() / 1000.0, 'f', 2).toStdString() + " s.");
}

ExpressReading read_workbook(const QString& path, const ExpressTypes& types, const TextOptions& options) {
    log().info("Express reading of special document (Excel)");
    ReadingBuilder builder;
    try {
        const auto reader = open_workbook(path, options);
        for (int sheet = 0; sheet < reader->sheet_count(); ++sheet) {
            int column = -1;
            bool header = true;
            reader->read_sheet(sheet, [&](int row, const std::vector<Cell>& cells) {
                if (header) {
                    header = false;
                    QStringList names;
                    for (const Cell& cell : cells) names << cell_value_text(cell);
                    column = type_column(names);
                    return column >= 0;  // a sheet without the type column is skipped
                }
                // Rows too short to hold both the type and the value column are passed over; with
                // the type in column 2, a row needs at least four cells.
                if (static_cast<size_t>(column) + 1 >= cells.size()) return true;
                const QString type = cell_value_text(cells[static_cast<size_t>(column)]).trimmed();
                // Workbooks also honour the parsing flag; the CSV reader checks only whether the
                // type is known.
                if (!known(types, type) || !enabled(types, type)) return true;
                const QString value = cell_value_text(cells[static_cast<size_t>(column) + 1]);
                if (!value.isEmpty()) builder.add(type, value, ExpressPosition{sheet, row});
                return true;
            });
        }
    } catch (const std::exception& error) {
        log().error(percent_format("Error express reading document %s: %s", {path.toStdString(), error.what()}));
        return {};
    }
    return builder.take();
}

// Read in blocks and parsed as it comes: a large CSV file is never held whole, and one without the type
// column is put down after its first line.
constexpr qint64 CSV_BLOCK_SIZE = qint64{4} << 20;

ExpressReading read_csv(const QString& path, const ExpressTypes& types, const TextOptions& options) {
    log().info("Express reading of special document (CSV)");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw DocumentError("cannot open file: " + file.errorString().toStdString());
    // Fixed dialect of ';' separators and '"' quotes, the same as parse_semicolon_csv.
    CsvRecordParser parser(CsvDialect{QLatin1Char(';'), QLatin1Char('"')});
    ReadingBuilder builder;
    int column = -1;
    int row = 0;
    // row counts the records fed, so the header is record 0; after the increment, row - 1 is a
    // data record's index in the file.
    const auto on_record = [&](QStringList& fields) {
        if (row++ == 0) {
            column = type_column(fields);
            return column >= 0;
        }
        if (column + 1 >= fields.size()) return true;
        const QString type = fields.at(column).trimmed();
        if (!known(types, type)) return true;
        // An empty value names no object.
        const QString& value = fields.at(column + 1);
        if (!value.isEmpty()) builder.add(type, value, ExpressPosition{-1, row - 1});
        return true;
    };
    QByteArray buffer;
    while (true) {
        // Tops the buffer up to 4 MiB; bytes carried over from the previous pass stay at its
        // front.
        const qint64 wanted = CSV_BLOCK_SIZE - buffer.size();
        const QByteArray read = file.read(std::max<qint64>(wanted, 0));
        if (file.error() != QFileDevice::NoError)
            throw DocumentError("cannot read file: " + file.errorString().toStdString());
        buffer += read;
        // An empty read also counts as the end, so a file that never reports its end cannot loop
        // forever.
        const bool last = file.atEnd() || read.isEmpty();
        if (buffer.isEmpty()) break;
        // Before the last block, only the part up to text_block_end is decoded, and the rest is
        // carried into the next pass.
        const qsizetype end = last ? buffer.size() : text_block_end(buffer.constData(), buffer.size());
        // fromRawData decodes the span in place, without a copy. When the decoding chain gives no
        // text, the reading ends with an empty result.
        const std::optional<QString> text = decode_with_chain(QByteArray::fromRawData(buffer.constData(), end), options);
        if (!text) return {};
        buffer = buffer.mid(end);
        // feed returns false once the header callback rejects the file, so reading stops after the
        // first block.
        if (!parser.feed(*text, on_record)) break;  // no type column
        if (last) {
            parser.finish(on_record);
            break;
        }
    }
    // An empty file, or one whose header lacked the type column, gives an empty result.
    if (column < 0) return {};
    return builder.take();
}

}  // namespace

// Linear search over the types; nullptr when the type was never read.
const QStringList* ExpressReading::values(const QString& type) const {
    for (const auto& [name, list] : data)
        if (name == type) return &list;
    return nullptr;
}

// The same linear lookup, over values, for their positions.
const std::vector<ExpressPosition>* ExpressReading::positions_of(const QString& value) const {
    for (const auto& [name, list] : positions)
        if (name == value) return &list;
    return nullptr;
}

ExpressReading document_express_reading(const QString& path, const ExpressTypes& types, const TextOptions& options) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    const bool csv = suffix == QLatin1String("csv");
    // The suffix is compared case-insensitively; any other extension gives an empty result without
    // opening the file.
    if (!csv && suffix != QLatin1String("xls") && suffix != QLatin1String("xlsx")) return {};
    QElapsedTimer timer;
    timer.start();
    // The content decides: a workbook named ".csv" is a workbook, and a table kept as text under a
    // workbook's ending is opened as a one-sheet workbook.
    ExpressReading result = !csv || holds_workbook(path) ? read_workbook(path, types, options)
                                                         : read_csv(path, types, options);
    log_elapsed(timer);
    return result;
}

std::vector<QStringList> parse_semicolon_csv(const QString& text) {
    return parse_csv(text, CsvDialect{QLatin1Char(';'), QLatin1Char('"')});
}

}  // namespace korval
