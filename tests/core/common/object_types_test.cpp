/*
 * Pins the lists derived from the table of built-in object types: the SQL column-to-type pairs,
 * the field names shown to users, the types that have a cleaner, and the per-type info look-up.
 */
#include "common/object_types.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korval {
namespace {

// The derived lists are stored in users' files or decide which answer column names an object: they
// must stay exactly as they are whatever the table's layout.
TEST(ObjectTypes, DerivedListsKeepTheirStoredOrder) {
    std::vector<std::string> tags;
    // Each pair becomes "COLUMN=type", so one comparison checks both the order and the pairing.
    for (const auto& [column, type] : SQL_TAGS) tags.push_back(std::string(column) + "=" + std::string(type));
    const std::vector<std::string> expected_tags = {
        "I_ITN=ИНН ЮЛ", "I_ITN_PH=ИНН ФЛ", "I_PSRN=ОГРН", "I_INITIALS=ФИО", "I_COMPANY=Компания",
        "I_TITLE=Наименование", "I_EMAIL=E-mail", "I_SITE_DOMAIN=Домен сайта", "I_PHONE=Номер телефона",
        "I_ADDRESS=Адрес", "I_INITIALS_SHORT=Инициалы", "I_SURNAME=Фамилия", "I_COMMUNITY=Сообщество",
        "I_REGION=Регион", "I_SURNAME_NAME=Фамилия и имя", "I_ACCOUNT=Счет", "I_BANK_CARD=Банковская карта",
        "I_PASSPORT_RUSSIA=Паспорт РФ", "I_DATE=Дата", "I_CUSTOM=Пользовательский", "I_DOC=Документ"};
    EXPECT_EQ(tags, expected_tags);

    // Same order as the tags except that "Документ" comes first and "Сообщество" is shown as
    // "Теги".
    EXPECT_EQ(fields_names().join(","),
              QStringLiteral("Документ,ИНН ЮЛ,ИНН ФЛ,ОГРН,ФИО,Компания,Наименование,E-mail,Домен сайта,"
                             "Номер телефона,Адрес,Инициалы,Фамилия,Теги,Регион,Фамилия и имя,Счет,"
                             "Банковская карта,Паспорт РФ,Дата,Пользовательский"));
    // A subset in the same order, without ОГРН, E-mail, Домен сайта, Сообщество, Регион, Счет and
    // Документ.
    EXPECT_EQ(cleaned_types().join(","),
              QStringLiteral("ИНН ЮЛ,ИНН ФЛ,ФИО,Компания,Наименование,Номер телефона,Адрес,Инициалы,Фамилия,"
                             "Фамилия и имя,Банковская карта,Паспорт РФ,Дата,Пользовательский"));
    // ASSERT stops the test here so the next line never dereferences a null pointer.
    ASSERT_NE(builtin_type_info("Регион"), nullptr);
    EXPECT_TRUE(builtin_type_info("Регион")->digits_in_lists);
    // "Сообщество" has an SQL tag but no built-in info, so the look-up gives null.
    EXPECT_EQ(builtin_type_info("Сообщество"), nullptr);
}

}  // namespace
}  // namespace korval
