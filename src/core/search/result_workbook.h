#pragma once
// Results as Excel workbooks: the report (one row per type and value, "+" per list or document) and
// the list of all objects (one row per occurrence); and the report read back as run data.

#include "common/excel_limits.h"
#include "search/matching.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>

namespace korval {

inline constexpr const char* RESULT_SHEET_NAME = "Результаты анализа";

// A workbook that cannot be written (unsupported ending, unwritable path): the message is for the user.
class WorkbookError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Context text of a value in the report (empty: none); absent function: no context column.
using ReportContext = std::function<QString(const QString& type, const QString& value)>;

// The file a report chosen as `chosen` is saved to: a name without the ending of a known format (".docx",
// ".csv", ".xls", ...) gets ".xlsx"; any other name is kept, and writing refuses all but ".xlsx".
QString report_save_path(const QString& chosen);

// Writes the report workbook (".xlsx" only). Types in `type_order` that have a table, rows as in the
// tables; `extra_columns`: the source sections with contexts, then every list and document.
void write_report_workbook(const QString& path, const Tables& tables, const QStringList& type_order,
                           const QStringList& extra_columns, const ReportContext& context = {});

// Context of a value in a document (empty: none).
using DocumentContext = std::function<QString(const QString& document, const QString& type, const QString& value)>;

// `save_data_to_file`: every object of every document, one row per occurrence, in constant memory.
void save_data_to_file(const RunData& data, const QString& path, const DocumentContext& context = {});

// `get_visualization_data`: a report read back: document column -> type -> values.
RunData get_visualization_data(const QString& path);

}  // namespace korval
