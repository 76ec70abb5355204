/*
 * Holds the fixed column layouts of the template tables, one per kind, built once on first use and
 * read either as the whole ordered list or by one kind's name. Headers are string_views over
 * literals, so they stay valid for the life of the program.
 */
#include "sources/pattern_parts.h"

namespace korval {

namespace {

// The seven columns shared by the database kinds; only the width of the "Запрос" column varies,
// 750, or 700 for SQLite.
PatternColumns database_columns(int query_width) {
    return {{"", 20},           {"Иконка", 20},        {"Название", 150}, {"Запрос", query_width},
            {"Тип объекта", 100}, {"Группы", 150}, {"Описание", 200}};
}

}  // namespace

const std::vector<std::pair<std::string_view, PatternColumns>>& PATTERN_PARTS() {
    // A function-local static: built on the first call, which C++ makes happen once even across
    // threads.
    static const std::vector<std::pair<std::string_view, PatternColumns>> parts{
        {"Oracle", database_columns(750)},
        {"Postgres", database_columns(750)},
        {"OrientDB", database_columns(750)},
        {"SQLite", database_columns(700)},
        {"osn",
         {{"", 20},
          {"Иконка", 20},
          {"Название", 150},
          {"Название поля для подстановки", 600},
          {"Название функции", 150},
          {"Тип объекта", 100},
          {"Группы", 150},
          {"Описание", 200}}},
        {"API",
         {{"", 20},
          {"Иконка", 20},
          {"Название", 150},
          {"Адрес источника", 450},
          {"Тип объекта", 100},
          {"Имя объекта", 150},
          {"Атрибуты", 150},
          {"Группы", 150},
          {"Описание", 200},
          {"Настройка", 75}}},
        {"App",
         {{"", 20},
          {"Иконка", 20},
          {"Название", 150},
          {"Путь", 300},
          {"Аргументы", 100},
          {"Обязательные поля", 100},
          {"Тип объекта", 100},
          {"Имя объекта", 100},
          {"Атрибуты", 150},
          {"Группы", 150},
          {"Описание", 200}}},
        {"Scripts",
         {{"", 20},
          {"Наименование", 250},
          {"Фильтр", 55},
          {"Аттр", 55},
          {"Скрыть", 55},
          {"Парсинг", 55},
          {"Описание", 225}}},
        {"Checks", {{"", 20}, {"Наименование", 250}, {"Фильтр", 200}, {"Описание", 225}}},
        {"Files",
         {{"", 20}, {"Иконка", 20}, {"Название", 150}, {"Запрос", 750}, {"Тип СУБД", 100}, {"Описание", 200}}},
    };
    return parts;
}

const PatternColumns* pattern_parts(std::string_view kind) {
    // Linear search with an exact, case-sensitive match, so "oracle" finds nothing and yields
    // nullptr; a returned pointer stays valid since the table is static.
    for (const auto& [name, columns] : PATTERN_PARTS())
        if (name == kind) return &columns;
    return nullptr;
}

}  // namespace korval
