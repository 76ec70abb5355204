#include "biff_builder.h"
#include "office_encryption.h"
#include "documents/document_error.h"
#include "documents/office/workbook.h"
#include "support/test_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QTextCodec>

#include <cstring>

using namespace korval;
using namespace korval::test;

namespace {

std::vector<QStringList> read_texts(const QString& path, int sheet = 0) {
    const auto reader = open_workbook(path);
    std::vector<QStringList> rows;
    reader->read_sheet(sheet, [&](int index, const std::vector<Cell>& cells) {
        // Indexes must run 0, 1, 2 and so on without gaps, so empty rows in the middle have to be
        // visited too.
        EXPECT_EQ(index, static_cast<int>(rows.size()));
        QStringList line;
        for (const Cell& cell : cells) line << cell.text;
        rows.push_back(line);
        return true;
    });
    return rows;
}

QByteArray bof(std::uint16_t version, std::uint16_t type) {
    // Start-record payload: version and stream type, then 12 zero bytes.
    return u16(version) + u16(type) + QByteArray(12, '\0');
}

QByteArray xf(std::uint16_t format) {
    // A cell format entry whose second field is the number format id; the rest is zero.
    return u16(0) + u16(format) + QByteArray(16, '\0');
}

// BIFF8 string with a 2-byte length: 16-bit characters.
QByteArray wide_string(const QString& text) {
    return u16(static_cast<std::uint16_t>(text.size())) + QByteArray(1, '\1') + utf16(text);
}

}  // namespace

TEST(XlsRecords, Biff8CellRecordsAndContinuedStrings) {
    BiffBuilder book;
    book.record(0x0809, bof(0x0600, 0x0005));
    book.record(0x0042, u16(1200));
    book.record(0x041E, u16(164) + u16(10) + QByteArray(1, '\0') + "dd.mm.yyyy");
    book.record(0x00E0, xf(0));
    book.record(0x00E0, xf(164));
    book.record(0x00E0, xf(0));
    // Each record begins with a 2-byte id and a 2-byte size, so the payload, whose first field is
    // the sheet offset, starts 4 bytes in.
    const qsizetype sheet_offset_at = book.size() + 4;
    // Name length 4 with option byte 1, so the sheet name is stored in 16-bit characters.
    book.record(0x0085, u32(0) + QByteArray(2, '\0') + QByteArray(1, '\4') + QByteArray(1, '\1') + utf16("Лист"));
    // Shared strings: the second begins in 8-bit characters and goes on in 16-bit ones after a
    // CONTINUE boundary (with a fresh option byte); the third starts at the boundary itself.
    book.record(0x00FC, u32(4) + u32(4) + wide_string("Иванов") + u16(6) + QByteArray(1, '\0') + "abc");
    // The continuation opens with option byte 1, so "где" goes on from "abc" in 16-bit characters,
    // giving "abcгде". Then "ok" follows in 8-bit characters. Last comes "hi", whose option byte
    // 0x08 is followed by a count of 1 before the characters and four more bytes after them; none
    // of those bytes may reach the text.
    book.record(0x003C, QByteArray(1, '\1') + utf16("где") + u16(2) + QByteArray(1, '\0') + "ok" +
                            u16(2) + QByteArray(1, '\x08') + u16(1) + "hi" + u32(0));
    book.record(0x000A, {});

    // Points the sheet entry at the start record written next.
    book.patch_u32(sheet_offset_at, static_cast<std::uint32_t>(book.size()));
    book.record(0x0809, bof(0x0600, 0x0010));
    book.record(0x00FD, cell_head(0, 0) + u32(0));
    book.record(0x00FD, cell_head(0, 2) + u32(1));
    // The value sits above two flag bits. With flag value 2 this reads as the integer 1234567;
    // with flag value 3, 1250 is divided by 100, giving 12.5.
    book.record(0x027E, cell_head(1, 0) + u32((1234567u << 2) | 2u));
    book.record(0x027E, cell_head(1, 1) + u32((1250u << 2) | 3u));  // 12.50 stored as cents
    // Row 2 gets three packed values for columns 0 to 2, each with its own format entry. Entry 1,
    // whose format is 164 (dd.mm.yyyy), makes 43832 a date. 0x3FF80000 carries no integer flag and
    // reads as 1.5, and the integer 1 reads as "1".
    book.record(0x00BD, u16(2) + u16(0) + u16(1) + u32((43832u << 2) | 2u) + u16(0) + u32(0x3FF80000u) + u16(0) +
                            u32((1u << 2) | 2u) + u16(2));
    book.record(0x0203, cell_head(3, 0) + f64(1234567894.0));
    book.record(0x0204, cell_head(3, 1) + wide_string("метка"));
    // Value 1 with flag 0 reads as the boolean "1"; value 0x2A with flag 1 reads as the error
    // "#N/A".
    book.record(0x0205, cell_head(3, 2) + QByteArray(1, '\1') + QByteArray(1, '\0'));
    book.record(0x0205, cell_head(3, 3) + QByteArray(1, '\x2A') + QByteArray(1, '\1'));
    const QByteArray no_tokens = u16(0) + u32(0) + u16(0);
    // Result bytes that start with 0 and end in 0xFFFF mean a text result, given by the string
    // record that follows. That string of 6 characters is split over a continuation, and its two
    // halves must join.
    book.record(0x0006, cell_head(4, 0) + QByteArray(6, '\0') + u16(0xFFFF) + no_tokens);
    book.record(0x0207, u16(6) + QByteArray(1, '\1') + utf16("Пет"));
    book.record(0x003C, QByteArray(1, '\1') + utf16("ров"));
    // Result type 1 reads as the boolean false, "0"; a plain double reads as 2.5; result type 3
    // gives empty text.
    book.record(0x0006, cell_head(4, 1) + QByteArray(1, '\1') + QByteArray(5, '\0') + u16(0xFFFF) + no_tokens);
    book.record(0x0006, cell_head(4, 2) + f64(2.5) + no_tokens);
    book.record(0x0006, cell_head(4, 3) + QByteArray(1, '\3') + QByteArray(5, '\0') + u16(0xFFFF) + no_tokens);
    book.record(0x0809, bof(0x0600, 0x0020));  // an embedded chart: its records are no cells
    // This cell lies inside the chart and must not appear; the expected table stops at 7 rows.
    book.record(0x0203, cell_head(9, 0) + f64(99));
    book.record(0x000A, {});
    // After the chart's end record the sheet goes on. Row 6 reads shared strings 2 and 3, and row
    // 5 comes back empty.
    book.record(0x00FD, cell_head(6, 0) + u32(2));
    book.record(0x00FD, cell_head(6, 1) + u32(3));
    book.record(0x000A, {});

    ScratchDir dir;
    const QString path = dir.file("records.xls");
    write_file(path, compound_file("Workbook", book.stream()));
    EXPECT_EQ(open_workbook(path)->sheet_name(0), "Лист");
    const std::vector<QStringList> expected = {
        {"Иванов", "", "abcгде", ""},
        {"1234567", "12.5", "", ""},
        {"02.01.2020", "1.5", "1", ""},
        {"1234567894", "метка", "1", "#N/A"},
        {"Петров", "0", "2.5", ""},
        {"", "", "", ""},
        {"ok", "hi", "", ""},
    };
    EXPECT_EQ(read_texts(path), expected);

    // A shared string index beyond the table leaves only that cell empty.
    BiffBuilder bad;
    bad.record(0x0809, bof(0x0600, 0x0005));
    const qsizetype bad_offset_at = bad.size() + 4;
    bad.record(0x0085, u32(0) + QByteArray(2, '\0') + QByteArray(1, '\1') + QByteArray(1, '\0') + "S");
    bad.record(0x000A, {});
    bad.patch_u32(bad_offset_at, static_cast<std::uint32_t>(bad.size()));
    bad.record(0x0809, bof(0x0600, 0x0010));
    bad.record(0x00FD, cell_head(0, 0) + u32(5));
    bad.record(0x0203, cell_head(0, 1) + f64(7));
    bad.record(0x000A, {});
    write_file(path, compound_file("Workbook", bad.stream()));
    // The row keeps its width: A1 is empty, and B1 still reads 7.
    EXPECT_EQ(read_texts(path), (std::vector<QStringList>{{"", "7"}}));
}

// An Excel 95 book, obfuscated with the default password when `filepass` (as Excel 95 saves a
// write-protected book).
TEST(XlsRecords, Biff5ByteStringsUseTheCodePage) {
    QTextCodec* cp1251 = QTextCodec::codecForName("windows-1251");
    // Builds the same BIFF5 book either plain or with a password record right after the start
    // record. The sheet name uses a one-byte length and the label a two-byte one, both counting
    // code-page bytes.
    const auto biff5_book = [&](bool filepass) {
        BiffBuilder book;
        book.record(0x0809, bof(0x0500, 0x0005));
        if (filepass) book.record(0x002F, QByteArray(4, '\0'));
        // Code page 1251 must be applied to decode both the sheet name and the label.
        book.record(0x0042, u16(1251));
        const qsizetype offset_at = book.size() + 4;
        book.record(0x0085, u32(0) + QByteArray(2, '\0') + QByteArray(1, '\5') + cp1251->fromUnicode("Счета"));
        book.record(0x000A, {});
        book.patch_u32(offset_at, static_cast<std::uint32_t>(book.size()));
        book.record(0x0809, bof(0x0500, 0x0010));
        const QByteArray text = cp1251->fromUnicode("Привет, мир");
        book.record(0x0204, cell_head(0, 0) + u16(static_cast<std::uint16_t>(text.size())) + text);
        book.record(0x0203, cell_head(0, 1) + f64(-3.25));
        book.record(0x000A, {});
        return book.stream();
    };
    ScratchDir dir;
    const QString path = dir.file("old.xls");
    for (const QByteArray& stream : {biff5_book(false), obfuscate_workbook_stream(biff5_book(true), false, true)}) {
        write_file(path, compound_file("Book", stream));
        EXPECT_EQ(open_workbook(path)->sheet_name(0), "Счета");
        EXPECT_EQ(read_texts(path), (std::vector<QStringList>{{"Привет, мир", "-3.25"}}));
    }
    write_file(path, compound_file("Book", obfuscate_workbook_stream(biff5_book(true), false, false)));
    EXPECT_THROW(open_workbook(path), DocumentError);
}

namespace {

// A BIFF8 workbook of one sheet "S" with shared strings, long enough for several keystream blocks;
// `filepass` (when not empty) follows the first record.
QByteArray protected_book(const QByteArray& filepass) {
    BiffBuilder book;
    book.record(0x0809, bof(0x0600, 0x0005));
    // With an empty argument no such record is written, which gives the unprotected book used with
    // the "Other" stream below.
    if (!filepass.isEmpty()) book.record(0x002F, filepass);
    const qsizetype offset_at = book.size() + 4;
    book.record(0x0085, u32(0) + QByteArray(2, '\0') + QByteArray(1, '\1') + QByteArray(1, '\0') + "S");
    // 700 16-bit characters, 1400 bytes of text, all in one shared-string record.
    book.record(0x00FC, u32(2) + u32(2) + wide_string("Иванов") + wide_string(QString(700, QChar(0x0416))));
    book.record(0x000A, {});
    book.patch_u32(offset_at, static_cast<std::uint32_t>(book.size()));
    book.record(0x0809, bof(0x0600, 0x0010));
    book.record(0x00FD, cell_head(0, 0) + u32(0));
    book.record(0x0203, cell_head(0, 1) + f64(7700000001.0));
    book.record(0x00FD, cell_head(1, 0) + u32(1));
    book.record(0x0204, cell_head(1, 1) + wide_string("ООО Ромашка"));
    book.record(0x000A, {});
    return book.stream();
}

}  // namespace

// Write-protected workbooks are encrypted with the default password: they read as if plain. Any
// other password is refused as such.
TEST(XlsRecords, DefaultPasswordWorkbooksAreDecrypted) {
    ScratchDir dir;
    const QString path = dir.file("protected.xls");
    const std::vector<QStringList> expected = {{"Иванов", "7700000001"}, {QString(700, QChar(0x0416)), "ООО Ромашка"}};
    for (const XlsEncryption kind : {XlsEncryption::Rc4, XlsEncryption::CryptoApi}) {
        SCOPED_TRACE(static_cast<int>(kind));
        const QByteArray plain = protected_book(filepass_placeholder(kind));
        const QByteArray encrypted = encrypt_workbook_stream(plain, kind, "VelvetSweatshop");
        // Makes sure the helper changed the stream, or the read below would prove nothing.
        ASSERT_NE(encrypted, plain);
        write_file(path, compound_file("Workbook", encrypted));
        EXPECT_EQ(read_texts(path), expected);

        write_file(path, compound_file("Workbook", encrypt_workbook_stream(plain, kind, "secret")));
        try {
            open_workbook(path);
            ADD_FAILURE() << "a workbook with a real password was opened";
        } catch (const DocumentError& error) {
            EXPECT_THAT(error.what(), testing::HasSubstr("protected by a password"));
        }
    }
    // XOR obfuscation with the default password, as Excel 95 (and Excel 97 on request) writes it.
    write_file(path, compound_file("Workbook", obfuscate_workbook_stream(protected_book(QByteArray(6, '\0')), true, true)));
    EXPECT_EQ(read_texts(path), expected);
    write_file(path, compound_file("Workbook", obfuscate_workbook_stream(protected_book(QByteArray(6, '\0')), true, false)));
    EXPECT_THROW(open_workbook(path), DocumentError);
    // Under the stream name "Other" the same plain book cannot be opened, while "Workbook" and
    // "Book" both work elsewhere in these tests.
    write_file(path, compound_file("Other", protected_book({})));
    EXPECT_THROW(open_workbook(path), DocumentError);
}

namespace {

// One worksheet of Excel 2, 3 or 4: a Windows-1251 label, a number, a date and a formula's text.
QByteArray old_sheet(int version) {
    QTextCodec* cp1251 = QTextCodec::codecForName("windows-1251");
    // The cell header depends on the version. Version 2 writes row, column and three attribute
    // bytes, with the format in the middle one; later versions use cell_head with a format entry
    // index.
    const auto head = [&](std::uint16_t row, std::uint16_t column, std::uint8_t format) {
        if (version == 2) return u16(row) + u16(column) + QByteArray(1, '\0') + QByteArray(1, static_cast<char>(format)) + QByteArray(1, '\0');
        return cell_head(row, column, format);  // XF n names format n
    };
    const auto text = [&](const QString& value, int length_bytes) {
        const QByteArray bytes = cp1251->fromUnicode(value);
        return (length_bytes == 1 ? QByteArray(1, static_cast<char>(bytes.size())) : u16(static_cast<std::uint16_t>(bytes.size()))) + bytes;
    };
    // The start record and some other record ids carry the version in their high byte: none for
    // version 2, 0x0200 for 3 and 0x0400 for 4.
    const std::uint16_t high = version == 2 ? 0x0000 : version == 3 ? 0x0200 : 0x0400;
    BiffBuilder sheet;
    // The version goes in the high byte of the first field; for version 4, 4 << 8 = 0x0400.
    sheet.record(high | 0x0009, u16(static_cast<std::uint16_t>(version << 8)) + u16(0x0010));
    sheet.record(0x0042, u16(1251));
    // General comes first and dd.mm.yyyy second, so format 1 is the date. Version 4 uses another
    // record id and prefixes each code with two extra bytes.
    for (const char* format : {"General", "dd.mm.yyyy"}) {
        const QByteArray code = QByteArray(1, static_cast<char>(std::strlen(format))) + format;
        sheet.record(version == 4 ? 0x041E : 0x001E, version == 4 ? u16(0) + code : code);
    }
    // Versions 3 and 4 add format entries 0 and 1, naming formats 0 and 1, so the index a cell
    // gives lands on the same format as in version 2.
    if (version > 2)
        for (const std::uint8_t format : {0, 1})
            sheet.record(high | 0x0043, QByteArray(1, '\0') + QByteArray(1, static_cast<char>(format)) + QByteArray(10, '\0'));
    sheet.record(version == 2 ? 0x0004 : 0x0204, head(0, 0, 0) + text("Привет", version == 2 ? 1 : 2));
    sheet.record(version == 2 ? 0x0003 : 0x0203, head(0, 1, 0) + f64(12.5));
    sheet.record(version == 2 ? 0x0003 : 0x0203, head(0, 2, 1) + f64(43832));
    // Six zero bytes and then 0xFFFF mark a text result, supplied by the string record after the
    // formula. The trailing bytes are 2 long in version 2 and 4 long otherwise.
    const QByteArray string_result = QByteArray(6, '\0') + u16(0xFFFF);
    sheet.record(version == 2 ? 0x0006 : high | 0x0006,
                 head(0, 3, 0) + string_result + (version == 2 ? QByteArray(2, '\0') : QByteArray(4, '\0')));
    sheet.record(version == 2 ? 0x0007 : 0x0207, text("Итог", version == 2 ? 1 : 2));
    sheet.record(0x000A, {});
    return sheet.stream();
}

}  // namespace

TEST(XlsRecords, ExcelTwoToFourWorksheetsAreRead) {
    ScratchDir dir;
    const QStringList expected = {"Привет", "12.5", "02.01.2020", "Итог"};
    for (const int version : {2, 3, 4}) {
        SCOPED_TRACE(version);
        const QString path = dir.file("old" + QString::number(version) + ".xls");
        write_file(path, old_sheet(version));  // a bare record stream, as Excel wrote it
        const auto reader = open_workbook(path);
        ASSERT_EQ(reader->sheet_count(), 1);
        // A bare stream has no sheet names, so the name comes from the file name without its
        // ending.
        EXPECT_EQ(reader->sheet_name(0), "old" + QString::number(version));
        EXPECT_EQ(read_texts(path), std::vector<QStringList>{expected});
        // The same stream wrapped in a compound file under "Book" must read identically.
        write_file(path, compound_file("Book", old_sheet(version)));
        EXPECT_EQ(read_texts(path), std::vector<QStringList>{expected});
    }
}

namespace {

// A BIFF8 workbook whose globals name one sheet "S", up to the sheet's own start record: the
// caller adds the sheet's cells and its end record.
BiffBuilder one_sheet_book() {
    BiffBuilder book;
    book.record(0x0809, bof(0x0600, 0x0005));
    const qsizetype offset_at = book.size() + 4;
    book.record(0x0085, u32(0) + QByteArray(2, '\0') + QByteArray(1, '\1') + QByteArray(1, '\0') + "S");
    book.record(0x000A, {});
    book.patch_u32(offset_at, static_cast<std::uint32_t>(book.size()));
    book.record(0x0809, bof(0x0600, 0x0010));
    return book;
}

}  // namespace

TEST(XlsRecords, FarCellsFailCleanly) {
    // Cell records of a few bytes naming the last row and column: a rectangle of 2^32 cells.
    BiffBuilder book = one_sheet_book();
    // Each of 2000 rows ends at column 0xFFFF, and one more cell sits on row 0xFFFF. read_texts
    // must end in DocumentError instead of building those rows.
    for (std::uint16_t row = 0; row < 2000; ++row) book.record(0x0203, cell_head(row, 0xFFFF) + f64(row));
    book.record(0x0203, cell_head(0xFFFF, 0) + f64(1));
    book.record(0x000A, {});

    ScratchDir dir;
    const QString path = dir.file("far.xls");
    write_file(path, compound_file("Workbook", book.stream()));
    EXPECT_THROW(read_texts(path), DocumentError);
}

TEST(XlsRecords, StrayFarCellKeepsEveryRow) {
    BiffBuilder book = one_sheet_book();
    for (std::uint16_t row = 0; row < 14; ++row) {
        book.record(0x0203, cell_head(row, 0) + f64(row + 1));
        book.record(0x0203, cell_head(row, 1) + f64(7700000000.0 + row));
    }
    // Row 4999 and column 16383 are the 5000th row and 16384th column. The sheet therefore has
    // 5000 rows and only the last is that wide; rows 14 to 4998 come back empty.
    book.record(0x0203, cell_head(4999, 16383) + f64(42));
    book.record(0x000A, {});

    ScratchDir dir;
    const QString path = dir.file("sparse.xls");
    write_file(path, compound_file("Workbook", book.stream()));
    const std::vector<QStringList> rows = read_texts(path);
    ASSERT_EQ(rows.size(), 5000u);
    for (int row = 0; row < 14; ++row)
        EXPECT_EQ(rows[row], (QStringList{QString::number(row + 1), QString::number(7700000000LL + row)}));
    EXPECT_TRUE(rows[14].isEmpty());
    ASSERT_EQ(rows.back().size(), 16384);
    EXPECT_EQ(rows.back().back(), "42");
}

// Damage costs the damaged records only: a format whose string runs past its record, a label cut
// short, a stream ending inside its last record, and globals whose record sizes go wrong before the
// sheets are named (the sheet is then found by its start record).
TEST(XlsRecords, DamagedRecordsCostOnlyThemselves) {
    ScratchDir dir;
    const QString path = dir.file("damaged.xls");

    BiffBuilder book;
    book.record(0x0809, bof(0x0600, 0x0005));
    // The format code claims 200 characters but carries 2. Only this record is lost, and the cells
    // that follow still read.
    book.record(0x041E, u16(164) + u16(200) + QByteArray(1, '\0') + "dd");
    const qsizetype offset_at = book.size() + 4;
    book.record(0x0085, u32(0) + QByteArray(2, '\0') + QByteArray(1, '\1') + QByteArray(1, '\0') + "S");
    book.record(0x000A, {});
    book.patch_u32(offset_at, static_cast<std::uint32_t>(book.size()));
    book.record(0x0809, bof(0x0600, 0x0010));
    book.record(0x0204, cell_head(0, 0) + wide_string("Иванов"));
    // This label claims 50 characters but holds 3, so only cell B1 is dropped.
    book.record(0x0204, cell_head(0, 1) + u16(50) + QByteArray(1, '\1') + utf16("Пет"));
    book.record(0x0203, cell_head(1, 0) + f64(42));
    book.record(0x0204, cell_head(1, 1) + wide_string("Сидоров"));
    // The record header is 4 bytes, so chopping 6 removes the whole empty end record and 2 bytes
    // of the last label. That label is dropped, while 42 stays.
    QByteArray stream = book.stream();
    stream.chop(6);  // the last label loses its end, and the sheet its end record
    write_file(path, stream);
    EXPECT_EQ(read_texts(path), (std::vector<QStringList>{{"Иванов"}, {"42"}}));

    BiffBuilder cut;
    cut.record(0x0809, bof(0x0600, 0x0005));
    // The 2-byte size field of the next record follows its 2-byte id.
    const qsizetype size_at = cut.size() + 2;
    cut.record(0x00E0, xf(0));
    cut.record(0x0085, u32(0) + QByteArray(2, '\0') + QByteArray(1, '\1') + QByteArray(1, '\0') + "S");
    cut.record(0x000A, {});
    cut.record(0x0809, bof(0x0600, 0x0010));
    cut.record(0x0204, cell_head(0, 0) + wide_string("Петров"));
    cut.record(0x000A, {});
    // The size is little-endian, so setting its high byte to 0x98 above the 20-byte format entry
    // gives 0x98 × 256 + 20 = 38932. That size swallows the sheet-name record, and the sheet must
    // then be found from its start record alone.
    stream = cut.stream();
    stream[static_cast<int>(size_at) + 1] = '\x98';  // the XF record now claims 38932 bytes
    write_file(path, stream);
    EXPECT_EQ(read_texts(path), (std::vector<QStringList>{{"Петров"}}));
}

// Cells that hold nothing (an empty formula text far out) neither widen nor lengthen the sheet.
TEST(XlsRecords, EmptyCellsFarOutAreNotVisited) {
    BiffBuilder book = one_sheet_book();
    book.record(0x0204, cell_head(0, 0) + wide_string("a"));
    book.record(0x0204, cell_head(1, 2) + wide_string("b"));
    // Two labels of length 0, at row 60000 column 200 and at row 1 column 250. They hold nothing
    // and must add no rows or columns, so the sheet stays 2 rows by 3 columns.
    book.record(0x0204, cell_head(60000, 200) + u16(0) + QByteArray(1, '\0'));
    book.record(0x0204, cell_head(1, 250) + u16(0) + QByteArray(1, '\0'));
    book.record(0x000A, {});
    ScratchDir dir;
    const QString path = dir.file("far-empty.xls");
    write_file(path, compound_file("Workbook", book.stream()));
    EXPECT_EQ(read_texts(path), (std::vector<QStringList>{{"a", "", ""}, {"", "", "b"}}));
}
