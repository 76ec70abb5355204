// A whole search over generated corpora: documents per second with one and two threads on a mixed set
// of every readable format and on plain text, the cost of matching and tables as the number of
// documents grows (aim: ten times the documents in at most eleven times the time), peak memory, and a
// 1.2 GiB text file read in blocks with an object sitting across the block boundary.
//
// Usage: bench_search_run [large corpus size, default 10000] [--no-huge]

#include "app_shell/logger.h"
#include "app_shell/start_paths.h"
#include "app_shell/user_settings.h"
#include "extraction/name_resources.h"
#include "generated_documents.h"
#include "search/documents_matches_parser.h"
#include "search/matching.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <string>

using namespace korval;
using namespace korval::bench;

namespace {

class NoTags : public NameTagger {
public:
    QString tags(const QString&) const override { return {}; }
};

// Lines sharing values from common pools, so matching has real work to do. The pools grow with the
// corpus (`scale` = documents / 1000), so a larger corpus has the same share of repeated values and the
// matching cost can be compared per document.
class LineSource {
public:
    explicit LineSource(double scale = 1.0) : m_scale(scale) {}
    QString russian() {
        return QString("Договор %1 от 12.05.19 с ООО \"Компания%2\", ИНН 77%3, тел. +7916%4, почта user%5@mail.ru, "
                       "счет 40702810%6.\n")
            .arg(pick(1000))
            .arg(pick(5000))
            .arg(pick(100000000), 8, 10, QChar('0'))
            .arg(pick(10000000), 7, 10, QChar('0'))
            .arg(pick(20000))
            .arg(pick(1000000000), 12, 10, QChar('0'));
    }
    QByteArray latin() {
        return QString("Contract %1 of 12.05.19, TIN 77%2, phone +7916%3, mail user%4@mail.ru, account 40702810%5.")
            .arg(pick(1000))
            .arg(pick(100000000), 8, 10, QChar('0'))
            .arg(pick(10000000), 7, 10, QChar('0'))
            .arg(pick(20000))
            .arg(pick(1000000000), 12, 10, QChar('0'))
            .toLatin1();
    }
    QString row() {
        return QString("ООО Компания%1;77%2;+7916%3;user%4@mail.ru\n")
            .arg(pick(5000))
            .arg(pick(100000000), 8, 10, QChar('0'))
            .arg(pick(10000000), 7, 10, QChar('0'))
            .arg(pick(20000));
    }

private:
    // Pools of a hundred thousand and more are nearly unique already and keep their digit count.
    int pick(int n) {
        const int pool = n > 100000 ? n : std::max(1, static_cast<int>(n * m_scale));
        return static_cast<int>(m_random() % pool);
    }
    double m_scale;
    std::mt19937 m_random{42};
};

constexpr int LINES = 40;

void make_text_corpus(const QString& folder, int documents) {
    QDir().mkpath(folder);
    LineSource source(documents / 1000.0);
    for (int d = 0; d < documents; ++d) {
        QString text;
        for (int line = 0; line < LINES; ++line) text += source.russian();
        write_file(QString("%1/doc%2.txt").arg(folder).arg(d), text.toUtf8());
    }
}

// Equal shares of text, CSV, Word, Excel, PDF and RTF documents.
void make_mixed_corpus(const QString& folder, int documents) {
    QDir().mkpath(folder);
    LineSource source;
    for (int d = 0; d < documents; ++d) {
        const QString base = QString("%1/doc%2").arg(folder).arg(d);
        QStringList lines;
        switch (d % 6) {
        case 0:
            for (int i = 0; i < LINES; ++i) lines << source.russian();
            write_file(base + ".txt", lines.join(QString()).toUtf8());
            break;
        case 1:
            for (int i = 0; i < LINES; ++i) lines << source.row();
            write_file(base + ".csv", ("Компания;ИНН;Телефон;Почта\n" + lines.join(QString())).toUtf8());
            break;
        case 2:
            for (int i = 0; i < LINES; ++i) lines << source.russian();
            write_docx(base + ".docx", lines);
            break;
        case 3:
            for (int i = 0; i < LINES; ++i) lines << source.row();
            write_xlsx(base + ".xlsx", lines);
            break;
        case 4: {
            std::vector<QByteArray> latin;
            for (int i = 0; i < LINES; ++i) latin.push_back(source.latin());
            write_file(base + ".pdf", make_pdf(latin, LINES, 9));
            break;
        }
        default:
            for (int i = 0; i < LINES; ++i) lines << source.russian();
            write_rtf(base + ".rtf", lines);
        }
    }
}

void reset_peak() { std::ofstream("/proc/self/clear_refs") << "5"; }

long peak_mib() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6)) / 1024;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

std::unique_ptr<DocumentsMatchesParser> run(UserSettings& settings, ParserOptions options, bool threads,
                                            const char* label) {
    settings.settings()["Мультипроцессинг документов"] = threads;
    reset_peak();
    QElapsedTimer timer;
    timer.start();
    auto parser = std::make_unique<DocumentsMatchesParser>(SearchSettings::of(settings), options);
    const double seconds = timer.nsecsElapsed() / 1e9;
    std::printf("%-30s %6zu docs  %7.2f s  %8.1f docs/s  tables %zu  failed %zu  peak %ld MiB\n", label,
                parser->data().size(), seconds, parser->data().size() / seconds, parser->tables().size(),
                parser->failed_documents().size(), peak_mib());
    std::fflush(stdout);
    return parser;
}

std::unique_ptr<DocumentsMatchesParser> run_folder(UserSettings& settings, const QString& folder, bool threads,
                                                   const char* label) {
    ParserOptions options;
    options.documents_directory_path = folder;
    return run(settings, options, threads, label);
}

// Matching and tables alone over a run's data, best of three.
double matching_seconds(const RunData& data) {
    double best = 1e9;
    const int attempts = qEnvironmentVariableIntValue("BENCH_MATCHING_ATTEMPTS");
    for (int attempt = 0; attempt < std::max(3, attempts); ++attempt) {
        QElapsedTimer timer;
        timer.start();
        const Matches matches = get_matches_from_data(data, {});
        if (attempt == 0) std::printf("  (matches alone %.3f s)\n", timer.nsecsElapsed() / 1e9);
        TableOptions options;
        options.strict = data.size() > 1;
        options.document_count = static_cast<int>(data.size());
        for (const auto& [name, _] : data) options.document_names.push_back(name);
        const Tables tables = get_tables_from_matches(matches, options);
        best = std::min(best, timer.nsecsElapsed() / 1e9);
        if (tables.empty()) std::printf("(no tables)\n");
    }
    return best;
}

// One pass over every value of the run, hashing its text: the floor that memory access sets for any
// matching that looks at each value once.
double reading_seconds(const RunData& data) {
    QElapsedTimer timer;
    timer.start();
    std::size_t sum = 0;
    for (const auto& [document, document_data] : data)
        for (const auto& [type, values] : document_data)
            for (const QString& value : values) sum += qHash(value);
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (sum == 42) std::printf(" ");
    return seconds;
}

// 1.2 GiB of text; the line holding a unique tax number starts just before the 512 MiB mark, so a
// reader that cut blocks by bytes would split it.
void huge_file(UserSettings& settings, const QString& folder) {
    QDir().mkpath(folder);
    const QString path = folder + "/huge.txt";
    constexpr qint64 total = 1288490189;
    constexpr qint64 mark = 512LL * 1024 * 1024;
    const QByteArray marker = "Отдельная строка: ИНН 7736207543 стоит на границе блока.\n";
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) return;
        LineSource source;
        QByteArray block;
        while (block.size() < 8 * 1024 * 1024) block += source.russian().toUtf8();
        qint64 written = 0;
        bool placed = false;
        while (written < total) {
            if (!placed && written + block.size() > mark - 20) {
                const QByteArray head = block.left(static_cast<int>(mark - 20 - written));
                file.write(head);
                file.write(marker);
                written += head.size() + marker.size();
                placed = true;
                continue;
            }
            file.write(block);
            written += block.size();
        }
    }
    settings.settings()["Мультипроцессинг документов"] = false;
    ParserOptions options;
    options.isolated_documents = QStringList{path};
    options.all_objects = true;
    const auto parser = run(settings, options, false, "1.2 GiB text in blocks");
    bool found = false;
    for (const auto& [name, data] : parser->data())
        if (const QStringList* values = data.find("ИНН ЮЛ")) found = found || values->contains("7736207543");
    std::printf("%-30s %s\n", "object across the 512 MiB mark", found ? "found" : "NOT FOUND");
    QFile::remove(path);
}

}  // namespace

int main(int argc, char** argv) {
    int large = 10000;
    bool huge = true;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--no-huge") == 0) huge = false;
        else large = std::atoi(argv[i]);
    }
    QTemporaryDir dir;
    qputenv(ENV_INSTALLATION_PATH, (dir.path() + "/installation.json").toUtf8());
    qputenv(ENV_SETTINGS_PATH, (dir.path() + "/usettings.json").toUtf8());
    log().set_level(qEnvironmentVariableIsSet("BENCH_VERBOSE") ? LogLevel::Info : LogLevel::Error);
    set_name_resources({std::make_shared<NoTags>(), std::make_shared<NameLists>()});
    UserSettings settings(dir.path());
    settings.reset_config();

    make_mixed_corpus(dir.path() + "/mixed", 1000);
    run_folder(settings, dir.path() + "/mixed", false, "mixed 1,000, 1 thread");
    run_folder(settings, dir.path() + "/mixed", true, "mixed 1,000, 2 threads");

    make_text_corpus(dir.path() + "/small", large / 10);
    make_text_corpus(dir.path() + "/large", large);
    run_folder(settings, dir.path() + "/small", false, "text small, 1 thread");
    const auto small = run_folder(settings, dir.path() + "/small", true, "text small, 2 threads");
    const auto big = run_folder(settings, dir.path() + "/large", true, "text large, 2 threads");
    const double small_seconds = matching_seconds(small->data());
    const double big_seconds = matching_seconds(big->data());
    std::printf("matching + tables: %zu docs %.3f s, %zu docs %.3f s, ratio %.1fx for %.0fx the documents\n",
                small->data().size(), small_seconds, big->data().size(), big_seconds, big_seconds / small_seconds,
                double(big->data().size()) / double(small->data().size()));
    const double small_reading = reading_seconds(small->data());
    const double big_reading = reading_seconds(big->data());
    std::printf("one pass over the values:  %.3f s and %.3f s, ratio %.1fx\n", small_reading, big_reading,
                big_reading / small_reading);
    std::fflush(stdout);

    if (huge) huge_file(settings, dir.path() + "/huge");
    return 0;
}
