/*
 * Writes context notes into an existing .xlsx workbook. Each sheet's rows are read as lowercased
 * text, the first row containing each note's value is found, and the note texts go into a new
 * column after the last used one. The reader supplies the text and the patcher makes the changes,
 * so both must see the same number of sheets.
 */
#include "search/workbook_notes.h"

#include "documents/document_error.h"
#include "documents/office/xlsx_patcher.h"
#include "documents/office/xlsx_reader.h"

#include <QFileInfo>

#include <map>

namespace korval {

// Each non-empty context becomes the line "------>(name): context". Bold tags are then dropped and
// <br> becomes a newline, in names as well as contexts.
QString workbook_note_text(const std::vector<std::pair<QString, QString>>& contexts) {
    QString text;
    for (const auto& [name, context] : contexts)
        if (!context.isEmpty()) text += QStringLiteral("------>(%1): %2\n").arg(name, context);
    text.remove(QStringLiteral("<b>")).remove(QStringLiteral("</b>")).replace(QStringLiteral("<br>"), QStringLiteral("\n"));
    return text;
}

WorkbookNotesResult write_notes_into_workbook(const QString& path, const std::vector<WorkbookNote>& notes) {
    // Only the .xlsx ending, in any case, is accepted; anything else throws before the file is
    // opened.
    if (QFileInfo(path).suffix().compare(QLatin1String("xlsx"), Qt::CaseInsensitive) != 0)
        throw WorkbookPatchError(
            QStringLiteral("Запись возможна только в книги Excel формата .xlsx: \"%1\"").arg(QFileInfo(path).fileName()).toStdString());
    XlsxReader reader(path);
    XlsxPatcher patcher(path);
    if (patcher.sheet_count() != reader.sheet_count()) throw DocumentError("sheets of the workbook disagree");

    WorkbookNotesResult result;
    std::vector<bool> found(notes.size(), false);
    for (int sheet = 0; sheet < reader.sheet_count(); ++sheet) {
        // The sheet is searched as read, so what this write adds is never searched again.
        std::vector<std::pair<int, QString>> rows;
        reader.read_sheet(sheet, [&rows](int row_index, const std::vector<Cell>& cells) {
            QStringList texts;
            for (const Cell& cell : cells) texts << cell.text;
            // The cells of a row are joined with spaces and lowercased, so matching ignores case
            // and may span neighbouring cells.
            rows.emplace_back(row_index, texts.join(QLatin1Char(' ')).toLower());
            return true;
        });
        // The new column is one past the last used column, chosen for each sheet separately.
        const int column = patcher.last_used_column(sheet) + 1;
        std::map<int, QString> cells;  // row -> text, in row order
        for (std::size_t n = 0; n < notes.size(); ++n) {
            const QString needle = notes[n].value.toLower();
            // Notes with an empty value or empty text are skipped on every sheet. Notes with empty
            // text are never listed as not found.
            if (needle.isEmpty() || notes[n].text.isEmpty()) continue;
            // Only the first matching row on a sheet gets the note. Notes that match the same row
            // are joined in note order, and a note found on several sheets is counted once per
            // sheet in `written`.
            for (const auto& [row_index, text] : rows)
                if (text.contains(needle)) {
                    cells[row_index] += notes[n].text;
                    found[n] = true;
                    ++result.written;
                    break;
                }
        }
        for (const auto& [row_index, text] : cells) patcher.set_text(sheet, row_index, column, text);
    }
    for (std::size_t n = 0; n < notes.size(); ++n)
        if (!found[n] && !notes[n].text.isEmpty()) result.not_found << notes[n].value;
    // The file is saved only if at least one cell was set.
    if (patcher.has_changes()) patcher.save();
    return result;
}

}  // namespace korval
