/*
 * Holds the built-in regular expressions of each object type, keyed by type name in the types'
 * order, built once and shared by reference. A type may carry more than one pattern, as the bank
 * card (16 and 18 digits), phone and date entries do; types without patterns are absent from the
 * map.
 */
#include "common/default_expressions.h"

namespace korval {

// Stored in users' settings files as they are: never change a character here.
const OrderedMap<QString, QStringList>& default_regular_expressions() {
    // A function-local static is built on the first call only, with thread-safe initialisation,
    // and lives to program end, so the returned reference stays valid. In the digit-only patterns
    // the capture needs a non-digit or a line edge on both sides under (?m): in "ИНН 7701234567,"
    // the 10-digit pattern captures 7701234567, while an 11-digit run gives no 10-digit match.
    static const OrderedMap<QString, QStringList> expressions = {
        {QStringLiteral("ФИО"), {QStringLiteral(R"re((?:^)*([А-ЯA-Z][а-яa-z]{3,20} {1,3}[А-ЯA-Z][а-яa-z]{3,20} {1,3}[А-ЯA-Z][а-яa-z]{3,20}))re")}},
        {QStringLiteral("Инициалы"), {QStringLiteral(R"re((?:^)*([А-Я][а-я]{4,20}[ ]+[А-Я]\.(?:[ ]{,1})[А-Я]\.)|(?:^)*([А-Я]\.(?:[ ]{,1})[А-Я]\.[ ][А-Я][а-я]{4,20}))re")}},
        {QStringLiteral("Фамилия"), {QStringLiteral(R"re(([А-ЯA-Z][а-яa-z]{3,20}))re")}},
        {QStringLiteral("Фамилия и имя"), {QStringLiteral(R"re(([А-ЯA-Z][а-яa-z]{3,20} {1,3}[А-ЯA-Z][а-яa-z]{3,20}))re")}},
        {QStringLiteral("Компания"), {QStringLiteral(R"re((?:(?:ООО|ЗАО|ОАО|АО|ПАО)((?: (?:\"|\«){0,3}[^ \'\«\»\"\/\:\|\)\(\,\\]{2,20}[^\\]){1,4})|([А-Я]{1}(?:[^\s\'\«\»\"\/\:\|\)\(]{2,20} ){1,4})(?:\"|\»){0,3}(?:ООО|ЗАО|ОАО|АО|ПАО)(?:\W|.)[^\«\"\']))re")}},
        {QStringLiteral("Наименование"), {QStringLiteral(R"re(\"([А-ЯA-Zа-яa-z0-9].[^\"\.\:\|\)\(\,]{0,25}[^ ])\")re")}},
        {QStringLiteral("ИНН ЮЛ"), {QStringLiteral(R"re((?m)(?:^|\D)(\d{10})(?:\D|$))re")}},
        {QStringLiteral("ИНН ФЛ"), {QStringLiteral(R"re((?m)(?:^|\D)(\d{12})(?:\D|$))re")}},
        {QStringLiteral("ОГРН"), {QStringLiteral(R"re((?m)(?:^|\D)(\d{13})(?:\D|$))re")}},
        {QStringLiteral("Счет"), {QStringLiteral(R"re((?m)(?:^|\D)(\d{20})(?:\D|$))re")}},
        {QStringLiteral("Банковская карта"), {QStringLiteral(R"re((?m)(?:^|\D)(\d{16})(?:\D|$))re"), QStringLiteral(R"re((?m)(?:^|\D)(\d{18})(?:\D|$))re")}},
        {QStringLiteral("E-mail"), {QStringLiteral(R"re(([\w\.-]+@[\w\.-]+(?:\.[a-z]+)+))re")}},
        {QStringLiteral("Домен сайта"), {QStringLiteral(R"re(((?:\w+[.])*[a-z]+[.][a-z]{2,3})(?:\W|$))re")}},
        {QStringLiteral("Номер телефона"), {QStringLiteral(R"re((\d{3,6}(?:-|s|[)]|[)]\s)\d{4,7})\D)re"), QStringLiteral(R"re([+](\d{11,12})\D)re")}},
        {QStringLiteral("Адрес"), {QStringLiteral(R"re(\s(?:пр|ул|ш|пер)\S{1,8}\s([А-Я][а-я]{3,13}(?:[^\d]{1,10})\d{1,3})[^\d])re")}},
        {QStringLiteral("Паспорт РФ"), {QStringLiteral(R"re((?m)(?:^|\D)(\d{10}|\d{4} \d{6}|\d{2} \d{2} \d{6})(?:\D|$))re")}},
        {QStringLiteral("Дата"), {QStringLiteral(R"re((?m)(?:^|\D)([0123]?\d(?:\/|\.)[01]?\d(?:\/|\.)(?:[3456789]\d|19\d{2}))(?:\D|$))re"), QStringLiteral(R"re((?m)(?:^|\D)((?:[3456789]\d|19\d{2})(?:\/|\.)[0123]?\d(?:\/|\.)[01]?\d)(?:\D|$))re")}},
    };
    return expressions;
}

}  // namespace korval
