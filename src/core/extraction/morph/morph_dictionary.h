#pragma once
// The loaded dictionary files of the morphological analyser: the words DAWG (word form ->
// (paradigm, form)), the paradigms with their endings and prefixes, the tag table, the ending DAWGs
// used to read unknown words (one per paradigm prefix) and the corpus estimate P(tag | word).

#include <cstdint>
#include <string>
#include <vector>

#include <QString>

#include "extraction/morph/dawg_dictionary.h"
#include "extraction/morph/paradigm_table.h"
#include "extraction/morph/record_dawg.h"
#include "extraction/morph/tag_table.h"

namespace korval {

struct MorphDictionary {
    // The file whose presence marks a dictionary folder.
    static constexpr const char* MARKER_FILE = "words.dawg";

    // Throws MorphDataError naming the file that is missing or damaged.
    static MorphDictionary load(const QString& folder);

    RecordDawg words;                    // (paradigm, form)
    std::vector<RecordDawg> endings;     // per paradigm prefix: (count, paradigm, form)
    std::vector<std::string> paradigm_prefixes;
    ParadigmTable paradigms;
    TagTable tags;
    DawgDictionary tag_probabilities;    // "word:tag" -> P * 1e6
    int max_ending_length = 5;

    // Tags of tokens that are not Russian words.
    std::uint16_t latin_tag = 0;
    std::uint16_t integer_tag = 0;
    std::uint16_t real_tag = 0;
    std::uint16_t punctuation_tag = 0;
    std::uint16_t unknown_tag = 0;
};

}  // namespace korval
