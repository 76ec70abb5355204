/*
 * Holds the window's fixed interface texts as UTF-8 C strings, which callers wrap with
 * QString::fromUtf8. They cover dock titles and the canvas name, status-line words, the notice
 * shown after a cancelled task, background colours written as stylesheet rgba() values, and the
 * titles and filters of the save, open and add dialogues. NOT_YET is the same pointer as
 * graph_messages::NOT_YET, so greyed-out entries in both places show one shared text.
 */
#pragma once
// The literal texts of the graph window frame, in one place.

#include "graph/graph_texts.h"

namespace korval::window_texts {

inline constexpr const char* DOCK_FILTERS = "Фильтры";
inline constexpr const char* DOCK_LOG = "Журнал";
inline constexpr const char* DOCK_STATUS = "Статус";
inline constexpr const char* DOCK_TOOLS = "Панель инструментов";
inline constexpr const char* CANVAS = "Схема";

inline constexpr const char* STATUS_RUNNING = "Выполняется...";
inline constexpr const char* STATUS_WAIT = "Подождите...";
inline constexpr const char* STATUS_DONE = "Выполнено";
inline constexpr const char* STATUS_ERROR = "Ошибка";
inline constexpr const char* STATUS_CANCELLED = "Выполнение отменено";
inline constexpr const char* CANCELLED_TITLE = "Внимание";
inline constexpr const char* CANCELLED_TEXT =
    "Выполнение отменено пользователем. Результаты прерванной задачи на схему не добавлены.";
// The fourth rgba() number is opacity: 1 is opaque white, and 0.5 lets the colours below show
// through at half strength.
inline constexpr const char* BACKGROUND_WHITE = "rgba(255, 255, 255, 1)";
inline constexpr const char* BACKGROUND_YELLOW = "rgba(255, 255, 0, 0.5)";
inline constexpr const char* BACKGROUND_RED = "rgba(255, 0, 0, 0.5)";
inline constexpr const char* BACKGROUND_GREEN = "rgba(0, 255, 0, 0.5)";

inline constexpr const char* NOT_YET = graph_messages::NOT_YET;

inline constexpr const char* SETTING_SHOW_CANVAS = "Отображать схему";

// Files.
inline constexpr const char* SAVE_TITLE = "Выберите файл сохранения";
// Qt file-dialog filters put the patterns in brackets and separate several filters with ";;", as
// OPEN_FILTER and ADD_DOCUMENT_FILTER do.
inline constexpr const char* SAVE_JSON_FILTER = "JSON-файл (*.json)";
inline constexpr const char* SAVE_EXCEL_FILTER = "Excel-файл (*.xlsx)";
inline constexpr const char* SAVING = "Сохранение данных в файл";
inline constexpr const char* SAVED = "Сохранено";
inline constexpr const char* SAVE_FAILED = "Ошибка при сохранении в файл";
inline constexpr const char* OPEN_TITLE = "Выберите файл схемы";
inline constexpr const char* OPEN_FILTER = "JSON-файл (*.json);;Текстовый файл (*.txt)";
inline constexpr const char* LOADING = "Загрузка данных из файла";
inline constexpr const char* ADD_DOCUMENT_TITLE = "Открыть документ для визуализации";
inline constexpr const char* ADD_DOCUMENT_FILTER =
    "Microsoft Word (*.docx *.doc);;Excel Workbook (*.xlsx *.xls);;CSV file (*.csv);;Text file (*.txt);;"
    "RTF file (*.rtf);;PDF file (*.pdf);;Image file (*.png *.jpg *.tiff *.bmp)";
inline constexpr const char* ADD_FILES_TITLE = "Добавить файлы на схему";

}  // namespace korval::window_texts
