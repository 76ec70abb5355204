#include "biff_builder.h"
#include "documents/document_error.h"
#include "documents/office/workbook.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QTextCodec>

using namespace korval;
using namespace korval::test;

namespace {

std::vector<QStringList> read_texts(const QString& path, int sheet = 0) {
    const auto reader = open_workbook(path);
    std::vector<QStringList> rows;
    reader->read_sheet(sheet, [&](int index, const std::vector<Cell>& cells) {
        EXPECT_EQ(index, static_cast<int>(rows.size()));
        QStringList line;
        for (const Cell& cell : cells) line << cell.text;
        rows.push_back(line);
        return true;
    });
    return rows;
}

QByteArray bof(std::uint16_t version, std::uint16_t type) {
    return u16(version) + u16(type) + QByteArray(12, '\0');
}

QByteArray xf(std::uint16_t format) {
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
    const qsizetype sheet_offset_at = book.size() + 4;
    book.record(0x0085, u32(0) + QByteArray(2, '\0') + QByteArray(1, '\4') + QByteArray(1, '\1') + utf16("Лист"));
    // Shared strings: the second begins in 8-bit characters and goes on in 16-bit ones after a
    // CONTINUE boundary (with a fresh option byte); the third starts at the boundary itself.
    book.record(0x00FC, u32(4) + u32(4) + wide_string("Иванов") + u16(6) + QByteArray(1, '\0') + "abc");
    book.record(0x003C, QByteArray(1, '\1') + utf16("где") + u16(2) + QByteArray(1, '\0') + "ok" +
                            u16(2) + QByteArray(1, '\x08') + u16(1) + "hi" + u32(0));
    book.record(0x000A, {});

    book.patch_u32(sheet_offset_at, static_cast<std::uint32_t>(book.size()));
    book.record(0x0809, bof(0x0600, 0x0010));
    book.record(0x00FD, cell_head(0, 0) + u32(0));
    book.record(0x00FD, cell_head(0, 2) + u32(1));
    book.record(0x027E, cell_head(1, 0) + u32((1234567u << 2) | 2u));
    book.record(0x027E, cell_head(1, 1) + u32((1250u << 2) | 3u));  // 12.50 stored as cents
    book.record(0x00BD, u16(2) + u16(0) + u16(1) + u32((43832u << 2) | 2u) + u16(0) + u32(0x3FF80000u) + u16(0) +
                            u32((1u << 2) | 2u) + u16(2));
    book.record(0x0203, cell_head(3, 0) + f64(1234567894.0));
    book.record(0x0204, cell_head(3, 1) + wide_string("метка"));
    book.record(0x0205, cell_head(3, 2) + QByteArray(1, '\1') + QByteArray(1, '\0'));
    book.record(0x0205, cell_head(3, 3) + QByteArray(1, '\x2A') + QByteArray(1, '\1'));
    const QByteArray no_tokens = u16(0) + u32(0) + u16(0);
    book.record(0x0006, cell_head(4, 0) + QByteArray(6, '\0') + u16(0xFFFF) + no_tokens);
    book.record(0x0207, u16(6) + QByteArray(1, '\1') + utf16("Пет"));
    book.record(0x003C, QByteArray(1, '\1') + utf16("ров"));
    book.record(0x0006, cell_head(4, 1) + QByteArray(1, '\1') + QByteArray(5, '\0') + u16(0xFFFF) + no_tokens);
    book.record(0x0006, cell_head(4, 2) + f64(2.5) + no_tokens);
    book.record(0x0006, cell_head(4, 3) + QByteArray(1, '\3') + QByteArray(5, '\0') + u16(0xFFFF) + no_tokens);
    book.record(0x0809, bof(0x0600, 0x0020));  // an embedded chart: its records are no cells
    book.record(0x0203, cell_head(9, 0) + f64(99));
    book.record(0x000A, {});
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

    // A shared string index beyond the table is damage, not an empty cell.
    BiffBuilder bad;
    bad.record(0x0809, bof(0x0600, 0x0005));
    const qsizetype bad_offset_at = bad.size() + 4;
    bad.record(0x0085, u32(0) + QByteArray(2, '\0') + QByteArray(1, '\1') + QByteArray(1, '\0') + "S");
    bad.record(0x000A, {});
    bad.patch_u32(bad_offset_at, static_cast<std::uint32_t>(bad.size()));
    bad.record(0x0809, bof(0x0600, 0x0010));
    bad.record(0x00FD, cell_head(0, 0) + u32(5));
    bad.record(0x000A, {});
    write_file(path, compound_file("Workbook", bad.stream()));
    EXPECT_THROW(read_texts(path), DocumentError);
}

TEST(XlsRecords, Biff5ByteStringsUseTheCodePage) {
    QTextCodec* cp1251 = QTextCodec::codecForName("windows-1251");
    BiffBuilder book;
    book.record(0x0809, bof(0x0500, 0x0005));
    book.record(0x0042, u16(1251));
    const qsizetype offset_at = book.size() + 4;
    book.record(0x0085, u32(0) + QByteArray(2, '\0') + QByteArray(1, '\5') +
                            cp1251->fromUnicode("Счета"));
    book.record(0x000A, {});
    book.patch_u32(offset_at, static_cast<std::uint32_t>(book.size()));
    book.record(0x0809, bof(0x0500, 0x0010));
    const QByteArray text = cp1251->fromUnicode("Привет, мир");
    book.record(0x0204, cell_head(0, 0) + u16(static_cast<std::uint16_t>(text.size())) + text);
    book.record(0x0203, cell_head(0, 1) + f64(-3.25));
    book.record(0x000A, {});

    ScratchDir dir;
    const QString path = dir.file("old.xls");
    write_file(path, compound_file("Book", book.stream()));
    EXPECT_EQ(open_workbook(path)->sheet_name(0), "Счета");
    EXPECT_EQ(read_texts(path), (std::vector<QStringList>{{"Привет, мир", "-3.25"}}));
}

TEST(XlsRecords, EncryptedAndAncientWorkbooksAreRefused) {
    ScratchDir dir;
    const QString path = dir.file("refused.xls");
    BiffBuilder encrypted;
    encrypted.record(0x0809, bof(0x0600, 0x0005));
    encrypted.record(0x002F, QByteArray(54, '\0'));
    encrypted.record(0x000A, {});
    write_file(path, compound_file("Workbook", encrypted.stream()));
    EXPECT_THROW(open_workbook(path), DocumentError);

    BiffBuilder biff4;
    biff4.record(0x0409, u16(0) + u16(0x0010));
    write_file(path, compound_file("Book", biff4.stream()));
    EXPECT_THROW(open_workbook(path), DocumentError);

    write_file(path, compound_file("Other", encrypted.stream()));
    EXPECT_THROW(open_workbook(path), DocumentError);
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
