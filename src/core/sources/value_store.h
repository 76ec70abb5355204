#pragma once
// Named values that one query leaves for later ones: an answer column or attribute named "$NAME"
// stores a value, a placeholder "{$NAME}" reads it back. The store lives in the process, guarded by
// a lock; it is never written into the process environment. A child program gets the system
// environment with the store on top, except names that would change how the child is loaded or found
// (LD_*, PATH) or that steer this program (KORVAL_*).

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace korval {

class ValueStore {
public:
    // The store shared by every query of this run.
    static ValueStore& instance();

    // "" when the name was never set.
    std::string get(const std::string& name) const;
    void set(const std::string& name, std::string value);
    void clear();

    // Whether a stored name may be handed to a child program.
    static bool passes_to_child(const std::string& name);
    // "NAME=value" entries: the process environment, then the store's passable names over it.
    std::vector<std::string> child_environment() const;

private:
    mutable std::mutex m_mutex;
    std::map<std::string, std::string> m_values;
};

}  // namespace korval
