#pragma once
// The built-in tables of the settings file: its structure, the named settings with their defaults,
// the source sections, the object types and the document formats. One place for all of them.

#include "common/object_types.h"
#include "common/document_formats.h"
#include <QString>

#include <nlohmann/json.hpp>

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace korval {

inline constexpr const char* CURRENT_VERSION = "1.30";
inline constexpr const char* SETTINGS_FILE_NAME = "usettings.json";
inline constexpr const char* SPECIAL_DICTIONARIES_FOLDER = "Мои списки";

// FIELDS_NAMES (common/object_types.h) and AVAILABLE_FORMATS (common/document_formats.h) are
// defined once, where their subsystems live.

// Source sections, in order.
inline constexpr std::array<std::string_view, 7> DBMS_NAMES{"OrientDB", "Oracle", "Postgres", "osn",
                                                           "API",      "SQLite", "App"};

inline constexpr std::array<std::string_view, 6> SPECIAL_SETTINGS{
    "Цветная заливка фона", "Затемнение иконки", "Уменьшение иконки", "Скрытие вершины", "Короткая связь",
    "Скрытие подписи"};

inline constexpr std::array<std::string_view, 2> HIDDEN_SETTINGS{"quick_panel", "templates"};

// Stored as fractions 0–1, shown as percentages.
inline constexpr std::array<std::string_view, 5> PERCENTAGE_SETTINGS{
    "Скрывать со значимостью, меньшей", "Начальная значимость вершин", "Начальная значимость извлеченных реквизитов",
    "Начальная значимость рёбер", "Граничная значимость преобразуемых нерелевантных вершин"};

// Object types whose history is recorded in "objects".
inline constexpr std::array<std::string_view, 1> GLOBAL_SAVE_FIELDS{"Компания"};

bool is_builtin_type(std::string_view type);
bool is_special_setting(std::string_view name);
bool is_hidden_setting(std::string_view name);
bool is_percentage_setting(std::string_view name);
bool is_available_format(std::string_view format);
bool is_dbms_name(std::string_view name);

// A field stored encrypted: its lower-case name is "пароль" or "password".
bool is_password_field(std::string_view name);

// The named settings with their defaults, in file order; a choice list stands for its first item.
const nlohmann::ordered_json& default_settings();

// Setting name → the box of the settings dialog that shows it; the pseudo-keys "FILES" and "ANOTHER"
// name the boxes of the path buttons and of the other buttons.
const nlohmann::ordered_json& settings_group_boxes();
// The box names in the order of their first occurrence in settings_group_boxes().
std::vector<std::string> settings_group_box_order();

// Source section name → default section (every field, "SQL" with an empty section per built-in type).
const nlohmann::ordered_json& dbms_settings();

// An empty query section for every built-in type, then for each of `custom_types` (names or keys).
nlohmann::ordered_json empty_sql_sections(const nlohmann::ordered_json& custom_types = {});

const nlohmann::ordered_json& default_groups_tags();

// {"parsing": true, "matching": true, "RELEVANCE": 0.5}
nlohmann::ordered_json default_field_filter();
// Every available format enabled.
nlohmann::ordered_json default_formats();
// Every built-in type with the default filter record.
nlohmann::ordered_json default_fields();
// {"CSV": {"settings": {}, "queries": {}}}
nlohmann::ordered_json default_files();

// `program_folder` + "/Мои списки".
QString default_special_dictionaries_path(const QString& program_folder);

// The top-level structure of a new settings file, in order, with every default.
nlohmann::ordered_json frequencies_json_file_structure(const QString& program_folder);

}  // namespace korval
