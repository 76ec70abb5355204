#pragma once
// Comparing the documents of a run: which values occur in which documents (matches), and one table
// per type of the values worth reporting. Built with hash maps, in time linear in the number of values.

#include "common/ordered_map.h"
#include "extraction/text_extraction.h"
#include "search/personal_lists.h"

#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>
#include <variant>
#include <vector>

namespace korval {

// Document name -> document data, in processing order.
using RunData = OrderedMap<QString, DocumentData>;

// Type -> (value, names of the documents holding it), values in the order first met.
using MatchEntry = std::pair<QString, QStringList>;
using Matches = OrderedMap<QString, std::vector<MatchEntry>>;

// FIELDS_TO_GLOBAL_SAVE: the types whose history is kept in the settings file.
inline const QStringList FIELDS_TO_GLOBAL_SAVE = {"Компания"};

struct MatchingOptions {
    QStringList custom_types;
    std::optional<QString> target_document;  // the main document's name
    bool all_objects = false;                // an all-objects folder or the all-objects flag
    nlohmann::ordered_json* history = nullptr;  // the settings document: its "objects" grow
};

Matches get_matches_from_data(const RunData& data, const MatchingOptions& options);

using TableCell = std::variant<std::monostate, QString, double, bool>;

// One row of a table. Only the true cells are stored: a search over thousands of documents has a
// column per document, and a dense table would hold rows x documents cells.
struct MatchRow {
    QString value;
    double frequency = 0;            // "ТЧ"
    double global = 0;               // "ГЧ", in tables of FIELDS_TO_GLOBAL_SAVE types
    std::vector<int> true_columns;   // sorted indexes of the columns whose cell is true
};

struct MatchTable {
    QStringList columns;   // "Значение", "ТЧ", ["ГЧ"], place columns
    int text_columns = 0;  // place columns before this index are source sections: empty text unless true
    std::vector<MatchRow> rows;  // sorted by value

    bool has_global() const { return columns.size() > 2 && columns[2] == "ГЧ"; }
    int first_place_column() const { return has_global() ? 3 : 2; }
    bool is_true(std::size_t row, int column) const;
    void set_true(std::size_t row, int column);
    // The cell as the dense table would hold it: value, numbers, text or true/false.
    TableCell cell(std::size_t row, int column) const;

    // A table from dense rows (value, "ТЧ", ["ГЧ"], then place cells: true, false or text).
    static MatchTable from_cells(QStringList columns, const std::vector<std::vector<TableCell>>& rows);
};

using Tables = OrderedMap<QString, MatchTable>;

struct TableOptions {
    bool strict = false;
    int document_count = 0;
    QStringList document_names;                   // run order
    std::optional<QString> target_document;
    const OrderedMap<QString, ListData>* lists = nullptr;   // lists read for this run (null: none)
    const nlohmann::ordered_json* sources = nullptr;        // source sections, for their columns
    const nlohmann::ordered_json* history = nullptr;        // for "ГЧ"
};

Tables get_tables_from_matches(const Matches& matches, const TableOptions& options);

// The source sections (settings order, "osn" excepted) that hold at least one query for the type.
QStringList source_columns_for(const nlohmann::ordered_json& sources, const QString& type);

}  // namespace korval
