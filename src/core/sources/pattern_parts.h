#pragma once
// The columns of the template tables of the sources window, per kind: header and width in pixels.
// The first, unnamed column holds the row's add or delete button, the second (where present) its
// icon button. A row maps to a record by dropping the first column, taking the name from "Название"
// (or "Наименование") and the other columns in order, with the icon appended last.

#include <string_view>
#include <utility>
#include <vector>

namespace korval {

struct PatternColumn {
    std::string_view header;
    int width = 0;
    bool operator==(const PatternColumn&) const = default;
};

using PatternColumns = std::vector<PatternColumn>;

// Kind ("Oracle", "Postgres", "OrientDB", "SQLite", "osn", "API", "App", "Scripts", "Checks", "Files")
// → its columns, in this order.
const std::vector<std::pair<std::string_view, PatternColumns>>& PATTERN_PARTS();
// The columns of one kind; nullptr for a kind the table does not hold.
const PatternColumns* pattern_parts(std::string_view kind);

}  // namespace korval
