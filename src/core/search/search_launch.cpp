/*
 * Turns the user's choice into the options of a run, asking questions through the prompter on the
 * way. plan_search checks the chosen paths, may pre-scan a small all-objects folder to count its
 * objects, offers to save everything to a workbook instead of matching, and asks about converting
 * .doc files. The pre-scan goes through the optional runner so that it can report progress and be
 * stopped. After the run, no_documents_message and skipped_objects read the parser's lists to
 * explain what was not read.
 */
#include "search/search_launch.h"

#include "app_shell/setting_names.h"
#include "documents/document_format.h"
#include "search/folder_walk.h"
#include "search/run_messages.h"

#include <QDir>
#include <QFileInfo>

namespace korval {

namespace {

const QString SAVE_TITLE = QStringLiteral("Сохранение всех объектов без отчета");

// The check ignores case, so "A.DOC" counts, while ".docx" ends differently and does not.
bool has_doc_file(const QStringList& paths) {
    for (const QString& path : paths)
        if (path.endsWith(".doc", Qt::CaseInsensitive)) return true;
    return false;
}

// Lists only the direct files of the folder, without subfolders.
QStringList folder_files(const QString& folder) {
    QStringList paths;
    for (const QFileInfo& info : QDir(folder).entryInfoList(QDir::Files)) paths << info.filePath();
    return paths;
}

}  // namespace

// Each step that returns null has already told the user why. `settings` is taken by value, but its
// members are references, so the copy still reads the live mappings.
std::optional<ParserOptions> plan_search(const SearchChoice& choice, SearchSettings settings, Prompter& prompter,
                                         const LongWorkRunner& run_long) {
    ParserOptions options;
    options.documents_directory_path = choice.documents_directory_path;
    options.target_document_path = choice.target_document_path;
    options.all_objects_directory_path = choice.all_objects_directory_path;
    options.visualization_data_path = choice.visualization_data_path;
    options.isolated_documents = choice.isolated_documents;
    // An explicit all_objects value wins; otherwise the flag follows whether an all-objects folder
    // was given.
    options.all_objects = choice.all_objects.value_or(choice.all_objects_directory_path.has_value());
    if (!options.documents_directory_path && !options.target_document_path && !options.all_objects_directory_path &&
        !options.visualization_data_path && options.isolated_documents.isEmpty()) {
        prompter.show_message(MessageKind::Critical, "Ошибка", "Не выбраны объекты исследования!");
        return std::nullopt;
    }
    // A folder given on the command line, or one removed since it was chosen: say so before any run.
    for (const auto* path : {&options.documents_directory_path, &options.target_document_path,
                             &options.all_objects_directory_path, &options.visualization_data_path}) {
        if (*path && !QFileInfo::exists(**path)) {
            prompter.show_message(MessageKind::Warning, run_messages::ATTENTION_TITLE, run_messages::missing_path(**path));
            return std::nullopt;
        }
    }

    // This parser is built with minimal_init and serves only to list the folder's files and to
    // read single documents for the pre-scan.
    ParserOptions minimal;
    minimal.minimal_init = true;
    DocumentsMatchesParser parser(settings, minimal);
    const QStringList files =
        choice.all_objects_directory_path ? parser.get_paths_from_directory(*choice.all_objects_directory_path) : QStringList();
    // Sums the sizes in MiB at 1048576 bytes each. For example, three files of 20 MiB give 60: the
    // pre-scan is skipped, and the save question below is asked.
    double size = 0;
    for (const QString& file : files) size += double(QFileInfo(file).size()) / 1048576.0;

    bool many_matches = choice.many_matches;
    // The pre-scan runs only when there are files and they total under PRESCAN_SIZE_MIB. It reads
    // them one by one with a snapshot taken now and stops as soon as PRESCAN_OBJECTS objects have
    // been counted, which sets many_matches.
    if (size < PRESCAN_SIZE_MIB && !files.isEmpty()) {
        const SearchSnapshot snapshot = take_snapshot(settings);
        RunControl control;
        std::optional<QString> failed_file;
        // Runs on the caller's worker when there is one: it only reads, and the user is asked nothing.
        const auto prescan = [&] {
            int objects = 0;
            int done = 0;
            for (const QString& file : files) {
                // Lets the runner stop the scan between files.
                control.throw_if_cancelled();
                try {
                    const DocumentData data = parser.work_with_document(file, document_name(file), snapshot);
                    for (const auto& [type, values] : data) objects += static_cast<int>(values.size());
                } catch (const std::exception&) {
                    failed_file = file;
                    return;
                }
                // Reports progress after each file as the count done, the total and the file name.
                control.report(++done, static_cast<int>(files.size()), file);
                if (objects >= PRESCAN_OBJECTS) {
                    many_matches = true;
                    return;
                }
            }
        };
        // Without a runner the scan runs here. With a runner, false means the user stopped it, and
        // no options are returned.
        if (!run_long) {
            prescan();
        } else if (!run_long(control, prescan)) {
            prompter.show_message(MessageKind::Information, run_messages::ATTENTION_TITLE, run_messages::SEARCH_CANCELLED);
            return std::nullopt;
        }
        // A failed file is only reported; planning goes on.
        if (failed_file)
            prompter.show_message(MessageKind::Critical, "Ошибка", "Ошибка при обработке файла: " + *failed_file);
    }

    // More than MANY_FILES files in the all-objects folder, for example 101, also brings up the
    // save question.
    const bool many_files = choice.all_objects_directory_path &&
                            parser.get_paths_from_directory(*choice.all_objects_directory_path).size() > MANY_FILES;
    // Any of the four conditions asks once whether to skip matching. A cancelled file dialog
    // leaves the options unchanged, and a name not ending in ".xlsx" (case-sensitive here) is
    // refused with a message.
    if (many_files || settings.flag(setting_names::ALWAYS_ASK_TO_SAVE) || size > PRESCAN_SIZE_MIB || many_matches) {
        if (prompter.ask_yes_no(SAVE_TITLE, "Желаете ли вы отключить поиск пересечений и при начале работы перейти к "
                                            "сохранению всех объектов в Excel?")) {
            const auto path = prompter.ask_save_file("Выберите файл сохранения всех объектов", "Excel Workbook (*.xlsx)");
            if (path && !path->endsWith(".xlsx")) {
                prompter.show_message(MessageKind::Critical, "Ошибка", "Выбран файл неподдерживаемого формата!");
            } else if (path) {
                // The accepted path and the answer about contexts go into the options. Contexts
                // are asked about only after a path has been accepted.
                options.save_file_path = *path;
                options.with_contexts =
                    prompter.ask_yes_no(SAVE_TITLE, "Нужно ли извлечь и записать контексты при сохранении?");
            }
        }
    }

    const auto& formats = settings.formats;
    // The .doc format counts as enabled only when its entry exists and holds a true boolean.
    const bool doc_enabled = formats.contains(".doc") && formats[".doc"].is_boolean() && formats[".doc"].get<bool>();
    if (doc_enabled) {
        // Looks for .doc files among the direct files of the all-objects folder, else of the
        // documents folder, else among the isolated documents. A main document alone is never
        // checked.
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

// Null when a saved report is reopened or the parser found any file. Otherwise the all-objects
// folder is named first, then the documents folder, then the generic message.
std::optional<QString> no_documents_message(const ParserOptions& options, const DocumentsMatchesParser& parser) {
    if (options.visualization_data_path || !parser.files_paths().isEmpty()) return std::nullopt;
    if (options.all_objects_directory_path) return run_messages::empty_folder(*options.all_objects_directory_path);
    if (options.documents_directory_path) return run_messages::empty_folder(*options.documents_directory_path);
    return run_messages::NO_DOCUMENTS;
}

// The sum of the documents that failed and the files that were skipped.
int skipped_objects(const DocumentsMatchesParser& parser) {
    return static_cast<int>(parser.failed_documents().size() + parser.skipped_files().size());
}

}  // namespace korval
