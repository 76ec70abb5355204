#pragma once
// A hashed mapping that keeps insertion order with constant-time insert, erase and move-to-end, and
// whose values never move in memory: the graph hands out pointers to node records, and a rename must
// leave them valid.

#include <QHash>

#include <iterator>
#include <list>
#include <utility>

namespace korval {

template <typename Key, typename Value>
class LinkedHashMap {
public:
    struct Entry {
        Key key;
        Value value;
    };
    using iterator = typename std::list<Entry>::iterator;
    using const_iterator = typename std::list<Entry>::const_iterator;

    LinkedHashMap() = default;
    LinkedHashMap(const LinkedHashMap& other) { *this = other; }
    LinkedHashMap& operator=(const LinkedHashMap& other) {
        if (this == &other) return *this;
        clear();
        for (const Entry& entry : other.m_items) insert(entry.key, entry.value);
        return *this;
    }
    LinkedHashMap(LinkedHashMap&&) noexcept = default;
    LinkedHashMap& operator=(LinkedHashMap&&) noexcept = default;

    // Appends the key with the value when it is new; an existing entry is left as it is.
    // Returns the entry's value and whether it was inserted.
    std::pair<Value*, bool> insert(const Key& key, Value value) {
        const auto found = m_index.constFind(key);
        if (found != m_index.constEnd()) return {&(*found)->value, false};
        m_items.push_back(Entry{key, std::move(value)});
        const auto last = std::prev(m_items.end());
        m_index.insert(key, last);
        return {&last->value, true};
    }
    Value& operator[](const Key& key) { return *insert(key, Value{}).first; }

    Value* find(const Key& key) {
        const auto found = m_index.constFind(key);
        return found == m_index.constEnd() ? nullptr : &(*found)->value;
    }
    const Value* find(const Key& key) const {
        const auto found = m_index.constFind(key);
        return found == m_index.constEnd() ? nullptr : &(*found)->value;
    }
    bool contains(const Key& key) const { return m_index.contains(key); }

    bool erase(const Key& key) {
        const auto found = m_index.find(key);
        if (found == m_index.end()) return false;
        m_items.erase(*found);
        m_index.erase(found);
        return true;
    }

    bool move_to_end(const Key& key) {
        const auto found = m_index.constFind(key);
        if (found == m_index.constEnd()) return false;
        m_items.splice(m_items.end(), m_items, *found);
        return true;
    }

    // Gives an entry a new key, keeping its value object; `to_end` also moves it to the end.
    // Fails when the old key is missing or the new one is taken.
    bool rekey(const Key& old_key, const Key& new_key, bool to_end) {
        if (old_key == new_key) return contains(old_key);
        const auto found = m_index.find(old_key);
        if (found == m_index.end() || m_index.contains(new_key)) return false;
        const iterator item = *found;
        m_index.erase(found);
        item->key = new_key;
        m_index.insert(new_key, item);
        if (to_end) m_items.splice(m_items.end(), m_items, item);
        return true;
    }

    std::size_t size() const { return m_items.size(); }
    bool empty() const { return m_items.empty(); }
    void clear() {
        m_items.clear();
        m_index.clear();
    }
    void reserve(int count) { m_index.reserve(count); }

    iterator begin() { return m_items.begin(); }
    iterator end() { return m_items.end(); }
    const_iterator begin() const { return m_items.begin(); }
    const_iterator end() const { return m_items.end(); }
    const Entry& front() const { return m_items.front(); }
    const Entry& back() const { return m_items.back(); }

private:
    std::list<Entry> m_items;
    QHash<Key, iterator> m_index;
};

}  // namespace korval
