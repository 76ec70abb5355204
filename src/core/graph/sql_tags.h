#pragma once
// Answer columns that name an object of a type: a row without "TAG" is named by the first of these
// columns it has, in this order.

#include <array>
#include <utility>

namespace korval {

inline constexpr std::array<std::pair<const char*, const char*>, 21> SQL_TAGS = {{
    {"I_ITN", "ИНН ЮЛ"},
    {"I_ITN_PH", "ИНН ФЛ"},
    {"I_PSRN", "ОГРН"},
    {"I_INITIALS", "ФИО"},
    {"I_COMPANY", "Компания"},
    {"I_TITLE", "Наименование"},
    {"I_EMAIL", "E-mail"},
    {"I_SITE_DOMAIN", "Домен сайта"},
    {"I_PHONE", "Номер телефона"},
    {"I_ADDRESS", "Адрес"},
    {"I_INITIALS_SHORT", "Инициалы"},
    {"I_SURNAME", "Фамилия"},
    {"I_COMMUNITY", "Сообщество"},
    {"I_REGION", "Регион"},
    {"I_SURNAME_NAME", "Фамилия и имя"},
    {"I_ACCOUNT", "Счет"},
    {"I_BANK_CARD", "Банковская карта"},
    {"I_PASSPORT_RUSSIA", "Паспорт РФ"},
    {"I_DATE", "Дата"},
    {"I_CUSTOM", "Пользовательский"},
    {"I_DOC", "Документ"},
}};

}  // namespace korval
