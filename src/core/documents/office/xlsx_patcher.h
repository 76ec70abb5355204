#pragma once
// Writes cells into an existing ".xlsx" workbook without rebuilding it: only the sheets that get a
// cell are parsed and written again; every other part of the package is copied with its compressed
// data as stored. New texts are inline strings, so the shared-string table, the styles and the
// package's list of parts stay untouched.
//
// The workbook is replaced in one step (a temporary file in the same folder, then a rename): a
// failed write leaves the user's file as it was.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <stdexcept>

namespace korval {

// The workbook could not be written; the message is for the user and names the file.
class WorkbookPatchError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class XlsxPatcher {
public:
    // Reads the package's list of sheets; throws DocumentError when it is no readable workbook.
    explicit XlsxPatcher(const QString& path);
    ~XlsxPatcher();
    XlsxPatcher(const XlsxPatcher&) = delete;
    XlsxPatcher& operator=(const XlsxPatcher&) = delete;

    int sheet_count() const;
    // 0-based column of the rightmost cell holding a value or formula; -1 when the sheet has none.
    int last_used_column(int sheet);
    // Sets a cell (0-based row and column) to a text, keeping the cell's style when it exists.
    // Characters XML cannot carry are dropped; a text over Excel's cell limit is cut and marked.
    void set_text(int sheet, int row, int column, const QString& text);
    bool has_changes() const { return !m_sheets.empty(); }
    // Writes the workbook in place; throws WorkbookPatchError (the original is then unchanged).
    void save();

private:
    struct LoadedSheet;
    LoadedSheet& sheet(int index);
    QByteArray build_package() const;

    QString m_path;
    QStringList m_parts;  // by sheet, as the reader orders the sheets
    std::map<int, std::unique_ptr<LoadedSheet>> m_sheets;
};

// Whether another program holds the workbook open, by the lock files Excel ("~$name") and
// LibreOffice (".~lock.name#") leave beside it.
bool workbook_is_open_elsewhere(const QString& path);

}  // namespace korval
