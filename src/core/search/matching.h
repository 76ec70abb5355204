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

struct MatchTable {
    QStringList columns;                      // "Значение", "ТЧ", ["ГЧ"], place columns
    std::vector<std::vector<TableCell>> rows; // sorted by value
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
