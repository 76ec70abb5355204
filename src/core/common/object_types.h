#pragma once
// The built-in object types, in their fixed order; user-defined types follow them by name.

#include <QString>
#include <QStringList>

#include <array>
#include <utility>
#include <string_view>

namespace korval {

namespace type_names {
inline const QString DOCUMENT = QStringLiteral("Документ");
inline const QString ITN_LEGAL = QStringLiteral("ИНН ЮЛ");
inline const QString ITN_PERSON = QStringLiteral("ИНН ФЛ");
inline const QString OGRN = QStringLiteral("ОГРН");
inline const QString FULL_NAME = QStringLiteral("ФИО");
inline const QString COMPANY = QStringLiteral("Компания");
inline const QString TITLE = QStringLiteral("Наименование");
inline const QString EMAIL = QStringLiteral("E-mail");
inline const QString DOMAIN = QStringLiteral("Домен сайта");
inline const QString PHONE = QStringLiteral("Номер телефона");
inline const QString ADDRESS = QStringLiteral("Адрес");
inline const QString INITIALS = QStringLiteral("Инициалы");
inline const QString SURNAME = QStringLiteral("Фамилия");
inline const QString TAGS = QStringLiteral("Теги");
inline const QString REGION = QStringLiteral("Регион");
inline const QString SURNAME_AND_NAME = QStringLiteral("Фамилия и имя");
inline const QString ACCOUNT = QStringLiteral("Счет");
inline const QString BANK_CARD = QStringLiteral("Банковская карта");
inline const QString PASSPORT = QStringLiteral("Паспорт РФ");
inline const QString DATE = QStringLiteral("Дата");
inline const QString CUSTOM = QStringLiteral("Пользовательский");
}  // namespace type_names

// What the program knows of each built-in type, in the types' fixed order. The other lists of
// types (FIELDS_NAMES, SQL_TAGS, the types with a cleaner, the list columns read as digits) are
// derived from it, so a new built-in type is one row here.
struct ObjectTypeInfo {
    std::string_view name;
    // The answer column of a database row that names an object of this type, and the type that
    // object takes when it differs from the name (tag answers name communities).
    std::string_view sql_tag;
    std::string_view sql_tag_type = {};
    // Values go through a cleaner of their own before they are reported or put on the graph.
    bool cleaned = false;
    // A number cell of a personal list under this type is read as its digits ("7701234567", never
    // "7.70123e+09").
    bool digits_in_lists = false;
};

inline constexpr std::array<ObjectTypeInfo, 21> OBJECT_TYPES{{
    {"Документ", "I_DOC"},
    {"ИНН ЮЛ", "I_ITN", {}, true, true},
    {"ИНН ФЛ", "I_ITN_PH", {}, true, true},
    {"ОГРН", "I_PSRN", {}, false, true},
    {"ФИО", "I_INITIALS", {}, true},
    {"Компания", "I_COMPANY", {}, true},
    {"Наименование", "I_TITLE", {}, true},
    {"E-mail", "I_EMAIL"},
    {"Домен сайта", "I_SITE_DOMAIN"},
    {"Номер телефона", "I_PHONE", {}, true, true},
    {"Адрес", "I_ADDRESS", {}, true},
    {"Инициалы", "I_INITIALS_SHORT", {}, true},
    {"Фамилия", "I_SURNAME", {}, true},
    {"Теги", "I_COMMUNITY", "Сообщество"},
    {"Регион", "I_REGION", {}, false, true},
    {"Фамилия и имя", "I_SURNAME_NAME", {}, true},
    {"Счет", "I_ACCOUNT"},
    {"Банковская карта", "I_BANK_CARD", {}, true},
    {"Паспорт РФ", "I_PASSPORT_RUSSIA", {}, true},
    {"Дата", "I_DATE", {}, true},
    {"Пользовательский", "I_CUSTOM", {}, true},
}};

// FIELDS_NAMES: the 21 built-in types in order.
inline constexpr std::array<std::string_view, 21> FIELDS_NAMES = [] {
    std::array<std::string_view, 21> names{};
    for (std::size_t i = 0; i < OBJECT_TYPES.size(); ++i) names[i] = OBJECT_TYPES[i].name;
    return names;
}();

// SQL_TAGS: answer column → type. A row without "TAG" is named by the first of these columns it
// has: the types' order, except that the document comes last, so a row that names an object and the
// document it was found in is named by the object.
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 21> SQL_TAGS = [] {
    std::array<std::pair<std::string_view, std::string_view>, 21> tags{};
    std::size_t at = 0;
    for (const ObjectTypeInfo& type : OBJECT_TYPES)
        if (type.name != "Документ") tags[at++] = {type.sql_tag, type.sql_tag_type.empty() ? type.name : type.sql_tag_type};
    for (const ObjectTypeInfo& type : OBJECT_TYPES)
        if (type.name == "Документ") tags[at++] = {type.sql_tag, type.name};
    return tags;
}();

const ObjectTypeInfo* builtin_type_info(std::string_view name);
// The built-in types whose values have a cleaner of their own, in the types' order.
const QStringList& cleaned_types();

// The same names as Qt strings.
const QStringList& fields_names();
bool is_builtin_type(const QString& name);

}  // namespace korval
