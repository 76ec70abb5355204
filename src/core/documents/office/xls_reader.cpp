#include "documents/office/xls_reader.h"

#include "documents/document_error.h"
#include "documents/office/biff_data.h"
#include "documents/office/compound_file.h"

#include <QFile>
#include <QHash>
#include <QTextCodec>

#include <algorithm>
#include <utility>

namespace korval {

namespace {

// The file is read whole and its workbook stream copied out of it: twice this in memory.
constexpr qint64 MAX_FILE_SIZE = qint64{256} << 20;

enum RecordId : std::uint16_t {
    FORMULA = 0x0006,
    END_OF_FILE = 0x000A,
    DATEMODE = 0x0022,
    FILEPASS = 0x002F,
    CONTINUE = 0x003C,
    CODEPAGE = 0x0042,
    BOUNDSHEET = 0x0085,
    MULRK = 0x00BD,
    RSTRING = 0x00D6,
    XF = 0x00E0,
    SST = 0x00FC,
    LABELSST = 0x00FD,
    NUMBER = 0x0203,
    LABEL = 0x0204,
    BOOLERR = 0x0205,
    STRING = 0x0207,
    RK = 0x027E,
    FORMAT = 0x041E,
    BOF = 0x0809,
};

struct Record {
    std::uint16_t id = 0;
    qsizetype offset = 0;  // of the payload
    std::uint16_t size = 0;
};

// Walks the records of the workbook stream from a given offset, bounds-checked.
class RecordCursor {
public:
    RecordCursor(const QByteArray& stream, qsizetype offset) : m_stream(stream), m_offset(offset) {}

    bool next(Record& record) {
        if (m_offset + 4 > m_stream.size()) return false;
        const auto* p = reinterpret_cast<const unsigned char*>(m_stream.constData() + m_offset);
        record.id = static_cast<std::uint16_t>(p[0] | (p[1] << 8));
        record.size = static_cast<std::uint16_t>(p[2] | (p[3] << 8));
        record.offset = m_offset + 4;
        if (record.offset + record.size > m_stream.size()) throw DocumentError("workbook record is truncated");
        m_offset = record.offset + record.size;
        return true;
    }
    // The next record's id without moving, 0 at the end.
    std::uint16_t peek() const {
        if (m_offset + 4 > m_stream.size()) return 0;
        const auto* p = reinterpret_cast<const unsigned char*>(m_stream.constData() + m_offset);
        return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
    }

    QByteArray payload(const Record& record) const { return m_stream.mid(record.offset, record.size); }

private:
    const QByteArray& m_stream;
    qsizetype m_offset;
};

// A record with the CONTINUE records that follow it.
BiffData continued(RecordCursor& cursor, const Record& record) {
    BiffData data(cursor.payload(record));
    Record more;
    while (cursor.peek() == CONTINUE && cursor.next(more)) data.append_continue(cursor.payload(more));
    return data;
}

QTextCodec* codec_for_code_page(std::uint16_t code_page) {
    QByteArray name;
    if (code_page >= 1250 && code_page <= 1258) name = "windows-" + QByteArray::number(code_page);
    else if (code_page == 866) name = "IBM866";
    else if (code_page == 10007) name = "x-mac-cyrillic";
    else if (code_page == 10000 || code_page == 32768) name = "macintosh";
    else if (code_page == 20866) name = "KOI8-R";
    else if (code_page == 437 || code_page == 850) name = "IBM" + QByteArray::number(code_page);
    if (name.isEmpty()) return nullptr;
    return QTextCodec::codecForName(name);
}

QString error_text(std::uint8_t code) {
    switch (code) {
        case 0x00: return QStringLiteral("#NULL!");
        case 0x07: return QStringLiteral("#DIV/0!");
        case 0x0F: return QStringLiteral("#VALUE!");
        case 0x17: return QStringLiteral("#REF!");
        case 0x1D: return QStringLiteral("#NAME?");
        case 0x24: return QStringLiteral("#NUM!");
        case 0x2A: return QStringLiteral("#N/A");
        default: return QStringLiteral("#ERROR!");
    }
}

}  // namespace

XlsReader::XlsReader(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw DocumentError("cannot open file: " + file.errorString().toStdString());
    if (file.size() > MAX_FILE_SIZE) throw DocumentError("workbook file is too large");
    const CompoundFile container(file.readAll());
    if (container.has_stream(QStringLiteral("Workbook"))) m_stream = container.stream(QStringLiteral("Workbook"));
    else if (container.has_stream(QStringLiteral("Book"))) m_stream = container.stream(QStringLiteral("Book"));
    else throw DocumentError("compound file holds no workbook");
    read_globals();
}

QString XlsReader::sheet_name(int sheet) const {
    if (sheet < 0 || sheet >= sheet_count()) throw DocumentError("no such sheet");
    return m_sheets[static_cast<size_t>(sheet)].name;
}

void XlsReader::read_globals() {
    RecordCursor cursor(m_stream, 0);
    Record record;
    if (!cursor.next(record) || record.id != BOF || record.size < 4)
        throw DocumentError("unsupported workbook format (only Excel 5.0 and later)");
    BiffData bof(cursor.payload(record));
    const std::uint16_t version = bof.u16();
    m_biff8 = version == 0x0600;
    if (!m_biff8 && version != 0x0500) throw DocumentError("unsupported workbook version");
    m_codec = m_biff8 ? nullptr : QTextCodec::codecForName("windows-1252");

    QHash<int, QString> formats;
    std::vector<int> xf_formats;
    while (cursor.next(record) && record.id != END_OF_FILE) {
        switch (record.id) {
            case FILEPASS: throw DocumentError("workbook is password-protected");
            case CODEPAGE: {
                BiffData data(cursor.payload(record));
                if (QTextCodec* codec = codec_for_code_page(data.u16())) m_codec = codec;
                break;
            }
            case DATEMODE: m_date1904 = BiffData(cursor.payload(record)).u16() == 1; break;
            case FORMAT: {
                BiffData data = continued(cursor, record);
                const int id = data.u16();
                formats.insert(id, m_biff8 ? data.unicode_string(2) : data.byte_string(1, m_codec));
                break;
            }
            case XF: {
                BiffData data(cursor.payload(record));
                data.skip(2);
                xf_formats.push_back(data.u16());
                break;
            }
            case BOUNDSHEET: {
                BiffData data(cursor.payload(record));
                Sheet sheet;
                sheet.offset = data.u32();
                data.skip(1);                          // visibility: hidden sheets are read too
                const std::uint8_t type = data.u8();   // 0 worksheet; charts and modules hold no cells
                sheet.name = m_biff8 ? data.unicode_string(1) : data.byte_string(1, m_codec);
                if (type == 0) m_sheets.push_back(sheet);
                break;
            }
            case SST: {
                BiffData data = continued(cursor, record);
                data.skip(4);
                const std::uint32_t unique = data.u32();
                // A count larger than the strings present is tolerated; missing indexes fail later.
                qint64 bytes = 0;
                for (std::uint32_t i = 0; i < unique && !data.at_end(); ++i)
                    add_shared_string(m_shared_strings, bytes, data.unicode_string(2));
                break;
            }
            default: break;
        }
    }
    for (const int format : xf_formats) {
        const auto custom = formats.constFind(format);
        m_date_xfs.push_back(custom != formats.constEnd() ? is_date_format_code(*custom) : is_builtin_date_format(format));
    }
}

Cell XlsReader::number_or_date(double value, std::uint16_t xf) const {
    if (xf < m_date_xfs.size() && m_date_xfs[xf]) return date_cell(value, m_date1904);
    return number_cell(value);
}

void XlsReader::read_sheet(int sheet,
                           const std::function<bool(int row_index, const std::vector<Cell>& cells)>& on_row) {
    if (sheet < 0 || sheet >= sheet_count()) throw DocumentError("no such sheet");
    RecordCursor cursor(m_stream, m_sheets[static_cast<size_t>(sheet)].offset);
    Record record;
    if (!cursor.next(record) || record.id != BOF) throw DocumentError("sheet data is missing");

    // Only the stored cells are kept until the end: a record of a few bytes may name any of 65536
    // columns, and padding every row to it here would let a small file fill the memory. Numbers are
    // kept as numbers; their text is made when the row is handed on.
    struct StoredCell {
        std::uint16_t column = 0;
        std::uint16_t xf = 0;
        CellKind kind = CellKind::Empty;
        double number = 0;
        QString text;
    };
    std::vector<std::vector<StoredCell>> rows;
    size_t width = 0;
    SheetCellBudget budget(MAX_XLS_SHEET_CELLS);
    const auto store = [&](std::uint16_t row, StoredCell cell) {
        budget.spend(1);
        if (rows.size() <= row) rows.resize(row + 1u);
        width = std::max<size_t>(width, cell.column + 1u);
        rows[row].push_back(std::move(cell));
    };
    const auto put = [&](std::uint16_t row, std::uint16_t column, Cell cell) {
        store(row, StoredCell{column, 0, cell.kind, cell.number, std::move(cell.text)});
    };
    const auto put_number = [&](std::uint16_t row, std::uint16_t column, double value, std::uint16_t xf) {
        store(row, StoredCell{column, xf, CellKind::Number, value, QString()});
    };

    int nested = 0;  // charts embedded in the sheet bring their own BOF .. EOF
    bool pending_string = false;
    std::uint16_t pending_row = 0, pending_column = 0;
    while (cursor.next(record)) {
        if (record.id == BOF) {
            ++nested;
            continue;
        }
        if (record.id == END_OF_FILE) {
            if (nested-- == 0) break;
            continue;
        }
        if (nested > 0) continue;
        switch (record.id) {
            case NUMBER: {
                BiffData data(cursor.payload(record));
                const std::uint16_t row = data.u16(), column = data.u16(), xf = data.u16();
                put_number(row, column, data.f64(), xf);
                break;
            }
            case RK: {
                BiffData data(cursor.payload(record));
                const std::uint16_t row = data.u16(), column = data.u16(), xf = data.u16();
                put_number(row, column, decode_rk(data.u32()), xf);
                break;
            }
            case MULRK: {
                BiffData data(cursor.payload(record));
                const std::uint16_t row = data.u16();
                std::uint16_t column = data.u16();
                const qsizetype count = (data.size() - 6) / 6;
                for (qsizetype i = 0; i < count; ++i, ++column) {
                    const std::uint16_t xf = data.u16();
                    put_number(row, column, decode_rk(data.u32()), xf);
                }
                break;
            }
            case LABELSST: {
                BiffData data(cursor.payload(record));
                const std::uint16_t row = data.u16(), column = data.u16();
                data.skip(2);
                const std::uint32_t index = data.u32();
                if (index >= static_cast<std::uint32_t>(m_shared_strings.size()))
                    throw DocumentError("shared string index out of range");
                put(row, column, text_cell(m_shared_strings.at(static_cast<int>(index))));
                break;
            }
            case LABEL:
            case RSTRING: {
                BiffData data = continued(cursor, record);
                const std::uint16_t row = data.u16(), column = data.u16();
                data.skip(2);
                put(row, column, text_cell(m_biff8 ? data.unicode_string(2) : data.byte_string(2, m_codec)));
                break;
            }
            case BOOLERR: {
                BiffData data(cursor.payload(record));
                const std::uint16_t row = data.u16(), column = data.u16();
                data.skip(2);
                const std::uint8_t value = data.u8();
                put(row, column, data.u8() ? error_cell(error_text(value)) : boolean_cell(value != 0));
                break;
            }
            case FORMULA: {
                BiffData data(cursor.payload(record));
                const std::uint16_t row = data.u16(), column = data.u16(), xf = data.u16();
                const qsizetype result = data.position();
                data.skip(6);
                if (data.u16() != 0xFFFF) {
                    data.seek(result);
                    put_number(row, column, data.f64(), xf);
                    break;
                }
                data.seek(result);
                const std::uint8_t type = data.u8();
                data.skip(1);
                const std::uint8_t value = data.u8();
                if (type == 0) {  // the text follows in a STRING record
                    pending_string = true;
                    pending_row = row;
                    pending_column = column;
                } else if (type == 1) {
                    put(row, column, boolean_cell(value != 0));
                } else if (type == 2) {
                    put(row, column, error_cell(error_text(value)));
                } else if (type == 3) {
                    put(row, column, text_cell(QString()));
                }
                break;
            }
            case STRING: {
                BiffData data = continued(cursor, record);
                if (!pending_string) break;
                pending_string = false;
                put(pending_row, pending_column, text_cell(m_biff8 ? data.unicode_string(2) : data.byte_string(2, m_codec)));
                break;
            }
            default: break;
        }
    }

    // A sparse sheet is handed on without the padding (see workbook.h).
    const bool pad = static_cast<std::uint64_t>(rows.size()) * width <= MAX_PADDED_CELLS;
    const std::vector<Cell> empty_row(pad ? width : 0);
    // Everything is stored already: what would be handed on is counted before anything is.
    SheetCellBudget handed_on;
    for (const auto& stored : rows) {
        size_t row_width = empty_row.size();
        for (const StoredCell& cell : stored) row_width = std::max<size_t>(row_width, cell.column + 1u);
        handed_on.spend(row_width);
    }
    std::vector<Cell> cells;
    for (size_t index = 0; index < rows.size(); ++index) {
        auto& stored = rows[index];
        if (stored.empty()) {
            if (!on_row(static_cast<int>(index), empty_row)) return;
            continue;
        }
        size_t row_width = empty_row.size();
        for (const StoredCell& cell : stored) row_width = std::max<size_t>(row_width, cell.column + 1u);
        cells.assign(row_width, Cell{});
        for (StoredCell& cell : stored)  // a later record wins
            cells[cell.column] = cell.kind == CellKind::Number ? number_or_date(cell.number, cell.xf)
                                                               : Cell{cell.kind, std::move(cell.text), cell.number};
        std::vector<StoredCell>().swap(stored);  // what was handed on is no longer needed
        if (!on_row(static_cast<int>(index), cells)) return;
    }
}

}  // namespace korval
