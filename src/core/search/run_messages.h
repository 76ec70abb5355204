#pragma once
// What the user is told about a run that could not see every document, saw none, or was stopped.

#include <QString>

namespace korval::run_messages {

inline const QString ATTENTION_TITLE = QStringLiteral("Внимание");
// Folders and documents that could not be read.
inline QString skipped_objects(int count) { return QStringLiteral("Пропущено объектов: %1.").arg(count); }
inline QString missing_path(const QString& path) { return QStringLiteral("Путь не найден: %1").arg(path); }
inline QString empty_folder(const QString& folder) {
    return QStringLiteral("В папке нет документов выбранных форматов: %1").arg(folder);
}
inline const QString NO_DOCUMENTS = QStringLiteral("Не найдено ни одного документа для обработки.");
inline const QString SEARCH_CANCELLED =
    QStringLiteral("Работа с документами отменена. Результаты не сохранены, отчет не открыт.");

}  // namespace korval::run_messages
