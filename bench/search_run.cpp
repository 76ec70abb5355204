// A whole search over generated corpora: documents per second with one and two threads, the cost of
// matching and tables as the number of documents grows, and peak memory.

#include "app_shell/logger.h"
#include "app_shell/start_paths.h"
#include "app_shell/user_settings.h"
#include "extraction/name_resources.h"
#include "search/documents_matches_parser.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>
#include <random>

using namespace korval;

namespace {

class NoTags : public NameTagger {
public:
    QString tags(const QString&) const override { return {}; }
};

// Documents sharing values from a common pool, so matching has real work to do.
void make_corpus(const QString& folder, int documents) {
    QDir().mkpath(folder);
    std::mt19937 random(42);
    const auto pick = [&](int n) { return static_cast<int>(random() % n); };
    for (int d = 0; d < documents; ++d) {
        QString text;
        for (int line = 0; line < 40; ++line) {
            text += QString("Договор %1 от 12.05.19 с ООО \"Компания%2\", ИНН 77%3, тел. +7916%4, почта user%5@mail.ru, "
                            "счет 40702810%6.\n")
                        .arg(pick(1000))
                        .arg(pick(5000))
                        .arg(pick(100000000), 8, 10, QChar('0'))
                        .arg(pick(10000000), 7, 10, QChar('0'))
                        .arg(pick(20000))
                        .arg(pick(1000000000), 12, 10, QChar('0'));
        }
        QFile file(QString("%1/doc%2.txt").arg(folder).arg(d));
        file.open(QIODevice::WriteOnly);
        file.write(text.toUtf8());
    }
}

long peak_mib() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

void run(UserSettings& settings, const QString& folder, bool threads, const char* label) {
    settings.settings()["Мультипроцессинг документов"] = threads;
    QElapsedTimer timer;
    timer.start();
    ParserOptions options;
    options.documents_directory_path = folder;
    DocumentsMatchesParser parser(SearchSettings::of(settings), options);
    const double seconds = timer.nsecsElapsed() / 1e9;
    std::printf("%-28s %6zu docs  %7.2f s  %8.1f docs/s  tables %zu  peak %ld MiB\n", label, parser.data().size(), seconds,
                parser.data().size() / seconds, parser.tables().size(), peak_mib());
}

}  // namespace

int main(int argc, char** argv) {
    const int large = argc > 1 ? std::atoi(argv[1]) : 10000;
    QTemporaryDir dir;
    qputenv(ENV_INSTALLATION_PATH, (dir.path() + "/installation.json").toUtf8());
    qputenv(ENV_SETTINGS_PATH, (dir.path() + "/usettings.json").toUtf8());
    log().set_level(qEnvironmentVariableIsSet("BENCH_VERBOSE") ? LogLevel::Info : LogLevel::Warning);
    set_name_resources({std::make_shared<NoTags>(), std::make_shared<NameLists>()});
    UserSettings settings(dir.path());
    settings.reset_config();
    make_corpus(dir.path() + "/small", large / 10);
    make_corpus(dir.path() + "/large", large);
    run(settings, dir.path() + "/small", false, "small corpus, 1 thread");
    run(settings, dir.path() + "/small", true, "small corpus, 2 threads");
    run(settings, dir.path() + "/large", true, "large corpus, 2 threads");
    return 0;
}
