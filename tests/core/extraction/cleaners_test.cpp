/*
 * Tests the functions that turn raw matches into stored values: number checks, phone and date
 * normalisation, company, title and name forms, transliteration, the factory that picks a cleaner
 * by type, and group tags. The tests on names install the fake tagger first, so their results rest
 * on its small word table. RecordedForms collects, under each cleaned value, the raw spellings it
 * came from.
 */
#include "extraction/lemmatize.h"
#include "extraction/objects_processing.h"
#include "extraction/translit.h"

#include "fake_tagger.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

using namespace korval;

TEST(Cleaners, NumbersByTheirRules) {
    // The type argument chooses the ten-digit or twelve-digit rule; one candidate in each list
    // fails it and is dropped.
    EXPECT_EQ(clean_ITN({"1234567894", "1234567890", "7707083893"}, "ИНН ЮЛ"), (QStringList{"1234567894", "7707083893"}));
    EXPECT_EQ(clean_ITN({"500100732259", "500100732258"}, "ИНН ФЛ"), QStringList{"500100732259"});
    RecordedForms forms;
    // A leading 8 or +7 is dropped from eleven-digit numbers, giving ten digits; the seven-digit
    // number stays as written, the five-digit one is dropped, and duplicates stay in the output.
    EXPECT_EQ(clean_phone_numbers({"89161234567", "+7 (916) 123-45-67", "8123456", "12345"}, &forms),
              (QStringList{"9161234567", "9161234567", "8123456"}));
    // Both raw spellings are recorded under the one cleaned value, in input order.
    EXPECT_EQ(forms.forms("9161234567"), (QStringList{"89161234567", "+7 (916) 123-45-67"}));
    // The card differing only in its last digit is dropped; the kept one keeps its spaces.
    EXPECT_EQ(clean_bank_cards({"4111 1111 1111 1111", "4111111111111112"}), QStringList{"4111 1111 1111 1111"});
    // Slashes become dots; a two-digit year stays two digits.
    EXPECT_EQ(clean_dates({"12/05/99", "01.02.2003"}), (QStringList{"12.05.99", "01.02.2003"}));
    // Region 45 with year 05 survives; region 02 never occurs; year 50 is out of range; a valid legal
    // tax number is never a passport.
    EXPECT_EQ(clean_passports({"4505 123456", "0205123456", "4550123456", "1234567894"}), QStringList{"4505123456"});
    EXPECT_EQ(clean_passports({"ab", "45 05 123456"}), QStringList{"4505123456"});  // not digits: skipped
}

TEST(Cleaners, CompaniesTitlesAddressesAndCustoms) {
    // Each input pair holds two alternatives, only one of them set. Companies are upper-cased
    // without quotes or legal form, text after a line break is dropped, and both Ромашка spellings
    // merge into one entry.
    const auto [joined, companies] =
        clean_companies({{" \"Ромашка\"", ""}, {"", "«Ромашка» ООО"}, {"ПАО  Лютик\nвторая строка", ""}});
    EXPECT_EQ(joined.front(), "\"Ромашка\"");
    EXPECT_EQ(companies, (QStringList{"РОМАШКА", "ЛЮТИК"}));
    // Titles are upper-cased and merged regardless of case; a title also in the second list is
    // still returned.
    EXPECT_EQ(clean_titles({"Ромашка", "ромашка", "Лютик"}, {"РОМАШКА"}), (QStringList{"РОМАШКА", "ЛЮТИК"}));
    // One pass over double blanks: three blanks become two (whitespace is folded later, at the end of extraction).
    EXPECT_EQ(clean_addresses({"ул. Ленина, д. 5", "ул. Ленина,  д. 5"}), (QStringList{"ул. Ленина 5", "ул. Ленина  5"}));
    // The Latin word becomes lower-case Cyrillic and the double blank one blank, while the
    // Cyrillic word keeps its case.
    EXPECT_EQ(clean_customs({"Kot  Кот"}), QStringList{"кот Кот"});
}

TEST(Cleaners, NominativeForms) {
    test::install_fake_names();
    // Already nominative by the analyser: left as it is (the ending rule would give "Артей").
    EXPECT_EQ(lemmatize_single("Артем", true, NameKind::Name), "Артем");
    EXPECT_EQ(lemmatize_single("Артемом", true, NameKind::Name), "Артемом");  // no rule for "ом" after "т"
    // The flag selects male or female endings; all three parts are brought to the nominative.
    EXPECT_EQ(lemmatize_initial("Иванову Ивану Ивановичу", true), "Иванов Иван Иванович");
    EXPECT_EQ(lemmatize_initial("Ивановой Марии Ивановне", false), "Иванова Мария Ивановна");
    EXPECT_EQ(lemmatize_single("Анне", false, NameKind::Name), "Ана");  // leftmost match of the rule
    EXPECT_EQ(lemmatize_single("Шпаковскому", true, NameKind::Surname), "Шпаковский");
    EXPECT_EQ(lemmatize_single("Алексеем", true, NameKind::Name), "Алексей");
    EXPECT_EQ(lemmatize_single("ЛЬВУ", true, NameKind::Name), "Льву");  // rules read lower-case endings only
    EXPECT_FALSE(is_male_initial("Иванова Мария Ивановна"));
    EXPECT_TRUE(is_male_initial("Иванов Иван Иванович"));
}

TEST(Cleaners, PersonalNames) {
    test::install_fake_names();
    RecordedForms forms;
    // Of three real names only two entries come out, both surname-name-patronymic; the phrase of
    // common nouns is dropped, and the forms kept are the reordered and the dative spellings.
    EXPECT_EQ(clean_full_initials({"Иван Иванович Иванов", "Договор Купли Продажи", "Иванов  Иван Иванович",
                                   "Иванову Ивану Ивановичу"},
                                  false, &forms, true),
              (QStringList{"Иванов Иван Иванович", "Иванов Иван Иванович"}));
    EXPECT_EQ(forms.forms("Иванов Иван Иванович"), (QStringList{"Иван Иванович Иванов", "Иванову Ивану Ивановичу"}));
    // Short names are put surname first; "Купли Договор" has no name or surname reading in the
    // table and is dropped.
    EXPECT_EQ(clean_short_initials({"Иван Петров", "Петров Иван", "Купли Договор"}),
              (QStringList{"Петров Иван", "Петров Иван"}));
    RecordedForms surname_forms;
    // A Latin surname passes, a first name and a common noun do not; the form is keyed by
    // "иванов", the transliteration translit_single gives for "Ivanov".
    EXPECT_EQ(clean_surnames({"Ivanov", "Иван", "Петров", "Договор"}, &surname_forms), (QStringList{"Ivanov", "Петров"}));
    EXPECT_EQ(surname_forms.forms("иванов"), QStringList{"Ivanov"});
    // Only the surname-first form is kept here.
    EXPECT_EQ(clean_initials_with_dots({{"Иванов И.И.", ""}, {"", "И. И. Петров"}}), QStringList{"Иванов И.И."});
    // A full name gives its initials with a space after each dot, and its bare surname.
    const auto [initials, surnames] = convert_initials({"Иванов Иван Иванович"});
    EXPECT_EQ(initials, QStringList{"Иванов И. И."});
    EXPECT_EQ(surnames, QStringList{"Иванов"});
}

TEST(Cleaners, TransliterationTables) {
    // Letter groups map to one letter ("shch" to "щ"), and names can gain endings: "Dmitry" gives
    // "дмитрий", "igor" gains a soft sign.
    EXPECT_EQ(translit_single("Shchukin"), "щукин");
    EXPECT_EQ(translit_single("Ivanov"), "иванов");
    EXPECT_EQ(translit_single("Dmitry"), "дмитрий");
    EXPECT_EQ(translit_single("igor"), "игорь");
}

TEST(Cleaners, FactoryKnowsTheCleaningTypes) {
    for (const QString& type : ObjectsProcessingFactory::field_types())
        EXPECT_NO_THROW(ObjectsProcessingFactory::get_function(type)) << type.toStdString();
    // An unknown type throws std::invalid_argument whose message names the type; FAIL marks the
    // case where nothing was thrown.
    try {
        ObjectsProcessingFactory::get_function("Кличка");
        FAIL();
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Неизвестный тип очистки: Кличка");
    }
    // The returned cleaner takes match rows and a forms recorder, here null, and for dates gives
    // what clean_dates gives.
    EXPECT_EQ(ObjectsProcessingFactory::get_function("Дата")({{"1/2/99"}}, nullptr), QStringList{"1.2.99"});
}

TEST(Cleaners, GroupTagsWithWildcards) {
    // Groups come back in their own order; a tag ending in "*" matches any continuation of the
    // word, and case is ignored.
    const OrderedMap<QString, QStringList> groups = {{"ФЛ", {"Иванов", "Петров"}}, {"Спорт", {"ход*"}}, {"ЮЛ", {"Академик"}}};
    EXPECT_EQ(get_communities("петров любит ходьбу", groups), (QStringList{"ФЛ", "Спорт"}));
    // Tags match whole words: "Иванов" does not match inside "Ивановский".
    EXPECT_EQ(get_communities("Ивановский академик", groups), QStringList{"ЮЛ"});
    // A tag that is not a valid expression is matched literally.
    const OrderedMap<QString, QStringList> broken = {{"Сделки", QStringList{"ооо (ип"}}};
    // The broken tag is found as plain text, ignoring case; without the bracket the text does not
    // match.
    EXPECT_EQ(get_communities("через ООО (ИП Иванов)", broken), QStringList{"Сделки"});
    EXPECT_EQ(get_communities("через ООО ип", broken), QStringList{});
}
