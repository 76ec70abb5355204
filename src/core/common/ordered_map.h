#pragma once
// A hashed mapping that keeps its keys in insertion order. Insertion order is data here (object types,
// documents, columns, the graph's nodes): iteration always follows it. Insert, erase and move-to-end
// take constant time, and values never move in memory: the graph hands out pointers to node records,
// and a rename must leave them valid.

#include <QHash>

#include <initializer_list>
#include <iterator>
#include <list>
#include <stdexcept>
#include <utility>
#include <vector>

namespace korval {

template <typename Key, typename Value>
class OrderedMap {
public:
    using value_type = std::pair<Key, Value>;
    using iterator = typename std::list<value_type>::iterator;
    using const_iterator = typename std::list<value_type>::const_iterator;

    OrderedMap() = default;
    // A repeated key keeps its first place and takes the later value.
    OrderedMap(std::initializer_list<value_type> items) {
        for (const auto& item : items) (*this)[item.first] = item.second;
    }
    OrderedMap(const OrderedMap& other) { *this = other; }
    OrderedMap& operator=(const OrderedMap& other) {
        if (this == &other) return *this;
        clear();
        for (const value_type& item : other.m_items) insert(item.first, item.second);
        return *this;
    }
    // Moving a list keeps its iterators valid, so the index moves along.
    OrderedMap(OrderedMap&&) noexcept = default;
    OrderedMap& operator=(OrderedMap&&) noexcept = default;

    // Appends the key with the value when it is new; an existing entry is left as it is.
    // Returns the entry's value and whether it was inserted.
    std::pair<Value*, bool> insert(const Key& key, Value value) {
        const auto found = m_index.constFind(key);
        if (found != m_index.constEnd()) return {&(*found)->second, false};
        m_items.emplace_back(key, std::move(value));
        const auto last = std::prev(m_items.end());
        m_index.insert(key, last);
        return {&last->second, true};
    }
    // Inserts a default value at the end when the key is new.
    Value& operator[](const Key& key) {
        const auto found = m_index.constFind(key);
        if (found != m_index.constEnd()) return (*found)->second;
        return *insert(key, Value{}).first;
    }

    Value* find(const Key& key) {
        const auto found = m_index.constFind(key);
        return found == m_index.constEnd() ? nullptr : &(*found)->second;
    }
    const Value* find(const Key& key) const {
        const auto found = m_index.constFind(key);
        return found == m_index.constEnd() ? nullptr : &(*found)->second;
    }
    const Value& at(const Key& key) const {
        const Value* value = find(key);
        if (!value) throw std::out_of_range("OrderedMap: no such key");
        return *value;
    }
    bool contains(const Key& key) const { return m_index.contains(key); }

    // Removes the key, keeping the order of the rest.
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
        item->first = new_key;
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
    std::vector<Key> keys() const {
        std::vector<Key> out;
        out.reserve(m_items.size());
        for (const auto& item : m_items) out.push_back(item.first);
        return out;
    }

    iterator begin() { return m_items.begin(); }
    iterator end() { return m_items.end(); }
    const_iterator begin() const { return m_items.begin(); }
    const_iterator end() const { return m_items.end(); }
    const value_type& front() const { return m_items.front(); }
    const value_type& back() const { return m_items.back(); }

    // Equal when the same keys hold equal values in the same order.
    bool operator==(const OrderedMap& other) const { return m_items == other.m_items; }

private:
    std::list<value_type> m_items;
    QHash<Key, iterator> m_index;
};

}  // namespace korval
