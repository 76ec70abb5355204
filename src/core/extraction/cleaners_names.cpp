// Cleaners of personal names: full names, surname-and-name pairs, surnames and surnames with initials.

#include "app_shell/logger.h"
#include "extraction/lemmatize.h"
#include "extraction/name_resources.h"
#include "extraction/objects_processing.h"
#include "extraction/translit.h"

#include <QElapsedTimer>

namespace korval {

namespace {

QString tags_of(const QString& word) {
    const NameResources& resources = name_resources();
    return resources.tagger ? resources.tagger->tags(word) : QString();
}

bool in_surnames(const QString& word) {
    const NameResources& resources = name_resources();
    return resources.lists && resources.lists->surnames.contains(word);
}

bool in_names(const QString& word) {
    const NameResources& resources = name_resources();
    return resources.lists && resources.lists->names.contains(word);
}

// Split at single blanks, strip the symbols, transliterate Latin parts, capitalise. Empty when the
// value does not have exactly `count` non-empty parts.
QStringList name_parts(const QString& value, int count, bool transliterate) {
    QStringList parts = value.split(' ');
    if (parts.size() != count) return {};
    for (QString& part : parts) {
        part = remove_symbols(part);
        if (part.isEmpty()) return {};
        if (transliterate && contains_latin_letter(part)) part = translit_single(part);
        part = capitalize(part);
    }
    return parts;
}

void log_elapsed(const char* type, const QElapsedTimer& timer) {
    log().info(QString("> Cleaned objects \"%1\" in %2 .s")
                   .arg(QString::fromUtf8(type))
                   .arg(timer.nsecsElapsed() / 1e9, 0, 'f', 4)
                   .toStdString());
}

}  // namespace

QStringList clean_full_initials(const QStringList& values, bool transliterate, RecordedForms* forms, bool lemmatize) {
    QElapsedTimer timer;
    timer.start();
    QStringList out;
    for (const QString& value : values) {
        const QStringList parts = name_parts(value, 3, transliterate);
        if (parts.isEmpty()) continue;
        const QString cleaned = parts.join(' ');
        const bool male = is_male_initial(cleaned);
        QStringList lemmas;
        QStringList tags;
        for (const QString& part : parts) {
            lemmas.push_back(lemmatize_single(part, male, NameKind::Surname));
            tags.push_back(tags_of(lemmas.back()));
        }
        const auto is_surname = [&](int i) { return in_surnames(lemmas[i]) || tags[i].contains("Surn"); };
        const auto is_name = [&](int i) { return tags[i].contains("Name") || in_names(lemmas[i]); };
        QString accepted;
        if (is_surname(0) && is_name(1)) {
            accepted = cleaned;
        } else if (is_surname(2) && is_name(0)) {
            accepted = parts[2] + " " + parts[0] + " " + parts[1];
        } else {
            continue;
        }
        if (lemmatize) accepted = lemmatize_initial(accepted, male);
        record_form(forms, accepted, value);
        out.push_back(accepted);
    }
    log_elapsed("ФИО", timer);
    return out;
}

QStringList clean_short_initials(const QStringList& values, bool transliterate, RecordedForms* forms, bool lemmatize) {
    QElapsedTimer timer;
    timer.start();
    QStringList out;
    for (const QString& value : values) {
        const QStringList parts = name_parts(value, 2, transliterate);
        if (parts.isEmpty()) continue;
        const bool male = is_male_initial(parts.join(' '));
        const QString first_lemma = lemmatize_single(parts[0], male, NameKind::Surname);
        const QString second_lemma = lemmatize_single(parts[1], male, NameKind::Surname);
        QString accepted;
        if ((in_surnames(first_lemma) || tags_of(first_lemma).contains("Surn")) &&
            tags_of(parts[1]).contains("Name")) {
            accepted = parts[0] + " " + parts[1];
        } else if ((in_surnames(second_lemma) || tags_of(second_lemma).contains("Surn")) &&
                   tags_of(parts[0]).contains("Name")) {
            accepted = parts[1] + " " + parts[0];
        } else {
            continue;
        }
        if (lemmatize) accepted = lemmatize_initial(accepted, male);
        record_form(forms, accepted, value);
        out.push_back(accepted);
    }
    log_elapsed("Фамилия и имя", timer);
    return out;
}

QStringList clean_surnames(const QStringList& values, RecordedForms* forms) {
    QStringList out;
    for (const QString& value : values) {
        const QString parsed = contains_latin_letter(value) ? translit_single(value) : value;
        const QString tags = tags_of(parsed);
        if (!tags.contains("Surn") || tags.contains("Name") || tags.contains("Patr")) continue;
        record_form(forms, parsed, value);
        out.push_back(value);
    }
    return out;
}

std::pair<QStringList, QStringList> convert_initials(const QStringList& full_names, RecordedForms* forms) {
    QStringList with_initials;
    QStringList surnames;
    for (const QString& name : full_names) {
        const QStringList parts = name.split(' ');
        if (parts.size() < 3 || parts[1].isEmpty() || parts[2].isEmpty()) continue;
        const QString short_form = parts[0] + " " + parts[1].left(1) + ". " + parts[2].left(1) + ".";
        with_initials.push_back(short_form);
        surnames.push_back(parts[0]);
        record_form(forms, short_form, name);
        record_form(forms, parts[0], name);
    }
    return {with_initials, surnames};
}

QStringList clean_initials_with_dots(const std::vector<MatchValue>& values, bool transliterate) {
    QStringList out;
    for (const MatchValue& match : values) {
        const QString value = joined_match(match);
        const int blank = value.indexOf(' ');
        if (blank < 0) continue;
        const QString surname = value.left(blank);
        const QString initials = value.mid(blank + 1);
        if (clean_surnames({surname}).isEmpty()) continue;
        const QString accepted = surname + " " + initials;
        out.push_back(transliterate ? latin_to_cyrillic(accepted) : accepted);
    }
    return out;
}

}  // namespace korval
