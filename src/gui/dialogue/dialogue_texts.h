/*
 * Inline QString constants give every file that includes this header one shared object per text.
 * The dialogue reads them through the alias texts for window titles, button captions, chooser
 * captions and filters, and message titles and bodies.
 */
#pragma once
// The main dialogue's user texts, in one place.

#include <QString>

namespace korval::dialogue_texts {

inline const QString APP_TITLE = QStringLiteral("Корвал");
// Object names, not shown text: build_entry_window gives the extended and the simple entry window
// these names.
inline const QString EXTENDED_OBJECT_NAME = QStringLiteral("dialogue_window");
inline const QString SIMPLE_OBJECT_NAME = QStringLiteral("simple_dialogue_window");
// The extended window takes this title while a search is planned and run. Both entry windows take
// the success title once a results window opens.
inline const QString IN_PROGRESS_TITLE = QStringLiteral("В обработке...");
inline const QString SUCCESS_TITLE = QStringLiteral("Успешно!");

inline const QString DOCUMENTS_BUTTON = QStringLiteral("Выбрать папку с документами");
inline const QString TARGET_BUTTON = QStringLiteral("Выбрать основной документ");
inline const QString LISTS_CHECK_BOX = QStringLiteral("Использовать Мои списки");
inline const QString START_BUTTON = QStringLiteral("Запустить");
inline const QString CREATE_GRAPH_BUTTON = QStringLiteral("Создать схему");

inline const QString DOCUMENTS_CHOOSER = QStringLiteral("Выберите директорию с документами");
inline const QString TARGET_CHOOSER = QStringLiteral("Открыть основной документ");
inline const QString LISTS_CHOOSER = QStringLiteral("Выберите директорию с моими списками");
inline const QString REPORT_CHOOSER = QStringLiteral("Открыть отчет Корвал");
// This follows Qt's "name (patterns)" filter form. Only the saved-report chooser uses it.
inline const QString REPORT_FILTER = QStringLiteral("Excel Workbook (*.xlsx *.xls)");

inline const QString ERROR_TITLE = QStringLiteral("Ошибка");
// Shown when the main document picked has an extension that is not among the supported formats.
// The earlier choice is dropped.
inline const QString UNSUPPORTED_FORMAT = QStringLiteral("Выбран файл неподдерживаемого формата!");
inline const QString NOTHING_CHOSEN = QStringLiteral("Не выбраны объекты исследования!");
inline const QString SUCCESS = QStringLiteral("Успешно");
inline const QString LISTS_RESET = QStringLiteral("Путь к папке с моими списками успешно сброшен!");
inline const QString DOCUMENTS_RESET = QStringLiteral("Путь к папке с документами успешно сброшен!");
inline const QString LISTS_NOT_SET_TITLE = QStringLiteral("Списки не указаны");
// Shown when the lists box is ticked but no lists folder path is set. The box is then unticked.
inline const QString LISTS_NOT_SET =
    QStringLiteral("Функция \"Мои списки\" не может быть использована, поскольку не указан путь к ним. Укажите, "
                   "пожалуйста, путь к моим списками в настройках.");
inline const QString LISTS_MISSING_TITLE = QStringLiteral("Мои списки");
// Shown as a warning before an empty graph is built, when the lists folder is unset or absent. The
// graph still opens.
inline const QString LISTS_MISSING =
    QStringLiteral("Для использования постоянных списков (перечней) необходимо создать папку \"Мои списки\" в корне "
                   "программы и разместить их там.");

// These captions go in the waiting box that stays up while a graph is built or documents are read.
inline const QString WAIT_GRAPH = QStringLiteral("Пожалуйста, подождите, идет построение графа пересечений объектов.");
inline const QString WAIT_SEARCH =
    QStringLiteral("Пожалуйста, подождите, идет работа с документами и обработка результатов");

inline const QString FORMATS_TITLE = QStringLiteral("Форматы файлов");
inline const QString FORMATS_TAB = QStringLiteral("Форматы документов");
inline const QString ALL_FORMATS = QStringLiteral("Все форматы");
inline const QString CLEAR_FORMATS = QStringLiteral("Очистить");

inline const QString DEBUG_TITLE = QStringLiteral("Отладка");
inline const QString ABOUT_TITLE = QStringLiteral("О программе");
inline const QString SUPPORT =
    QStringLiteral("Служба поддержки: Актуальная контактная информация доступна на сайте разработчика");

inline const QString NOT_YET_TITLE = QStringLiteral("Недоступно");
// select_settings shows only this message.
inline const QString SETTINGS_NOT_YET = QStringLiteral("Окно настроек пока недоступно в этой сборке.");

}  // namespace korval::dialogue_texts
