/*
 * Picks the single-byte code page of 8-bit text by counting how its high bytes read under each
 * candidate page. Candidates whose tables leave any of the bytes undefined are dropped first,
 * keeping their order. A single pass then counts, for each high byte, Russian letters per page,
 * Western letters with a Latin neighbour, and neighbours that are themselves high bytes; the
 * counts then choose among the kept candidates.
 */
#include "documents/code_page_guess.h"

#include <QChar>

#include "documents/single_byte_tables.h"

namespace korval {

namespace {

bool is_ascii_letter(unsigned char byte)
{
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z');
}

bool is_russian_letter(char16_t unit)
{
    return (unit >= 0x0410 && unit <= 0x044F) || unit == 0x0401 || unit == 0x0451;
}

// A zero table entry marks a byte the page leaves undefined; bytes below 0x80 always pass.
bool decodes(const unsigned char* bytes, qsizetype size, const char16_t* table)
{
    for (qsizetype i = 0; i < size; ++i)
        if (bytes[i] >= 0x80 && table[bytes[i] - 0x80] == 0)
            return false;
    return true;
}

}  // namespace

unsigned guess_single_byte_code_page(const char* data, qsizetype size, const std::vector<unsigned>& candidates)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    std::vector<unsigned> usable;
    // Pages without a table are dropped as well as pages that fail to decode the bytes.
    for (const unsigned code_page : candidates)
        if (const char16_t* table = single_byte_table(code_page); table && decodes(bytes, size, table))
            usable.push_back(code_page);
    if (usable.empty())
        return 0;

    qsizetype high = 0;
    qsizetype inside_latin_words = 0;  // Western letters with a Latin letter beside them
    qsizetype in_high_runs = 0;        // bytes with another byte above 0x7F beside them
    std::vector<qsizetype> russian(usable.size(), 0);
    for (qsizetype i = 0; i < size; ++i) {
        const unsigned char byte = bytes[i];
        if (byte < 0x80)
            continue;
        ++high;
        for (std::size_t k = 0; k < usable.size(); ++k)
            if (is_russian_letter(single_byte_table(usable[k])[byte - 0x80]))
                ++russian[k];
        const bool latin_neighbour = (i > 0 && is_ascii_letter(bytes[i - 1])) || (i + 1 < size && is_ascii_letter(bytes[i + 1]));
        if ((i > 0 && bytes[i - 1] >= 0x80) || (i + 1 < size && bytes[i + 1] >= 0x80))
            ++in_high_runs;
        // Always read through the Windows-1252 table, even when 1252 is not a candidate.
        if (latin_neighbour && QChar(WINDOWS_1252_HIGH[byte - 0x80]).isLetter())
            ++inside_latin_words;
    }
    // Plain ASCII text decodes the same under every page, so the first kept candidate is returned.
    if (high == 0)
        return usable.front();
    std::size_t western = usable.size();
    for (std::size_t k = 0; k < usable.size(); ++k)
        if (usable[k] == 1252)
            western = k;
    // "bébé" in Windows-1252 has two high bytes, each next to a Latin letter: 2 * 2 > 2, so 1252
    // wins.
    if (western < usable.size() && inside_latin_words * 2 > high)
        return 1252;
    std::size_t best = usable.size();
    for (std::size_t k = 0; k < usable.size(); ++k)
        if (k != western && russian[k] > 0 && (best == usable.size() || russian[k] > russian[best]))
            best = k;
    // A code page later in the order needs whole words of letters to win, not letters one by one
    // ("©" and "–" of Windows-1251 are letters of code page 866).
    if (best == usable.size() || (best > 0 && in_high_runs * 2 <= high))
        return usable.front();
    return usable[best];
}

}  // namespace korval
