/*
 * Implements the process-wide store behind one mutex: get, set and clear each hold the lock for a
 * single map operation. child_environment builds a child's environment from the inherited process
 * environment with the store's passable names laid over it.
 */
#include "sources/value_store.h"

#include <algorithm>

// The process environment as "NAME=value" strings ending in a null pointer, read by
// child_environment.
extern char** environ;

namespace korval {

ValueStore& ValueStore::instance() {
    static ValueStore store;
    return store;
}

std::string ValueStore::get(const std::string& name) const {
    const std::lock_guard lock(m_mutex);
    const auto found = m_values.find(name);
    // Returns a copy, so the caller keeps its value after the lock is released even if another
    // thread sets the name.
    return found == m_values.end() ? std::string() : found->second;
}

void ValueStore::set(const std::string& name, std::string value) {
    const std::lock_guard lock(m_mutex);
    m_values[name] = std::move(value);
}

void ValueStore::clear() {
    const std::lock_guard lock(m_mutex);
    m_values.clear();
}

bool ValueStore::passes_to_child(const std::string& name) {
    // An empty name, or one holding '=' or NUL, could not form a single "NAME=value" entry.
    if (name.empty() || name.find('=') != std::string::npos || name.find('\0') != std::string::npos) return false;
    std::string upper = name;
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    // Compared in upper case, so "path", "ld_preload" and "Korval_x" are refused while "MYPATH"
    // passes.
    return upper != "PATH" && upper.rfind("LD_", 0) != 0 && upper.rfind("KORVAL_", 0) != 0;
}

std::vector<std::string> ValueStore::child_environment() const {
    std::map<std::string, std::string> merged;
    for (char** entry = environ; entry && *entry; ++entry) {
        const std::string text(*entry);
        const auto equals = text.find('=');
        if (equals == std::string::npos) continue;
        // An entry without '=' is skipped; a repeated name keeps its last value.
        merged[text.substr(0, equals)] = text.substr(equals + 1);
    }
    {
        const std::lock_guard lock(m_mutex);
        for (const auto& [name, value] : m_values)
            if (passes_to_child(name)) merged[name] = value;
    }
    std::vector<std::string> result;
    result.reserve(merged.size());
    for (const auto& [name, value] : merged) result.push_back(name + "=" + value);
    return result;
}

}  // namespace korval
