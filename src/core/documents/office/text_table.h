#pragma once
// Tables kept as text: workbooks that spreadsheet programs save as a web page or as delimited text
// under a workbook's name. Both are read as a workbook of one sheet, so every reader of cells (text,
// express reading, lists, contexts, statements) sees their rows as it sees a real workbook's.

#include "documents/office/workbook.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace korval {

// The rows of an HTML text: each table row with its cells (a cell's text with its white space
// collapsed and its entities decoded), and each block of text outside a table as a row of one cell.
// Script and style content and comments are left out.
std::vector<QStringList> html_rows(const QString& html);

// The character set an HTML head names (<meta charset> or a content type's charset), or empty.
QString html_charset(const QByteArray& head);

// Whether the first bytes of a file are an HTML document or fragment (a page or a bare table).
bool looks_like_html(const QByteArray& head);

// A one-sheet workbook over rows of text cells.
std::unique_ptr<WorkbookReader> text_table_reader(QString sheet_name, std::vector<QStringList> rows);

}  // namespace korval
