#pragma once
// Inflection paradigms: for each form of a paradigm, its ending (by number in the suffix table),
// its tag and its prefix (by number in the paradigm prefixes). A word form is stored in the words
// DAWG as (paradigm, form index); its stem is what remains without that prefix and ending.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korval {

class ParadigmTable {
public:
    ParadigmTable() = default;
    // paradigms_bytes: a little-endian 16-bit count, then per paradigm its 16-bit length and that
    // many 16-bit numbers (all endings, then all tags, then all prefixes).
    ParadigmTable(std::string_view paradigms_bytes, std::vector<std::string> suffixes,
                  std::vector<std::string> prefixes, const std::string& source);

    std::size_t size() const { return m_offsets.size(); }
    bool valid(std::uint16_t paradigm, std::uint16_t form) const {
        return paradigm < m_offsets.size() && form < m_form_counts[paradigm];
    }
    std::uint16_t tag(std::uint16_t paradigm, std::uint16_t form) const {
        return m_data[m_offsets[paradigm] + m_form_counts[paradigm] + form];
    }
    // The largest tag number any paradigm uses.
    std::uint16_t max_tag() const { return m_max_tag; }

    std::uint16_t form_count(std::uint16_t paradigm) const { return m_form_counts[paradigm]; }

    // The form `target` of the paradigm built on the stem of `word`, taken as its form `form`.
    std::string form_word(std::uint16_t paradigm, std::uint16_t form, std::string_view word, std::uint16_t target) const;
    // The first form of the paradigm built on the stem of `word`, taken as its form `form`.
    std::string normal_form(std::uint16_t paradigm, std::uint16_t form, std::string_view word) const {
        return form_word(paradigm, form, word, 0);
    }

private:
    const std::string& suffix(std::uint16_t paradigm, std::uint16_t form) const {
        return m_suffixes[m_data[m_offsets[paradigm] + form]];
    }
    const std::string& prefix(std::uint16_t paradigm, std::uint16_t form) const {
        return m_prefixes[m_data[m_offsets[paradigm] + 2 * m_form_counts[paradigm] + form]];
    }

    std::vector<std::uint16_t> m_data;
    std::vector<std::uint32_t> m_offsets;
    std::vector<std::uint16_t> m_form_counts;
    std::vector<std::string> m_suffixes;
    std::vector<std::string> m_prefixes;
    std::uint16_t m_max_tag = 0;
};

}  // namespace korval
