/*
 * Reads the binary spreadsheet formats BIFF2 to BIFF8 into WorkbookReader rows. The constructor
 * takes the whole file and copies out the workbook stream of a compound container, or keeps a bare
 * record stream. It then runs read_globals, which settles the BIFF version, text codec, date
 * system, number formats, shared strings and sheet list, decrypting the stream in place when a
 * FILEPASS record asks for it. read_sheet walks one sheet's records from the BOF offset kept in
 * m_sheets and gathers the stored cells under a budget. Only after the sheet ends does it trim,
 * pad and hand rows to the callback.
 */
#include "documents/office/xls_reader.h"

#include "app_shell/logger.h"
#include "documents/document_error.h"
#include "documents/office/biff_data.h"
#include "documents/office/compound_file.h"
#include "documents/office/xls_decryption.h"

#include <QFile>
#include <QFileInfo>
#include <QTextCodec>

#include <algorithm>
#include <cstring>
#include <utility>

namespace korval {

namespace {

// The file is read whole and its workbook stream copied out of it: twice this in memory.
constexpr qint64 MAX_FILE_SIZE = qint64{256} << 20;
// Compared with the file's first eight bytes to tell a compound container from a bare record
// stream.
const char COMPOUND_SIGNATURE[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";

// Record ids as read from the first two bytes of each record header. Several cell records have one
// id in BIFF2 and another later, so read_sheet accepts both and keeps only the one that matches
// m_biff.
enum RecordId : std::uint16_t {
    INTEGER_2 = 0x0002,  // the cell records of BIFF2, with three attribute bytes in place of the XF index
    NUMBER_2 = 0x0003,
    LABEL_2 = 0x0004,
    BOOLERR_2 = 0x0005,
    FORMULA = 0x0006,    // BIFF2, BIFF5 and BIFF8
    STRING_2 = 0x0007,
    BOF_2 = 0x0009,
    END_OF_FILE = 0x000A,
    FORMAT_2 = 0x001E,   // BIFF2 and BIFF3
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
    FORMULA_3 = 0x0206,
    STRING = 0x0207,
    BOF_3 = 0x0209,
    XF_3 = 0x0243,
    RK = 0x027E,
    FORMULA_4 = 0x0406,
    BOF_4 = 0x0409,
    FORMAT = 0x041E,     // BIFF4 to BIFF8
    XF_4 = 0x0443,
    BOF = 0x0809,
};

// Values of the BOF type field, the second 16-bit word of its payload.
constexpr std::uint16_t WORKBOOK_GLOBALS = 0x0005;
constexpr std::uint16_t WORKSHEET = 0x0010;

bool is_bof(std::uint16_t id) {
    return id == BOF || id == BOF_2 || id == BOF_3 || id == BOF_4;
}

// size is the header's value, or less when the end of the stream cuts the record.
struct Record {
    std::uint16_t id = 0;
    qsizetype offset = 0;  // of the payload
    std::uint16_t size = 0;
};

// Walks the records of the workbook stream from a given offset, bounds-checked. A record that runs
// past the end of the stream is handed on as far as it goes, and is the last.
class RecordCursor {
public:
    RecordCursor(const QByteArray& stream, qsizetype offset) : m_stream(stream), m_offset(offset) {}

    bool next(Record& record) {
        // Each record is a 4-byte header (id, then payload size, both little-endian) followed by
        // its payload.
        if (m_offset + 4 > m_stream.size()) return false;
        const auto* p = reinterpret_cast<const unsigned char*>(m_stream.constData() + m_offset);
        record.id = static_cast<std::uint16_t>(p[0] | (p[1] << 8));
        record.size = static_cast<std::uint16_t>(p[2] | (p[3] << 8));
        record.offset = m_offset + 4;
        // Example: a record whose header claims 100 bytes with 40 left gets size 40 and sets
        // m_cut. m_offset then reaches the stream end, so the next call returns false.
        if (record.offset + record.size > m_stream.size()) {
            record.size = static_cast<std::uint16_t>(m_stream.size() - record.offset);
            m_cut = true;
        }
        m_offset = record.offset + record.size;
        return true;
    }
    // The next record's id without moving, 0 at the end.
    std::uint16_t peek() const {
        // Used by continued to see whether a CONTINUE record follows without consuming the record
        // after a run of them.
        if (m_offset + 4 > m_stream.size()) return 0;
        const auto* p = reinterpret_cast<const unsigned char*>(m_stream.constData() + m_offset);
        return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
    }
    qsizetype offset() const { return m_offset; }
    // Whether the stream ended inside a record.
    bool cut() const { return m_cut; }

    QByteArray payload(const Record& record) const { return m_stream.mid(record.offset, record.size); }

private:
    // A reference, so the stream must outlive the cursor. Changes made to it, such as decryption
    // in place, are seen by later next calls.
    const QByteArray& m_stream;
    qsizetype m_offset;
    bool m_cut = false;
};

// A record with the CONTINUE records that follow it.
BiffData continued(RecordCursor& cursor, const Record& record) {
    // CONTINUE records are added only while they directly follow, and each is consumed. The first
    // record of another kind stays for the caller's next call.
    BiffData data(cursor.payload(record));
    Record more;
    while (cursor.peek() == CONTINUE && cursor.next(more)) data.append_continue(cursor.payload(more));
    return data;
}

QTextCodec* codec_for_code_page(std::uint16_t code_page) {
    QByteArray name;
    // Code pages 1250 to 1258 map to codecs of the same number, for example 1251 to
    // "windows-1251". An unknown page gives nullptr, and read_setting_record then keeps the codec
    // it had.
    if (code_page >= 1250 && code_page <= 1258) name = "windows-" + QByteArray::number(code_page);
    else if (code_page == 866) name = "IBM866";
    else if (code_page == 10007) name = "x-mac-cyrillic";
    else if (code_page == 10000 || code_page == 32768) name = "macintosh";
    else if (code_page == 32769) name = "windows-1252";  // "Windows ANSI" of BIFF2 to BIFF4
    else if (code_page == 20866) name = "KOI8-R";
    else if (code_page == 437 || code_page == 850) name = "IBM" + QByteArray::number(code_page);
    if (name.isEmpty()) return nullptr;
    return QTextCodec::codecForName(name);
}

// Maps the error byte of a cell or formula result to its literal; any code not listed becomes
// "#ERROR!".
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

std::uint16_t u16_of(const QByteArray& payload, qsizetype offset) {
    // Returns 0 instead of throwing when the payload is too short, so a missing BOF, DATEMODE or
    // CODEPAGE field reads as zero.
    if (offset + 2 > payload.size()) return 0;
    const auto* p = reinterpret_cast<const unsigned char*>(payload.constData() + offset);
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

}  // namespace

XlsReader::XlsReader(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw DocumentError("cannot open file: " + file.errorString().toStdString());
    // Checked before readAll, as the file and later a copy of its stream are held at once.
    if (file.size() > MAX_FILE_SIZE) throw DocumentError("workbook file is too large");
    QByteArray bytes = file.readAll();
    bool book_stream = false;
    if (bytes.startsWith(QByteArray(COMPOUND_SIGNATURE, 8))) {
        const CompoundFile container(std::move(bytes));
        // A "Workbook" stream is taken before a "Book" one. book_stream records the latter, and
        // read_globals uses it to read an empty BOF version as BIFF5.
        if (container.has_stream(QStringLiteral("Workbook"))) {
            m_stream = container.stream(QStringLiteral("Workbook"));
        } else if (container.has_stream(QStringLiteral("Book"))) {
            m_stream = container.stream(QStringLiteral("Book"));
            book_stream = true;
        } else {
            throw DocumentError("compound file holds no workbook");
        }
    } else {
        // Excel 2 to 4 wrote a worksheet as a bare record stream.
        m_stream = std::move(bytes);
    }
    // A file without the compound signature arrives here as a bare stream; read_globals throws
    // unless its first record is a BOF.
    read_globals(book_stream, QFileInfo(path).completeBaseName());
}

QString XlsReader::sheet_name(int sheet) const {
    // Indexes count only the worksheets kept in m_sheets.
    if (sheet < 0 || sheet >= sheet_count()) throw DocumentError("no such sheet");
    return m_sheets[static_cast<size_t>(sheet)].name;
}

void XlsReader::read_globals(bool book_stream, const QString& base_name) {
    RecordCursor cursor(m_stream, 0);
    Record record;
    // The first record must be a BOF holding at least its version and type words.
    if (!cursor.next(record) || !is_bof(record.id) || record.size < 4) throw DocumentError("not an Excel workbook");
    const QByteArray bof = cursor.payload(record);
    const std::uint16_t version = u16_of(bof, 0);
    const std::uint16_t type = u16_of(bof, 2);
    switch (record.id) {
        case BOF_2: m_biff = Biff::V2; break;
        case BOF_3: m_biff = Biff::V3; break;
        case BOF_4: m_biff = Biff::V4; break;
        default:
            // BIFF8 says 0x0600; Excel 5 and 95 say 0x0500, and some writers leave the field empty.
            m_biff = version >= 0x0600 ? Biff::V8 : version >= 0x0500 || book_stream ? Biff::V5 : Biff::V8;
            break;
    }
    // BIFF8 strings are read as Unicode strings. Earlier byte strings default to windows-1252
    // until a CODEPAGE record names another codec.
    m_codec = m_biff == Biff::V8 ? nullptr : QTextCodec::codecForName("windows-1252");
    // Streams before BIFF5, and BIFF5 or later streams whose first BOF opens no workbook globals,
    // hold the sheets themselves and are scanned by read_sheet_streams.
    if (m_biff < Biff::V5 || type != WORKBOOK_GLOBALS) {
        read_sheet_streams(base_name);
        return;
    }

    QHash<int, QString> formats;
    std::vector<int> xf_formats;
    int damaged = 0;
    while (cursor.next(record) && record.id != END_OF_FILE) {
        if (record.id == FILEPASS) {
            if (m_biff != Biff::V8 && m_biff != Biff::V5) throw DocumentError("workbook is protected by a password");
            // Decrypts the rest of m_stream in place from the next record on. The cursor reads
            // m_stream by reference, so the loop goes on over decrypted bytes. A different
            // password throws out of the constructor.
            decrypt_workbook_stream(m_stream, cursor.offset(), cursor.payload(record), m_biff == Biff::V8);
            continue;
        }
        // A record that fails to parse is counted and skipped, and reading goes on with the next
        // one.
        try {
            switch (record.id) {
                case CODEPAGE:
                case DATEMODE: read_setting_record(record.id, cursor.payload(record)); break;
                case FORMAT:
                case XF: {
                    read_format_record(record.id, continued(cursor, record), formats, xf_formats);
                    break;
                }
                case BOUNDSHEET: {
                    BiffData data(cursor.payload(record));
                    Sheet sheet;
                    // The stream offset of the sheet's BOF header, where read_sheet starts its
                    // cursor.
                    sheet.offset = data.u32();
                    data.skip(1);                          // visibility: hidden sheets are read too
                    const std::uint8_t sheet_type = data.u8();  // 0 worksheet; charts and modules hold no cells
                    sheet.name = m_biff == Biff::V8 ? data.unicode_string(1) : data.byte_string(1, m_codec);
                    // Only worksheets are kept, so sheet indexes skip charts and modules.
                    if (sheet_type == 0) m_sheets.push_back(sheet);
                    break;
                }
                case SST: {
                    // The strings read before any damage stay; cells naming later ones are left empty.
                    BiffData data = continued(cursor, record);
                    data.skip(4);
                    // The first word is skipped. The second is the number of distinct strings, the
                    // table that LABELSST indexes.
                    const std::uint32_t unique = data.u32();
                    qint64 bytes = 0;
                    // Stops at the declared count or the end of the data, whichever comes first,
                    // so a count larger than the data does not read on. A throw here keeps the
                    // strings read so far.
                    for (std::uint32_t i = 0; i < unique && !data.at_end(); ++i)
                        add_shared_string(m_shared_strings, bytes, data.unicode_string(2));
                    break;
                }
                default: break;
            }
        } catch (const DocumentError&) {
            ++damaged;
        }
    }
    if (damaged > 0) log().warning(percent_format("Workbook records skipped as damaged: %s", {std::to_string(damaged)}));
    // Only a cut stream with no sheet found at all starts the byte search.
    if (cursor.cut() && m_sheets.empty()) find_sheets_after_damage();
    // Runs last, after every FORMAT and XF record of the globals has been read, whatever their
    // order.
    set_date_formats(formats, xf_formats);
}

// Reads a stream that is itself one or more sheets. Each BOF of worksheet type opens a sheet at
// its header's offset. Settings and format records found anywhere in the stream apply to every
// sheet. A single sheet takes base_name as its name, and three sheets from "report" become "report
// 1" to "report 3".
void XlsReader::read_sheet_streams(const QString& base_name) {
    QHash<int, QString> formats;
    std::vector<int> xf_formats;
    RecordCursor cursor(m_stream, 0);
    Record record;
    while (cursor.next(record)) {
        if (is_bof(record.id)) {
            if (u16_of(cursor.payload(record), 2) == WORKSHEET)
                m_sheets.push_back(Sheet{QString(), static_cast<std::uint32_t>(record.offset - 4)});
            continue;
        }
        // This path has no decryption, so any FILEPASS ends the reading.
        if (record.id == FILEPASS) throw DocumentError("workbook is protected by a password");
        // Damaged records are skipped here without a count or a warning.
        try {
            switch (record.id) {
                case CODEPAGE:
                case DATEMODE: read_setting_record(record.id, cursor.payload(record)); break;
                case FORMAT_2:
                case FORMAT:
                case XF:
                case XF_3:
                case XF_4: read_format_record(record.id, BiffData(cursor.payload(record)), formats, xf_formats); break;
                default: break;
            }
        } catch (const DocumentError&) {
        }
    }
    // Such a file names no sheet: Excel shows it under the file's name.
    for (size_t i = 0; i < m_sheets.size(); ++i)
        m_sheets[i].name = m_sheets.size() == 1 ? base_name : base_name + QLatin1Char(' ') + QString::number(i + 1);
    set_date_formats(formats, xf_formats);
}

void XlsReader::read_setting_record(std::uint16_t id, const QByteArray& payload) {
    if (id == DATEMODE) {
        // Only the value 1 selects the 1904 date system; any other value, or a short record,
        // leaves the 1900 one.
        m_date1904 = u16_of(payload, 0) == 1;
    } else if (QTextCodec* codec = codec_for_code_page(u16_of(payload, 0))) {
        m_codec = codec;
    }
}

void XlsReader::find_sheets_after_damage() {
    // The globals end inside a record whose size is wrong: the sheets' start records are found by
    // their bytes (a BOF of this version opening a worksheet).
    const QByteArray version = m_stream.mid(4, 2);
    // Searches for the two bytes of the BOF id 0x0809 in little-endian order, starting after the
    // first header. After each hit the search resumes two bytes further on, so a hit inside
    // another record is still tested.
    for (qsizetype at = m_stream.indexOf("\x09\x08", 4); at >= 0 && at + 8 <= m_stream.size();
         at = m_stream.indexOf("\x09\x08", at + 2)) {
        const std::uint16_t size = u16_of(m_stream, at + 2);
        // A candidate needs a BOF size of 8 to 20 bytes, the globals' version and the worksheet
        // type. Sheets found this way are named Sheet1, Sheet2 and so on.
        if (size >= 8 && size <= 20 && m_stream.mid(at + 4, 2) == version && u16_of(m_stream, at + 6) == WORKSHEET)
            m_sheets.push_back(Sheet{QStringLiteral("Sheet") + QString::number(m_sheets.size() + 1),
                                     static_cast<std::uint32_t>(at)});
    }
    if (!m_sheets.empty())
        log().warning(percent_format("Workbook globals are cut short; sheets found by their start: %s",
                                     {std::to_string(m_sheets.size())}));
}

void XlsReader::read_format_record(std::uint16_t id, BiffData data, QHash<int, QString>& formats,
                                   std::vector<int>& xf_formats) const {
    switch (id) {
        case FORMAT:
            // A BIFF4 FORMAT record has no index: two bytes are skipped, and the format takes the
            // next number, formats.size().
            if (m_biff == Biff::V4) {  // no index: formats are numbered in order
                data.skip(2);
                formats.insert(formats.size(), data.byte_string(1, m_codec));
            } else {
                // From BIFF5 on the index is stored, so records may come in any order, and a later
                // one with the same index replaces the earlier.
                const int index = data.u16();
                formats.insert(index, m_biff == Biff::V8 ? data.unicode_string(2) : data.byte_string(1, m_codec));
            }
            break;
        // Numbered by order of appearance, like BIFF4 FORMAT records.
        case FORMAT_2: formats.insert(formats.size(), data.byte_string(1, m_codec)); break;
        case XF:
            // The format index is the second 16-bit word. The XF record's position in xf_formats
            // is the XF index that cells name.
            data.skip(2);
            xf_formats.push_back(data.u16());
            break;
        case XF_3:
        case XF_4:
            // In BIFF3 and BIFF4 XF records the format index is the second byte.
            data.skip(1);
            xf_formats.push_back(data.u8());
            break;
        default: break;
    }
}

void XlsReader::set_date_formats(const QHash<int, QString>& formats, const std::vector<int>& xf_formats) {
    m_date_xfs.clear();
    // BIFF2 cells name a six-bit format index, so this table has 64 entries indexed by format
    // rather than by XF.
    if (m_biff == Biff::V2) {  // cells name their format directly (six bits)
        for (int format = 0; format < 64; ++format)
            m_date_xfs.push_back(formats.contains(format) && is_date_format_code(formats.value(format)));
        return;
    }
    // Before BIFF5 every format in use is written out; from BIFF5 on the built-in ones are implied.
    for (const int format : xf_formats) {
        const auto custom = formats.constFind(format);
        m_date_xfs.push_back(custom != formats.constEnd() ? is_date_format_code(*custom)
                                                          : m_biff >= Biff::V5 && is_builtin_date_format(format));
    }
}

Cell XlsReader::number_or_date(double value, std::uint16_t xf) const {
    // An XF index beyond the table, or one not marked as a date, gives a plain number.
    if (xf < m_date_xfs.size() && m_date_xfs[xf]) return date_cell(value, m_date1904);
    return number_cell(value);
}

void XlsReader::read_sheet(int sheet,
                           const std::function<bool(int row_index, const std::vector<Cell>& cells)>& on_row) {
    if (sheet < 0 || sheet >= sheet_count()) throw DocumentError("no such sheet");
    // The cursor starts at the sheet's BOF; nested BOF .. EOF pairs inside the sheet are skipped
    // below.
    RecordCursor cursor(m_stream, m_sheets[static_cast<size_t>(sheet)].offset);
    Record record;
    if (!cursor.next(record) || !is_bof(record.id)) throw DocumentError("sheet data is missing");

    // Only the stored cells are kept until the end: a record of a few bytes may name any of 65536
    // columns, and padding every row to it here would let a small file fill the memory. Numbers are
    // kept as numbers; their text is made when the row is handed on.
    struct StoredCell {
        std::uint16_t column = 0;
        // xf is kept only for numbers, which number_or_date turns into Number or Date cells when
        // the row is handed on.
        std::uint16_t xf = 0;
        CellKind kind = CellKind::Empty;
        double number = 0;
        QString text;
    };
    struct Parsed {
        std::uint16_t row = 0;
        StoredCell cell;
    };
    std::vector<std::vector<StoredCell>> rows;
    // Counts stored cells, repeated ones included, against MAX_XLS_SHEET_CELLS. Its throw comes
    // outside the record try, so it ends read_sheet.
    SheetCellBudget budget(MAX_XLS_SHEET_CELLS);
    // Cleared before each record and added to rows only after the record has parsed whole. A
    // record that throws part way therefore adds none of its cells.
    std::vector<Parsed> parsed;  // the cells of one record
    const auto put = [&](std::uint16_t row, std::uint16_t column, Cell cell) {
        parsed.push_back(Parsed{row, StoredCell{column, 0, cell.kind, cell.number, std::move(cell.text)}});
    };
    const auto put_number = [&](std::uint16_t row, std::uint16_t column, double value, std::uint16_t xf) {
        parsed.push_back(Parsed{row, StoredCell{column, xf, CellKind::Number, value, QString()}});
    };

    const bool biff2 = m_biff == Biff::V2;
    const bool biff8 = m_biff == Biff::V8;
    struct Head {
        std::uint16_t row = 0, column = 0, xf = 0;
    };
    // Reads a cell record's row, column and XF. BIFF2 has three attribute bytes in place of the XF
    // index, and the six low bits of the second byte are the format index that m_date_xfs is
    // indexed by.
    const auto head = [&](BiffData& data) {
        Head h;
        h.row = data.u16();
        h.column = data.u16();
        if (biff2) {  // attributes: the second byte names the format
            data.skip(1);
            h.xf = data.u8() & 0x3F;
            data.skip(1);
        } else {
            h.xf = data.u16();
        }
        return h;
    };
    const auto cell_string = [&](BiffData& data) {
        // BIFF8 strings are read by unicode_string with a 16-bit length. Earlier ones are byte
        // strings in m_codec, with an 8-bit length in BIFF2 and a 16-bit one after it.
        if (biff8) return data.unicode_string(2);
        return data.byte_string(biff2 ? 1 : 2, m_codec);
    };

    int nested = 0;  // charts embedded in the sheet bring their own BOF .. EOF
    int damaged = 0;
    int dropped = 0;
    bool pending_string = false;
    std::uint16_t pending_row = 0, pending_column = 0;
    while (cursor.next(record)) {
        if (is_bof(record.id)) {
            ++nested;
            continue;
        }
        if (record.id == END_OF_FILE) {
            // Example: an embedded chart's BOF makes nested 1, and its EOF brings it back to 0 so
            // reading goes on. The next EOF at nested 0 ends the sheet.
            if (nested-- == 0) break;
            continue;
        }
        if (nested > 0) continue;
        parsed.clear();
        try {
            switch (record.id) {
                case NUMBER:
                case NUMBER_2: {
                    // The BIFF2 id is accepted only in BIFF2 and the later id only after it, so a
                    // record id of the other generation is ignored.
                    if ((record.id == NUMBER_2) != biff2) break;
                    BiffData data(cursor.payload(record));
                    const Head h = head(data);
                    put_number(h.row, h.column, data.f64(), h.xf);
                    break;
                }
                case INTEGER_2: {
                    if (!biff2) break;
                    BiffData data(cursor.payload(record));
                    const Head h = head(data);
                    // The BIFF2 integer cell holds an unsigned 16-bit value, from 0 to 65535.
                    put_number(h.row, h.column, data.u16(), h.xf);
                    break;
                }
                case RK: {
                    BiffData data(cursor.payload(record));
                    const Head h = head(data);
                    put_number(h.row, h.column, decode_rk(data.u32()), h.xf);
                    break;
                }
                case MULRK: {
                    BiffData data(cursor.payload(record));
                    const std::uint16_t row = data.u16();
                    std::uint16_t column = data.u16();
                    // Six bytes of the payload are the row, first column and last column; each
                    // cell takes 6 more (XF and RK value). Example: 24 bytes hold 3 cells at
                    // column, column + 1 and column + 2. The stored last column is not read.
                    const qsizetype count = (data.size() - 6) / 6;
                    for (qsizetype i = 0; i < count; ++i, ++column) {
                        const std::uint16_t xf = data.u16();
                        put_number(row, column, decode_rk(data.u32()), xf);
                    }
                    break;
                }
                case LABELSST: {
                    BiffData data(cursor.payload(record));
                    const Head h = head(data);
                    const std::uint32_t index = data.u32();
                    // An index past the table, including strings lost to a damaged SST, leaves the
                    // cell out and is counted for the warning below.
                    if (index >= static_cast<std::uint32_t>(m_shared_strings.size())) ++dropped;
                    else put(h.row, h.column, text_cell(m_shared_strings.at(static_cast<int>(index))));
                    break;
                }
                case LABEL:
                case LABEL_2:
                case RSTRING: {
                    if ((record.id == LABEL_2) != biff2) break;
                    // Read with its CONTINUE records, which hold the rest of a long string.
                    BiffData data = continued(cursor, record);
                    const Head h = head(data);
                    put(h.row, h.column, text_cell(cell_string(data)));
                    break;
                }
                case BOOLERR:
                case BOOLERR_2: {
                    if ((record.id == BOOLERR_2) != biff2) break;
                    BiffData data(cursor.payload(record));
                    const Head h = head(data);
                    const std::uint8_t value = data.u8();
                    // The first byte is the value, and the second says whether it is an error
                    // code. Flag 1 with 0x07 gives "#DIV/0!"; flag 0 with value 1 gives a true
                    // boolean.
                    put(h.row, h.column, data.u8() ? error_cell(error_text(value)) : boolean_cell(value != 0));
                    break;
                }
                case FORMULA:
                case FORMULA_3:
                case FORMULA_4: {
                    BiffData data(cursor.payload(record));
                    const Head h = head(data);
                    // The 8-byte result follows the cell head. When its last two bytes are not
                    // 0xFFFF, the 8 bytes are a double. Otherwise its first byte tells the kind,
                    // and its third byte holds a boolean or error value.
                    const qsizetype result = data.position();
                    data.skip(6);
                    if (data.u16() != 0xFFFF) {
                        data.seek(result);
                        put_number(h.row, h.column, data.f64(), h.xf);
                        break;
                    }
                    data.seek(result);
                    const std::uint8_t type = data.u8();
                    data.skip(1);
                    const std::uint8_t value = data.u8();
                    // The formula's text comes in the next STRING record, so only the cell's
                    // position is kept.
                    if (type == 0) {  // the text follows in a STRING record
                        pending_string = true;
                        pending_row = h.row;
                        pending_column = h.column;
                    } else if (type == 1) {
                        put(h.row, h.column, boolean_cell(value != 0));
                    } else if (type == 2) {
                        put(h.row, h.column, error_cell(error_text(value)));
                    } else if (type == 3) {
                        // An empty text cell is stored, but it holds no value, so it widens no
                        // row.
                        put(h.row, h.column, text_cell(QString()));
                    }
                    break;
                }
                case STRING:
                case STRING_2: {
                    if ((record.id == STRING_2) != biff2) break;
                    BiffData data = continued(cursor, record);
                    // A STRING record that follows no formula with pending text is read and
                    // ignored.
                    if (!pending_string) break;
                    pending_string = false;
                    put(pending_row, pending_column,
                        text_cell(biff8 ? data.unicode_string(2) : data.byte_string(biff2 ? 1 : 2, m_codec)));
                    break;
                }
                default: break;
            }
        } catch (const DocumentError&) {
            ++damaged;  // this record's cells are lost, the others stay
            continue;
        }
        for (Parsed& p : parsed) {
            budget.spend(1);
            // rows grows to the highest row index seen, and the rows in between stay empty
            // vectors.
            if (rows.size() <= p.row) rows.resize(p.row + 1u);
            rows[p.row].push_back(std::move(p.cell));
        }
    }
    const QString name = m_sheets[static_cast<size_t>(sheet)].name;
    if (damaged > 0 || cursor.cut())
        log().warning(percent_format("Sheet %s: damaged records skipped: %s%s",
                                     {name.toStdString(), std::to_string(damaged),
                                      cursor.cut() ? ", the data ends inside a record" : ""}));
    if (dropped > 0)
        log().warning(percent_format("Sheet %s: shared string index out of range, cells left empty: %s",
                                     {name.toStdString(), std::to_string(dropped)}));

    // The part of the sheet that holds values: no empty rows after it, no empty columns beside it.
    const auto holds = [](const StoredCell& cell) {
        // The same test as holds_value, applied to stored cells.
        return cell.kind != CellKind::Empty && !(cell.kind == CellKind::Text && cell.text.isEmpty());
    };
    // Example: values at row 9, column 4 and at row 2, column 7 give used_rows 10 and width 8.
    // Rows after row 9 are cut, and empty text cells set neither bound.
    size_t used_rows = 0, width = 0;
    for (size_t index = 0; index < rows.size(); ++index)
        for (const StoredCell& cell : rows[index])
            if (holds(cell)) {
                used_rows = index + 1;
                width = std::max<size_t>(width, cell.column + 1u);
            }
    rows.resize(used_rows);
    // A sparse sheet is handed on without the padding (see workbook.h).
    const bool pad = static_cast<std::uint64_t>(used_rows) * width <= MAX_PADDED_CELLS;
    // Example: 300 used rows and a stray value at column 60000 make 18,000,000 cells, above
    // MAX_PADDED_CELLS (16,777,216). Each row is then cut at its own last value, and rows with no
    // stored cells get zero cells.
    const std::vector<Cell> empty_row(pad ? width : 0);
    // Unpadded, a row ends at its last cell holding a value, and a row holding none has width 0.
    const auto row_width = [&](const std::vector<StoredCell>& stored) {
        if (pad) return width;
        size_t last = 0;
        for (const StoredCell& cell : stored)
            if (holds(cell)) last = std::max<size_t>(last, cell.column + 1u);
        return last;
    };
    // Everything is stored already: what would be handed on is counted before anything is.
    SheetCellBudget handed_on;
    // Counts, against the default MAX_SHEET_CELLS, what the loop below will hand on, empty rows
    // included at their width. An overflow therefore throws before the first on_row call.
    for (const auto& stored : rows) handed_on.spend(row_width(stored));
    std::vector<Cell> cells;
    for (size_t index = 0; index < rows.size(); ++index) {
        auto& stored = rows[index];
        // A row with no stored cells gets the shared empty_row: width empty cells when padded,
        // none when not.
        if (stored.empty()) {
            if (!on_row(static_cast<int>(index), empty_row)) return;
            continue;
        }
        cells.assign(row_width(stored), Cell{});
        for (StoredCell& cell : stored) {  // a later record wins
            // Cells past the row width, which are empty or empty-text cells after the last value,
            // are dropped.
            if (cell.column >= cells.size()) continue;
            // Numbers become Number or Date cells only here, by their XF.
            cells[cell.column] = cell.kind == CellKind::Number ? number_or_date(cell.number, cell.xf)
                                                               : Cell{cell.kind, std::move(cell.text), cell.number};
        }
        std::vector<StoredCell>().swap(stored);  // what was handed on is no longer needed
        // A false from on_row ends the visit without handing on the remaining rows.
        if (!on_row(static_cast<int>(index), cells)) return;
    }
}

}  // namespace korval
