#pragma once
// Personal names in the nominative, by the analyser's readings of the whole name: the surname, first
// name and patronymic of one person agree in sex and case, so the sex comes from the patronymic or the
// first name and the case from what all parts can be read as. Each part then takes the nominative
// of its own lexeme. Words the dictionary does not know as such a name fall back to the ending rules.

#include <QString>
#include <QStringList>

namespace korval {

// `parts`: surname, first name and, when there is one, patronymic, capitalised. Returns the parts in
// the nominative, capitalised; a name already in the nominative comes back unchanged.
QStringList nominative_name(const QStringList& parts);

// A surname met on its own or before initials, where nothing tells the sex: a reading in the
// nominative keeps the word; otherwise the likeliest reading gives the nominative.
QString nominative_surname(const QString& surname);

// Surnames in -ых / -их ("Черных", "Долгих") do not decline and read as adjectives in the
// dictionary; they count as surnames only beside a first name.
bool is_indeclinable_surname(const QString& word);

// A word the dictionary does not hold that ends like a Russian surname in some case (-ов, -ев, -ин,
// -ын, -ский, -цкий and their forms): the dictionary's guesses for such words often miss the
// surname reading, so beside a first name the ending decides.
bool is_unknown_surname(const QString& word);

}  // namespace korval
