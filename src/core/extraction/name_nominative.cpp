#include "extraction/name_nominative.h"

#include "extraction/lemmatize.h"
#include "extraction/name_resources.h"

#include <algorithm>
#include <array>
#include <vector>

namespace korval {

namespace {

// Cases tried for agreement, the nominative first so that a name already in it stays as it is.
const std::array<QLatin1String, 10> CASES = {
    QLatin1String("nomn"), QLatin1String("gent"), QLatin1String("datv"), QLatin1String("accs"),
    QLatin1String("ablt"), QLatin1String("loct"), QLatin1String("voct"), QLatin1String("gen2"),
    QLatin1String("acc2"), QLatin1String("loc2")};

bool fits(NameSex reading, NameSex sex) { return reading == NameSex::Either || reading == sex; }

bool ends_with_any(const QString& word, std::initializer_list<const char16_t*> endings) {
    for (const char16_t* ending : endings)
        if (word.endsWith(QString::fromUtf16(ending))) return true;
    return false;
}

// The sex a patronymic shows by its ending, when the dictionary does not know it.
NameSex patronymic_sex_by_ending(const QString& word) {
    if (ends_with_any(word, {u"вна", u"вны", u"вне", u"вну", u"вной", u"чна", u"чны", u"чне", u"чну", u"чной"}))
        return NameSex::Female;
    if (ends_with_any(word, {u"ич", u"ича", u"ичу", u"ичем", u"иче"})) return NameSex::Male;
    return NameSex::Either;
}

// The one sex all readings share (Either readings say nothing), or Either.
NameSex common_sex(const std::vector<NameReading>& readings) {
    bool male = false, female = false;
    for (const NameReading& r : readings) {
        male = male || r.sex == NameSex::Male;
        female = female || r.sex == NameSex::Female;
    }
    return male == female ? NameSex::Either : male ? NameSex::Male : NameSex::Female;
}

struct Part {
    QString word;
    NameKind kind;
    std::vector<NameReading> known;  // readings from the dictionary
    std::vector<NameReading> all;
};

// How well the part reads in the case and sex: 2 by a declinable reading, 1 by one that does not
// decline (the foreign "Анне" reads as every case; the dative of "Анна" should win), 0 not at all.
int fit_score(const Part& part, NameSex sex, QLatin1String grammatical_case) {
    int best = 0;
    for (const NameReading& r : part.known)
        if (fits(r.sex, sex) && r.grammatical_case == grammatical_case) best = std::max(best, r.fixed ? 1 : 2);
    return best;
}

// The reading a part takes: in the agreed case (declinable and of the very sex first), else its own
// nominative, else its likeliest reading of that sex.
const NameReading* chosen_reading(const Part& part, NameSex sex, QLatin1String grammatical_case) {
    const NameReading* best = nullptr;
    int best_rank = -1;
    for (const NameReading& r : part.known) {
        if (!fits(r.sex, sex) || r.grammatical_case != grammatical_case) continue;
        const int rank = (r.fixed ? 0 : 2) + (r.sex == sex ? 1 : 0);
        if (rank > best_rank) best = &r, best_rank = rank;
    }
    if (best) return best;
    for (const NameReading& r : part.known)
        if (fits(r.sex, sex) && r.grammatical_case == QLatin1String("nomn")) return &r;
    for (const NameReading& r : part.known)
        if (fits(r.sex, sex)) return &r;
    return nullptr;
}

// The dictionary writes "ё" where texts mostly write "е": a word written with "е" keeps it.
QString as_written(QString nominative, const QString& source) {
    if (!source.contains(QChar(0x0451)) && !source.contains(QChar(0x0401))) nominative.replace(QChar(0x0451), QChar(0x0435));
    return capitalize(nominative);
}

}  // namespace

bool is_indeclinable_surname(const QString& word) {
    return word.size() > 4 && ends_with_any(word, {u"ых", u"их"});
}

bool is_unknown_surname(const QString& word) {
    static const QStringList endings = [] {
        QStringList out;
        for (const char16_t* stem : {u"ов", u"ев", u"ёв", u"ин", u"ын"})
            for (const char16_t* ending : {u"", u"а", u"у", u"ым", u"е", u"ой"})
                out << QString::fromUtf16(stem) + QString::fromUtf16(ending);
        for (const char16_t* stem : {u"ск", u"цк"})
            for (const char16_t* ending : {u"ий", u"ого", u"ому", u"им", u"ом", u"ая", u"ой", u"ую"})
                out << QString::fromUtf16(stem) + QString::fromUtf16(ending);
        return out;
    }();
    if (word.size() <= 4) return false;
    if (std::none_of(endings.begin(), endings.end(), [&](const QString& e) { return word.endsWith(e); })) return false;
    const NameResources& resources = name_resources();
    return !(resources.tagger && resources.tagger->in_dictionary(word));
}

QStringList nominative_name(const QStringList& parts) {
    const NameResources& resources = name_resources();
    static const NameKind KINDS[] = {NameKind::Surname, NameKind::Name, NameKind::Patronymic};
    std::vector<Part> read;
    for (int i = 0; i < parts.size() && i < 3; ++i) {
        Part part{parts[i], KINDS[i], {}, {}};
        if (resources.tagger) part.all = resources.tagger->name_readings(parts[i], KINDS[i]);
        for (const NameReading& r : part.all)
            if (r.known) part.known.push_back(r);
        read.push_back(std::move(part));
    }

    // Sex: the patronymic says it, else the first name, else agreement decides.
    NameSex sex = NameSex::Either;
    if (read.size() > 2) {
        sex = common_sex(read[2].all);
        if (sex == NameSex::Either) sex = patronymic_sex_by_ending(read[2].word);
    }
    if (sex == NameSex::Either && read.size() > 1) sex = common_sex(read[1].known);
    std::vector<NameSex> sexes = sex == NameSex::Either ? std::vector<NameSex>{NameSex::Male, NameSex::Female}
                                                        : std::vector<NameSex>{sex};

    // Case: the one in which the parts the dictionary knows read best together.
    int best_score = 0;
    NameSex best_sex = sexes.front();
    QLatin1String best_case = CASES.front();
    for (const NameSex s : sexes) {
        for (const QLatin1String c : CASES) {
            int score = 0;
            for (const Part& part : read) score += fit_score(part, s, c);
            if (score > best_score) best_score = score, best_sex = s, best_case = c;
        }
    }

    QStringList out;
    if (best_score == 0) {
        // Nothing the dictionary knows: the ending rules alone, as for any unknown name.
        const bool male = sex == NameSex::Either ? is_male_initial(parts.join(' ')) : sex == NameSex::Male;
        for (const Part& part : read) out << lemmatize_single(part.word, male, part.kind);
        return out;
    }
    for (const Part& part : read) {
        if (const NameReading* r = chosen_reading(part, best_sex, best_case)) {
            out << as_written(r->nominative, part.word);
        } else if (best_case == QLatin1String("nomn")) {
            out << part.word;
        } else {
            out << lemmatize_single(part.word, best_sex == NameSex::Male, part.kind);
        }
    }
    return out;
}

QString nominative_surname(const QString& surname) {
    const NameResources& resources = name_resources();
    std::vector<NameReading> known;
    if (resources.tagger)
        for (NameReading& r : resources.tagger->name_readings(surname, NameKind::Surname))
            if (r.known) known.push_back(std::move(r));
    for (const NameReading& r : known)
        if (r.grammatical_case == QLatin1String("nomn")) return surname;
    for (const NameReading& r : known)
        if (!r.fixed) return as_written(r.nominative, surname);
    if (!known.empty()) return surname;
    const bool male = !ends_with_any(surname, {u"ой", u"ую"});
    return lemmatize_single(surname, male, NameKind::Surname);
}

}  // namespace korval
