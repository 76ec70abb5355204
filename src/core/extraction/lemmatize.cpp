/*
 * Turns inflected Russian personal names back into their nominative form by suffix rules.
 * lemmatize_single returns the word capitalised when the name tagger already calls it nominative.
 * Otherwise it walks the rules for the given gender and kind in order, and the first rule whose
 * ending list fits and whose expression matches replaces the word's tail from the start of the
 * match. lemmatize_initial applies this to the three parts of a full name. is_male_initial
 * supplies the gender from patronymic endings.
 */
#include "extraction/lemmatize.h"

#include <QRegularExpression>
#include <QStringList>

#include <vector>

namespace korval {

namespace {

// A rule applies when the word ends with one of its endings; its expression is then replaced at its
// leftmost match. Because of that leftmost match the female name "Анне" becomes "Ана": the rule for
// "не" replaces "н" and the two letters after it.
struct EndingRule {
    // Checked with endsWith before the expression runs; an empty ending fits every word.
    QStringList endings;
    QRegularExpression expression;
    QString replacement;
};

// Appends "$" so that only a tail of the word can match. Unicode properties make \w cover Cyrillic
// letters.
EndingRule rule(QStringList endings, const QString& pattern, QString replacement) {
    return {std::move(endings), QRegularExpression(pattern + "$", QRegularExpression::UseUnicodePropertiesOption),
            std::move(replacement)};
}

// Per thread: a QRegularExpression shared between threads serialises their matches on its mutex.
const std::vector<EndingRule>& rules(bool male, NameKind kind) {
    // Being thread_local, each thread builds its own rule tables on its first call. Within a table
    // the first applicable rule wins. For example, "Петровым" ends in "овым", the leftmost "ов" is
    // at index 4, and the result is "Петров".
    thread_local const std::vector<EndingRule> surname_male = {
        rule({"ова", "ову", "овым", "ове"}, "ов\\w{0,2}", "ов"),
        rule({"ева", "еву", "евым", "еве"}, "ев\\w{0,2}", "ев"),
        rule({"ёва", "ёву", "ёвым", "ёве"}, "ёв\\w{0,2}", "ёв"),
        rule({"ина", "ину", "иным", "ине"}, "ин\\w{0,2}", "ин"),
        rule({"ына", "ыну", "ыным", "ыне"}, "ын\\w{0,2}", "ын"),
        rule({"цкого", "цкому", "цким", "цком"}, "цк\\w{2,3}", "цкий"),
        rule({"ского", "скому", "ским", "ском"}, "ск\\w{2,3}", "ский"),
    };
    thread_local const std::vector<EndingRule> surname_female = {
        rule({"овой", "ову"}, "ов\\w{1,2}", "ова"),
        rule({"евой", "еву"}, "ев\\w{1,2}", "ева"),
        rule({"ёвой", "ёву"}, "ёв\\w{1,2}", "ёва"),
        rule({"иной", "ину"}, "ин\\w{1,2}", "ина"),
        rule({"ыной", "ыну"}, "ын\\w{1,2}", "ына"),
        rule({"цкой", "цкую"}, "цк\\w{2}", "цкая"),
        rule({"ской", "скую"}, "ск\\w{2}", "ская"),
    };
    // "ьва" comes before "ва" for that reason: "Львом" gives "Лев". With the two rules the other
    // way round, the "в" rule would match first and give "Льв".
    thread_local const std::vector<EndingRule> name_male = {
        rule({"ея", "ею", "еем", "ем"}, "е\\w{1,2}", "ей"),
        rule({"ия", "ию", "ием", "ие"}, "и\\w{1,2}", "ий"),
        rule({"ра", "ру", "ром", "ре"}, "р\\w{1,2}", "р"),
        rule({"на", "ну", "ном", "не"}, "н\\w{1,2}", "н"),
        rule({"ьва", "ьву", "ьвом", "ьве"}, "ьв\\w{1,2}", "ев"),
        rule({"ва", "ву", "вом", "ве"}, "в\\w{1,2}", "в"),
        rule({"ая", "аю", "аем", "ае"}, "а\\w{1,2}", "ай"),
    };
    thread_local const std::vector<EndingRule> name_female = {
        rule({"ны", "не", "ну", "ной"}, "н\\w{1,2}", "на"),
        rule({"ии", "ию", "ией"}, "и\\w{1,2}", "ия"),
        rule({"ры", "ре", "ру", "рой"}, "р\\w{1,2}", "ра"),
        rule({"ьи", "ье", "ью", "ьей"}, "ь\\w{1,2}", "ья"),
        rule({"ды", "де", "ду", "дой"}, "д\\w{1,2}", "да"),
    };
    // The second rule's empty ending lets its expression run on any word: "Ивановны" gives
    // "Ивановна".
    thread_local const std::vector<EndingRule> patronymic = {
        rule({"вича", "вичу", "вичем", "виче"}, "вич\\w{1,2}", "вич"),
        rule({""}, "вн\\w{1,2}", "вна"),
    };
    switch (kind) {
    case NameKind::Surname: return male ? surname_male : surname_female;
    case NameKind::Name: return male ? name_male : name_female;
    case NameKind::Patronymic: return patronymic;
    }
    // Reached only for a value outside the three kinds.
    return patronymic;
}

}  // namespace

// Upper-cases the first code unit and lower-cases the rest: "иВАНОВ" gives "Иванов". An empty word
// stays empty.
QString capitalize(const QString& word) {
    if (word.isEmpty()) return word;
    return word.left(1).toUpper() + word.mid(1).toLower();
}

QString lemmatize_single(const QString& word, bool male, NameKind kind) {
    const NameResources& resources = name_resources();
    if (resources.tagger && resources.tagger->is_nominative(word, kind, male)) return capitalize(word);
    for (const EndingRule& r : rules(male, kind)) {
        bool ends = false;
        for (const QString& ending : r.endings) {
            if (word.endsWith(ending)) {
                ends = true;
                break;
            }
        }
        if (!ends) continue;
        const QRegularExpressionMatch match = r.expression.match(word);
        // An ending can fit while the expression does not match; the next rule is then tried.
        if (!match.hasMatch()) continue;
        return capitalize(word.left(match.capturedStart()) + r.replacement);
    }
    // No rule applied, so the word is only capitalised.
    return capitalize(word);
}

// Missing parts are empty and lemmatize to empty, and trimmed drops the blanks they leave, so a
// two-word name gives two words. Parts after the third are ignored.
QString lemmatize_initial(const QString& name, bool male) {
    const QStringList parts = name.split(' ');
    const QString surname = parts.value(0);
    const QString first = parts.value(1);
    const QString patronymic = parts.value(2);
    const QString out = lemmatize_single(surname, male, NameKind::Surname) + " " +
                        lemmatize_single(first, male, NameKind::Name) + " " +
                        lemmatize_single(patronymic, male, NameKind::Patronymic);
    return out.trimmed();
}

// Returns false as soon as any part ends in "вна", "вне", "вну" or "вной", and true otherwise. An
// empty name also gives true.
bool is_male_initial(const QString& name) {
    const QStringList parts = name.split(' ');
    for (auto it = parts.crbegin(); it != parts.crend(); ++it) {
        for (const char* ending : {"вна", "вне", "вну", "вной"})
            if (it->endsWith(QString::fromUtf8(ending))) return false;
    }
    return true;
}

}  // namespace korval
