// Personal names brought to the nominative through the real analyser.

#include "common/default_expressions.h"
#include "extraction/name_resources.h"
#include "extraction/name_resources_loader.h"
#include "extraction/objects_processing.h"
#include "extraction/text_extraction.h"

#include "common/object_types.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

using namespace korval;

namespace {

void install_analyser() { set_name_resources({make_morph_name_tagger(), std::make_shared<NameLists>()}); }

QString full_name(const QString& value) {
    const QStringList out = clean_full_initials({value}, false, nullptr, true);
    return out.isEmpty() ? QString("<dropped>") : out.front();
}

}  // namespace

TEST(NameNominative, FullNamesInEveryCase) {
    install_analyser();
    // The six cases in order: nominative, genitive, dative, accusative, instrumental, prepositional.
    const std::pair<QString, QStringList> people[] = {
        {"Макарова Екатерина Андреевна",
         {"Макаровой Екатерины Андреевны", "Макаровой Екатерине Андреевне", "Макарову Екатерину Андреевну",
          "Макаровой Екатериной Андреевной", "Макаровой Екатерине Андреевне"}},
        {"Баранов Игорь Павлович",
         {"Баранова Игоря Павловича", "Баранову Игорю Павловичу", "Баранова Игоря Павловича",
          "Барановым Игорем Павловичем", "Баранове Игоре Павловиче"}},
        // Surnames the dictionary does not hold: their endings decide.
        {"Кряквина Анна Сергеевна",
         {"Кряквиной Анны Сергеевны", "Кряквиной Анне Сергеевне", "Кряквину Анну Сергеевну",
          "Кряквиной Анной Сергеевной", "Кряквиной Анне Сергеевне"}},
        {"Зубрилов Дмитрий Олегович",
         {"Зубрилова Дмитрия Олеговича", "Зубрилову Дмитрию Олеговичу", "Зубрилова Дмитрия Олеговича",
          "Зубриловым Дмитрием Олеговичем", "Зубрилове Дмитрии Олеговиче"}},
        {"Шпаковский Юрий Петрович",
         {"Шпаковского Юрия Петровича", "Шпаковскому Юрию Петровичу", "Шпаковского Юрия Петровича",
          "Шпаковским Юрием Петровичем", "Шпаковском Юрии Петровиче"}},
        // Surnames that do not decline.
        {"Черных Ольга Ивановна",
         {"Черных Ольги Ивановны", "Черных Ольге Ивановне", "Черных Ольгу Ивановну", "Черных Ольгой Ивановной",
          "Черных Ольге Ивановне"}},
        {"Шевченко Михаил Юрьевич",
         {"Шевченко Михаила Юрьевича", "Шевченко Михаилу Юрьевичу", "Шевченко Михаила Юрьевича",
          "Шевченко Михаилом Юрьевичем", "Шевченко Михаиле Юрьевиче"}},
    };
    for (const auto& [nominative, oblique] : people) {
        EXPECT_EQ(full_name(nominative), nominative);
        for (const QString& form : oblique) EXPECT_EQ(full_name(form), nominative) << form.toStdString();
    }
    const std::pair<QString, QString> cases[] = {
        // The sex of the whole name decides between a man's genitive and a woman's nominative.
        {"Иванова Ивана Ивановича", "Иванов Иван Иванович"},
        {"Иванова Мария Ивановна", "Иванова Мария Ивановна"},
        // "Анне" also reads as a foreign name in any case; the dative of "Анна" agrees with the rest.
        {"Семеновой Анне Николаевне", "Семенова Анна Николаевна"},
        // Parts in different cases each come to the nominative.
        {"Смирновой Юлии Викторовна", "Смирнова Юлия Викторовна"},
        {"Давыдов Михаила Юрьевич", "Давыдов Михаил Юрьевич"},
        // First name and patronymic before the surname.
        {"Ивану Ивановичу Иванову", "Иванов Иван Иванович"},
        {"Договор Купли Продажи", "<dropped>"},
    };
    for (const auto& [value, expected] : cases) EXPECT_EQ(full_name(value), expected) << value.toStdString();
}

TEST(NameNominative, PairsSurnamesAndInitials) {
    install_analyser();
    EXPECT_EQ(clean_short_initials({"Иванова Ивана", "Иванова Мария", "Макаровой Екатерины", "Анне Кряквиной"}, false,
                                   nullptr, true),
              (QStringList{"Иванов Иван", "Иванова Мария", "Макарова Екатерина", "Кряквина Анна"}));
    // Without lemmatisation the pair stays as found.
    EXPECT_EQ(clean_short_initials({"Иванова Ивана"}), QStringList{"Иванова Ивана"});

    RecordedForms forms;
    EXPECT_EQ(clean_surnames({"Ивановой", "Баранову", "Иванова", "Иванов", "Шевченко", "Иван", "Договор"}, &forms),
              (QStringList{"Иванова", "Баранов", "Иванова", "Иванов", "Шевченко"}));
    EXPECT_EQ(forms.forms("Иванова"), (QStringList{"Ивановой", "Иванова"}));

    // Surnames that are also plural forms of first names ("Иванов": of Иваны) survive before initials.
    RecordedForms initials_forms;
    EXPECT_EQ(clean_initials_with_dots({{"Иванов И.И.", ""}, {"Сергеев С.С.", ""}, {"Баранов Б.Б.", ""},
                                        {"Ивановой А.А.", ""}, {"Договор Д.Д.", ""}},
                                       false, &initials_forms),
              (QStringList{"Иванов И.И.", "Сергеев С.С.", "Баранов Б.Б.", "Иванова А.А."}));
    EXPECT_EQ(initials_forms.forms("Иванова А.А."), QStringList{"Ивановой А.А."});
}

TEST(NameNominative, DerivedValuesKeepTheTextsTheyCameFrom) {
    install_analyser();
    ExtractionSettings settings;
    settings.regular_expressions = default_regular_expressions();
    for (const QString& type : fields_names()) settings.default_filter[type] = true;
    settings.keep_originals = true;
    RecordedForms forms;
    const DocumentData data =
        get_data_from_text("Акт подписан Макаровой Екатериной Андреевной и скреплен печатью.\n", settings, nullptr, &forms);
    EXPECT_EQ(data.at("ФИО"), QStringList{"Макарова Екатерина Андреевна"});
    EXPECT_EQ(data.at("Инициалы"), QStringList{"Макарова Е. А."});
    EXPECT_TRUE(data.at("Фамилия").contains("Макарова"));
    // Contexts search these texts: the nominative is nowhere in the document.
    const QStringList found{"Макаровой Екатериной Андреевной"};
    EXPECT_EQ(forms.forms("Макарова Екатерина Андреевна"), found);
    EXPECT_EQ(forms.forms("Макарова Е. А."), found);
    EXPECT_TRUE(forms.forms("Макарова").contains(found.front()));
}
