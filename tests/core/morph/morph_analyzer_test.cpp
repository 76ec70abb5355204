/*
 * Exercises the shared morphological analyzer on Russian words. It covers personal-name grammemes
 * and cases, including names guessed by the ending, normal forms and lexemes, ё restored from е,
 * and identical readings for any letter case or input type. It also checks that each word's scores
 * are ordered and sum to one, and that numbers, Latin words, punctuation and mixed tokens get one
 * fixed tag. It further checks that the shared instance answers all threads alike, that the
 * dictionary folder comes from the environment, and that a missing or cut dictionary raises an
 * error naming the problem. Most tests print every reading through dump when they fail.
 */
#include "extraction/morph/morph_analyzer.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <thread>

#include <gtest/gtest.h>

#include "extraction/morph/morph_data_error.h"
#include "support/test_support.h"

using korval::MorphAnalyzer;
using korval::Parse;

namespace {

// Builds a QString from a UTF-16 literal, so Cyrillic test words need no encoding conversion.
QString q(const char16_t* text) { return QString::fromUtf16(text); }

// Every test uses the one shared instance, which loads the dictionary from the default data
// folder.
const MorphAnalyzer& analyzer() { return MorphAnalyzer::instance(); }

// Writes one line per reading with word, tag, normal form and score. It serves as failure detail
// and, because it holds every shown field, as a fingerprint when readings are compared.
QString dump(const std::vector<Parse>& parses) {
    QString text;
    for (const auto& p : parses)
        text += QStringLiteral("%1 [%2] -> %3 (%4)\n").arg(p.word, p.tag, p.normal_form).arg(p.score);
    return text;
}

// A grammeme is matched as a substring of the tag, so an empty grammeme accepts every reading; an
// empty normal form skips that check.
bool any_with(const std::vector<Parse>& parses, const QString& grammeme, const QString& normal_form = {}) {
    return std::any_of(parses.begin(), parses.end(), [&](const Parse& p) {
        return p.tag.contains(grammeme) && (normal_form.isEmpty() || p.normal_form == normal_form);
    });
}

}  // namespace

TEST(MorphAnalyzer, PersonalNameGrammemes) {
    struct Case {
        const char16_t* word;
        const char* has;      // grammemes the joined tags must contain
        const char* lacks;    // grammemes they must not contain
    };
    // An empty string in either column means there is nothing to check on that side.
    const Case cases[] = {
        {u"Иванову", "Surn", ""},
        {u"Ивану", "Name", ""},
        {u"Ивановичу", "Patr", ""},
        {u"Марии", "Name", ""},
        {u"Ивановне", "Patr", ""},
        {u"Кузнецовой", "Surn", ""},
        {u"стол", "NOUN", "Surn Name Patr"},
        // Not in the dictionary: read by the ending.
        {u"Пупкиной", "Surn", "Name Patr"},
        {u"Шпаковскому", "Surn", "Name Patr"},
        {u"Пупкину", "Surn", ""},
    };
    for (const auto& c : cases) {
        const QString word = QString::fromUtf16(c.word);
        // The tags of all readings are joined, so the grammemes may come from different readings;
        // the genitive test below needs them in one reading.
        const QString tags = analyzer().tags_text(word);
        const auto details = dump(analyzer().parse(word)).toStdString();
        // Splitting on spaces and skipping empty parts turns an empty column into no checks at
        // all.
        for (const auto& g : QString::fromLatin1(c.has).split(u' ', Qt::SkipEmptyParts))
            EXPECT_TRUE(tags.contains(g)) << word.toStdString() << " lacks " << g.toStdString() << "\n" << details;
        for (const auto& g : QString::fromLatin1(c.lacks).split(u' ', Qt::SkipEmptyParts))
            EXPECT_FALSE(tags.contains(g)) << word.toStdString() << " has " << g.toStdString() << "\n" << details;
    }
}

TEST(MorphAnalyzer, GenitiveNamesKeepTheirKind) {
    // One reading must carry both the kind and the case. "Пупкина" is in no dictionary table (the
    // name lists drawn from the dictionary lack "Пупкин"): its reading comes from the ending.
    const std::pair<const char16_t*, const char*> cases[] = {
        {u"Иванова", "Surn"}, {u"Ивана", "Name"}, {u"Ивановича", "Patr"}, {u"Сергеевны", "Patr"}, {u"Пупкина", "Surn"},
    };
    for (const auto& [word, kind] : cases) {
        const auto parses = analyzer().parse(QString::fromUtf16(word));
        // Kind and case must sit in the same reading, not merely somewhere among the readings.
        const bool found = std::any_of(parses.begin(), parses.end(), [&](const Parse& p) {
            return p.tag.contains(QString::fromLatin1(kind)) && p.tag.contains("gent");
        });
        EXPECT_TRUE(found) << QString::fromUtf16(word).toStdString() << " lacks " << kind << ",gent\n"
                           << dump(parses).toStdString();
    }
}

TEST(MorphAnalyzer, NormalForms) {
    // A lexeme's normal form is its first form: the dictionary keeps female surnames and
    // patronymics in the lexeme of the male surname and of the first name.
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"Иванову", u"иванов"},
        {u"Ивановой", u"иванов"},
        {u"Ивану", u"иван"},
        {u"Ивановичу", u"иван"},
        {u"Марии", u"мария"},
        {u"столами", u"стол"},
        {u"ёлки", u"ёлка"},
        {u"наиактивнейшего", u"активный"},  // paradigm prefix "наи"
        {u"наилучшего", u"хороший"},        // suppletive forms
        {u"Шпаковскому", u"шпаковский"},
        {u"Пупкиной", u"пупкин"},  // guessed by the ending
        {u"Шмаковскому", u"шмаковский"},
    };
    for (const auto& [word, normal] : cases) {
        const auto parses = analyzer().parse(QString::fromUtf16(word));
        // With an empty grammeme only the normal form is compared, so any reading that has it
        // passes.
        EXPECT_TRUE(any_with(parses, QString(), QString::fromUtf16(normal)))
            << QString::fromUtf16(word).toStdString() << "\n" << dump(parses).toStdString();
    }
    // The surname reading in particular must carry that normal form, not just some other reading.
    EXPECT_TRUE(any_with(analyzer().parse(u"Иванову"), "Surn", q(u"иванов")));
}

// Finds the reading that holds the given grammemes, then looks in its lexeme for the first form
// holding the wanted ones. This way the female nominative comes out of the same lexeme as the male
// surname.
TEST(MorphAnalyzer, LexemeGivesEveryFormOfTheReading) {
    // (word, grammemes of the wanted form, that form): dictionary words and a guessed one.
    struct Case {
        const char16_t* word;
        const char* reading;  // grammemes the reading has
        const char* wanted;   // grammemes of the form looked for in its lexeme
        const char16_t* form;
    };
    const Case cases[] = {
        {u"Ивановой", "Surn,femn,gent", "Surn,femn,sing,nomn", u"иванова"},
        {u"Ивановой", "Surn,femn,gent", "Surn,masc,sing,nomn", u"иванов"},
        {u"Андреевны", "Patr,femn,gent", "Patr,femn,sing,nomn", u"андреевна"},
        {u"Игорем", "Name,ablt", "Name,sing,nomn", u"игорь"},
        {u"Пупкиной", "Surn,femn,gent", "Surn,femn,sing,nomn", u"пупкина"},
        {u"столами", "NOUN,plur,ablt", "sing,datv", u"столу"},
    };
    // Unlike any_with, each grammeme must equal a whole token of the tag after splitting on commas
    // and spaces, so one grammeme cannot match inside another.
    const auto has_all = [](const QString& tag, const char* grammemes) {
        for (const QString& g : QString::fromLatin1(grammemes).split(','))
            if (!tag.split(QRegularExpression("[, ]")).contains(g)) return false;
        return true;
    };
    for (const Case& c : cases) {
        const auto parses = analyzer().parse(QString::fromUtf16(c.word));
        // The first reading in score order that has all the reading grammemes is used.
        const auto reading = std::find_if(parses.begin(), parses.end(), [&](const Parse& p) { return has_all(p.tag, c.reading); });
        ASSERT_NE(reading, parses.end()) << dump(parses).toStdString();
        QStringList found;
        for (const Parse& form : analyzer().lexeme(*reading))
            if (has_all(form.tag, c.wanted)) found << form.word;
        // value(0) yields an empty string when no form matched, so a miss fails the comparison
        // instead of reading past the list.
        EXPECT_EQ(found.value(0), QString::fromUtf16(c.form)) << QString::fromUtf16(c.word).toStdString();
    }
    // A number has a reading but no lexeme.
    EXPECT_TRUE(analyzer().lexeme(analyzer().parse(q(u"2024")).front()).empty());
}

// Both the е spelling and its capitalised form are expected to come back as the ё word, with its
// normal form and a feminine inanimate noun tag first.
TEST(MorphAnalyzer, YoIsFoundFromYe) {
    for (const char16_t* word : {u"ёлка", u"елка", u"Елка"}) {
        const auto parses = analyzer().parse(QString::fromUtf16(word));
        ASSERT_FALSE(parses.empty());
        EXPECT_EQ(parses.front().word, q(u"ёлка")) << dump(parses).toStdString();
        EXPECT_EQ(parses.front().normal_form, q(u"ёлка"));
        EXPECT_TRUE(parses.front().tag.startsWith("NOUN,inan,femn")) << parses.front().tag.toStdString();
    }
    // A word that exists with "е" keeps it.
    const auto parses = analyzer().parse(q(u"стол"));
    ASSERT_FALSE(parses.empty());
    EXPECT_EQ(parses.front().word, q(u"стол"));
}

// Because dump includes the word, matching dumps show that the reported word does not keep the
// input's case. They also show that the string view overload answers like the QString one.
TEST(MorphAnalyzer, CaseAndInputFormsGiveTheSameReadings) {
    const auto lower = analyzer().parse(q(u"иванову"));
    const auto upper = analyzer().parse(q(u"ИВАНОВУ"));
    const auto view = analyzer().parse(std::u16string_view(u"Иванову"));
    ASSERT_FALSE(lower.empty());
    EXPECT_EQ(dump(lower), dump(upper));
    EXPECT_EQ(dump(lower), dump(view));
}

// Readings of dictionary, guessed, Latin and made-up words must each have scores summing to one
// within 0.02.
TEST(MorphAnalyzer, ScoresAreOrderedAndSumToOne) {
    for (const char16_t* word : {u"стали", u"Иванову", u"Пупкиной", u"Ivanov", u"абырвалгом"}) {
        const auto parses = analyzer().parse(QString::fromUtf16(word));
        ASSERT_FALSE(parses.empty());
        const double sum =
            std::accumulate(parses.begin(), parses.end(), 0.0, [](double s, const Parse& p) { return s + p.score; });
        EXPECT_NEAR(sum, 1.0, 0.02) << dump(parses).toStdString();
        // The comparator is strict greater-than, so std::is_sorted accepts equal neighbouring
        // scores and fails only when a later score is higher.
        EXPECT_TRUE(std::is_sorted(parses.begin(), parses.end(),
                                   [](const Parse& a, const Parse& b) { return a.score > b.score; }))
            << dump(parses).toStdString();
    }
}

// Each such token gets exactly one reading with exactly the listed tag, comma-separated grammemes
// included.
TEST(MorphAnalyzer, TokensThatAreNotRussianWords) {
    const std::pair<const char16_t*, const char*> cases[] = {
        {u"Ivanov", "LATN"}, {u"2024", "NUMB,intg"}, {u"3,14", "NUMB,real"}, {u"—", "PNCT"}, {u"а1б", "UNKN"},
    };
    for (const auto& [word, tag] : cases) {
        const auto parses = analyzer().parse(QString::fromUtf16(word));
        ASSERT_EQ(parses.size(), 1u) << dump(parses).toStdString();
        EXPECT_EQ(parses.front().tag, QString::fromLatin1(tag));
    }
    // An empty string has no readings at all, and a Latin word gets no surname grammeme.
    EXPECT_TRUE(analyzer().parse(QString()).empty());
    EXPECT_FALSE(analyzer().tags_text(q(u"Ivanov")).contains("Surn"));
}

// Results from one thread serve as the expected values; four threads then parse the same words 200
// times each.
TEST(MorphAnalyzer, SharedInstanceAnswersAllThreadsAlike) {
    const QString words[] = {q(u"Иванову"), q(u"Пупкиной"), q(u"елка"), q(u"стол")};
    std::vector<QString> expected;
    for (const auto& w : words) expected.push_back(dump(analyzer().parse(w)));
    std::vector<std::thread> threads;
    // Each thread counts into its own slot, so no counter is written by two threads.
    std::vector<int> mismatches(4, 0);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 200; ++round)
                for (std::size_t i = 0; i < std::size(words); ++i)
                    if (dump(MorphAnalyzer::instance().parse(words[i])) != expected[i]) ++mismatches[t];
        });
    for (auto& th : threads) th.join();
    EXPECT_EQ(mismatches, std::vector<int>(4, 0));
    // Once the shared instance exists, its data folder can no longer be changed, and trying throws
    // std::logic_error.
    EXPECT_THROW(MorphAnalyzer::set_data_folder(q(u"/elsewhere")), std::logic_error);
}

// The folder is read from the environment on each call, so changing the variable changes the
// answer at once.
TEST(MorphAnalyzer, EnvironmentNamesTheDictionaryFolder) {
    const QString found = MorphAnalyzer::data_folder();
    EXPECT_TRUE(QFile::exists(QDir(found).filePath("words.dawg"))) << found.toStdString();
    const QByteArray saved = qgetenv(korval::ENV_MORPH_DATA);
    qputenv(korval::ENV_MORPH_DATA, "/nowhere/morph");
    EXPECT_EQ(MorphAnalyzer::data_folder(), q(u"/nowhere/morph"));
    // The earlier value is restored, or the variable removed if it was empty, so the last check
    // and later tests see the original folder.
    if (saved.isEmpty())
        qunsetenv(korval::ENV_MORPH_DATA);
    else
        qputenv(korval::ENV_MORPH_DATA, saved);
    EXPECT_EQ(MorphAnalyzer::data_folder(), found);
}

// Loading from an empty folder, and from a copy whose words file is cut to 1000 bytes, must each
// raise MorphDataError instead of loading.
TEST(MorphAnalyzer, MissingOrDamagedDictionaryIsReported) {
    korval::test::ScratchDir dir;
    try {
        MorphAnalyzer broken(dir.path());
        FAIL() << "an empty folder loaded";
    } catch (const korval::MorphDataError& e) {
        // The message must state that a dictionary file was not found.
        EXPECT_NE(std::string(e.what()).find("Не найден файл словаря"), std::string::npos) << e.what();
    }

    // A copy of the dictionary with the words DAWG cut short.
    const QDir source(MorphAnalyzer::data_folder());
    for (const QString& name : source.entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(source.filePath(name), dir.file(name)));
    QFile words(dir.file("words.dawg"));
    // Only the words file is shortened and the other copied files stay whole, so the error must
    // name that file.
    ASSERT_TRUE(words.resize(1000));
    try {
        MorphAnalyzer broken(dir.path());
        FAIL() << "a cut dictionary loaded";
    } catch (const korval::MorphDataError& e) {
        EXPECT_NE(std::string(e.what()).find("words.dawg"), std::string::npos) << e.what();
    }
}
