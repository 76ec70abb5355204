/*
 * Reads ".xlsx" workbooks. The constructor finds the workbook part through the package
 * relationships, then reads the sheet list, the 1904 flag, the cell styles and the shared strings,
 * and keeps them for every later sheet read. read_sheet makes two streaming passes over a sheet's
 * part. measure_sheet finds how far the values reach, and the second pass turns each <c> into a
 * Cell and hands rows to the callback in order, with empty rows for the ones the file skips. Rows
 * and columns take their number from the element's r attribute when it moves forward, otherwise
 * the previous number plus one, and both passes must number them alike.
 */
#include "documents/office/xlsx_reader.h"

#include "app_shell/logger.h"
#include "documents/document_error.h"
#include "documents/office/compound_file.h"
#include "documents/office/encrypted_package.h"
#include "documents/office/package_relationships.h"
#include "documents/office/zip_archive.h"

#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstdint>
#include <map>

namespace korval {

namespace {

// Caps on inflated part sizes. Sheets are streamed, so their cap bounds time, not memory.
constexpr std::int64_t SMALL_PART_LIMIT = std::int64_t{64} << 20;
// 256 MiB of inflated shared-string XML, 64 MiB for the workbook and styles parts and 4 GiB for a
// sheet.
constexpr std::int64_t SHARED_STRINGS_LIMIT = std::int64_t{256} << 20;
constexpr std::int64_t SHEET_LIMIT = std::int64_t{4} << 30;
// Excel's grid: columns A to XFD and rows 1 to 1048576, here used 0-based.
constexpr int MAX_COLUMNS = 16384;
constexpr int MAX_ROWS = 1048576;

// A capped ZipEntryDevice fails mid-part, which the parser reports as a premature end, so the
// device is checked first to give the size message instead. Parts read whole pass nullptr, since
// ZipArchive::read already throws its own size error.
[[noreturn]] void fail_xml(const QXmlStreamReader& xml, const QIODevice* device, const QString& part) {
    const auto* entry = dynamic_cast<const ZipEntryDevice*>(device);
    if (entry && entry->over_limit()) throw DocumentError("archive part is too large: " + part.toStdString());
    throw DocumentError("damaged XML in " + part.toStdString() + ": " + xml.errorString().toStdString());
}

// Relationship id -> relationship; a package without the part has none.
std::map<QString, PackageRelationship> read_relationships(const ZipArchive& zip, const QString& source_part) {
    // When two relationships share an id, the later one replaces the earlier.
    std::map<QString, PackageRelationship> result;
    for (PackageRelationship& relationship : read_package_relationships(zip, source_part))
        result[relationship.id] = std::move(relationship);
    return result;
}

// Returns the first match in id order, since the map is sorted by id.
const PackageRelationship* find_by_type(const std::map<QString, PackageRelationship>& relationships, QLatin1String type_suffix) {
    for (const auto& [id, relationship] : relationships)
        if (relationship.type.endsWith(type_suffix)) return &relationship;
    return nullptr;
}

// "_x000D_" and the like: characters XML cannot carry, escaped by the spreadsheet writer.
QString decode_escapes(QString text) {
    // Most strings carry no escape, so they are returned without a copy.
    if (!text.contains(QLatin1String("_x"))) return text;
    QString result;
    result.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        // An escape is exactly seven characters: '_', 'x', four hex digits and '_'. With "_x000D_"
        // at i, the digits are at i+2..i+5, the code is 13 and i skips to the closing '_'.
        if (text.at(i) == QLatin1Char('_') && i + 6 < text.size() && text.at(i + 1) == QLatin1Char('x') &&
            text.at(i + 6) == QLatin1Char('_')) {
            bool ok = false;
            // Non-hex digits leave ok false, and the text is then copied as it stands.
            const uint code = QStringView(text).mid(i + 2, 4).toUInt(&ok, 16);
            if (ok) {
                result += QChar(static_cast<char16_t>(code));
                i += 6;
                continue;
            }
        }
        result += text.at(i);
    }
    return result;
}

// Runs are never nested in a real file; a hostile one nests them to exhaust the stack.
constexpr int MAX_RUN_DEPTH = 16;

// The text of a string item (<si>, <is>): plain or rich-text runs, phonetic hints left out.
void collect_text(QXmlStreamReader& xml, QString& out, int depth = 0) {
    // Reads children until the current element's end tag, so the caller's reader is left on the
    // closing </si>, </is> or </r>.
    while (xml.readNextStartElement()) {
        const QStringView name = xml.name();
        if (name == QLatin1String("t")) {
            out += xml.readElementText();
        } else if (name == QLatin1String("r") && depth < MAX_RUN_DEPTH) {
            collect_text(xml, out, depth + 1);
        } else {
            xml.skipCurrentElement();
        }
    }
}

// "BC12" -> 54; -1 without letters, MAX_COLUMNS when beyond the last column.
int column_of(QStringView reference) {
    // Letters are read as base-26 digits with A = 1. "BC12": B gives 2, then 2*26 + 3 = 55,
    // returned as 54.
    int column = 0;
    int letters = 0;
    for (const QChar c : reference) {
        const char16_t u = c.toUpper().unicode();
        if (u < 'A' || u > 'Z') break;
        column = column * 26 + (u - 'A' + 1);
        // "XFD" gives 16384 and passes (column 16383), while "XFE" gives 16385 and returns
        // MAX_COLUMNS, which callers treat as out of range.
        if (++letters > 3 || column > MAX_COLUMNS) return MAX_COLUMNS;
    }
    // A reference with no letters, or none at all, returns -1. Callers then take the previous
    // column plus one.
    return letters == 0 ? -1 : column - 1;
}

double serial_of(const QDateTime& moment, bool date1904) {
    // With the 1900 epoch of 30.12.1899, 1.3.1900 is 61 days later, which is its serial.
    const QDate epoch = date1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
    double days = static_cast<double>(epoch.daysTo(moment.date()));
    // 1.1.1900 is 2 days after the epoch, so it gets serial 1. A time of 12:00 adds 0.5.
    if (!date1904 && days < 61) days -= 1;  // before the phantom 29.02.1900
    return days + moment.time().msecsSinceStartOfDay() / 86400000.0;
}

}  // namespace

// The relationships of the package root (empty source part) point to the workbook, with the usual
// path as fallback.
XlsxReader::XlsxReader(const QString& path) : m_zip(open_office_package(path)) {
    QString workbook_part = QStringLiteral("xl/workbook.xml");
    const auto package = read_relationships(*m_zip, QString());
    if (const PackageRelationship* office = find_by_type(package, QLatin1String("/officeDocument"))) workbook_part = office->target;
    if (!m_zip->contains(workbook_part)) throw DocumentError("the package holds no workbook");
    read_workbook(workbook_part);
}

XlsxReader::~XlsxReader() = default;

QString XlsxReader::sheet_name(int sheet) const {
    if (sheet < 0 || sheet >= sheet_count()) throw DocumentError("no such sheet");
    return m_sheets[static_cast<size_t>(sheet)].name;
}

QString XlsxReader::sheet_part(int sheet) const {
    if (sheet < 0 || sheet >= sheet_count()) throw DocumentError("no such sheet");
    return m_sheets[static_cast<size_t>(sheet)].part;
}

void XlsxReader::read_workbook(const QString& workbook_part) {
    const auto relationships = read_relationships(*m_zip, workbook_part);
    // Workbook and styles are read whole under the small cap. The shared strings and sheets are
    // streamed.
    QXmlStreamReader xml(m_zip->read(workbook_part, SMALL_PART_LIMIT));
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        const QXmlStreamAttributes attributes = xml.attributes();
        if (xml.name() == QLatin1String("workbookPr")) {
            const QStringView value = attributes.value(QLatin1String("date1904"));
            m_date1904 = value == QLatin1String("1") || value == QLatin1String("true");
        } else if (xml.name() == QLatin1String("sheet")) {
            QString id;
            // The relationship id is the sheet's namespaced "id" attribute. The plain sheetId is
            // not a namespaced attribute, so it is not taken.
            for (const QXmlStreamAttribute& attribute : attributes)
                if (attribute.name() == QLatin1String("id") && !attribute.namespaceUri().isEmpty())
                    id = attribute.value().toString();
            const auto found = relationships.find(id);
            // A sheet with no id, or an id the relationships lack, makes the whole workbook
            // unreadable.
            if (found == relationships.end()) throw DocumentError("a sheet of the workbook has no part");
            // Chart, dialog and macro sheets hold no cells.
            if (!found->second.type.endsWith(QLatin1String("/worksheet"))) continue;
            // Only worksheets are kept, so a sheet index counts worksheets only. A chart sheet
            // before a worksheet moves that worksheet down one index.
            m_sheets.push_back(Sheet{attributes.value(QLatin1String("name")).toString(), found->second.target});
        }
    }
    // Start elements are read until the reader ends, so a malformed part ends the loop and is
    // reported here.
    if (xml.hasError()) fail_xml(xml, nullptr, workbook_part);

    // Without a relationship, styles and shared strings are looked for beside the workbook part.
    // Without either part, no style is a date and no string index resolves.
    const QString directory = package_part_directory(workbook_part);
    const PackageRelationship* styles = find_by_type(relationships, QLatin1String("/styles"));
    const QString styles_part = styles ? styles->target : directory + QStringLiteral("styles.xml");
    if (m_zip->contains(styles_part)) read_styles(styles_part);
    const PackageRelationship* strings = find_by_type(relationships, QLatin1String("/sharedStrings"));
    const QString strings_part = strings ? strings->target : directory + QStringLiteral("sharedStrings.xml");
    if (m_zip->contains(strings_part)) read_shared_strings(strings_part);
}

void XlsxReader::read_styles(const QString& part) {
    QXmlStreamReader xml(m_zip->read(part, SMALL_PART_LIMIT));
    QHash<int, QString> custom_formats;
    std::vector<int> cell_formats;
    // cellStyleXfs holds <xf> elements too. The flag makes sure only those under cellXfs are
    // counted, since a cell's s attribute indexes cellXfs.
    bool in_cell_xfs = false;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const QStringView name = xml.name();
            if (name == QLatin1String("numFmt")) {
                custom_formats.insert(xml.attributes().value(QLatin1String("numFmtId")).toInt(),
                                      xml.attributes().value(QLatin1String("formatCode")).toString());
            } else if (name == QLatin1String("cellXfs")) {
                in_cell_xfs = true;
            } else if (in_cell_xfs && name == QLatin1String("xf")) {
                cell_formats.push_back(xml.attributes().value(QLatin1String("numFmtId")).toInt());
            }
        } else if (token == QXmlStreamReader::EndElement && xml.name() == QLatin1String("cellXfs")) {
            in_cell_xfs = false;
        }
    }
    if (xml.hasError()) fail_xml(xml, nullptr, part);
    m_date_styles.clear();
    // A custom numFmt wins over the built-in format of the same id. If xf 2 has numFmtId 14 and no
    // custom format 14 exists, style 2 is taken as a date by the built-in table.
    for (const int format : cell_formats) {
        const auto custom = custom_formats.constFind(format);
        m_date_styles.push_back(custom != custom_formats.constEnd() ? is_date_format_code(*custom)
                                                                    : is_builtin_date_format(format));
    }
}

void XlsxReader::read_shared_strings(const QString& part) {
    const auto device = m_zip->open(part, SHARED_STRINGS_LIMIT);
    QXmlStreamReader xml(device.get());
    qint64 bytes = 0;
    while (!xml.atEnd()) {
        // Each <si> is appended even when empty, so list positions stay equal to the indexes cells
        // use.
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != QLatin1String("si")) continue;
        QString text;
        collect_text(xml, text);
        add_shared_string(m_shared_strings, bytes, decode_escapes(std::move(text)));
    }
    if (xml.hasError()) fail_xml(xml, device.get(), part);
}

XlsxReader::Extent XlsxReader::measure_sheet(const QString& part) const {
    // Opens its own device, since each pass over a part needs a fresh inflating stream.
    const auto device = m_zip->open(part, SHEET_LIMIT);
    QXmlStreamReader xml(device.get());
    Extent extent;
    int column = -1;
    int row = -1;
    bool in_cell = false;
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::EndElement) {
            if (xml.name() == QLatin1String("c")) in_cell = false;
            continue;
        }
        if (token != QXmlStreamReader::StartElement) continue;
        const QStringView name = xml.name();
        if (name == QLatin1String("row")) {
            // Numbered as read_sheet numbers them.
            column = -1;
            bool ok = false;
            const int index = xml.attributes().value(QLatin1String("r")).toInt(&ok) - 1;
            // Rows are clamped to the last grid row, so an oversized r cannot push extent.rows
            // beyond MAX_ROWS.
            row = ok && index > row ? std::min(index, MAX_ROWS - 1) : std::min(row + 1, MAX_ROWS - 1);
        } else if (name == QLatin1String("c")) {
            const int at = column_of(xml.attributes().value(QLatin1String("r")));
            // A cell whose r does not move forward (missing, or repeating an earlier column) takes
            // the next column.
            column = at > column ? at : column + 1;
            in_cell = true;
        } else if (in_cell && (name == QLatin1String("v") || name == QLatin1String("is"))) {
            // A cell with a value; styled cells without one hold nothing.
            if (column < MAX_COLUMNS && row >= 0) {
                // Cells past the last grid column are ignored, so width never exceeds MAX_COLUMNS.
                extent.width = std::max(extent.width, column + 1);
                extent.rows = std::max(extent.rows, row + 1);
            }
        }
    }
    if (xml.hasError()) fail_xml(xml, device.get(), part);
    return extent;
}

void XlsxReader::read_sheet(int sheet,
                            const std::function<bool(int row_index, const std::vector<Cell>& cells)>& on_row) {
    const QString part = [&] {
        if (sheet < 0 || sheet >= sheet_count()) throw DocumentError("no such sheet");
        return m_sheets[static_cast<size_t>(sheet)].part;
    }();
    // What the sheet declares (<dimension>, styled cells far out) is no measure: a writer may declare
    // a million formatted rows around a table of ten.
    const Extent extent = measure_sheet(part);
    // A sheet with no value hands no row at all to the callback.
    if (extent.rows == 0) return;
    // Second pass over the same part, now reading cells.
    const auto device = m_zip->open(part, SHEET_LIMIT);
    QXmlStreamReader xml(device.get());

    // Rows padded to the width, unless the sheet is sparse (see workbook.h).
    const bool pad = static_cast<std::uint64_t>(extent.rows) * static_cast<std::uint64_t>(extent.width) <=
                     MAX_PADDED_CELLS;
    // The row given for skipped rows: width empty cells when padding, otherwise an empty vector.
    const std::vector<Cell> empty_row(pad ? static_cast<size_t>(extent.width) : 0);
    int last_row = -1;
    int dropped = 0;  // cells naming a shared string the workbook lacks
    std::vector<Cell> row;
    SheetCellBudget budget;

    const auto make_cell = [&](QStringView type, int style, bool has_value, QString value, bool has_inline,
                               QString inline_text) -> Cell {
        // An inline string's text comes from <is>, and from <v> when no <is> was present.
        if (type == QLatin1String("inlineStr")) return text_cell(decode_escapes(has_inline ? inline_text : value));
        if (!has_value) return Cell{};
        if (type == QLatin1String("s")) {
            bool ok = false;
            const int index = value.trimmed().toInt(&ok);
            // With five shared strings, t="s" and v="7" gives an empty cell and counts as dropped.
            if (!ok || index < 0 || index >= m_shared_strings.size()) {
                ++dropped;
                return Cell{};
            }
            return text_cell(m_shared_strings.at(index));
        }
        if (type == QLatin1String("str")) return text_cell(decode_escapes(value));
        if (type == QLatin1String("b")) return boolean_cell(value.trimmed() == QLatin1String("1") ||
                                                            value.trimmed() == QLatin1String("true"));
        if (type == QLatin1String("e")) return error_cell(value);
        if (type == QLatin1String("d")) {
            // An ISO date that does not parse is kept as the raw text.
            const QDateTime moment = QDateTime::fromString(value.trimmed(), Qt::ISODate);
            return moment.isValid() ? date_cell(serial_of(moment, m_date1904), m_date1904) : text_cell(value);
        }
        bool ok = false;
        const double number = value.trimmed().toDouble(&ok);
        if (!ok) return text_cell(value);
        // A number is a date only when its style index falls inside the cellXfs list and that
        // entry's format is a date format.
        const bool is_date = style >= 0 && static_cast<size_t>(style) < m_date_styles.size() &&
                             m_date_styles[static_cast<size_t>(style)];
        return is_date ? date_cell(number, m_date1904) : number_cell(number);
    };
    // Reports the dropped count once, whether the read ends at the sheet's end or when the
    // callback stops it.
    const auto log_dropped = [&] {
        if (dropped > 0)
            log().warning(percent_format("Shared string index out of range in %s: %s cells left empty",
                                         {part.toStdString(), std::to_string(dropped)}));
    };

    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != QLatin1String("row")) continue;
        bool ok = false;
        // The same numbering as measure_sheet. Rows lacking r, or with an r at or before the last
        // row, follow the last row.
        int index = xml.attributes().value(QLatin1String("r")).toInt(&ok) - 1;
        if (!ok || index <= last_row) index = last_row + 1;
        // Because both passes number rows alike, every row from here on holds no value.
        if (index >= extent.rows) break;  // only empty rows follow
        row.clear();
        int column = -1;
        std::uint64_t stored = 0;
        while (xml.readNextStartElement()) {
            if (xml.name() != QLatin1String("c")) {
                xml.skipCurrentElement();
                continue;
            }
            const QXmlStreamAttributes attributes = xml.attributes();
            const int at = column_of(attributes.value(QLatin1String("r")));
            column = at > column ? at : column + 1;
            const QString type = attributes.value(QLatin1String("t")).toString();
            const QStringView style_text = attributes.value(QLatin1String("s"));
            // A cell without s uses style 0, the workbook's default cell format.
            const int style = style_text.isEmpty() ? 0 : style_text.toInt();
            QString value;
            QString inline_text;
            bool has_value = false;
            bool has_inline = false;
            while (xml.readNextStartElement()) {
                if (xml.name() == QLatin1String("v")) {
                    value = xml.readElementText();
                    has_value = true;
                } else if (xml.name() == QLatin1String("is")) {
                    collect_text(xml, inline_text);
                    has_inline = true;
                } else {
                    xml.skipCurrentElement();
                }
            }
            // The cell is still parsed so that the reader moves past it. Only its storage is
            // skipped.
            if (column >= extent.width) continue;  // empty: the width ends at the last value
            ++stored;
            if (row.size() <= static_cast<size_t>(column)) row.resize(static_cast<size_t>(column) + 1);
            row[static_cast<size_t>(column)] =
                make_cell(type, style, has_value, std::move(value), has_inline, std::move(inline_text));
        }
        // A malformed row is not delivered, and the error is raised after the loop.
        if (xml.hasError()) break;
        // The budget is charged first for the cells stored from the file, then for the empty cells
        // padding adds.
        budget.spend(stored);
        // Padding fills the row to the width. Otherwise, trailing cells without a value are
        // trimmed, so a sparse row may be shorter than the width.
        if (pad) {
            row.resize(empty_row.size());
        } else {
            while (!row.empty() && !holds_value(row.back())) row.pop_back();
        }
        // Trimming can leave fewer cells than were stored. If 3 were stored and the row is trimmed
        // to 1, the min gives 1 - 1 = 0 instead of wrapping around.
        budget.spend(row.size() - std::min<std::uint64_t>(row.size(), stored));  // the empty cells handed on
        // Rows the file skips reach the callback as empty rows, in order. A false return ends the
        // read at once.
        for (int gap = last_row + 1; gap < index; ++gap)
            if (!on_row(gap, empty_row)) return log_dropped();
        if (!on_row(index, row)) return log_dropped();
        last_row = index;
    }
    // Parse errors end the outer loop or break it from a row, and both reach this check.
    if (xml.hasError()) fail_xml(xml, device.get(), part);
    log_dropped();
}

}  // namespace korval
