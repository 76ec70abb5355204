#pragma once
// Contexts of the results written back into an Excel source: beside the row of the workbook that
// holds a value, the contexts the other documents and lists give for it.

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace korval {

// One value of the results table and the text to write beside it.
struct WorkbookNote {
    QString value;
    QString text;
};

// "------>({name}): {context}" and a line feed for each (column name, context) with a context, in
// order; bold marks of the comparison removed, "<br>" as a line feed. Empty when no context is given.
QString workbook_note_text(const std::vector<std::pair<QString, QString>>& contexts);

struct WorkbookNotesResult {
    int written = 0;          // notes written (a note found on several sheets counts once per sheet)
    QStringList not_found;    // values no sheet row holds
};

// In each sheet, the first row whose cells' texts joined by blanks contain the value (lower case)
// gets the note in the column right after the sheet's last used column as it was before this write
// (notes landing in one row share the cell, one after another). The workbook is saved in place, atomically.
// ".xlsx" only. Throws DocumentError (unreadable workbook) or WorkbookPatchError (write failed).
WorkbookNotesResult write_notes_into_workbook(const QString& path, const std::vector<WorkbookNote>& notes);

}  // namespace korval
