#pragma once
// Values that cross a database boundary. Bind values are an object's attribute values as the graph
// holds them (JSON text, number or bool); answer cells keep the column's own type, so that dates and
// date-times reach the executors as dates and are written in their own forms.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace korval {

struct DbNull {
    bool operator==(const DbNull&) const = default;
};

struct DbDate {
    int year = 0;
    int month = 0;
    int day = 0;
    bool operator==(const DbDate&) const = default;
};

struct DbDateTime {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int microsecond = 0;
    // Minutes east of UTC for a time written with its zone (a PostgreSQL timestamptz); none for a
    // local time.
    std::optional<int> utc_offset_minutes;
    bool operator==(const DbDateTime&) const = default;
};

struct DbBytes {
    std::vector<unsigned char> bytes;
    bool operator==(const DbBytes&) const = default;
};

using DbValue = std::variant<DbNull, bool, std::int64_t, double, std::string, DbDate, DbDateTime, DbBytes>;

// One answer row: its columns in the order the statement named them. Null cells are left out.
using DbRow = std::vector<std::pair<std::string, DbValue>>;
using DbRows = std::vector<DbRow>;

// Bind values in the order of the statement's markers.
using BindValues = std::vector<nlohmann::ordered_json>;

// A statement whose placeholders are bind markers, with one value per marker.
struct BoundStatement {
    std::string sql;
    BindValues values;
};

}  // namespace korval
