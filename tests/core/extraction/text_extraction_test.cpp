/*
 * Runs get_data_from_text with the fake name tagger and every default expression switched on. The
 * tests check which values each type yields, how a type filter and custom types change the result,
 * and which expression errors propagate to the caller. default_settings turns every field name on
 * in default_filter and gives two tag groups. When the text holds one of a group's words, that
 * group's name is reported under "Теги". Each test installs the fake names before it extracts.
 */
#include "common/object_types.h"
#include "common/default_expressions.h"
#include "extraction/text_extraction.h"

#include "fake_tagger.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

using namespace korval;

namespace {

ExtractionSettings default_settings() {
    ExtractionSettings settings;
    settings.regular_expressions = default_regular_expressions();
    for (const QString& type : fields_names()) settings.default_filter[type] = true;
    // Each tag group maps a group name to its words. The text in NamesCompaniesAndDerivedTypes
    // contains "Иванов" but none of the "ЮЛ" words, so only "ФЛ" is expected there.
    settings.groups_tags = {{"ФЛ", {"Иванов", "Петров"}}, {"ЮЛ", {"Ученый", "Академик", "Научные работы"}}};
    return settings;
}

}  // namespace

TEST(TextExtraction, EveryTypeHasAKeyAndNumbersFollowTheirRules) {
    test::install_fake_names();
    const ExtractionSettings settings = default_settings();
    const DocumentData data = get_data_from_text("ИНН 1234567894\nИНН 1234567890\n7707083893 1234567894\n", settings);
    // Every field name is a key of the result, even when no value was found for it.
    EXPECT_EQ(data.keys().size(), fields_names().size());
    // 1234567890 fails the check digit; of two numbers separated by one blank only the first is found.
    EXPECT_EQ(data.at("ИНН ЮЛ"), (QStringList{"1234567894", "7707083893"}));
    EXPECT_EQ(data.at("Регион"), QStringList{"12"});
    // A valid legal tax number is never a passport, though both expressions match it.
    EXPECT_EQ(data.at("Паспорт РФ"), QStringList{});
}

TEST(TextExtraction, NamesCompaniesAndDerivedTypes) {
    test::install_fake_names();
    ExtractionSettings settings = default_settings();
    settings.keep_originals = true;
    RecordedForms forms;
    const QString text = "Ромашка ООО и ООО «Лютик»: договор подписал Иванову Ивану Ивановичу. "
                         "Иванов И.И. и И. И. Петров. Почта ivanov@mail.ru сайт www.romashka.ru\n";
    const DocumentData data = get_data_from_text(text, settings, nullptr, &forms);
    EXPECT_EQ(data.at("ФИО"), QStringList{"Иванов Иван Иванович"});
    EXPECT_EQ(data.at("Инициалы"), (QStringList{"Иванов И. И.", "Иванов И.И."}));
    EXPECT_TRUE(data.at("Фамилия").contains("Иванов"));
    EXPECT_TRUE(data.at("Компания").contains("ЛЮТИК")) << data.at("Компания").join('|').toStdString();
    EXPECT_TRUE(data.at("Компания").contains("РОМАШКА")) << data.at("Компания").join('|').toStdString();
    // No value that is reported as a company may also appear under "Наименование".
    for (const QString& company : data.at("Компания")) EXPECT_FALSE(data.at("Наименование").contains(company));
    EXPECT_EQ(data.at("E-mail"), QStringList{"ivanov@mail.ru"});
    EXPECT_EQ(data.at("Теги"), QStringList{"ФЛ"});
    // With keep_originals set, forms records the text as it stood in the document under the
    // nominative value. Here that text is the dative form.
    EXPECT_EQ(forms.forms("Иванов Иван Иванович"), QStringList{"Иванову Ивану Ивановичу"});
}

TEST(TextExtraction, FiltersAndTheExclusionOption) {
    test::install_fake_names();
    ExtractionSettings settings = default_settings();
    settings.regular_expressions["Пользовательский"] = QStringList{"[\\w.]+@[\\w.]+", "Код-\\d+"};
    settings.custom_types = QStringList{"Кличка"};
    settings.regular_expressions["Кличка"] = QStringList{"Барсик"};
    const QString text = "Иванов Иван Иванович пишет на ivan@mail.ru, Код-15, кот Барсик\n";

    // The filter passed in is used instead of default_filter for this call. A key set to false and
    // a key that has been erased both switch the type off.
    TypeFilter filter = settings.default_filter;
    filter["Инициалы"] = false;
    filter.erase("Теги");
    DocumentData data = get_data_from_text(text, settings, &filter);
    EXPECT_TRUE(data.at("Инициалы").isEmpty());
    EXPECT_EQ(data.at("Фамилия").front(), "Иванов");  // filled from the full names
    EXPECT_TRUE(data.at("Теги").isEmpty());           // absent from the filter counts as off
    EXPECT_EQ(data.at("Пользовательский"), (QStringList{"ivan@mail.ru", "Код-15"}));
    // The custom type still gets a key, and it is the last key, but its list is empty because the
    // filter given here lacks it.
    EXPECT_TRUE(data.at("Кличка").isEmpty());         // not in the given filter
    EXPECT_EQ(data.keys().back(), "Кличка");

    // With this option, a value that another type also matched is dropped from "Пользовательский".
    // The address is an e-mail, so only "Код-15" stays. No filter is passed this time, so
    // default_filter, which now includes "Кличка", applies.
    settings.exclude_other_types_from_custom = true;
    settings.default_filter["Кличка"] = true;
    data = get_data_from_text(text, settings);
    EXPECT_EQ(data.at("Пользовательский"), QStringList{"Код-15"});
    EXPECT_EQ(data.at("Кличка"), QStringList{"Барсик"});

    // A broken user expression gives no values for "Пользовательский"; a broken built-in one fails.
    settings.regular_expressions["Пользовательский"] = QStringList{"(broken"};
    EXPECT_TRUE(get_data_from_text(text, settings).at("Пользовательский").isEmpty());
    settings.regular_expressions["ОГРН"] = QStringList{"(broken"};
    EXPECT_THROW(get_data_from_text(text, settings), ExpressionError);
}

TEST(TextExtraction, WhitespaceIsFoldedAndFullNamesNeedSingleBlanks) {
    test::install_fake_names();
    // Neither three-word run is separated by single blanks, since one has a double blank and the
    // other has tabs. So no full name is expected.
    const DocumentData data = get_data_from_text("Иванов  Иван Иванович\tи Иванов\tИван Иванович\n", default_settings());
    EXPECT_TRUE(data.at("ФИО").isEmpty());
}
