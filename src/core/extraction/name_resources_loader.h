#pragma once
// Loads what the personal-name cleaners need, once at start: the morphological analyser and the
// installation's name lists.

#include <QString>

#include <memory>

namespace korval {

inline constexpr const char* SURNAMES_FILE_NAME = "surnames.json";

// Installs the analyser-backed tagger and the name lists of "<program folder>/surnames.json".
// Throws with a message for the user naming the file at fault when a dictionary file or the
// name-list file is missing or damaged: the name cleaners cannot work without them.
void load_name_resources(const QString& program_folder);

class NameTagger;
// The tagger backed by the shared morphological analyser (loads it on first use).
std::shared_ptr<const NameTagger> make_morph_name_tagger();

}  // namespace korval
