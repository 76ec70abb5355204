#pragma once
// ".xlsx" workbooks: the package is read part by part and each sheet is parsed as a stream, so a
// sheet of hundreds of thousands of rows never sits in memory as a tree.

#include "documents/office/workbook.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace korval {

class ZipArchive;

class XlsxReader final : public WorkbookReader {
public:
    // Reads the workbook, relationship, style and shared-string parts; throws DocumentError.
    explicit XlsxReader(const QString& path);
    ~XlsxReader() override;

    int sheet_count() const override { return static_cast<int>(m_sheets.size()); }
    QString sheet_name(int sheet) const override;
    void read_sheet(int sheet,
                    const std::function<bool(int row_index, const std::vector<Cell>& cells)>& on_row) override;
    // The archive part that holds the sheet's cells (for editing it in place).
    QString sheet_part(int sheet) const;

private:
    struct Sheet {
        QString name;
        QString part;
    };

    void read_workbook(const QString& workbook_part);
    void read_styles(const QString& part);
    void read_shared_strings(const QString& part);
    struct Extent {
        int width = 0;  // up to the last column holding a value
        int rows = 0;   // up to the last row holding a value
    };
    // The part of the sheet that holds values (a pass over the sheet's XML).
    Extent measure_sheet(const QString& part) const;

    std::unique_ptr<ZipArchive> m_zip;
    std::vector<Sheet> m_sheets;
    QStringList m_shared_strings;
    std::vector<bool> m_date_styles;  // by cell style (xf) index
    bool m_date1904 = false;
};

}  // namespace korval
