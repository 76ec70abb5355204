#pragma once
// Russian morphological analysis over the OpenCorpora dictionary: every possible reading of a word
// with its grammatical tag (OpenCorpora grammemes), its normal form and a score. Words outside the
// dictionary are read by their ending (and by a short unknown prefix before a known word), so an
// unknown surname in an oblique case still comes out tagged "Surn".
//
// One instance is loaded per process and shared read-only by every thread.

#include <memory>
#include <string_view>
#include <vector>

#include <QString>

namespace korval {

// Where the dictionary folder may be given outside the program folder.
inline constexpr const char* ENV_MORPH_DATA = "KORVAL_MORPH_DATA";

struct Parse {
    QString word;         // the word as found in the dictionary: lower case, "ё" restored
    QString tag;          // e.g. "NOUN,anim,masc,Sgtm,Surn sing,datv"
    QString normal_form;  // lower case
    double score = 0.0;   // readings of one word sum to about 1
    // Where the reading sits in the paradigm tables (-1: a token outside them, such as a number);
    // what lexeme() needs to give the other forms of the same word.
    int paradigm = -1;
    int form = -1;
    bool known = false;   // from the dictionary itself, not guessed from the word's ending
};

class MorphAnalyzer {
public:
    // Loads the dictionary files of the folder. Throws MorphDataError naming the file that is
    // missing or damaged.
    explicit MorphAnalyzer(const QString& data_folder);
    ~MorphAnalyzer();
    MorphAnalyzer(const MorphAnalyzer&) = delete;
    MorphAnalyzer& operator=(const MorphAnalyzer&) = delete;

    // All readings, best first. The word is taken in lower case; an empty word has none.
    std::vector<Parse> parse(const QString& word) const;
    std::vector<Parse> parse(std::u16string_view word) const;

    // The tags of all readings joined with blanks: what the name tests look into for "Surn", "Name"
    // and "Patr".
    QString tags_text(const QString& word) const;

    // Every form of the reading's lexeme, in paradigm order (the normal form first), each with its
    // tag; empty for a reading outside the paradigm tables. Guessed readings have lexemes too: their
    // forms follow the paradigm the ending was taken from. A form's score is the corpus estimate
    // P(tag | form), 0 when the corpus never met it: what tells a common lexeme from a rare one.
    std::vector<Parse> lexeme(const Parse& reading) const;

    // The process-wide analyser, loaded on first use from data_folder(). Thread-safe. Throws
    // MorphDataError when the dictionary cannot be found or read (a later call tries again).
    static const MorphAnalyzer& instance();

    // Fixes the dictionary folder for instance(); must come before its first successful call
    // (std::logic_error afterwards).
    static void set_data_folder(const QString& folder);

    // The folder instance() loads from: the one set above, else $KORVAL_MORPH_DATA, else
    // "<program folder>/data/morph", else "data/morph" of the source checkout, whichever holds the
    // dictionary. Throws MorphDataError listing the places looked at when none does.
    static QString data_folder();

private:
    struct Data;
    std::unique_ptr<const Data> m_data;
};

}  // namespace korval
