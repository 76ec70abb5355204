#pragma once
// Legacy ".xls" workbooks (BIFF8, Excel 97-2003, and BIFF5, Excel 5/95) inside a Compound File.
// The workbook globals (sheets, shared strings, formats, date system, code page) are read when
// the file is opened; a sheet's cells are read when it is visited.

#include "documents/office/workbook.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

class QTextCodec;

namespace korval {

class XlsReader final : public WorkbookReader {
public:
    // Throws DocumentError on a file that is not a readable BIFF5/BIFF8 workbook (also when it
    // is password-protected).
    explicit XlsReader(const QString& path);

    int sheet_count() const override { return static_cast<int>(m_sheets.size()); }
    QString sheet_name(int sheet) const override;
    void read_sheet(int sheet,
                    const std::function<bool(int row_index, const std::vector<Cell>& cells)>& on_row) override;

private:
    struct Sheet {
        QString name;
        std::uint32_t offset = 0;  // of the sheet's BOF record in the workbook stream
    };

    void read_globals();
    Cell number_or_date(double value, std::uint16_t xf) const;

    QByteArray m_stream;
    bool m_biff8 = true;
    bool m_date1904 = false;
    QTextCodec* m_codec = nullptr;  // for BIFF5 byte strings
    std::vector<Sheet> m_sheets;
    QStringList m_shared_strings;
    std::vector<bool> m_date_xfs;  // by XF index
};

}  // namespace korval
