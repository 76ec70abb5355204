#pragma once
// Legacy ".xls" workbooks: BIFF8 (Excel 97-2003) and BIFF5 (Excel 5/95) inside a Compound File, and
// the single-sheet BIFF2 to BIFF4 files of Excel 2 to 4 (a bare record stream, or the same inside a
// Compound File). The workbook globals (sheets, shared strings, formats, date system, code page) are
// read when the file is opened; a sheet's cells are read when it is visited. A workbook encrypted
// with the default password is decrypted on opening.
//
// Damage costs no more than it must: a record that cannot be read is skipped, and a stream that ends
// inside a record keeps what came before it.

#include "documents/office/workbook.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

class QTextCodec;

namespace korval {

class BiffData;

class XlsReader final : public WorkbookReader {
public:
    // Throws DocumentError on a file that is not a readable BIFF workbook, or that is protected by a
    // password other than the default one.
    explicit XlsReader(const QString& path);

    int sheet_count() const override { return static_cast<int>(m_sheets.size()); }
    QString sheet_name(int sheet) const override;
    void read_sheet(int sheet,
                    const std::function<bool(int row_index, const std::vector<Cell>& cells)>& on_row) override;

    enum class Biff { V2, V3, V4, V5, V8 };

private:
    struct Sheet {
        QString name;
        std::uint32_t offset = 0;  // of the sheet's BOF record in the workbook stream
    };

    void read_globals(bool book_stream, const QString& base_name);
    // Single-sheet streams (BIFF2 to BIFF4, and the workbooks of Excel 4): every worksheet start in
    // the stream is a sheet, and the formats are read from the whole stream.
    void read_sheet_streams(const QString& base_name);
    // The code page and date system records, the same in every version.
    void read_setting_record(std::uint16_t id, const QByteArray& payload);
    void find_sheets_after_damage();
    // FORMAT and XF records of every version: what tells a date cell from a number.
    void read_format_record(std::uint16_t id, BiffData data, QHash<int, QString>& formats,
                            std::vector<int>& xf_formats) const;
    void set_date_formats(const QHash<int, QString>& formats, const std::vector<int>& xf_formats);
    Cell number_or_date(double value, std::uint16_t xf) const;

    QByteArray m_stream;
    Biff m_biff = Biff::V8;
    bool m_date1904 = false;
    QTextCodec* m_codec = nullptr;  // for byte strings (BIFF2 to BIFF5)
    std::vector<Sheet> m_sheets;
    QStringList m_shared_strings;
    std::vector<bool> m_date_xfs;  // by XF index (by format index in BIFF2)
};

}  // namespace korval
