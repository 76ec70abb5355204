#pragma once
// Which single-byte code page an 8-bit text is written in, judged by its letters: Russian words are
// runs of Cyrillic letters, while Western accented letters sit inside words of plain Latin letters
// ("bébé"). Used where the bytes themselves do not say (text files that are not UTF-8, 8-bit pieces of
// legacy Word documents).

#include <QtGlobal>

#include <vector>

namespace korval {

// The code page of `candidates` (in order of preference; 1251, 1252 and 866 are known) that the bytes
// are most likely written in, among those that decode them; 0 when none does.
// - Windows-1252 wins when most bytes above 0x7F sit next to a Latin letter.
// - Otherwise the Cyrillic code page under which most of those bytes are Russian letters wins; a tie
//   goes to the earlier candidate.
// - A code page other than the first needs most of those bytes in runs (words), not one by one.
// - Bytes that are letters under no candidate leave the first candidate.
unsigned guess_single_byte_code_page(const char* data, qsizetype size, const std::vector<unsigned>& candidates);

}  // namespace korval
