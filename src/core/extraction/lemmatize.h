#pragma once
// Nominative forms of Russian surnames, first names and patronymics by their endings.

#include "extraction/name_resources.h"

#include <QString>

namespace korval {

// The first matching ending rule of the kind and sex, then an upper-case first letter and lower-case
// rest. A word the analyser already reads as the nominative of that kind and sex is only capitalised.
QString lemmatize_single(const QString& word, bool male, NameKind kind);

// "Surname Name Patronymic" (a two-part name has an empty patronymic) lemmatised part by part.
QString lemmatize_initial(const QString& name, bool male);

// Female when any part ends like a female patronymic ("вна", "вне", "вну", "вной").
bool is_male_initial(const QString& name);

// Upper-case first letter, lower-case rest.
QString capitalize(const QString& word);

}  // namespace korval
