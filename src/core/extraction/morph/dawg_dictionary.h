#pragma once
// A compiled DAWG in the double-array layout: 32-bit units (label, offset, leaf flags), optionally
// followed by a guide (first child and next sibling label of every unit) that lets completion list
// every key below a node in label order. Keys are byte strings.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korval {

class DawgDictionary {
public:
    DawgDictionary() = default;

    // Reads the unit array and, when with_guide, the guide stored after it. Throws MorphDataError
    // naming `source` when the bytes are cut short or inconsistent.
    static DawgDictionary from_bytes(std::string_view bytes, bool with_guide, const std::string& source);

    static constexpr std::uint32_t root() { return 0; }

    bool follow(std::uint8_t label, std::uint32_t& index) const {
        const std::uint32_t next = index ^ offset(m_units[index]) ^ label;
        if (next >= m_units.size() || (m_units[next] & (IS_LEAF_BIT | 0xFF)) != label) return false;
        index = next;
        return true;
    }
    bool follow(std::string_view key, std::uint32_t& index) const {
        for (const char c : key)
            if (!follow(static_cast<std::uint8_t>(c), index)) return false;
        return true;
    }
    bool has_value(std::uint32_t index) const { return (m_units[index] & HAS_LEAF_BIT) != 0; }
    std::uint32_t value(std::uint32_t index) const {
        const std::uint32_t leaf = index ^ offset(m_units[index]);
        return leaf < m_units.size() ? m_units[leaf] & ~IS_LEAF_BIT : 0;
    }
    // The value stored for exactly this key.
    std::optional<std::uint32_t> find(std::string_view key) const;

    bool has_guide() const { return !m_guide.empty(); }
    std::uint8_t guide_child(std::uint32_t index) const { return m_guide[2 * std::size_t(index)]; }
    std::uint8_t guide_sibling(std::uint32_t index) const { return m_guide[2 * std::size_t(index) + 1]; }

    std::size_t unit_count() const { return m_units.size(); }

private:
    static constexpr std::uint32_t IS_LEAF_BIT = 1u << 31;
    static constexpr std::uint32_t HAS_LEAF_BIT = 1u << 8;
    static constexpr std::uint32_t EXTENSION_BIT = 1u << 9;

    static std::uint32_t offset(std::uint32_t unit) { return (unit >> 10) << ((unit & EXTENSION_BIT) >> 6); }

    std::vector<std::uint32_t> m_units;
    std::vector<std::uint8_t> m_guide;  // child, sibling per unit
};

// Walks every key stored below a node, in label order. The key seen is the part after that node.
class DawgCompleter {
public:
    DawgCompleter(const DawgDictionary& dictionary, std::uint32_t index);

    bool next();
    const std::string& key() const { return m_key; }
    std::uint32_t value() const { return m_dictionary.value(m_last); }

private:
    bool descend(std::uint8_t label, std::uint32_t index);
    bool find_terminal(std::uint32_t index);

    const DawgDictionary& m_dictionary;
    std::string m_key;
    std::vector<std::uint32_t> m_stack;
    std::uint32_t m_last = 0;
    bool m_started = false;
};

}  // namespace korval
