#include "search/search_launch.h"

#include "documents/document_format.h"
#include "search/folder_walk.h"

#include <QDir>
#include <QFileInfo>

namespace korval {

namespace {

const QString SAVE_TITLE = QStringLiteral("Сохранение всех объектов без отчета");

bool has_doc_file(const QStringList& paths) {
    for (const QString& path : paths)
        if (path.endsWith(".doc", Qt::CaseInsensitive)) return true;
    return false;
}

QStringList folder_files(const QString& folder) {
    QStringList paths;
    for (const QFileInfo& info : QDir(folder).entryInfoList(QDir::Files)) paths << info.filePath();
    return paths;
}

}  // namespace

std::optional<ParserOptions> plan_search(const SearchChoice& choice, SearchSettings settings, Prompter& prompter) {
    ParserOptions options;
    options.documents_directory_path = choice.documents_directory_path;
    options.target_document_path = choice.target_document_path;
    options.all_objects_directory_path = choice.all_objects_directory_path;
    options.visualization_data_path = choice.visualization_data_path;
    options.isolated_documents = choice.isolated_documents;
    options.all_objects = choice.all_objects.value_or(choice.all_objects_directory_path.has_value());
    if (!options.documents_directory_path && !options.target_document_path && !options.all_objects_directory_path &&
        !options.visualization_data_path && options.isolated_documents.isEmpty()) {
        prompter.show_message(MessageKind::Critical, "Ошибка", "Не выбраны объекты исследования!");
        return std::nullopt;
    }

    ParserOptions minimal;
    minimal.minimal_init = true;
    DocumentsMatchesParser parser(settings, minimal);
    const QStringList files =
        choice.all_objects_directory_path ? parser.get_paths_from_directory(*choice.all_objects_directory_path) : QStringList();
    double size = 0;
    for (const QString& file : files) size += double(QFileInfo(file).size()) / 1048576.0;

    bool many_matches = choice.many_matches;
    if (size < PRESCAN_SIZE_MIB && !files.isEmpty()) {
        const SearchSnapshot snapshot = take_snapshot(settings);
        int objects = 0;
        for (const QString& file : files) {
            try {
                const DocumentData data = parser.work_with_document(file, document_name(file), snapshot);
                for (const auto& [type, values] : data) objects += static_cast<int>(values.size());
            } catch (const std::exception&) {
                prompter.show_message(MessageKind::Critical, "Ошибка", "Ошибка при обработке файла: " + file);
                break;
            }
            if (objects >= PRESCAN_OBJECTS) {
                many_matches = true;
                break;
            }
        }
    }

    const bool many_files = choice.all_objects_directory_path &&
                            parser.get_paths_from_directory(*choice.all_objects_directory_path).size() > MANY_FILES;
    if (many_files || settings.flag("Всегда спрашивать о переходе к сохранению") || size > PRESCAN_SIZE_MIB || many_matches) {
        if (prompter.ask_yes_no(SAVE_TITLE, "Желаете ли вы отключить поиск пересечений и при начале работы перейти к "
                                            "сохранению всех объектов в Excel?")) {
            const auto path = prompter.ask_save_file("Выберите файл сохранения всех объектов", "Excel Workbook (*.xlsx)");
            if (path && !path->endsWith(".xlsx")) {
                prompter.show_message(MessageKind::Critical, "Ошибка", "Выбран файл неподдерживаемого формата!");
            } else if (path) {
                options.save_file_path = *path;
                options.with_contexts =
                    prompter.ask_yes_no(SAVE_TITLE, "Нужно ли извлечь и записать контексты при сохранении?");
            }
        }
    }

    const auto& formats = settings.formats;
    const bool doc_enabled = formats.contains(".doc") && formats[".doc"].is_boolean() && formats[".doc"].get<bool>();
    if (doc_enabled) {
        const QStringList direct = choice.all_objects_directory_path  ? folder_files(*choice.all_objects_directory_path)
                                   : choice.documents_directory_path ? folder_files(*choice.documents_directory_path)
                                                                     : choice.isolated_documents;
        if (has_doc_file(direct))
            options.convert_doc = prompter.ask_yes_no(
                "Конвертация формата .doc",
                "Среди выбранных документов присутствуют файлы неподдерживаемого устаревшего формата .doc (1997-2003). "
                "Желаете ли вы сохранить эти файлы в формате .docx в той же выбранной папке?");
    }
    return options;
}

}  // namespace korval
