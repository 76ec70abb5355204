#pragma once
// Express reading: tabular documents (".xls", ".xlsx", ".csv") that already list objects by
// type, one per row, under a header column "Вид объекта" with the value in the next column.

#include "documents/text_options.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <utility>
#include <vector>

namespace korval {

struct ExpressTypes {
    // A built-in or user-defined type name; unset: no type is known.
    std::function<bool(const QString&)> is_known_type;
    // The type's "parsing" flag (workbooks only); unset: every type is read.
    std::function<bool(const QString&)> is_parsing_enabled;
};

// Where a value was found: (sheet index, row index) in a workbook; in a CSV file sheet is -1
// and row is the record's position in the file, the header being 0.
struct ExpressPosition {
    int sheet = -1;
    int row = 0;
    bool operator==(const ExpressPosition&) const = default;
};

struct ExpressReading {
    // Type -> values in reading order; types in the order first met.
    std::vector<std::pair<QString, QStringList>> data;
    // Value -> positions in reading order; values in the order first met.
    std::vector<std::pair<QString, std::vector<ExpressPosition>>> positions;

    bool empty() const { return data.empty(); }
    const QStringList* values(const QString& type) const;
    const std::vector<ExpressPosition>* positions_of(const QString& value) const;
};

// Empty for other formats and for documents without a type column; an empty result sends the
// document to the ordinary text path. A workbook that cannot be read is logged and gives an
// empty result; a CSV file that cannot be opened throws DocumentError.
ExpressReading document_express_reading(const QString& path, const ExpressTypes& types, const TextOptions& options);

// Records of ";"-separated text with double-quote quoting (a doubled quote inside quotes is a
// quote; line breaks inside quotes belong to the field). An empty line is a record without fields.
std::vector<QStringList> parse_semicolon_csv(const QString& text);

}  // namespace korval
