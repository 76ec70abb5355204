#pragma once
// Latin to Cyrillic for personal names and user values: two replacement tables for spellings the
// general transliteration gets wrong, then the BGN/PCGN Russian romanisation read backwards.

#include <QString>

#include <utility>
#include <vector>

namespace korval {

// INITIALS_ENDING_REPLACEMENTS and INITIALS_MIDDLE_REPLACEMENTS, in their order. Some keys mix Latin
// and Cyrillic letters on purpose.
const std::vector<std::pair<QString, QString>>& initials_ending_replacements();
const std::vector<std::pair<QString, QString>>& initials_middle_replacements();

// The transliterator alone ("Latin-Russian/BGN").
QString latin_to_cyrillic(const QString& text);

// Lower-case, ending replacements, anywhere replacements, then latin_to_cyrillic.
QString translit_single(const QString& word);

bool contains_latin_letter(const QString& text);

}  // namespace korval
