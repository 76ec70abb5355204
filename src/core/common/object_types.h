#pragma once
// The built-in object types, in their fixed order; user-defined types follow them by name.

#include <QString>
#include <QStringList>

#include <array>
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

// FIELDS_NAMES: the 21 built-in types in order.
inline constexpr std::array<std::string_view, 21> FIELDS_NAMES{
    "Документ", "ИНН ЮЛ", "ИНН ФЛ", "ОГРН", "ФИО", "Компания", "Наименование", "E-mail", "Домен сайта",
    "Номер телефона", "Адрес", "Инициалы", "Фамилия", "Теги", "Регион", "Фамилия и имя", "Счет",
    "Банковская карта", "Паспорт РФ", "Дата", "Пользовательский"};

// The same names as Qt strings.
const QStringList& fields_names();
bool is_builtin_type(const QString& name);

}  // namespace korval
