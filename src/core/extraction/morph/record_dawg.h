#pragma once
// A DAWG whose keys carry records: every stored key is the word (one byte per letter), a separator
// byte 0x01 and one record of 2 or 3 numbers. Each number takes two bytes, seven bits each, high part
// first, shifted left with the lowest bit set so that no byte is zero. A word may carry several
// records; they come back in stored order.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "extraction/morph/dawg_dictionary.h"

namespace korval {

class RecordDawg {
public:
    using Record = std::array<std::uint16_t, 3>;  // unused fields stay 0

    struct Match {
        std::string key;  // the key as stored (with "ё" where the query had "е")
        std::vector<Record> records;
    };

    RecordDawg() = default;
    // field_count is 2 or 3. Throws MorphDataError naming source when the bytes are not such a DAWG.
    RecordDawg(std::string_view bytes, int field_count, const std::string& source);

    // Records of exactly this key.
    std::vector<Record> records(std::string_view key) const;

    // Records of the key and of every stored key that differs from it only by "ё" where the key
    // has "е". The exact key comes first.
    void similar(std::string_view key, std::vector<Match>& out) const;

    // Every stored (word, record) pair, in key order: what tools that derive data from the whole
    // dictionary walk over.
    void for_each(const std::function<void(std::string_view word, const Record& record)>& visit) const;

private:
    bool decode(std::string_view raw, Record& record) const;
    void records_at(std::uint32_t index, std::vector<Record>& out) const;
    void similar_from(std::string& prefix, std::string_view rest, std::uint32_t index, std::vector<Match>& out) const;

    DawgDictionary m_dawg;
    int m_field_count = 2;
};

}  // namespace korval
