/*
 * Parses the tag table from a JSON array. Each tag is stored as UTF-8 and as a QString, together
 * with two flags derived from its grammemes. Ids follow array order. intern appends tags that are
 * not yet present after the dictionary's own, with the same flags computed.
 */
#include "extraction/morph/tag_table.h"

#include <algorithm>
#include <array>

#include <nlohmann/json.hpp>

#include "extraction/morph/morph_data_error.h"

namespace korval {

namespace {

constexpr std::array<std::string_view, 8> CLOSED_CLASS_GRAMMEMES = {"NUMR", "NPRO", "PRED", "PREP",
                                                                   "CONJ", "PRCL", "INTJ", "Apro"};

constexpr std::array<std::string_view, 6> PROPER_NAME_GRAMMEMES = {"Name", "Surn", "Patr", "Geox", "Orgn", "Trad"};

// Splits the tag at commas and spaces. Empty pieces from adjacent separators match nothing. The
// `<=` bound lets the last grammeme be read, after which start becomes size + 1 and the loop ends.
template <std::size_t N>
bool has_any(std::string_view tag, const std::array<std::string_view, N>& grammemes) {
    std::size_t start = 0;
    while (start <= tag.size()) {
        std::size_t end = tag.find_first_of(", ", start);
        if (end == std::string_view::npos) end = tag.size();
        const std::string_view grammeme = tag.substr(start, end - start);
        if (std::find(grammemes.begin(), grammemes.end(), grammeme) != grammemes.end()) return true;
        start = end + 1;
    }
    return false;
}

}  // namespace

TagTable::TagTable(std::string_view json_text, const std::string& source) {
    try {
        const auto json = nlohmann::json::parse(json_text);
        // The message is discarded; the catch below replaces it with one that names the source.
        if (!json.is_array()) throw MorphDataError("");
        m_utf8.reserve(json.size() + 8);
        // An element that is not a string makes get throw, which is also reported as a damaged
        // table.
        for (const auto& tag : json) add(tag.get<std::string>());
    } catch (const std::exception&) {
        throw MorphDataError("Файл словаря морфологического анализатора повреждён (таблица тегов): " + source);
    }
    // Ids are 16-bit, and this limit leaves 16 ids below 0x10000 for tags that intern appends.
    if (m_utf8.size() >= 0xFFF0)
        throw MorphDataError("Файл словаря морфологического анализатора повреждён (таблица тегов): " + source);
}

void TagTable::add(std::string_view tag) {
    m_utf8.emplace_back(tag);
    m_text.push_back(QString::fromUtf8(tag.data(), int(tag.size())));
    m_productive.push_back(!has_any(tag, CLOSED_CLASS_GRAMMEMES));
    m_proper.push_back(has_any(tag, PROPER_NAME_GRAMMEMES));
}

std::uint16_t TagTable::intern(std::string_view tag) {
    // This is a linear search over all tags; if the JSON holds a tag twice, the first id wins.
    const auto it = std::find(m_utf8.begin(), m_utf8.end(), tag);
    if (it != m_utf8.end()) return std::uint16_t(it - m_utf8.begin());
    add(tag);
    return std::uint16_t(m_utf8.size() - 1);
}

}  // namespace korval
