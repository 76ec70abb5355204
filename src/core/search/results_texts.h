#pragma once
// The texts of the results window: its title, the percentages of the frequencies, the message shown
// when nothing was found and the labels of its buttons.

#include <QString>

#include <optional>

namespace korval {

namespace results_texts {
inline const QString WINDOW_OBJECT_NAME = QStringLiteral("search_window");
inline const QString SAVE = QStringLiteral("Сохранить");
inline const QString ADD_TO_LISTS = QStringLiteral("Добавить обьекты в Списки");
inline const QString ALL_TYPES_CONTEXTS = QStringLiteral("Контекст из документов (все типы)");
inline const QString HIDE_CONTEXTS = QStringLiteral("Скрыть контекст");
inline const QString TYPE_CONTEXTS = QStringLiteral("Контекст из документов");
inline const QString DBMS_CONTEXTS = QStringLiteral("Контекст СУБД");
inline const QString COMPARE_CONTEXTS = QStringLiteral("Сравнить контекст");
inline const QString EXPAND_COLUMNS = QStringLiteral("Расширить колонки");
inline const QString NARROW_COLUMNS = QStringLiteral("Сузить колонки");
inline const QString OPEN_DOCUMENT = QStringLiteral("Открыть документ");
inline const QString WRITE_TO_DOCUMENT = QStringLiteral("Записать данные в документ");
inline const QString GRAPH = QStringLiteral("Схема");

inline const QString NO_MATCHES = QStringLiteral("Общих объектов и реквизитов между документами не найдено");
inline const QString NO_OBJECTS = QStringLiteral("Объектов и реквизитов не найдено");

inline const QString LISTS_TITLE = QStringLiteral("Мои списки");
inline const QString LISTS_MISSING = QStringLiteral(
    "Для использования постоянных списков (перечней) необходимо создать папку \"Мои списки\" в корне программы и "
    "разместить их там. При отсутствии списков их можно отключить, убрав галочку с данной кнопки");

inline const QString WAIT_CONTEXTS = QStringLiteral("Пожалуйста, подождите, идет извлечение контекста\nиз документов");
inline const QString WAIT_SAVE = QStringLiteral("Пожалуйста, подождите, идет сохранение отчета");
inline const QString WAIT_WRITE_DOCUMENT = QStringLiteral("Пожалуйста, подождите, идет запись данных в документ");
inline const QString WAIT_LIST = QStringLiteral("Пожалуйста, подождите, идет запись объектов в основной список");
inline const QString SAVE_WITHOUT_CONTEXTS = QStringLiteral("Выберите файл сохранения отчета без контекстов");
inline const QString SAVE_WITH_CONTEXTS = QStringLiteral("Выберите файл сохранения отчета с контекстами");
inline const QString SAVE_FILTER = QStringLiteral("Excel Workbook (*.xlsx)");
// A name typed without ".xlsx" is saved with it; the dialog has not asked about that file.
inline const QString REPLACE_TITLE = QStringLiteral("Сохранение отчета");
inline const QString REPLACE_QUESTION = QStringLiteral("Файл \"%1\" уже существует. Заменить его?");
inline const QString LIST_DONE_TITLE = QStringLiteral("Успешно");
inline const QString LIST_DONE = QStringLiteral("Новые реквизиты были успешно добавлены в общий список, находящийся по пути: ");
inline const QString WRITE_TO_DOCUMENT_TIP =
    QStringLiteral("Записывает контексты значений из других документов в выделенную книгу Excel (.xlsx)");
inline const QString WRITE_NOTHING_SELECTED =
    QStringLiteral("Выделите ячейку в колонке книги Excel (.xlsx), в которую нужно записать контексты");
inline const QString WRITE_NO_CONTEXTS =
    QStringLiteral("Нет контекстов для записи: сначала извлеките контексты из документов");
inline const QString WRITE_XLS_REFUSED =
    QStringLiteral("Запись в книги формата .xls не поддерживается, сохраните книгу в формате .xlsx: ");
inline const QString WRITE_DONE_TITLE = QStringLiteral("Готово");
inline const QString OPEN_FAILED = QStringLiteral("Не удалось открыть документ: ");
inline const QString CONTEXTS_PROGRESS = QStringLiteral("Обработано столбцов");
inline const QString WAIT_DBMS_CONTEXTS =
    QStringLiteral("Пожалуйста, подождите, идет извлечение контекста\nс использованием СУБД");
inline const QString DBMS_CONTEXTS_PROGRESS = QStringLiteral("Обработано значений");
inline const QString CONTEXTS_CANCELLED = QStringLiteral("Извлечение контекста отменено. Таблицы не изменены.");
}  // namespace results_texts

// A frequency (0–1) as a percentage: no decimals when whole, else two ("50%", "66.67%"); absent: empty.
QString frequency_text(std::optional<double> fraction);

// What the search was asked to do, for the window title.
struct ResultsTitleInput {
    bool all_objects_folder = false;
    bool documents_folder = false;
    bool main_document = false;
    bool lists_folder = false;
    bool saved_report = false;
    int processed_files = 0;
};
QString results_title(const ResultsTitleInput& input);

// The message shown instead of tabs when nothing was found.
QString no_results_message(int document_count, bool all_objects_folder);
// The note under it, as rich text (the italic part in <i>).
QString no_results_note();

}  // namespace korval
