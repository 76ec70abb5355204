#pragma once
// The names of the settings the program reads, so that a misspelt name is a build error rather than
// a setting silently read as absent. Their defaults live once, in default_settings(), and
// default_setting() gives one of them.

#include <nlohmann/json.hpp>

#include <string_view>

namespace korval {

namespace setting_names {
// Documents and search.
inline constexpr const char* READ_SUBFOLDERS = "Чтение вложенных папок";
inline constexpr const char* PARALLEL_DOCUMENTS = "Мультипроцессинг документов";
inline constexpr const char* PARALLEL_LISTS = "Мультипроцессинг списков";
inline constexpr const char* KEEP_ORIGINALS = "Хранить оригиналы реквизитов";
inline constexpr const char* TRANSLIT_FULL_NAMES = "Транслитерация типа \"ФИО\"";
inline constexpr const char* LEMMATIZE_FULL_NAMES = "Лемматизация типа \"ФИО\"";
inline constexpr const char* TRANSLIT_CUSTOM = "Транслитерация типа \"Пользовательский\"";
inline constexpr const char* EXCLUDE_OTHER_TYPES_FROM_CUSTOM =
    "Исключить из типа \"Пользовательский\" объекты других типов";
inline constexpr const char* OBJECT_HISTORY = "Запись истории объектов в .json файл (логирование)";
inline constexpr const char* ALWAYS_ASK_TO_SAVE = "Всегда спрашивать о переходе к сохранению";
// Document text.
inline constexpr const char* ENCODING = "Кодировка";
inline constexpr const char* CELL_DELIMITER = "Разделитель ячеек строки контекста";
inline constexpr const char* REMOVE_REPEATED_DELIMITERS = "Удаление повторных разделителей";
inline constexpr const char* RECOGNIZE_IMAGES = "Распознавание текста с изображений";
inline constexpr const char* OCR_LANGUAGE = "Язык распознавания текста";
// Contexts and the report.
inline constexpr const char* CONTEXTS_PER_OBJECT = "Лимит контекстов одного объекта";
inline constexpr const char* CONTEXT_LENGTH = "Лимит символов одного контекста";
inline constexpr const char* AUTO_CONTEXTS = "Автоматическое извлечение контекстов из документов";
inline constexpr const char* AUTO_SORT_CONTEXTS = "Автоматическая сортировка контекстов";
inline constexpr const char* MIN_WORD_LENGTH = "Минимальная длина слова при сравнении контекстов";
inline constexpr const char* COLUMN_WIDTH_FACTOR = "Коэффициент увеличения ширины колонок отчета";
// Outside sources.
inline constexpr const char* DBMS_TIME_LIMIT = "Лимит времени ожидания ответа СУБД (сек.)";
// A PEM file of certificate authorities trusted for HTTPS besides the system's roots ("" for none).
inline constexpr const char* HTTPS_CA_FILE = "Файл сертификатов для HTTPS-запросов";
// Seconds an outside program may run before it is ended; 0 for no limit.
inline constexpr const char* PROGRAM_TIME_LIMIT = "Лимит времени работы внешних программ (сек.)";
}  // namespace setting_names

// The default of a named setting as default_settings() holds it, a choice list standing for its first
// item; null for a name the table does not hold.
const nlohmann::ordered_json& default_setting(std::string_view name);

}  // namespace korval
