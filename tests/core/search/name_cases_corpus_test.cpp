// Business letters that name the same people in every grammatical case, searched as a whole run:
// each person must come out as one nominative full name, one row of the report over all the
// documents that name them.

#include "search_fixture.h"

#include "extraction/name_resources.h"
#include "extraction/name_resources_loader.h"

#include <QHash>
#include <QSet>

#include <gtest/gtest.h>

#include <array>
#include <random>

using namespace korval;
using namespace korval::test;

namespace {

// Six forms in the order nominative, genitive, dative, accusative, instrumental, prepositional.
using Forms = std::array<const char16_t*, 6>;

// male selects the feminine or masculine endings for the surname and the patronymic.
struct Given {
    Forms forms;
    bool male;
};

// First names, declined by hand.
const Given GIVEN_NAMES[] = {
    {{u"Иван", u"Ивана", u"Ивану", u"Ивана", u"Иваном", u"Иване"}, true},
    {{u"Сергей", u"Сергея", u"Сергею", u"Сергея", u"Сергеем", u"Сергее"}, true},
    {{u"Дмитрий", u"Дмитрия", u"Дмитрию", u"Дмитрия", u"Дмитрием", u"Дмитрии"}, true},
    {{u"Михаил", u"Михаила", u"Михаилу", u"Михаила", u"Михаилом", u"Михаиле"}, true},
    {{u"Николай", u"Николая", u"Николаю", u"Николая", u"Николаем", u"Николае"}, true},
    {{u"Игорь", u"Игоря", u"Игорю", u"Игоря", u"Игорем", u"Игоре"}, true},
    {{u"Павел", u"Павла", u"Павлу", u"Павла", u"Павлом", u"Павле"}, true},
    {{u"Андрей", u"Андрея", u"Андрею", u"Андрея", u"Андреем", u"Андрее"}, true},
    {{u"Юрий", u"Юрия", u"Юрию", u"Юрия", u"Юрием", u"Юрии"}, true},
    {{u"Олег", u"Олега", u"Олегу", u"Олега", u"Олегом", u"Олеге"}, true},
    {{u"Никита", u"Никиты", u"Никите", u"Никиту", u"Никитой", u"Никите"}, true},
    {{u"Илья", u"Ильи", u"Илье", u"Илью", u"Ильей", u"Илье"}, true},
    {{u"Анна", u"Анны", u"Анне", u"Анну", u"Анной", u"Анне"}, false},
    {{u"Мария", u"Марии", u"Марии", u"Марию", u"Марией", u"Марии"}, false},
    {{u"Ольга", u"Ольги", u"Ольге", u"Ольгу", u"Ольгой", u"Ольге"}, false},
    {{u"Юлия", u"Юлии", u"Юлии", u"Юлию", u"Юлией", u"Юлии"}, false},
    {{u"Людмила", u"Людмилы", u"Людмиле", u"Людмилу", u"Людмилой", u"Людмиле"}, false},
    {{u"Екатерина", u"Екатерины", u"Екатерине", u"Екатерину", u"Екатериной", u"Екатерине"}, false},
    {{u"Наталья", u"Натальи", u"Наталье", u"Наталью", u"Натальей", u"Наталье"}, false},
    {{u"Татьяна", u"Татьяны", u"Татьяне", u"Татьяну", u"Татьяной", u"Татьяне"}, false},
    {{u"Любовь", u"Любови", u"Любови", u"Любовь", u"Любовью", u"Любови"}, false},
    {{u"Ксения", u"Ксении", u"Ксении", u"Ксению", u"Ксенией", u"Ксении"}, false},
};

// Patronymic stems: "Иванов" gives Иванович / Ивановна.
const char16_t* const FATHERS[] = {u"Иванов", u"Сергеев", u"Дмитриев", u"Михайлов", u"Николаев", u"Игорев",
                                   u"Павлов", u"Андреев", u"Юрьев",   u"Викторов", u"Петров",  u"Евгеньев",
                                   u"Васильев", u"Олегов", u"Анатольев", u"Борисов"};

// Surnames that decline like Смирнов / Смирнова, among them ones no dictionary holds.
const char16_t* const OV_SURNAMES[] = {
    u"Смирнов", u"Кузнецов", u"Попов",    u"Васильев", u"Соколов", u"Михайлов", u"Новиков",  u"Морозов",
    u"Волков",  u"Лебедев",  u"Семенов",  u"Егоров",   u"Козлов",  u"Степанов", u"Николаев", u"Орлов",
    u"Макаров", u"Никитин",  u"Захаров",  u"Зайцев",   u"Борисов", u"Яковлев",  u"Романов",  u"Сергеев",
    u"Кузьмин", u"Фролов",   u"Поляков",  u"Сорокин",  u"Давыдов", u"Баранов",  u"Иванов",   u"Ильин",
    u"Пупкин",  u"Тряпицын", u"Зубрилов", u"Кряквин",  u"Шмаргунов"};
// Surnames in -ский / -цкий.
const char16_t* const SKY_SURNAMES[] = {u"Покровск", u"Высоцк", u"Успенск", u"Шпаковск"};
// Surnames that do not decline.
const char16_t* const FIXED_SURNAMES[] = {u"Черных", u"Шевченко", u"Седых", u"Бондаренко"};

// forms[c] is "surname given patronymic" in case c; nominative is forms[0], the text the report
// should show.
struct Person {
    std::array<QString, 6> forms;  // the full name in each case
    QString nominative;
};

// kind 0 takes the -ов endings, 1 the -ский endings, and 2 keeps the stem unchanged. Example:
// "Высоцк", male, case 4 gives "Высоцким"; "Смирнов", female, case 1 gives "Смирновой".
std::array<QString, 6> surname_forms(int kind, const QString& stem, bool male) {
    static const Forms OV_MALE = {u"", u"а", u"у", u"а", u"ым", u"е"};
    static const Forms OV_FEMALE = {u"а", u"ой", u"ой", u"у", u"ой", u"ой"};
    static const Forms SKY_MALE = {u"ий", u"ого", u"ому", u"ого", u"им", u"ом"};
    static const Forms SKY_FEMALE = {u"ая", u"ой", u"ой", u"ую", u"ой", u"ой"};
    std::array<QString, 6> out;
    for (int c = 0; c < 6; ++c) {
        if (kind == 2) out[c] = stem;
        else out[c] = stem + QString::fromUtf16((kind == 0 ? (male ? OV_MALE : OV_FEMALE) : (male ? SKY_MALE : SKY_FEMALE))[c]);
    }
    return out;
}

// Example: "Иванов", female, case 4 gives "Ивановной"; male, case 0 gives "Иванович".
std::array<QString, 6> patronymic_forms(const QString& father, bool male) {
    static const Forms MALE = {u"ич", u"ича", u"ичу", u"ича", u"ичем", u"иче"};
    static const Forms FEMALE = {u"на", u"ны", u"не", u"ну", u"ной", u"не"};
    std::array<QString, 6> out;
    for (int c = 0; c < 6; ++c) out[c] = father + QString::fromUtf16((male ? MALE : FEMALE)[c]);
    return out;
}

// All randomness comes from one generator seeded in the constructor. The same seed and the same
// order of calls give the same people, sentences and document choices. Each extra pick shifts
// everything after it.
class Corpus {
public:
    explicit Corpus(unsigned seed) : m_random(seed) {}

    // Returns a number from 0 to n-1, so n must be at least 1; every caller passes a non-empty
    // table size.
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_random); }

    // Every surname once, with a random first name and father; a surname's class decides its forms.
    std::vector<Person> people() {
        std::vector<Person> out;
        // Each person takes two picks, the first name and then the father. The surname is not
        // picked: each stem is used exactly once.
        const auto add = [&](int kind, const QString& stem) {
            const Given& given = GIVEN_NAMES[pick(int(std::size(GIVEN_NAMES)))];
            const auto surname = surname_forms(kind, stem, given.male);
            const auto patronymic = patronymic_forms(QString::fromUtf16(FATHERS[pick(int(std::size(FATHERS)))]), given.male);
            Person p;
            for (int c = 0; c < 6; ++c)
                p.forms[c] = surname[c] + " " + QString::fromUtf16(given.forms[c]) + " " + patronymic[c];
            p.nominative = p.forms[0];
            out.push_back(std::move(p));
        };
        // People are ordered -ов, then -ский, then fixed surnames: 37 + 4 + 4 = 45. Their
        // nominatives differ because the surname stems do.
        for (const char16_t* stem : OV_SURNAMES) add(0, QString::fromUtf16(stem));
        for (const char16_t* stem : SKY_SURNAMES) add(1, QString::fromUtf16(stem));
        for (const char16_t* stem : FIXED_SURNAMES) add(2, QString::fromUtf16(stem));
        return out;
    }

    // A sentence naming the person in the case; the word before the name is never capitalised.
    QString sentence(const QString& name, int grammatical_case) {
        static const std::array<std::array<const char16_t*, 2>, 6> FRAMES = {{
            {u"%1, далее Заказчик, действует на основании доверенности.", u"Со стороны заказчика выступает %1 лично."},
            {u"Доверенность выдана от имени %1 сроком на три года.", u"Подпись и печать у %1 имеются."},
            {u"Направить копию договора %1 до конца месяца.", u"Оплата перечисляется %1 на расчетный счет."},
            {u"Стороны уполномочили %1 подписать акт сверки.", u"Прошу включить %1 в состав комиссии."},
            {u"Акт подписан %1 и скреплен печатью.", u"Договор заключен с %1 на один год."},
            {u"Сведения о %1 внесены в реестр поставщиков.", u"В отчете о %1 нет замечаний."},
        }};
        // FRAMES[c] holds two frames that need the name in case c, and pick(2) chooses one of
        // them.
        return QString::fromUtf16(FRAMES[grammatical_case][pick(2)]).arg(name);
    }

    QString filler() {
        static const std::array<const char16_t*, 6> LINES = {
            u"Стороны договорились о нижеследующем: поставщик передает товар в собственность покупателя.",
            u"Оплата производится путем перечисления денежных средств в течение десяти рабочих дней.",
            u"Ответственность за неисполнение обязательств несет каждая сторона в соответствии с законом.",
            u"Настоящий договор составлен в двух экземплярах, имеющих равную юридическую силу.",
            u"Споры разрешаются путем переговоров, а при недостижении согласия в арбитражном суде.",
            u"Срок поставки определяется спецификацией, которая является неотъемлемой частью договора.",
        };
        // The filler lines name no one, so every full name found must be a planted one.
        return QString::fromUtf16(LINES[std::size_t(pick(int(LINES.size())))]);
    }

private:
    std::mt19937 m_random;
};

}  // namespace

TEST(NameCasesCorpus, EveryPersonComesOutNominativeAsOneRow) {
    SearchFixture f;
    // Names are found by the morphological tagger with a default-constructed NameLists.
    set_name_resources({make_morph_name_tagger(), std::make_shared<NameLists>()});
    Corpus corpus(7);
    const std::vector<Person> people = corpus.people();

    // Each person is named in four documents, in four different cases; twelve documents in all.
    constexpr int DOCUMENTS = 12;
    std::vector<QStringList> texts(DOCUMENTS);
    std::vector<QSet<int>> documents_of(people.size());
    for (std::size_t p = 0; p < people.size(); ++p) {
        std::array<int, 6> cases = {0, 1, 2, 3, 4, 5};
        // The shuffle uses its own generator seeded by p, so it does not advance the corpus's
        // generator; cases[0..3] are four distinct cases.
        std::shuffle(cases.begin(), cases.end(), std::mt19937(unsigned(p)));
        while (documents_of[p].size() < 4) {
            const int d = corpus.pick(DOCUMENTS);
            if (documents_of[p].contains(d)) continue;
            // The count of documents before the insert picks the case: the first document gets
            // cases[0], the fourth gets cases[3].
            const int c = cases[std::size_t(documents_of[p].size())];
            documents_of[p].insert(d);
            texts[std::size_t(d)] << corpus.sentence(people[p].forms[std::size_t(c)], c) << corpus.filler();
        }
    }
    // arg(d, 2, 10, '0') pads the number to two digits, so documents are named "письмо00.txt" to
    // "письмо11.txt", which the column parsing below relies on.
    for (int d = 0; d < DOCUMENTS; ++d)
        f.document(QString("письмо%1.txt").arg(d, 2, 10, QChar('0')), texts[std::size_t(d)].join('\n').toUtf8() + "\n");
    auto parser = f.run({.documents_directory_path = f.docs()});

    QHash<QString, int> person_of;
    for (std::size_t p = 0; p < people.size(); ++p) person_of[people[p].nominative] = int(p);

    // Every full name found belongs to a planted person (the letters name nobody else); the share
    // that is some person's nominative is the figure that matters.
    int values = 0, nominative = 0;
    QStringList wrong;
    // Every ФИО value from every document is counted. Values that match no nominative are
    // collected for the failure message.
    for (const auto& [document, data] : parser->data()) {
        for (const QString& value : data.at("ФИО")) {
            ++values;
            if (person_of.contains(value)) ++nominative;
            else wrong << value;
        }
    }
    // With no values at all, the share is 0 and the check fails, instead of dividing by zero.
    const double share = values ? double(nominative) / values : 0.0;
    std::printf("full names in the nominative: %d of %d (%.1f%%)\n", nominative, values, 100.0 * share);
    // Example: with 180 values, 179 nominative gives 0.994 and passes, but 178 gives 0.989 and
    // fails.
    EXPECT_GE(share, 0.99) << wrong.join(" | ").toStdString();

    // One row per person, marking exactly the documents that name them.
    const MatchTable& table = parser->tables().at("ФИО");
    int whole_rows = 0;
    for (std::size_t p = 0; p < people.size(); ++p) {
        // The row is looked up by the nominative text, so a person reported under another form has
        // no row and fails here.
        const auto row = std::find_if(table.rows.begin(), table.rows.end(),
                                      [&](const MatchRow& r) { return r.value == people[p].nominative; });
        if (row == table.rows.end()) {
            ADD_FAILURE() << "no row for " << people[p].nominative.toStdString();
            continue;
        }
        QSet<int> marked;
        for (int c = 0; c < table.columns.size(); ++c) {
            const QString& column = table.columns[c];
            // Only document columns are read; "письмо07.txt".mid(6, 2) gives "07", which becomes
            // 7.
            if (!column.startsWith("письмо")) continue;
            if (table.is_true(std::size_t(row - table.rows.begin()), c)) marked.insert(column.mid(6, 2).toInt());
        }
        EXPECT_EQ(marked, documents_of[p]) << people[p].nominative.toStdString();
        // The bool adds 1 when the marked documents are exactly that person's four; this count is
        // only printed, and the check above does the failing.
        whole_rows += marked == documents_of[p];
    }
    std::printf("people with one row over all their documents: %d of %zu\n", whole_rows, people.size());
}
