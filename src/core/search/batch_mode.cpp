/*
 * Runs a search without windows from command-line arguments. parse_arguments checks them and turns
 * them into parser options and an output path. run_batch then runs DocumentsMatchesParser while
 * printing progress to `err`, and writes the report workbook unless the objects layout was chosen.
 * It ends with a summary that names skipped and failed files. Bad arguments, processing errors and
 * partial failures return different exit codes.
 */
#include "search/batch_mode.h"

#include "app_shell/logger.h"
#include "app_shell/user_settings.h"
#include "search/documents_matches_parser.h"
#include "search/folder_walk.h"
#include "search/result_workbook.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

namespace korval {

namespace {

// What the command line yields: the parser's options plus the choices run_batch handles itself.
struct BatchArguments {
    ParserOptions options;
    QString output;
    bool objects_layout = false;
    bool verbose = false;
    bool help = false;
};

// Converts text for exception messages and the output stream.
std::string text(const QString& s) { return s.toStdString(); }

// A name or path on its own line of the summary: control characters (a line feed is legal in a Linux
// file name) are shown as "\xNN", so every entry stays one line.
std::string printable(const QString& s) {
    QString out;
    for (const QChar c : s) {
        // Each control character is shown as two upper-case hex digits: a tab becomes "\x09" and
        // DEL becomes "\x7F".
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            out += QStringLiteral("\\x") + QString::number(c.unicode(), 16).toUpper().rightJustified(2, QLatin1Char('0'));
        else
            out += c;
    }
    // toStdString gives UTF-8.
    return out.toStdString();
}

// Throws std::invalid_argument with the message for the user.
BatchArguments parse_arguments(const QStringList& arguments) {
    BatchArguments parsed;
    // Advances i past the value it returns, so the loop never reads the value as an option; an
    // option given last, with no value, throws.
    const auto value_of = [&](int& i) {
        if (i + 1 >= arguments.size()) throw std::invalid_argument("не задано значение параметра " + text(arguments[i]));
        return arguments[++i];
    };
    // The paths are checked while parsing, so a missing one is reported before any search starts.
    const auto existing_folder = [](const QString& path, const char* what) {
        if (!QFileInfo(path).isDir()) throw std::invalid_argument(std::string(what) + " не найдена: " + text(path));
        return path;
    };
    const auto existing_file = [](const QString& path) {
        if (!QFileInfo(path).isFile()) throw std::invalid_argument("файл не найден: " + text(path));
        return path;
    };
    // Arguments are taken in order. A repeated option overwrites the earlier value, while bare
    // arguments add up as separate documents.
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        if (a == "--help" || a == "-h") {
            parsed.help = true;
        } else if (a == "--documents") {
            parsed.options.documents_directory_path = existing_folder(value_of(i), "папка документов");
        } else if (a == "--all-objects") {
            parsed.options.all_objects_directory_path = existing_folder(value_of(i), "папка документов");
        } else if (a == "--main") {
            parsed.options.target_document_path = existing_file(value_of(i));
        } else if (a == "--lists") {
            parsed.options.special_dictionaries_path = existing_folder(value_of(i), "папка списков");
            // --lists also switches the lists on.
            parsed.options.use_dicts = true;
        } else if (a == "--report") {
            parsed.options.visualization_data_path = existing_file(value_of(i));
        } else if (a == "--output") {
            parsed.output = value_of(i);
        } else if (a == "--layout") {
            const QString layout = value_of(i);
            if (layout != "report" && layout != "objects")
                throw std::invalid_argument("--layout принимает значения report или objects");
            // Only the two listed values are accepted.
            parsed.objects_layout = layout == "objects";
        } else if (a == "--contexts") {
            parsed.options.with_contexts = true;
        } else if (a == "--verbose") {
            parsed.verbose = true;
        } else if (a.startsWith("--")) {
            // Any other argument starting with "--" is rejected, so a mistyped option never
            // becomes a file name.
            throw std::invalid_argument("неизвестный параметр " + text(a));
        } else {
            // Any other argument is a document, which must be an existing file.
            parsed.options.isolated_documents.push_back(existing_file(a));
        }
    }
    // Help skips the remaining checks, so "--help" works with incomplete arguments.
    if (parsed.help) return parsed;
    const ParserOptions& o = parsed.options;
    // At least one source is required: a folder, the main document, a saved report or a bare file.
    // --lists alone is not enough.
    if (!o.documents_directory_path && !o.all_objects_directory_path && !o.target_document_path &&
        !o.visualization_data_path && o.isolated_documents.isEmpty())
        throw std::invalid_argument("Не выбраны объекты исследования!");
    if (parsed.output.isEmpty()) throw std::invalid_argument("не задан файл результата (--output ФАЙЛ.xlsx)");
    // The extension is compared without regard to case, so "out.XLSX" passes.
    if (!parsed.output.endsWith(".xlsx", Qt::CaseInsensitive))
        throw std::invalid_argument("Выбран файл неподдерживаемого формата! Результат сохраняется в .xlsx");
    // Only the output's folder must exist; the file itself may be new.
    if (!QFileInfo(QFileInfo(parsed.output).absolutePath()).isDir())
        throw std::invalid_argument("папка файла результата не найдена: " + text(QFileInfo(parsed.output).absolutePath()));
    return parsed;
}

}  // namespace

const char* batch_help_text() {
    return "Использование: korval --batch [параметры] [файлы...]\n"
           "Поиск пересечений объектов без окон; результат записывается в книгу Excel.\n\n"
           "  --documents ПАПКА     папка документов для сравнения\n"
           "  --all-objects ПАПКА   папка, все объекты которой перечисляются\n"
           "  --main ФАЙЛ           основной документ\n"
           "  --lists ПАПКА         папка личных списков (списки участвуют в поиске)\n"
           "  --report ФАЙЛ.xlsx    сохраненный отчет как источник данных\n"
           "  --output ФАЙЛ.xlsx    файл результата (обязателен)\n"
           "  --layout report|objects  отчет с совпадениями (по умолчанию) или все объекты\n"
           "  --contexts            записать контексты (текст вокруг каждого вхождения)\n"
           "  --verbose             подробный журнал на стандартном выводе\n"
           "  ФАЙЛЫ                 отдельные документы\n"
           "  --finance ФАЙЛЫ       вместо поиска анализ финансовой отчетности (korval --batch --finance --help)\n\n"
           "Код завершения: 0 — успех, 1 — ошибка записи или обработки, 2 — неверные параметры,\n"
           "4 — книга записана, но часть документов, списков или папок прочитать не удалось (они перечислены).\n";
}

// Returns an exit code and writes everything, progress included, to `err`. Bad arguments give
// BATCH_BAD_ARGUMENTS before any work starts.
int run_batch(const QStringList& arguments, UserSettings& settings, std::ostream& err) {
    BatchArguments parsed;
    try {
        parsed = parse_arguments(arguments);
    } catch (const std::invalid_argument& e) {
        err << "korval --batch: " << e.what() << "\n" << "Справка: korval --batch --help" << std::endl;
        return BATCH_BAD_ARGUMENTS;
    }
    if (parsed.help) {
        err << batch_help_text();
        return BATCH_OK;
    }
    // Unless --verbose is given, the log level is set here, before the parser is created.
    if (!parsed.verbose) log().set_level(LogLevel::Warning);
    // For the objects layout, the absolute output path goes into the options as save_file_path,
    // and the report workbook below is not written.
    if (parsed.objects_layout) parsed.options.save_file_path = QFileInfo(parsed.output).absoluteFilePath();

    QElapsedTimer timer;
    timer.start();
    try {
        // Works on a copy, so minimal_init is set for this run without changing the parsed
        // options.
        ParserOptions options = parsed.options;
        options.minimal_init = true;
        DocumentsMatchesParser parser(SearchSettings::of(settings), options);
        parser.control().set_progress([&](int done, int total, const QString& path) {
            // Documents per second. The elapsed time is floored at one millisecond, so the first
            // call never divides by zero: 50 done after 10 s prints 5.0.
            const double rate = done / std::max(0.001, timer.nsecsElapsed() / 1e9);
            err << "[" << done << "/" << total << "] " << QString::number(rate, 'f', 1).toStdString() << " док./с  "
                << printable(document_name(path)) << std::endl;
        });
        parser.run_search();
        if (!parsed.objects_layout) {
            QStringList type_order;
            // The type order follows the fields in the settings, in their stored order.
            for (const auto& item : settings.fields().items()) type_order.push_back(QString::fromStdString(item.key()));
            QStringList extra;
            // The extra names are the lists first, then the documents.
            for (const auto& [list, _] : parser.special_dictionaries_data()) extra.push_back(list);
            for (const auto& [document, _] : parser.data()) extra.push_back(document);
            ReportContext context;
            ContextsTable contexts;
            // Contexts are gathered only with --contexts; otherwise `context` stays
            // default-constructed.
            if (parsed.options.with_contexts) {
                DocumentsContextsInput input;
                input.tables = &parser.tables();
                for (const QString& type : parser.tables().keys()) input.types << type;
                input.names_with_paths = &parser.names_with_paths();
                // The input holds pointers into the parser. They stay valid because the parser
                // lives until the end of this block.
                input.positions = &parser.objects_rows_indexes();
                for (const auto& [list, _] : parser.special_dictionaries_data()) input.list_names << list;
                input.forms = &parser.original_objects();
                input.text = take_snapshot(parser.settings()).text;
                input.limits = parser.context_limits();
                get_documents_contexts(contexts, input);
                // Captures contexts and the parser by reference. It is used only by the write
                // below, while both are still alive.
                context = [&](const QString& type, const QString& value) {
                    return report_context_text(parser.tables(), contexts, type, value);
                };
            }
            write_report_workbook(QFileInfo(parsed.output).absoluteFilePath(), parser.tables(), type_order, extra, context);
        }
        err << "Готово: документов " << parser.data().size() << ", таблиц " << parser.tables().size() << ", за "
            << QString::number(timer.nsecsElapsed() / 1e9, 'f', 1).toStdString() << " с. Результат: "
            << text(QFileInfo(parsed.output).absoluteFilePath()) << std::endl;
        // Prints nothing for an empty list; otherwise the count, then one line per entry with its
        // reason.
        const auto list = [&](const char* title, const std::vector<FailedDocument>& entries) {
            if (entries.empty()) return;
            err << title << entries.size() << std::endl;
            for (const FailedDocument& entry : entries)
                err << "  " << printable(entry.path) << ": " << printable(entry.reason) << std::endl;
        };
        list("Пропущено файлов, которые не являются обычными файлами (устройства, каналы, сокеты): ", parser.skipped_files());
        // Documents apart from the lists and folders a run could not read: each is named with its reason.
        std::vector<FailedDocument> documents, lists_and_folders;
        for (const FailedDocument& failed : parser.failed_documents())
            (failed.document ? documents : lists_and_folders).push_back(failed);
        list("Не удалось обработать документов: ", documents);
        list("Не удалось прочитать списков и папок: ", lists_and_folders);
        // Skipped non-regular files do not change the code; only failed documents, lists or
        // folders make it BATCH_INCOMPLETE.
        return parser.failed_documents().empty() ? BATCH_OK : BATCH_INCOMPLETE;
    } catch (const std::exception& e) {
        // Any std::exception from the parser, the contexts or the workbook writer ends the run
        // with its message and BATCH_FAILED.
        err << "korval --batch: " << e.what() << std::endl;
        return BATCH_FAILED;
    }
}

}  // namespace korval
