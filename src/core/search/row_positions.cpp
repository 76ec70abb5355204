/*
 * Keeps the positions of each value per source behind one mutex. Every method holds the lock for
 * its whole body, so workers may call add and set concurrently while readers take copies.
 */
#include "search/row_positions.h"

namespace korval {

void RowPositions::set(const QString& source, ValuePositions positions) {
    std::lock_guard lock(m_mutex);
    m_sources[source] = std::move(positions);
}

// Creates the source and the value on first use. A position given twice is appended twice.
void RowPositions::add(const QString& source, const QString& value, RowPosition position) {
    std::lock_guard lock(m_mutex);
    m_sources[source][value].push_back(position);
}

// Returns a copy, which the caller reads after the lock is released; an unknown source gives an
// empty table.
ValuePositions RowPositions::of(const QString& source) const {
    std::lock_guard lock(m_mutex);
    const ValuePositions* found = m_sources.find(source);
    return found ? *found : ValuePositions();
}

bool RowPositions::contains(const QString& source) const {
    std::lock_guard lock(m_mutex);
    return m_sources.contains(source);
}

// Rebuilds the map without empty sources and keeps the order of the rest.
void RowPositions::remove_empty() {
    std::lock_guard lock(m_mutex);
    OrderedMap<QString, ValuePositions> kept;
    for (auto& [source, positions] : m_sources)
        if (!positions.empty()) kept[source] = std::move(positions);
    m_sources = std::move(kept);
}

OrderedMap<QString, ValuePositions> RowPositions::snapshot() const {
    std::lock_guard lock(m_mutex);
    return m_sources;
}

}  // namespace korval
