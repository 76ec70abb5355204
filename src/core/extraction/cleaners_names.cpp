// Cleaners of personal names: full names, surname-and-name pairs, surnames and surnames with initials.

#include "app_shell/logger.h"
#include "extraction/lemmatize.h"
#include "extraction/name_nominative.h"
#include "extraction/name_resources.h"
#include "extraction/objects_processing.h"
#include "extraction/translit.h"
#include "common/distinct.h"

#include <QElapsedTimer>

namespace korval {

namespace {

// Returns an empty string when no tagger is loaded, so every tag test below is then false and only
// the word lists can accept a part.
QString tags_of(const QString& word) {
    const NameResources& resources = name_resources();
    return resources.tagger ? resources.tagger->tags(word) : QString();
}

// Returns false while the word lists are not loaded; in_names below works the same way.
bool in_surnames(const QString& word) {
    const NameResources& resources = name_resources();
    return resources.lists && resources.lists->surnames.contains(word);
}

bool in_names(const QString& word) {
    const NameResources& resources = name_resources();
    return resources.lists && resources.lists->names.contains(word);
}

// A reading as that kind of name in the singular: "Иванов" is also the plural genitive of "Иван",
// which says nothing against it being a surname.
bool reads_as_single(const QString& word, NameKind kind) {
    const NameResources& resources = name_resources();
    return resources.tagger && !resources.tagger->name_readings(word, kind).empty();
}

// A surname word needs the "Surn" tag and no singular reading as a first name or patronymic. With
// no tagger loaded this is always false.
bool is_surname_word(const QString& word) {
    return tags_of(word).contains("Surn") && !reads_as_single(word, NameKind::Name) &&
           !reads_as_single(word, NameKind::Patronymic);
}

// Split at single blanks, strip the symbols, transliterate Latin parts, capitalise. Empty when the
// value does not have exactly `count` non-empty parts.
QStringList name_parts(const QString& value, int count, bool transliterate) {
    // split keeps empty pieces. So "Иванов  Иван" (two blanks) gives three parts and fails a count
    // of 2, and a leading or trailing blank fails the same way.
    QStringList parts = value.split(' ');
    if (parts.size() != count) return {};
    for (QString& part : parts) {
        part = remove_symbols(part);
        // A part made only of stripped symbols, such as "«»", becomes empty and rejects the whole
        // value.
        if (part.isEmpty()) return {};
        if (transliterate && contains_latin_letter(part)) part = translit_single(part);
        part = capitalize(part);
    }
    return parts;
}

// nsecsElapsed divided by 1e9 gives seconds, which are written with four decimals.
void log_elapsed(const char* type, const QElapsedTimer& timer) {
    log().info(QString("> Cleaned objects \"%1\" in %2 .s")
                   .arg(QString::fromUtf8(type))
                   .arg(timer.nsecsElapsed() / 1e9, 0, 'f', 4)
                   .toStdString());
}

}  // namespace

// Each value must have three parts and is kept only when it reads as surname-name-patronymic or
// name-patronymic-surname. The second order is rearranged, so every output starts with the
// surname. Every part, not just the surname, goes through the surname rules of lemmatize_single
// before its tags are read.
QStringList clean_full_initials(const QStringList& values, bool transliterate, RecordedForms* forms, bool lemmatize) {
    QElapsedTimer timer;
    timer.start();
    QStringList out;
    for (const QString& value : values) {
        const QStringList parts = name_parts(value, 3, transliterate);
        if (parts.isEmpty()) continue;
        const QString cleaned = parts.join(' ');
        // The gender comes from the patronymic endings of the whole cleaned value and decides
        // which lemmatizing rules apply.
        const bool male = is_male_initial(cleaned);
        QStringList lemmas;
        QStringList tags;
        for (const QString& part : parts) {
            lemmas.push_back(lemmatize_single(part, male, NameKind::Surname));
            tags.push_back(tags_of(lemmas.back()));
        }
        const auto is_name = [&](int i) { return tags[i].contains("Name") || in_names(lemmas[i]); };
        // A surname that does not decline reads as an adjective, and one the dictionary lacks may be
        // guessed as anything; a first name and a patronymic beside it make either a surname.
        const auto is_surname = [&](int i, int name, int patronymic) {
            // The patronymic test reads the part as written, not its lemma.
            return in_surnames(lemmas[i]) || tags[i].contains("Surn") ||
                   ((is_indeclinable_surname(parts[i]) || is_unknown_surname(parts[i])) && is_name(name) &&
                    tags_of(parts[patronymic]).contains("Patr"));
        };
        QStringList ordered;
        // This order is tried first. "Иванов Иван Петрович" has its surname at 0 and its name at
        // 1, so it is kept as it is.
        if (is_surname(0, 1, 2) && is_name(1)) {
            ordered = parts;
        } else if (is_surname(2, 0, 1) && is_name(0)) {
            ordered = QStringList{parts[2], parts[0], parts[1]};
        } else {
            continue;
        }
        // record_form links the accepted text to the value as it was found.
        const QString accepted = (lemmatize ? nominative_name(ordered) : ordered).join(' ');
        record_form(forms, accepted, value);
        out.push_back(accepted);
    }
    log_elapsed("ФИО", timer);
    return out;
}

// Follows the same scheme for two parts: a surname and a first name, in either order. Here the
// name test reads the tags of the part as written, and is_unknown_surname lets through a surname
// the dictionary does not know.
QStringList clean_short_initials(const QStringList& values, bool transliterate, RecordedForms* forms, bool lemmatize) {
    QElapsedTimer timer;
    timer.start();
    QStringList out;
    for (const QString& value : values) {
        const QStringList parts = name_parts(value, 2, transliterate);
        if (parts.isEmpty()) continue;
        // male is false only when one of the two parts ends like a female patronymic.
        const bool male = is_male_initial(parts.join(' '));
        const QString first_lemma = lemmatize_single(parts[0], male, NameKind::Surname);
        const QString second_lemma = lemmatize_single(parts[1], male, NameKind::Surname);
        QStringList ordered;
        if ((in_surnames(first_lemma) || tags_of(first_lemma).contains("Surn") || is_unknown_surname(parts[0])) &&
            tags_of(parts[1]).contains("Name")) {
            ordered = parts;
        } else if ((in_surnames(second_lemma) || tags_of(second_lemma).contains("Surn") ||
                    is_unknown_surname(parts[1])) &&
                   tags_of(parts[0]).contains("Name")) {
            ordered = QStringList{parts[1], parts[0]};
        } else {
            continue;
        }
        const QString accepted = (lemmatize ? nominative_name(ordered) : ordered).join(' ');
        record_form(forms, accepted, value);
        out.push_back(accepted);
    }
    log_elapsed("Фамилия и имя", timer);
    return out;
}

// Each value is tested whole, without splitting. A value with a Latin letter is transliterated for
// the test only.
QStringList clean_surnames(const QStringList& values, RecordedForms* forms) {
    QStringList out;
    for (const QString& value : values) {
        const bool latin = contains_latin_letter(value);
        const QString parsed = latin ? translit_single(value) : value;
        if (!is_surname_word(parsed)) continue;
        // A Latin surname is kept as written, filed under its Cyrillic reading.
        const QString accepted = latin ? value : nominative_surname(value);
        // For Latin input the form is filed under the Cyrillic reading; for Cyrillic input it is
        // filed under the nominative.
        record_form(forms, latin ? parsed : accepted, value);
        out.push_back(accepted);
    }
    return out;
}

// Turns each full name into a surname with initials and a bare surname: "Иванов Иван Петрович"
// gives "Иванов И. П." and "Иванов". Words after the third are ignored. The two output lists line
// up index by index.
std::pair<QStringList, QStringList> convert_initials(const QStringList& full_names, RecordedForms* forms,
                                                    const RecordedForms* found_forms) {
    QStringList with_initials;
    QStringList surnames;
    for (const QString& name : full_names) {
        const QStringList parts = name.split(' ');
        // A name with fewer than three parts, or with an empty second or third part, adds nothing
        // to either list.
        if (parts.size() < 3 || parts[1].isEmpty() || parts[2].isEmpty()) continue;
        const QString short_form = parts[0] + " " + parts[1].left(1) + ". " + parts[2].left(1) + ".";
        with_initials.push_back(short_form);
        surnames.push_back(parts[0]);
        // Contexts look for the texts a value was made from; the name as found in this text is such a
        // text, its nominative often is not.
        const QStringList found = found_forms ? found_forms->forms(name) : QStringList();
        // Found forms are deduplicated in first-seen order. Each form is filed under both the
        // short form and the surname.
        for (const QString& form : found.isEmpty() ? QStringList{name} : distinct_in_order(found)) {
            record_form(forms, short_form, form);
            record_form(forms, parts[0], form);
        }
    }
    return {with_initials, surnames};
}

// Each match is split at its first blank into a surname and initials. Only the surname is checked,
// by clean_surnames; the initials are kept as written.
QStringList clean_initials_with_dots(const std::vector<MatchValue>& values, bool transliterate, RecordedForms* forms) {
    QStringList out;
    for (const MatchValue& match : values) {
        const QString value = joined_match(match);
        const int blank = value.indexOf(' ');
        // A value with no blank has no initials and is dropped.
        if (blank < 0) continue;
        const QString surname = value.left(blank);
        const QString initials = value.mid(blank + 1);
        const QStringList accepted_surname = clean_surnames({surname});
        if (accepted_surname.isEmpty()) continue;
        QString accepted = accepted_surname.front() + " " + initials;
        // Transliteration here also covers the initials, because it runs on the joined result.
        if (transliterate) accepted = latin_to_cyrillic(accepted);
        record_form(forms, accepted, value);
        out.push_back(accepted);
    }
    return out;
}

}  // namespace korval
