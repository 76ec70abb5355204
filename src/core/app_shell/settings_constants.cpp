/*
 * Holds the built-in settings tables as JSON text and parses each one into a function-local static
 * on first use, so every later call returns the same object. default_setting and
 * settings_group_box_order derive their answers from those tables. empty_sql_sections and
 * dbms_settings build the per-type query sections. frequencies_json_file_structure assembles a
 * whole new settings file from all of these. The is_* predicates test membership in the constant
 * arrays declared in the header.
 */
#include "app_shell/settings_constants.h"

#include "app_shell/default_regular_expressions.h"
#include "app_shell/setting_names.h"

#include <QString>

#include <algorithm>

namespace korval {

using nlohmann::ordered_json;

namespace {

// The tables are kept as JSON text: key order and value types (2.0, 10, "") stay exactly as written.
constexpr const char* DEFAULT_SETTINGS_TEXT = R"json({
    "Мультипроцессинг документов": false,
    "Мультипроцессинг списков": false,
    "Транслитерация типа \"ФИО\"": true,
    "Лемматизация типа \"ФИО\"": true,
    "Транслитерация типа \"Пользовательский\"": false,
    "Исключить из типа \"Пользовательский\" объекты других типов": false,
    "Окно отладки": false,
    "Хранить оригиналы реквизитов": false,
    "Запуск приложения в расширенной версии": false,
    "Автоматический запуск схемы для Drag-and-drop документов": true,
    "Запись отчета отладки в .log файл": false,
    "Уровень логирования": ["CRITICAL", "FATAL", "ERROR", "WARN", "WARNING", "INFO", "DEBUG"],
    "Запись истории объектов в .json файл (логирование)": false,
    "Всегда спрашивать о переходе к сохранению": false,
    "Распознавание текста с изображений": true,
    "Язык распознавания текста": ["rus", "rus+eng"],
    "Удаление дублирующихся атрибутов": false,
    "Автообновление типов имеющихся на схеме": true,
    "Показывать помощника": false,
    "Автоматическое открытие карточки узла": true,
    "Лимит вершин в группе для автообновления": 100,
    "Начало запроса в веб-приложение": "",
    "Отображать схему": true,
    "Кодировка": ["АВТО", "1251", "cp1252", "866", "utf-8", "ANSI"],
    "Чтение вложенных папок": true,
    "Коэффициент увеличения ширины колонок отчета": 2.0,
    "Разделитель ячеек строки контекста": " & ",
    "Удаление повторных разделителей": false,
    "Лимит контекстов одного объекта": 3,
    "Лимит символов одного контекста": 200,
    "Автоматическое извлечение контекстов из документов": false,
    "Автоматическая сортировка контекстов": false,
    "Минимальная длина слова при сравнении контекстов": 4,
    "Лимит времени ожидания ответа СУБД (сек.)": 10,
    "Частота запросов к API (сек.)": 1.0,
    "Файл сертификатов для HTTPS-запросов": "",
    "Лимит времени работы внешних программ (сек.)": 3600,
    "Размер шрифта названий вершин": 14,
    "Размер шрифта шаблонов запросов": 12,
    "Прозрачность вершин с начальной значимостью": 0.65,
    "Автоматическое форматирование вершин": false,
    "Автоматическое визуальное группирование вершин": false,
    "Автоматическое извлечение контекста рёбер": false,
    "Извлекать контекст вхождений в списки": false,
    "Извлечение контекста из Drag-and-drop документов": false,
    "Начальная значимость вершин": 0.5,
    "Начальная значимость извлеченных реквизитов": 0.49,
    "Начальная значимость рёбер": 0.49,
    "Граничная значимость преобразуемых нерелевантных вершин": 0.49,
    "Цветная заливка фона": [1.0, 0],
    "Автораспределение вершин": ["нет", "Центровое распределение", "Круговое распределение", "Островное распределение", "Концентрическое распределение", "Иерархическое распределение"],
    "Лимит символов текста на ребрах": 100,
    "Граница низкорелевантной информации": 0.4,
    "Граница высокорелевантной информации": 0.7,
    "Граница низкозначимой информации": 0.4,
    "Граница высокозначимой информации": 0.7,
    "Затемнение иконки": [1.0, 2],
    "Уменьшение иконки": [0.75, 2],
    "Скрытие вершины": [0.0, 0],
    "Короткая связь": [1.0, 2],
    "Скрытие подписи": [1.0, 2],
    "node_view": {"groups": {}, "hide_fields": []},
    "register": {},
    "templates": [],
    "quick_panel": [],
    "Выполнение запросов OrientDB": true,
    "Выполнение запросов Oracle": true,
    "Выполнение запросов Postgres": true,
    "Выполнение запросов osn": true,
    "Выполнение запросов API": true,
    "Выполнение запросов SQLite": true,
    "Выполнение запросов App": true
})json";

// Maps each setting name to its dialog box. The key order here fixes the order of the boxes,
// because settings_group_box_order keeps the first occurrence of each. The pseudo-keys FILES and
// ANOTHER have no entry in the defaults table.
constexpr const char* SETTINGS_GROUP_BOXES_TEXT = R"json({
    "Мультипроцессинг документов": "Основные настройки",
    "Мультипроцессинг списков": "Основные настройки",
    "Транслитерация типа \"ФИО\"": "Основные настройки",
    "Лемматизация типа \"ФИО\"": "Основные настройки",
    "Транслитерация типа \"Пользовательский\"": "Основные настройки",
    "Исключить из типа \"Пользовательский\" объекты других типов": "Основные настройки",
    "Окно отладки": "Основные настройки",
    "Хранить оригиналы реквизитов": "Основные настройки",
    "Запуск приложения в расширенной версии": "Основные настройки",
    "Автоматический запуск схемы для Drag-and-drop документов": "Основные настройки",
    "Запись отчета отладки в .log файл": "Основные настройки",
    "Уровень логирования": "Основные настройки",
    "Запись истории объектов в .json файл (логирование)": "Основные настройки",
    "Всегда спрашивать о переходе к сохранению": "Основные настройки",
    "Распознавание текста с изображений": "Основные настройки",
    "Язык распознавания текста": "Основные настройки",
    "Удаление дублирующихся атрибутов": "Основные настройки",
    "Автообновление типов имеющихся на схеме": "Основные настройки",
    "Показывать помощника": "Основные настройки",
    "Автоматическое открытие карточки узла": "Основные настройки",
    "Лимит вершин в группе для автообновления": "Основные настройки",
    "Начало запроса в веб-приложение": "Основные настройки",
    "Отображать схему": "Основные настройки",
    "Кодировка": "Основные настройки",
    "Коэффициент увеличения ширины колонок отчета": "Настройки отображения отчета",
    "Разделитель ячеек строки контекста": "Настройки отображения отчета",
    "Удаление повторных разделителей": "Настройки отображения отчета",
    "Лимит контекстов одного объекта": "Настройки отображения отчета",
    "Лимит символов одного контекста": "Настройки отображения отчета",
    "Автоматическое извлечение контекстов из документов": "Настройки отображения отчета",
    "Автоматическая сортировка контекстов": "Настройки отображения отчета",
    "Минимальная длина слова при сравнении контекстов": "Настройки отображения отчета",
    "Лимит времени ожидания ответа СУБД (сек.)": "Запросы к сторонним источникам",
    "Частота запросов к API (сек.)": "Запросы к сторонним источникам",
    "Файл сертификатов для HTTPS-запросов": "Запросы к сторонним источникам",
    "Лимит времени работы внешних программ (сек.)": "Запросы к сторонним источникам",
    "Выполнение запросов OrientDB": "Запросы к сторонним источникам",
    "Выполнение запросов Oracle": "Запросы к сторонним источникам",
    "Выполнение запросов Postgres": "Запросы к сторонним источникам",
    "Выполнение запросов osn": "Запросы к сторонним источникам",
    "Выполнение запросов API": "Запросы к сторонним источникам",
    "Выполнение запросов SQLite": "Запросы к сторонним источникам",
    "Выполнение запросов App": "Запросы к сторонним источникам",
    "Размер шрифта названий вершин": "Настройки визуализации",
    "Размер шрифта шаблонов запросов": "Настройки визуализации",
    "Прозрачность вершин с начальной значимостью": "Настройки визуализации",
    "Автоматическое форматирование вершин": "Настройки визуализации",
    "Автоматическое визуальное группирование вершин": "Настройки визуализации",
    "Автоматическое извлечение контекста рёбер": "Настройки визуализации",
    "Извлекать контекст вхождений в списки": "Настройки визуализации",
    "Извлечение контекста из Drag-and-drop документов": "Настройки визуализации",
    "Начальная значимость вершин": "Настройки визуализации",
    "Начальная значимость извлеченных реквизитов": "Настройки визуализации",
    "Начальная значимость рёбер": "Настройки визуализации",
    "Граничная значимость преобразуемых нерелевантных вершин": "Настройки визуализации",
    "Цветная заливка фона": "Настройки визуализации",
    "Автораспределение вершин": "Настройки визуализации",
    "Лимит символов текста на ребрах": "Настройки визуализации",
    "Граница низкорелевантной информации": "Настройки визуализации",
    "Граница высокорелевантной информации": "Настройки визуализации",
    "Граница низкозначимой информации": "Настройки визуализации",
    "Граница высокозначимой информации": "Настройки визуализации",
    "Скрытые атрибуты вершины": "Настройки визуализации",
    "Чтение вложенных папок": "Работа с путями и служебными файлами",
    "FILES": "Работа с путями и служебными файлами",
    "ANOTHER": "Прочие настройки"
})json";

// "SQL" is filled with an empty section per built-in type when the table is built.
constexpr const char* DBMS_SETTINGS_TEXT = R"json({
    "OrientDB": {
        "Адрес сервера": "",
        "Название БД": "",
        "Имя пользователя": "",
        "Пароль": "",
        "HTTP-соединение": true,
        "SQL": {}
    },
    "Oracle": {
        "Адрес сервера": "",
        "Название БД": "",
        "Имя пользователя": "",
        "Пароль": "",
        "Использовать 32-битную разрядность (для 64-бит. систем)": false,
        "SQL": {}
    },
    "Postgres": {
        "Адрес сервера": "",
        "Название БД": "",
        "Имя пользователя": "",
        "Пароль": "",
        "SQL": {}
    },
    "osn": {
        "SQL": {}
    },
    "API": {
        "SQL": {}
    },
    "SQLite": {
        "Путь к файлу БД": "",
        "Путь для резервного копирования": "",
        "Хранение архива, (дней)": "",
        "Использовать шифрование БД": false,
        "Пароль": "",
        "SQL": {}
    },
    "App": {
        "SQL": {}
    }
})json";

// Each group key maps to a list of tag words; default_groups_tags parses this table on first use.
constexpr const char* DEFAULT_GROUPS_TAGS_TEXT = R"json({"ФЛ": ["Иванов", "Петров"], "ЮЛ": ["Ученый", "Академик", "Научные работы"]})json";

// A linear search over a small constexpr array. The comparison is exact and case-sensitive on the
// bytes of the string_view.
template <std::size_t N>
bool contains(const std::array<std::string_view, N>& list, std::string_view value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

}  // namespace

bool is_builtin_type(std::string_view type) { return contains(FIELDS_NAMES, type); }
bool is_special_setting(std::string_view name) { return contains(SPECIAL_SETTINGS, name); }
bool is_hidden_setting(std::string_view name) { return contains(HIDDEN_SETTINGS, name); }
bool is_percentage_setting(std::string_view name) { return contains(PERCENTAGE_SETTINGS, name); }
// AVAILABLE_FORMATS holds QStrings, so the UTF-8 view is converted before lookup; the size is cast
// to int for the Qt call.
bool is_available_format(std::string_view format) {
    return AVAILABLE_FORMATS.contains(QString::fromUtf8(format.data(), static_cast<int>(format.size())));
}
bool is_dbms_name(std::string_view name) { return contains(DBMS_NAMES, name); }

// Lower-casing goes through QString because a byte-wise lower-casing would not handle the Cyrillic
// letters of "Пароль" in UTF-8. So "ПАРОЛЬ", "Password" and "пароль" all match, while a longer
// name such as "Пароль БД" does not.
bool is_password_field(std::string_view name) {
    const QString lower = QString::fromUtf8(name.data(), static_cast<int>(name.size())).toLower();
    return lower == QStringLiteral("пароль") || lower == QStringLiteral("password");
}

// Parsed once, on the first call. ordered_json::parse throws on malformed text, so the table text
// must stay valid JSON.
const ordered_json& default_settings() {
    static const ordered_json table = ordered_json::parse(DEFAULT_SETTINGS_TEXT);
    return table;
}

// Returns a reference into the static table. Example: "Кодировка" is the array ["АВТО", "1251",
// ...], whose first item is a string, so "АВТО" comes back. "Цветная заливка фона" is [1.0, 0],
// whose first item is a number, so the whole array comes back. "Начальная значимость вершин" is
// the plain value 0.5, which is returned as is.
const ordered_json& default_setting(std::string_view name) {
    // A static null, so the reference returned for an unknown name outlives the call.
    static const ordered_json absent;
    // The table is searched with a std::string key, hence the copy of the view.
    const auto found = default_settings().find(std::string(name));
    if (found == default_settings().end()) return absent;
    // Only non-empty arrays whose first item is a string count as choice lists. Numeric pairs such
    // as [0.75, 2] stay whole.
    if (found->is_array() && !found->empty() && found->front().is_string()) return found->front();
    return *found;
}

// Parsed once, on first use. Its values are the box names read by settings_group_box_order.
const ordered_json& settings_group_boxes() {
    static const ordered_json table = ordered_json::parse(SETTINGS_GROUP_BOXES_TEXT);
    return table;
}

// Walks the table in key order and appends each box name the first time it is met. That yields six
// boxes: "Основные настройки", "Настройки отображения отчета", "Запросы к сторонним источникам",
// "Настройки визуализации", "Работа с путями и служебными файлами", then "Прочие настройки".
std::vector<std::string> settings_group_box_order() {
    std::vector<std::string> boxes;
    for (const auto& item : settings_group_boxes().items()) {
        // get<std::string> throws when a value is not a string, so every value of the table must
        // be a box name.
        const auto box = item.value().get<std::string>();
        if (std::find(boxes.begin(), boxes.end(), box) == boxes.end()) boxes.push_back(box);
    }
    return boxes;
}

// Built-in types come first, in FIELDS_NAMES order, then the custom ones in their own order. A
// custom name that repeats a built-in type or an earlier custom name is added only once.
ordered_json empty_sql_sections(const ordered_json& custom_types) {
    ordered_json sections = ordered_json::object();
    for (const auto type : FIELDS_NAMES) sections[std::string(type)] = ordered_json::object();
    // An object contributes its keys and an array contributes its string items. Non-string items
    // add nothing, and so does any other kind of value, including the default null.
    if (custom_types.is_object()) {
        for (const auto& item : custom_types.items())
            if (!sections.contains(item.key())) sections[item.key()] = ordered_json::object();
    } else if (custom_types.is_array()) {
        for (const auto& name : custom_types)
            if (name.is_string() && !sections.contains(name.get<std::string>()))
                sections[name.get<std::string>()] = ordered_json::object();
    }
    return sections;
}

// Built on the first call. The lambda overwrites the empty SQL of every section with one empty
// query section per built-in type, so each source section starts with the same set of type keys.
const ordered_json& dbms_settings() {
    static const ordered_json table = [] {
        ordered_json sections = ordered_json::parse(DBMS_SETTINGS_TEXT);
        // Iterating an object yields its values, so each pass handles one source section.
        for (auto& section : sections) section["SQL"] = empty_sql_sections();
        return sections;
    }();
    return table;
}

// Parsed once, on first use; callers get a shared read-only reference and copy it to change it.
const ordered_json& default_groups_tags() {
    static const ordered_json table = ordered_json::parse(DEFAULT_GROUPS_TAGS_TEXT);
    return table;
}

// A fresh value on each call, so each caller may modify its own copy.
ordered_json default_field_filter() {
    return ordered_json{{"parsing", true}, {"matching", true}, {"RELEVANCE", 0.5}};
}

// Every format is enabled; the key order is the order in which AVAILABLE_FORMATS is iterated.
ordered_json default_formats() {
    ordered_json formats = ordered_json::object();
    for (const QString& format : AVAILABLE_FORMATS) formats[format.toStdString()] = true;
    return formats;
}

// Each built-in type gets its own copy of the default filter record.
ordered_json default_fields() {
    ordered_json fields = ordered_json::object();
    for (const auto type : FIELDS_NAMES) fields[std::string(type)] = default_field_filter();
    return fields;
}

ordered_json default_files() {
    return ordered_json{{"CSV", {{"settings", ordered_json::object()}, {"queries", ordered_json::object()}}}};
}

// Joined with "/" on every platform; the folder name is UTF-8 and converted explicitly.
QString default_special_dictionaries_path(const QString& program_folder) {
    return program_folder + "/" + QString::fromUtf8(SPECIAL_DICTIONARIES_FOLDER);
}

// Keys are added in file order, because ordered_json keeps insertion order. Moving these lines
// changes the layout of every new settings file.
ordered_json frequencies_json_file_structure(const QString& program_folder) {
    const ordered_json& sections = dbms_settings();
    ordered_json structure = ordered_json::object();
    structure["version"] = CURRENT_VERSION;
    // documents_path starts as JSON null, not as a string.
    structure["documents_path"] = nullptr;
    structure["special_dictionaries_path"] = default_special_dictionaries_path(program_folder).toStdString();
    // Copies the whole defaults table, so choice lists stay whole here and are not reduced to
    // their first item.
    structure["settings"] = default_settings();
    structure["filters"] = {{"formats", default_formats()}, {"fields", default_fields()}};
    structure["custom_types"] = ordered_json::object();
    // osn is placed here, among the early keys, while the other source sections come last from the
    // loop below. Each section is copied with its per-type SQL sections.
    structure["osn"] = sections.at("osn");
    structure["scripts"] = ordered_json::object();
    structure["checks"] = ordered_json::object();
    structure["processed_files"] = ordered_json::array();
    structure["objects"] = ordered_json::object();
    structure["APIs"] = ordered_json::object();
    structure["files"] = ordered_json::object();
    // Here node_view is the two-element array [{}, []]. Inside settings it keeps the object form
    // with "groups" and "hide_fields".
    structure["node_view"] = ordered_json::array({ordered_json::object(), ordered_json::array()});
    structure["password"] = "";
    structure["groups_tags"] = default_groups_tags();
    // Filled from default_regular_expressions_json, which builds its table elsewhere.
    structure["regular_expressions"] = default_regular_expressions_json();
    // Six names, not all seven of DBMS_NAMES: osn is already set above. at throws if a name is
    // missing from dbms_settings().
    for (const char* name : {"OrientDB", "Oracle", "Postgres", "API", "SQLite", "App"})
        structure[name] = sections.at(name);
    return structure;
}

}  // namespace korval
