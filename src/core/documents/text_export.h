#pragma once
// Writing a document's text to a ".txt" file beside it without ever destroying a file the program
// did not write: the document itself, a user's own text file that happens to have the export's name,
// or an earlier export the user has since edited.

#include <QByteArray>
#include <QString>

namespace korval {

// What the program wrote: for each export file, the SHA-256 of the content written. An existing file is
// the program's to replace only while its content still has that digest, so a file of the same name
// from anywhere else (or an export edited by hand) never matches. The record is a small JSON file kept
// with the user settings; the exported text itself stays exactly the document's text.
class TextExportRecord {
public:
    // `record_file` empty: nothing is remembered and no existing file counts as the program's.
    explicit TextExportRecord(QString record_file) : m_file(std::move(record_file)) {}
    // "text_exports.json" in the folder of the user settings file (KORVAL_SETTINGS_PATH).
    static TextExportRecord standard();

    bool written_by_program(const QString& export_path) const;
    void remember(const QString& export_path, const QByteArray& content) const;
    const QString& file() const { return m_file; }

private:
    QString m_file;
};

inline constexpr int TEXT_EXPORT_RECORD_LIMIT = 1000;  // the oldest entries are forgotten first

// Writes `text` in UTF-8 to text_export_path(document_path) when that name is free or holds an export
// the record knows unchanged; otherwise to the first such "name (2).txt", "name (3).txt", ... A name
// longer than the file system allows (255 bytes) is cut and marked "…(сокращено)" before ".txt".
// Returns the path written. Throws DocumentError when the file cannot be written.
QString save_text_export(const QString& document_path, const QString& text, const TextExportRecord& record);

}  // namespace korval
