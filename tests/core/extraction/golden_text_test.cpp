// One text with every kind of object, through the real analyser, compared as a whole.

#include "common/object_types.h"
#include "common/default_expressions.h"
#include "extraction/name_resources.h"
#include "extraction/name_resources_loader.h"
#include "extraction/text_extraction.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

using namespace korval;

TEST(GoldenText, WholeDocumentData) {
    set_name_resources({make_morph_name_tagger(), std::make_shared<NameLists>()});
    ExtractionSettings settings;
    settings.regular_expressions = default_regular_expressions();
    for (const QString& type : fields_names()) settings.default_filter[type] = true;
    settings.groups_tags = {{"ФЛ", QStringList{"Иванов", "Петров"}}, {"ЮЛ", QStringList{"Ученый", "Академик", "Научные работы"}}};

    const QString text =
        "Ромашка ООО (ИНН 7707083893, ОГРН 1027700132195) в лице Иванова Ивана Ивановича\n"
        "и Сидоровой Анны Сергеевны заключили договор с ООО «Лютик». Подписал Петров П.П.\n"
        "Телефон 8 (495) 123-4567, факс +79161234567 ; почта office@romashka.ru, сайт romashka.ru\n"
        "Адрес: г. Москва, ул. Ленина, д. 5. Счет 40702810938000012345, карта 4111111111111111.\n"
        "Паспорт 4505 123456 выдан 01.02.2005, ИНН 500100732259. Артем Шпаковский.\n";
    const DocumentData data = get_data_from_text(text, settings);

    // What the rules give, limits included: the phone expression needs four digits after "(495) ";
    // the date expressions know no years 2000-2099. Names come out in the nominative, the sex taken
    // from the patronymic or the first name ("Сидоровой Анны Сергеевны" is a woman's name); "Петров"
    // is also the plural genitive of a first name, which does not stop it being a surname; a lone
    // "Иванова" may be a woman's surname and stays as written; every capitalised word the analyser
    // calls a surname ("Ленина") is a "Фамилия".
    QString dump;
    for (const auto& [type, values] : data) dump += type + ": " + values.join(" | ") + "\n";
    const QString expected =
        "Документ: \n"
        "ИНН ЮЛ: 7707083893\n"
        "ИНН ФЛ: 500100732259\n"
        "ОГРН: 1027700132195\n"
        "ФИО: Иванов Иван Иванович | Сидорова Анна Сергеевна\n"
        "Компания: РОМАШКА | ЛЮТИК\n"
        "Наименование: \n"
        "E-mail: office@romashka.ru\n"
        "Домен сайта: romashka.ru\n"
        "Номер телефона: 1234567 | 9161234567\n"
        "Адрес: Ленина 5\n"
        "Инициалы: Иванов И. И. | Сидорова А. С. | Петров П.П.\n"
        "Фамилия: Иванов | Сидорова | Иванова | Петров | Ленина | Шпаковский\n"
        "Теги: ФЛ\n"
        "Регион: 77\n"
        "Фамилия и имя: Иванов Иван | Сидорова Анна | Шпаковский Артем\n"
        "Счет: 40702810938000012345\n"
        "Банковская карта: 4111111111111111\n"
        "Паспорт РФ: 4505123456\n"
        "Дата: \n"
        "Пользовательский: \n";
    EXPECT_EQ(dump, expected);
}
