#include "app/startup.h"

#include "app/background_run.h"
#include "app/command_line.h"
#include "app/korval_application.h"
#include "app/qt_translations.h"
#include "app/waiting_box.h"
#include "app/widget_prompter.h"
#include "app_shell/fatal_error.h"
#include "app_shell/installation.h"
#include "app_shell/logger.h"
#include "app_shell/settings_file.h"
#include "app_shell/settings_migration.h"
#include "app_shell/user_settings.h"
#include "dialogue/ui_dialogue_window.h"
#include "documents/file_name_aliases.h"
#include "documents/document_text.h"
#include "documents/text_options_from_settings.h"
#include "extraction/name_resources_loader.h"
#include "finance/company_expressions.h"
#include "finance/finance_batch.h"
#include "search/batch_mode.h"
#include "sources/general_records_check.h"
#include "app_shell/start_codes.h"
#include "app_shell/start_paths.h"
#include "app_shell/stream_prompter.h"

#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QSocketNotifier>
#include <QStringList>

#ifndef _WIN32
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <cstdio>
#include <iostream>
#include <memory>

namespace korval {

namespace {

constexpr const char* BROKEN_SETTINGS_TEXT =
    "Файл настроек поврежден и не может быть прочитан. Используются настройки по умолчанию.";

// The log file is created empty at every start and held open until the process ends.
std::unique_ptr<QFile> g_held_log_file;

void hold_log_file(const QString& path) {
    g_held_log_file = std::make_unique<QFile>(path);
    if (!g_held_log_file->open(QIODevice::WriteOnly | QIODevice::Truncate))
        log().warning("Cannot create the log file " + path.toStdString());
}

#ifndef _WIN32
// A termination request (session end, kill) ends the event loop normally, so the temporary folder is
// still emptied. The handler only writes a byte; the loop does the rest.
int g_signal_pipe[2] = {-1, -1};
// A request that arrives while the start-up still works (a search run from the command line lets the
// interface repaint, so the request is seen then) finds no event loop to end: remembered here.
bool g_quit_requested = false;

void on_terminate_signal(int) {
    const char byte = 1;
    (void)!::write(g_signal_pipe[0], &byte, 1);
}

void quit_on_terminate_signals(QCoreApplication& application) {
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signal_pipe) != 0) return;
    auto* notifier = new QSocketNotifier(g_signal_pipe[1], QSocketNotifier::Read, &application);
    QObject::connect(notifier, &QSocketNotifier::activated, &application, [&application] {
        char byte;
        (void)!::read(g_signal_pipe[1], &byte, 1);
        g_quit_requested = true;
        application.quit();
    });
    struct sigaction action = {};
    action.sa_handler = on_terminate_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}
#else
bool g_quit_requested = false;
void quit_on_terminate_signals(QCoreApplication&) {}
#endif

// The arguments after the program's name (Qt has taken its own options out of argv by now). Paths
// whose bytes are not text are handed on as aliases that can be opened.
QStringList program_arguments(int argc, char** argv) {
#ifdef _WIN32
    // The narrow argv is in the ANSI code page there; Qt reads the UTF-16 command line.
    (void)argc;
    (void)argv;
    return QCoreApplication::arguments().mid(1);
#else
    QStringList arguments;
    for (int i = 1; i < argc; ++i) arguments << path_argument(QByteArray(argv[i]));
    return arguments;
#endif
}

// Whether a window system is there to show a box in: always on Windows; elsewhere when a display is
// named or Qt is told which platform to use (offscreen among them).
bool display_available() {
#ifdef _WIN32
    return true;
#else
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
#endif
}

// Writes the text of each file beside it; the files that could not be read or written, each with the
// reason. One unreadable document does not stop the export of the others.
QStringList export_texts(const QStringList& files, const TextOptions& options, RunControl& control) {
    QStringList failed;
    int done = 0;
    for (const QString& file : files) {
        control.throw_if_cancelled();
        try {
            recognize_text_from_file(file, options);
        } catch (const std::exception& e) {
            log().error("Error extracting text from " + file.toStdString() + ": " + e.what());
            failed << file + ": " + QString::fromUtf8(e.what());
        }
        control.report(++done, static_cast<int>(files.size()), file);
    }
    return failed;
}

// The exit code of a text export: 1 when any document failed, named on standard error.
int report_text_export(const QStringList& failed) {
    if (failed.isEmpty()) return 0;
    std::cerr << "Не удалось извлечь текст из документов: " << failed.size() << "\n  "
              << failed.join("\n  ").toStdString() << std::endl;
    return 1;
}

}  // namespace

int start_program(int argc, char** argv) {
    // A terminal user asking for help gets it at once, whatever state the installation is in.
    {
        QStringList arguments;
        for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
        const auto exists = [](const QString& path) { return QFileInfo::exists(path); };
        if (const auto code = answer_terminal_arguments(arguments, std::cout, std::cerr, exists)) return *code;
    }
    Logger& logger = log();  // standard output at INFO from here on
    {
        // The windowless financial analysis prints its assessment on standard output: nothing else goes there.
        bool batch = false, finance = false;
        for (int i = 1; i < argc; ++i) {
            batch = batch || std::string(argv[i]) == "--batch";
            finance = finance || std::string(argv[i]) == "--finance";
        }
        if (batch && finance) logger.set_level(LogLevel::Critical);
    }

    StartPaths paths;
    try {
        paths = read_start_paths(program_folder());
        publish_start_paths(paths);
    } catch (const StartupError& e) {
        std::cerr << e.what() << std::endl;
        return EXIT_CONFIG_ERROR;
    }
    hold_log_file(paths.logs);
    // Warnings and errors always reach the log file; a graph window with "Запись отчета отладки в .log
    // файл" attaches the full record in its place.
    attach_program_log_file(paths.logs.toStdString(), LogLevel::Warning);

    // Before any window: the installation's key, the settings file brought up to date, and the
    // dictionaries the name cleaners cannot work without.
    std::optional<QString> broken_settings_copy;
    try {
        installation_secrets();
        UpdateVersionUsettings version_check(paths.usettings, paths.program_folder);
        broken_settings_copy = version_check.broken_copy_path();
        load_name_resources(paths.program_folder);
    } catch (const std::exception& e) {
        std::cerr << e.what() << std::endl;
        return EXIT_SETTINGS_ERROR;
    }

    UserSettings settings(paths.program_folder);

    // The headless search: no window, no display.
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) != "--batch") continue;
        QCoreApplication core(argc, argv);
        set_current_prompter(std::make_shared<StreamPrompter>(std::cerr));
        if (broken_settings_copy)
            current_prompter()->show_message(MessageKind::Warning, "Ошибка", BROKEN_SETTINGS_TEXT,
                                             "Копия поврежденного файла сохранена: " + *broken_settings_copy);
        QStringList arguments = program_arguments(argc, argv);
        arguments.removeAll("--batch");
        settings.load(paths.usettings);
        int code = 0;
        if (arguments.removeAll("--finance") > 0)
            code = run_finance_batch(arguments, company_expressions(settings.regular_expressions()), std::cout, std::cerr);
        else
            code = run_batch(arguments, settings, std::cerr);
        end_temp_session();
        return code;
    }
    // Text export without a display: nothing to show, so no window system is needed.
    if (!display_available()) {
        const StartRequest request = classify_start_arguments(program_arguments(argc, argv));
        if (request.mode == StartMode::ExtractText && request.kind == PathKind::Files && !request.shell) {
            QCoreApplication core(argc, argv);
            set_current_prompter(std::make_shared<StreamPrompter>(std::cerr));
            if (broken_settings_copy)
                current_prompter()->show_message(MessageKind::Warning, "Ошибка", BROKEN_SETTINGS_TEXT,
                                                 "Копия поврежденного файла сохранена: " + *broken_settings_copy);
            settings.load(paths.usettings);
            logger.info(std::string("Start mode ") + start_mode_name(request.mode));
            RunControl control;
            const QStringList failed = export_texts(request.files, text_options_from_settings(settings.settings()), control);
            end_temp_session();
            return report_text_export(failed);
        }
    }
    KorvalApplication application(argc, argv);
    quit_on_terminate_signals(application);
    // Every window without an icon of its own takes the program's picture.
    application.setWindowIcon(QIcon(paths.program_folder + "/pictures/icon.png"));
    install_qt_translations(paths.program_folder);

    const QStringList arguments = program_arguments(argc, argv);
    const StartRequest request = classify_start_arguments(arguments);
    // Modes without windows never wait for a box that nobody may be there to see.
    const bool headless = request.shell || (request.mode == StartMode::ExtractText && request.kind == PathKind::Files);
    if (headless)
        set_current_prompter(std::make_shared<StreamPrompter>(std::cerr));
    else
        set_current_prompter(std::make_shared<WidgetPrompter>());
    application.install_fatal_error_handler(std::make_shared<FatalErrorHandler>([&settings] {
        const auto& value = settings.settings()["Начало запроса в веб-приложение"];
        return value.is_string() ? value.get<std::string>() : std::string();
    }));

    const bool first_start = !QFileInfo::exists(paths.usettings);
    settings.load(paths.usettings);
    // A stored record (template, script, check, register, report template, panel button, view rule,
    // type settings) that does not fit its kind is named now; it stays as stored and fails again where
    // it is used.
    for (const std::string& problem : stored_record_problems(settings))
        logger.warning("Stored record refused: " + problem);
    if (first_start) {
        try {
            settings.update_frequencies();  // a complete settings file from the first start on
        } catch (const std::exception& e) {
            current_prompter()->show_message(MessageKind::Critical, "Ошибка", "Не удалось записать файл настроек.",
                                             QString::fromUtf8(e.what()));
        }
    }
    if (broken_settings_copy) {
        current_prompter()->show_message(MessageKind::Warning, "Ошибка", BROKEN_SETTINGS_TEXT,
                                         "Копия поврежденного файла сохранена: " + *broken_settings_copy);
    }

    if (request.shell) {
        // The command loop of the headless graph is not part of this build yet.
        std::cerr << "Командная оболочка (--shell) в этой сборке недоступна." << std::endl;
        return EXIT_CONFIG_ERROR;
    }
    logger.info(std::string("Start mode ") + start_mode_name(request.mode));

    if (request.mode == StartMode::ExtractText && request.kind == PathKind::Files) {
        // Text export of the given files, then the end of the process: no event loop.
        // Beside the interface, so the box paints its progress and can stop the export between files.
        WaitingBox waiting("Пожалуйста, подождите, идет извлечение текста из документов");
        const TextOptions options = text_options_from_settings(settings.settings());
        RunControl control;
        QStringList failed;
        const RunResult run = run_beside_interface(
            waiting, control, [&control, &request, &options, &failed] { failed = export_texts(request.files, options, control); });
        if (run.outcome == RunOutcome::Cancelled) log().info("Text export stopped by the user");
        end_temp_session();
        return report_text_export(failed);
    }

    // The entry windows, the first empty graph window, then what the command line asked for.
    Ui_dialogue_window dialogue(settings);
    dialogue.setupUi();
    dialogue.setup_simple();
    dialogue.dispatch_start(request);
    if (g_quit_requested) {
        end_temp_session();
        return 0;
    }
    return run_application(application);
}

}  // namespace korval
