#pragma once
// The grammatical tags of the dictionary, by number: OpenCorpora grammemes such as
// "NOUN,anim,masc,Sgtm,Surn sing,datv". Tags for tokens outside the dictionary ("LATN", "NUMB,intg",
// "PNCT", "UNKN", ...) are appended after the dictionary's own.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <QString>

namespace korval {

class TagTable {
public:
    TagTable() = default;
    // json_text is the tag table as a JSON array of strings.
    TagTable(std::string_view json_text, const std::string& source);

    std::size_t size() const { return m_utf8.size(); }
    const std::string& utf8(std::uint16_t id) const { return m_utf8[id]; }
    const QString& text(std::uint16_t id) const { return m_text[id]; }
    // False for closed classes (pronouns, numerals, prepositions, ...) that no unknown word can join.
    bool productive(std::uint16_t id) const { return m_productive[id]; }
    // True for proper names (first names, surnames, patronymics, places, organisations).
    bool proper(std::uint16_t id) const { return m_proper[id]; }

    // The id of a tag, added when not yet present.
    std::uint16_t intern(std::string_view tag);

private:
    void add(std::string_view tag);

    std::vector<std::string> m_utf8;
    std::vector<QString> m_text;
    std::vector<bool> m_productive;
    std::vector<bool> m_proper;
};

}  // namespace korval
