#pragma once
// A mapping that keeps its keys in insertion order, with hashed look-up. Insertion order is data here
// (object types, documents, columns): iteration always follows it.

#include <QHash>

#include <stdexcept>

#include <utility>
#include <vector>

namespace korval {

template <typename Key, typename Value>
class OrderedMap {
public:
    using value_type = std::pair<Key, Value>;
    using iterator = typename std::vector<value_type>::iterator;
    using const_iterator = typename std::vector<value_type>::const_iterator;

    OrderedMap() = default;
    OrderedMap(std::initializer_list<value_type> items) {
        for (const auto& item : items) (*this)[item.first] = item.second;
    }

    // Inserts a default value at the end when the key is new.
    Value& operator[](const Key& key) {
        const auto found = m_index.constFind(key);
        if (found != m_index.constEnd()) return m_items[*found].second;
        m_index.insert(key, static_cast<int>(m_items.size()));
        m_items.emplace_back(key, Value{});
        return m_items.back().second;
    }

    const Value* find(const Key& key) const {
        const auto found = m_index.constFind(key);
        return found == m_index.constEnd() ? nullptr : &m_items[*found].second;
    }
    Value* find(const Key& key) {
        const auto found = m_index.constFind(key);
        return found == m_index.constEnd() ? nullptr : &m_items[*found].second;
    }
    const Value& at(const Key& key) const {
        const Value* value = find(key);
        if (!value) throw std::out_of_range("OrderedMap: no such key");
        return *value;
    }
    bool contains(const Key& key) const { return m_index.contains(key); }

    // Removes the key, keeping the order of the rest (linear in the size).
    bool erase(const Key& key) {
        const auto found = m_index.constFind(key);
        if (found == m_index.constEnd()) return false;
        const int at = *found;
        m_items.erase(m_items.begin() + at);
        m_index.remove(key);
        for (auto it = m_index.begin(); it != m_index.end(); ++it)
            if (*it > at) --*it;
        return true;
    }

    std::size_t size() const { return m_items.size(); }
    bool empty() const { return m_items.empty(); }
    void clear() {
        m_items.clear();
        m_index.clear();
    }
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

    bool operator==(const OrderedMap& other) const { return m_items == other.m_items; }

private:
    std::vector<value_type> m_items;
    QHash<Key, int> m_index;
};

}  // namespace korval
