// The results window over a large search: every document shares the same e-mails and phones, so each
// table has a column per document. Prints the time of the search itself, of building the window (which
// the interface thread does while the waiting box is up), and of showing the last tab (sized when first
// shown).
//
// Usage: bench_results_window [documents, default 1500] [values of each type, default 200]

#include "app_shell/logger.h"
#include "app_shell/start_paths.h"
#include "app_shell/user_settings.h"
#include "extraction/name_resources.h"
#include "generated_documents.h"
#include "results/results_window.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTabWidget>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

using namespace korval;

namespace {

class Silent : public Prompter {
public:
    void show_message(MessageKind, const QString&, const QString&, const QString&) override {}
    bool ask_yes_no(const QString&, const QString&) override { return false; }
    std::optional<QString> ask_multiline_text(const QString&, const QString&) override { return std::nullopt; }
    bool show_fatal_error(const QString&) override { return false; }
};

double seconds(const QElapsedTimer& timer) { return static_cast<double>(timer.nsecsElapsed()) / 1.0e9; }

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int documents = argc > 1 ? std::atoi(argv[1]) : 1500;
    const int values = argc > 2 ? std::atoi(argv[2]) : 200;
    QTemporaryDir dir;
    qputenv(ENV_INSTALLATION_PATH, (dir.path() + "/installation.json").toUtf8());
    qputenv(ENV_SETTINGS_PATH, (dir.path() + "/usettings.json").toUtf8());
    log().set_level(LogLevel::Error);
    set_name_resources({});
    UserSettings settings(dir.path());
    settings.reset_config();

    QDir().mkpath(dir.path() + "/docs");
    QByteArray text;
    for (int i = 0; i < values; ++i)
        text += QStringLiteral("почта office%1@romashka.ru, тел. +7 (916) 12%2\n").arg(i).arg(10000 + i).toUtf8();
    for (int d = 0; d < documents; ++d) bench::write_file(dir.path() + QStringLiteral("/docs/d%1.txt").arg(d, 5, 10, QChar('0')), text);

    Silent prompter;
    ResultsInputs inputs(SearchSettings::of(settings));
    inputs.documents_directory_path = dir.path() + "/docs";
    double search = 0;
    inputs.run_search = [&search](DocumentsMatchesParser& parser) {
        QElapsedTimer timer;
        timer.start();
        parser.run_search();
        search = seconds(timer);
    };
    QElapsedTimer timer;
    timer.start();
    Ui_MainWindow window(std::move(inputs), &prompter);
    const double whole = seconds(timer);
    window.show();
    QApplication::processEvents();
    timer.restart();
    window.tabs()->setCurrentIndex(window.tabs()->count() - 1);
    QApplication::processEvents();
    const double second_tab = seconds(timer);

    int rows = 0;
    for (const auto& [type, table] : window.tables()) rows += static_cast<int>(table.rows.size());
    std::printf("documents %d, tables %d, rows %d\n", documents, window.tabs()->count(), rows);
    std::printf("%-36s %8.2f s\n", "search (beside the interface)", search);
    std::printf("%-36s %8.2f s\n", "results window built", whole - search);
    std::printf("%-36s %8.2f s\n", "last tab shown", second_tab);
    return 0;
}
