#pragma once
// The installation's surname and first-name lists ("surnames.json") drawn from the morphology
// dictionary, so that the lists and the analyser's tags never disagree.

#include "extraction/name_resources.h"

#include <QString>

namespace korval {

// Surnames: the normal form of every word tagged "Surn", and the nominative singular of each
// gender (the female "Иванова" next to "Иванов"), since the cleaners look up the nominative they
// have made. First names: the normal form of every word tagged "Name". All written as names are:
// first letter upper case, the rest lower case. Throws MorphDataError when the dictionary cannot be
// read.
NameLists name_lists_from_dictionary(const QString& morph_folder);

// Writes the lists in the file format of read_name_lists, replacing the file only once complete.
// Throws std::runtime_error naming the path when it cannot be written.
void write_name_lists(const NameLists& lists, const QString& path);

}  // namespace korval
