#pragma once
// Where each value stands in a list or a tabular document (`objects_rows_indexes`): source name ->
// value -> positions (sheet, row). Filled by the workers of a parallel run, hence the lock.

#include "common/ordered_map.h"

#include <QString>

#include <mutex>
#include <vector>

namespace korval {

struct RowPosition {
    int sheet = 0;  // -1 for CSV files
    int row = 0;
    bool operator==(const RowPosition&) const = default;
};

using ValuePositions = OrderedMap<QString, std::vector<RowPosition>>;

class RowPositions {
public:
    void set(const QString& source, ValuePositions positions);
    void add(const QString& source, const QString& value, RowPosition position);
    ValuePositions of(const QString& source) const;
    bool contains(const QString& source) const;
    // Drops the sources without any value.
    void remove_empty();
    OrderedMap<QString, ValuePositions> snapshot() const;

private:
    mutable std::mutex m_mutex;
    OrderedMap<QString, ValuePositions> m_sources;
};

}  // namespace korval
