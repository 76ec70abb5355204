#pragma once
// The literal keys, setting names and messages of the graph model, in one place.

#include "app_shell/setting_names.h"

namespace korval::graph_keys {

// Node attributes.
inline constexpr const char* TAG = "TAG";
inline constexpr const char* RELEVANCE = "RELEVANCE";
inline constexpr const char* NODE_TYPE = "NODE_TYPE";
inline constexpr const char* EDGE_RELEVANCE = "EDGE_RELEVANCE";
inline constexpr const char* LOCATION = "LOCATION";
inline constexpr const char* ICON = "ICON";
inline constexpr const char* BYTEDATA = "bytedata";
inline constexpr const char* FILENAME = "filename";
inline constexpr const char* SOURCE_PREFIX = "Источник";
inline constexpr const char* INNER_NODES_FIELD = "Внутренние вершины";
inline constexpr const char* NEIGHBORS = "neighbors";

// Node meta.
inline constexpr const char* META_TYPE = "type";
inline constexpr const char* META_GROUPED = "grouped";
inline constexpr const char* META_IN_GROUP = "in_group";

// Edge attributes.
inline constexpr const char* EDGE_TEXT = "EDGE_TEXT";
inline constexpr const char* FROM = "FROM";
inline constexpr const char* CONTEXT = "CONTEXT";
inline constexpr const char* EXCLUDE_CONTEXT = "EXCLUDE_CONTEXT";
inline constexpr const char* INNER_NODES = "INNER_NODES";

inline constexpr const char* EDGE_TEXT_SEPARATOR = "<br>";
inline constexpr const char* DOCUMENT_TYPE = "Документ";

}  // namespace korval::graph_keys

namespace korval::graph_settings {

inline constexpr const char* INITIAL_EDGE_RELEVANCE = "Начальная значимость рёбер";
inline constexpr const char* REMOVE_DUPLICATE_ATTRIBUTES = "Удаление дублирующихся атрибутов";
inline constexpr const char* AUTO_EDGE_CONTEXT = "Автоматическое извлечение контекста рёбер";
inline constexpr const char* AUTO_VISUAL_GROUPING = "Автоматическое визуальное группирование вершин";
inline constexpr const char* AUTO_FORMATTING = "Автоматическое форматирование вершин";
inline constexpr const char* AUTO_LAYOUT = "Автораспределение вершин";
inline constexpr const char* NO_LAYOUT = "нет";
inline constexpr const char* HIDE_NODE_LIMITS = "Скрытие вершины";
inline constexpr const char* AUTO_OPEN_CARD = "Автоматическое открытие карточки узла";

}  // namespace korval::graph_settings

namespace korval::graph_messages {

inline constexpr const char* MISSING_ATTRIBUTE = "Несуществующий атрибут: ";
inline constexpr const char* TASK_ERROR_TITLE = "Ошибка";
inline constexpr const char* TASK_ERROR_TEXT = "При выполнении функции произошла ошибка. Выполнение отменено.";
// The tool tip of an entry whose operation comes with a later version.
inline constexpr const char* NOT_YET = "Будет доступно в следующей версии";

}  // namespace korval::graph_messages

namespace korval::group_texts {

// Group node data.
inline constexpr const char* CUSTOM = "custom";
inline constexpr const char* MIXED_TYPE = "Пользовательский";
inline constexpr const char* NAME_PREFIX = "Группа";

inline constexpr const char* VISUAL_STATUS = "Выполняется визуальное группирование вершин";
inline constexpr const char* VISUAL_DONE_STATUS = "Визуальное группирование завершено";

}  // namespace korval::group_texts

// ---- Search and selection ----

namespace korval::search_keys {

// The autofill function that stands for every built-in and user-defined type.
inline constexpr const char* AUTOFILL_ALL = "ALL";
inline constexpr const char* CSV_HEADERS = "Заголовки";
inline constexpr const char* CSV_FILE = "Файл";
inline constexpr const char* PATH = "Путь";
inline constexpr const char* CSV_SUFFIX = ".csv";

}  // namespace korval::search_keys

namespace korval::search_messages {

inline constexpr const char* PATHS_SETUP = "Настройка поиска связей между ";
inline constexpr const char* PATHS_SETUP_JOIN = " и ";
inline constexpr const char* PATHS_FOUND = "Найдены связи";
inline constexpr const char* PATHS_NONE = "Связей не обнаружено";
inline constexpr const char* SHORTEST_PATH = "Кратчайший путь";
inline constexpr const char* N_PATHS = "N путей";
inline constexpr const char* MATCHES_SEARCH = "Поиск связей";
inline constexpr const char* MATCHES_LINKING = "Поcтроение связей";
inline constexpr const char* MATCHES_DONE = "Поиск связей завершен";
inline constexpr const char* ENCODING_TITLE = "Ошибка";
// The path search stopped at its ceiling ("%1": the number of paths shown) / was cancelled.
inline constexpr const char* PATHS_CUT = "Поиск связей остановлен: показаны первые %1 найденных путей, найдены не все связи";
inline constexpr const char* PATHS_CANCELLED = "Поиск связей отменен";
inline constexpr const char* ENCODING_UNSUPPORTED = "Неподдерживаемая кодировка файла, сохраните фаил в UTF-8 или CP-1251";

}  // namespace korval::search_messages

// ---- Layouts and node formatting ----

namespace korval::graph_layouts {

inline constexpr const char* CENTRAL = "Центровое распределение";
inline constexpr const char* CIRCULAR = "Круговое распределение";
inline constexpr const char* ISLAND = "Островное распределение";
inline constexpr const char* CONCENTRIC = "Концентрическое распределение";
inline constexpr const char* HIERARCHICAL = "Иерархическое распределение";

}  // namespace korval::graph_layouts

namespace korval {

// The layouts the user can choose, in menu order.
inline constexpr const char* GRAPH_LAYOUTS[] = {graph_layouts::CENTRAL, graph_layouts::CIRCULAR, graph_layouts::ISLAND,
                                               graph_layouts::CONCENTRIC, graph_layouts::HIERARCHICAL};

}  // namespace korval

namespace korval::graph_settings {

// Formatting rules, each [relevance threshold, neighbour-count threshold].
inline constexpr const char* DIM_ICON = "Затемнение иконки";
inline constexpr const char* HIGHLIGHT_LABEL = "Цветная заливка фона";
inline constexpr const char* SHRINK_ICON = "Уменьшение иконки";
inline constexpr const char* HIDE_LABEL = "Скрытие подписи";
inline constexpr const char* SHORT_LINK = "Короткая связь";

}  // namespace korval::graph_settings

namespace korval::graph_messages {

inline constexpr const char* REDISTRIBUTING = "Перераспределение вершин: ";
inline constexpr const char* REDISTRIBUTED = "Вершины перераспределены";
// A layout stopped by the user: the nodes keep their places.
inline constexpr const char* REDISTRIBUTION_CANCELLED = "Перераспределение отменено";
inline constexpr const char* LAYOUT_STEPS = "Шагов выполнено";
inline constexpr const char* FORMATTING = "Автоматическое форматирование вершин";
inline constexpr const char* FORMATTED = "Автоматическое форматирование вершин завершено";

}  // namespace korval::graph_messages

// ---- Graph files, export, node text and document records ----

namespace korval::graph_file_keys {

inline constexpr const char* NODES = "nodes";
inline constexpr const char* EDGES = "edges";
inline constexpr const char* VISUALIZED = "visualized";
inline constexpr const char* CONTENT = "content";
inline constexpr const char* META = "meta";
inline constexpr const char* DATA = "data";
inline constexpr const char* POSITION = "position";
inline constexpr const char* EDGE = "edge";

// The document record of a file.
inline constexpr const char* FILE_NAME = "Файл";
inline constexpr const char* FILE_TYPE = "Тип";
inline constexpr const char* FILE_SIZE = "Размер";
inline constexpr const char* CREATED = "Создан";
inline constexpr const char* MODIFIED = "Изменен";
inline constexpr const char* ACCESSED = "Доступ";

// Node-card view rules (the setting "node_view").
inline constexpr const char* NODE_VIEW = "node_view";

}  // namespace korval::graph_file_keys

namespace korval::graph_file_settings {

inline constexpr const char* MIN_WORD_LENGTH = setting_names::MIN_WORD_LENGTH;

}  // namespace korval::graph_file_settings

namespace korval::graph_file_messages {

inline constexpr const char* BAD_STRUCTURE = "Данные имеет некорректную структуру";
inline constexpr const char* LOADED = "Данные загружены";
inline constexpr const char* NO_PREVIOUS_SAVE = "Нет предыдущего сохранения";
inline constexpr const char* OPEN_FAILED = "Ошибка открытия схемы: %s";
inline constexpr const char* WORKBOOK_SHEET = "Содержимое схемы";
inline constexpr const char* AND_OTHERS = "и другие...";
inline constexpr const char* LINK_JOINER = " ⟺ ";

}  // namespace korval::graph_file_messages

// ---- Documents on the graph and answers turned into nodes ----

namespace korval::document_keys {

inline constexpr const char* PARSER = "Parser";
inline constexpr const char* PARSING = "Parsing";
inline constexpr const char* ATTENTION_TYPE = "ВНИМАНИЕ";
inline constexpr const char* EXTRACTED = "Извлеченные реквизиты";
inline constexpr const char* READ_ERROR = "Ошибка при чтении";
inline constexpr const char* READ_ERROR_TAG = "Ошибка при чтении: ";
inline constexpr const char* PREFORMAT = "preformat";
inline constexpr const char* EDGE_ROW_TYPE = "edge";
inline constexpr const char* EDGE_SOURCE = "source";
inline constexpr const char* EDGE_DESTINATION = "destination";
inline constexpr const char* WITHOUT_EDGE = "WITHOUT_EDGE";
inline constexpr double OBJECT_EDGE_RELEVANCE = 0.9;
// Documents of the results window's graph stand in one row this far apart.
inline constexpr double START_DOCUMENTS_STEP = 1400.0;
// Pictures are spread around a point this far above the view's centre.
inline constexpr double IMAGES_ABOVE_CENTER = 400.0;
inline constexpr const char* TEMP_DOCUMENT_FORMAT = "dd.MM.yyyy - hh-mm-ss";

}  // namespace korval::document_keys

namespace korval::document_settings {

inline constexpr const char* DOCUMENT_CONTEXTS = "Извлечение контекста из Drag-and-drop документов";
inline constexpr const char* INITIAL_NODE_RELEVANCE = "Начальная значимость вершин";
inline constexpr const char* HIGH_RELEVANCE_BOUND = "Граница высокорелевантной информации";
inline constexpr const char* LOW_RELEVANCE_BOUND = "Граница низкорелевантной информации";

}  // namespace korval::document_settings

namespace korval::document_messages {

inline constexpr const char* ADDING_DOCUMENTS = "Добавление документов на схему";
inline constexpr const char* ADDING_IMAGE_NODES = "Добавление вершин-изображений на схему";
inline constexpr const char* ADDING_IMAGES = "Добавление изображений на схему";
inline constexpr const char* ADDING_FILES = "Добавление файлов на схему";
inline constexpr const char* NO_PARSER = "Чтение документов недоступно: обработчик документов не подключен";
inline constexpr const char* PROCESSING_ANSWERS = "Пожалуйста, подождите, идет обработка полученных данных";
inline constexpr const char* ANSWERS_DONE = "Обработка полученных данных завершена. %1 вершин добавлено.";
inline constexpr const char* NODES_ADDED = "%1 вершин добавлено";
inline constexpr const char* FILE_NAME_ERROR = "Ошибка распознования имени файла: ";
inline constexpr const char* PARSING_ERROR = "Ошибка при парсинге файла %1: %2";
inline constexpr const char* WAIT_PARSING = "Пожалуйста, подождите, идет извлечение объектов из документов";

}  // namespace korval::document_messages

namespace korval::document_texts {

inline constexpr const char* CONVERT_BOUND = "Граничная значимость преобразуемых нерелевантных вершин";
inline constexpr double CONVERTED_EDGE_RELEVANCE = 0.49;
inline constexpr const char* EXTRACTING = "Извлечение реквизитов: ";
inline constexpr const char* EXTRACTED_COUNT = "Извлечено %1 реквизитов";

}  // namespace korval::document_texts

// ---- Queries run from the graph ----

namespace korval::query_settings {

// Groups with more members show an empty "Содержимое" submenu.
inline constexpr const char* GROUP_CONTENT_LIMIT = "Лимит вершин в группе для автообновления";
inline constexpr const char* WEB_APPLICATION = "Начало запроса в веб-приложение";
// The time limit of database connections and statements, in seconds.
inline constexpr const char* ANSWER_TIME_LIMIT = "Лимит времени ожидания ответа СУБД (сек.)";
inline constexpr const char* REGISTER = "register";

}  // namespace korval::query_settings

namespace korval::query_messages {

// "%1": the query type, "%2": the template.
inline constexpr const char* RUNNING = "Выполнение запросов к %1: %2";
// The progress line of a query run's waiting box.
inline constexpr const char* NODES_DONE = "Обработано объектов";
inline constexpr const char* PROCESSING_ATTRIBUTES = "Пожалуйста, подождите, идет обработка полученных данных из СУБД";
// "%1": attributes added, "%2": nodes that received any.
inline constexpr const char* ATTRIBUTES_DONE = "Атрибутов добавлено: %1\nКол-во вершин: %2";

}  // namespace korval::query_messages
