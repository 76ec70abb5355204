/*
 * Reads records stored in the tails of DAWG keys. A lookup follows the word and then the separator
 * byte, and a DawgCompleter lists every key tail below that point. Each tail is decoded as
 * fixed-width pairs of 7-bit bytes. similar repeats the exact lookup and branches recursively into
 * "ё" wherever the key has "е". for_each walks every key from the root and splits it at the first
 * separator.
 */
#include "extraction/morph/record_dawg.h"

#include "extraction/morph/morph_data_error.h"

namespace korval {

namespace {

constexpr std::uint8_t PAYLOAD_SEPARATOR = 0x01;
constexpr char SMALL_IE = '\xE5';  // е
constexpr char SMALL_IO = '\xB8';  // ё
// Each record field takes two bytes.
constexpr std::size_t BYTES_PER_FIELD = 2;

}  // namespace

RecordDawg::RecordDawg(std::string_view bytes, int field_count, const std::string& source)
    : m_dawg(DawgDictionary::from_bytes(bytes, true, source)), m_field_count(field_count) {}

bool RecordDawg::decode(std::string_view raw, Record& record) const {
    // A tail of the wrong length is skipped rather than treated as damage, so records_at and
    // for_each silently drop it.
    if (raw.size() != BYTES_PER_FIELD * std::size_t(m_field_count)) return false;
    // Clearing the record first leaves fields beyond m_field_count at 0, so a 2-field record
    // always has record[2] == 0.
    record = {};
    for (int f = 0; f < m_field_count; ++f) {
        // Dropping each byte's set low bit leaves 7 bits; bytes 0x03 0x05 give 1 and 2, which make
        // 1 << 7 | 2 = 130.
        const auto high = static_cast<std::uint8_t>(raw[2 * f]) >> 1;
        const auto low = static_cast<std::uint8_t>(raw[2 * f + 1]) >> 1;
        record[f] = std::uint16_t(high << 7 | low);
    }
    return true;
}

void RecordDawg::records_at(std::uint32_t index, std::vector<Record>& out) const {
    // A word without a separator edge is only a prefix of stored words and has no records.
    if (!m_dawg.follow(PAYLOAD_SEPARATOR, index)) return;
    DawgCompleter completer(m_dawg, index);
    Record record;
    while (completer.next())
        if (decode(completer.key(), record)) out.push_back(record);
}

void RecordDawg::for_each(const std::function<void(std::string_view, const Record&)>& visit) const {
    // A default-constructed DAWG has no units, so there is nothing to walk.
    if (m_dawg.unit_count() == 0) return;
    DawgCompleter completer(m_dawg, DawgDictionary::root());
    Record record;
    while (completer.next()) {
        // Words never hold the separator byte; record bytes may (a zero high part), so the first one
        // ends the word.
        const std::string_view key = completer.key();
        const std::size_t separator = key.find(char(PAYLOAD_SEPARATOR));
        if (separator == std::string_view::npos) continue;
        if (decode(key.substr(separator + 1), record)) visit(key.substr(0, separator), record);
    }
}

std::vector<RecordDawg::Record> RecordDawg::records(std::string_view key) const {
    std::vector<Record> out;
    std::uint32_t index = DawgDictionary::root();
    if (m_dawg.unit_count() != 0 && m_dawg.follow(key, index)) records_at(index, out);
    return out;
}

void RecordDawg::similar(std::string_view key, std::vector<Match>& out) const {
    if (m_dawg.unit_count() == 0) return;
    std::string prefix;
    prefix.reserve(key.size() + 8);
    similar_from(prefix, key, DawgDictionary::root(), out);
}

void RecordDawg::similar_from(std::string& prefix, std::string_view rest, std::uint32_t index,
                              std::vector<Match>& out) const {
    // The exact spelling is followed byte by byte; at every "е" the "ё" branch is explored as well,
    // and its matches are listed after the exact one.
    const std::size_t first = out.size();
    std::size_t pos = 0;
    while (pos < rest.size()) {
        if (rest[pos] == SMALL_IE) {
            // The "ё" branch follows a copy, so index keeps tracking the exact spelling.
            std::uint32_t alt = index;
            if (m_dawg.follow(static_cast<std::uint8_t>(SMALL_IO), alt)) {
                const std::size_t keep = prefix.size();
                // The letters consumed so far plus "ё" are added to prefix, so a nested Match.key
                // holds the full stored spelling. The resize afterwards undoes this for later
                // branches.
                prefix.append(rest.substr(0, pos)).push_back(SMALL_IO);
                similar_from(prefix, rest.substr(pos + 1), alt, out);
                prefix.resize(keep);
            }
        }
        // When the exact spelling hits a dead end, this branch ends, but any "ё" matches found
        // before that point stay in out.
        if (!m_dawg.follow(static_cast<std::uint8_t>(rest[pos]), index)) return;
        ++pos;
    }
    Match match;
    records_at(index, match.records);
    if (match.records.empty()) return;
    match.key = prefix;
    match.key.append(rest);
    out.insert(out.begin() + std::ptrdiff_t(first), std::move(match));
}

}  // namespace korval
