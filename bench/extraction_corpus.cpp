// Object extraction over a large generated Russian corpus (at least 50 MB of UTF-8): the whole
// default extraction (real analyser and name lists) against a raw scan of the same expressions by
// pcre2grep and in process, and the gain of running blocks of the corpus on two threads.
//
// Runs in registration order; the last entry prints the comparison. Set KORVAL_CORPUS_MB to change
// the corpus size (for profiling a smaller one).

#include "app_shell/logger.h"
#include "app_shell/settings_constants.h"
#include "app_shell/start_paths.h"
#include "common/object_types.h"
#include "common/default_expressions.h"
#include "extraction/name_resources_loader.h"
#include "extraction/regex_dialect.h"
#include "extraction/text_extraction.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>

#include <sys/resource.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <random>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Elapsed steady-clock time in seconds, as a double.
double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// CPU seconds (user + system) of the calling thread, of the whole process, or of the finished
// children. The machine is shared: CPU time is what compares stages, wall time only when it is idle.
double cpu_seconds(int who) {
    // who is RUSAGE_THREAD, RUSAGE_SELF or RUSAGE_CHILDREN. The microseconds are added before
    // dividing, so 1 s 600000 µs user plus 0 s 700000 µs system gives 1 + 1.3 = 2.3 s.
    rusage usage{};
    getrusage(who, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}
long voluntary_switches(int who) {
    rusage usage{};
    getrusage(who, &usage);
    // ru_nvcsw counts the times the CPU was given up while waiting. It is used to show how much
    // the block workers waited.
    return usage.ru_nvcsw;
}

// ---------------------------------------------------------------------------------------------
// The corpus: contracts, letters and registers as they come in, i.e. mostly prose with people in
// several cases (dictionary and unknown surnames), companies, tax and registration numbers,
// phones, e-mails, sites, addresses, dates, accounts, cards and passports.

struct Person {
    // Index 0, 1 and 2 hold the nominative, genitive and dative forms.
    QString surname[3];     // nominative, genitive, dative
    QString name[3];
    QString patronymic[3];
    // Decides which ending table the surname and the patronymic use.
    bool male;
};

// All choices come from a single mt19937, so the same seed gives the same corpus, but only while
// the sequence of pick() calls stays the same. Adding or removing a call changes all the text that
// follows it.
class CorpusWriter {
public:
    explicit CorpusWriter(std::uint32_t seed) : m_random(seed) {}

    QString paragraph() {
        QString p;
        // Three to eight sentences, each followed by a space, with a newline ending the paragraph.
        const int sentences = 3 + pick(6);
        for (int i = 0; i < sentences; ++i) {
            p += sentence();
            p += ' ';
        }
        p += '\n';
        return p;
    }

private:
    // Returns a uniform integer from 0 to n - 1, so n must be at least 1.
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_random); }
    template <typename T, std::size_t N>
    const T& any(const std::array<T, N>& items) { return items[std::size_t(pick(int(N)))]; }

    QString digits(int n) {
        QString s;
        for (int i = 0; i < n; ++i) s += QChar('0' + pick(10));
        return s;
    }
    // A legal-entity tax number whose check digit is right (most of those met in documents are).
    QString legal_itn() {
        static constexpr int weights[] = {2, 4, 10, 3, 5, 9, 4, 6, 8};
        // The first two digits run from 10 to 98, followed by seven random digits. The check digit
        // is the weighted sum of the first nine digits, taken mod 11 and then mod 10. For
        // 123456789 the sum is 279, 279 % 11 = 4, and the result is "1234567894".
        QString s = QString::number(10 + pick(89)) + digits(7);
        int sum = 0;
        for (int i = 0; i < 9; ++i) sum += weights[i] * (s[i].unicode() - '0');
        return s + QChar('0' + sum % 11 % 10);
    }
    QString card() {
        // A 16-digit number starting with 4, completed by the Luhn check digit. Digits at even
        // indexes of the 15-digit prefix are doubled, with 9 taken off when the result is over 9.
        // For 411111111111111 the total is 29, so the last digit is (10 - 9) % 10 = 1.
        QString s = "4" + digits(14);
        int sum = 0;
        for (int i = 0; i < 15; ++i) {
            int d = s[i].unicode() - '0';
            if (i % 2 == 0 && (d *= 2) > 9) d -= 9;
            sum += d;
        }
        return s + QChar('0' + (10 - sum % 10) % 10);
    }
    QString date() {
        const QString day = QString::number(1 + pick(28)).rightJustified(2, '0');
        const QString month = QString::number(1 + pick(12)).rightJustified(2, '0');
        const QString year = QString::number(1950 + pick(50));
        // Day 1 to 28, year 1950 to 1999. One date in four is written year first.
        return pick(4) == 0 ? year + "." + month + "." + day : day + "." + month + "." + year;
    }

    Person person() {
        static const std::array<const char16_t*, 24> known = {
            u"Иванов", u"Петров", u"Сидоров", u"Кузнецов", u"Смирнов", u"Попов", u"Васильев", u"Соколов",
            u"Михайлов", u"Новиков", u"Морозов", u"Волков", u"Лебедев", u"Козлов", u"Степанов", u"Орлов",
            u"Макаров", u"Никитин", u"Захаров", u"Зайцев", u"Борисов", u"Яковлев", u"Романов", u"Фролов"};
        static const std::array<const char16_t*, 16> syllables = {
            u"Пуп", u"Шма", u"Тря", u"Зако", u"Кре", u"Бара", u"Губ", u"Мыш", u"Лапо", u"Ворон",
            u"Кисло", u"Дуб", u"Сквор", u"Жук", u"Пере", u"Труб"};
        static const std::array<const char16_t*, 8> middles = {u"к", u"ч", u"ш", u"нд", u"ль", u"рт", u"шк", u"ст"};
        struct Name {
            const char16_t* forms[3];
            bool male;
        };
        static const std::array<Name, 12> names = {{
            {{u"Иван", u"Ивана", u"Ивану"}, true},        {{u"Сергей", u"Сергея", u"Сергею"}, true},
            {{u"Алексей", u"Алексея", u"Алексею"}, true}, {{u"Дмитрий", u"Дмитрия", u"Дмитрию"}, true},
            {{u"Михаил", u"Михаила", u"Михаилу"}, true},  {{u"Николай", u"Николая", u"Николаю"}, true},
            {{u"Мария", u"Марии", u"Марии"}, false},      {{u"Анна", u"Анны", u"Анне"}, false},
            {{u"Елена", u"Елены", u"Елене"}, false},      {{u"Ольга", u"Ольги", u"Ольге"}, false},
            {{u"Татьяна", u"Татьяны", u"Татьяне"}, false}, {{u"Наталья", u"Натальи", u"Наталье"}, false},
        }};
        static const std::array<const char16_t*, 8> fathers = {u"Иванов", u"Петров", u"Сергеев", u"Алексеев",
                                                               u"Андреев", u"Николаев", u"Михайлов", u"Дмитриев"};
        // The first name also decides the gender of the surname and of the patronymic.
        const Name& name = any(names);
        Person p;
        p.male = name.male;
        for (int c = 0; c < 3; ++c) p.name[c] = QString::fromUtf16(name.forms[c]);
        // One person in three has a surname no dictionary holds; it is read by its ending.
        QString stem;
        int kind = 0;  // 0: -ов/-ев, 1: -ин, 2: -ский
        // An invented surname is a syllable plus a middle. Kind 0 adds "ов", kind 1 adds "ин", and
        // kind 2 adds nothing, because its "ский" comes from the ending tables. "Пуп" + "к" + "ов"
        // gives "Пупков", genitive "Пупкова", and for a woman "Пупкова", "Пупковой".
        if (pick(3) == 0) {
            stem = QString::fromUtf16(any(syllables)) + QString::fromUtf16(any(middles));
            kind = pick(3);
            stem += kind == 0 ? "ов" : kind == 1 ? "ин" : "";
        } else {
            stem = QString::fromUtf16(any(known));
            // Among the dictionary surnames only "Никитин" ends in "ин" and so gets kind 1. Kind 2
            // comes only from invented surnames.
            kind = stem.endsWith("ин") ? 1 : 0;
        }
        // Rows are indexed by kind and columns by case. Kinds 0 and 1 share their endings.
        static const char16_t* const male_endings[3][3] = {{u"", u"а", u"у"}, {u"", u"а", u"у"}, {u"ский", u"ского", u"скому"}};
        static const char16_t* const female_endings[3][3] = {{u"а", u"ой", u"ой"}, {u"а", u"ой", u"ой"}, {u"ская", u"ской", u"ской"}};
        const QString father = QString::fromUtf16(any(fathers));
        for (int c = 0; c < 3; ++c) {
            p.surname[c] = stem + QString::fromUtf16(p.male ? male_endings[kind][c] : female_endings[kind][c]);
            static const char16_t* const patr_male[3] = {u"ич", u"ича", u"ичу"};
            static const char16_t* const patr_female[3] = {u"на", u"ны", u"не"};
            // The patronymic is built on a father's surname-like stem: "Иванов" + "ич" gives
            // "Иванович", and "Иванов" + "на" gives "Ивановна".
            p.patronymic[c] = father + QString::fromUtf16(p.male ? patr_male[c] : patr_female[c]);
        }
        return p;
    }
    QString full_name(int grammatical_case) {
        const Person p = person();
        return p.surname[grammatical_case] + " " + p.name[grammatical_case] + " " + p.patronymic[grammatical_case];
    }
    QString initials_form() {
        const Person p = person();
        const QString i1 = p.name[0].left(1) + ".", i2 = p.patronymic[0].left(1) + ".";
        // Two layouts, equally likely: "Иванов И.И." with no space between the initials, or "И. И.
        // Иванов" with spaces.
        return pick(2) ? p.surname[0] + " " + i1 + i2 : i1 + " " + i2 + " " + p.surname[0];
    }
    QString company() {
        static const std::array<const char16_t*, 16> words = {
            u"Ромашка", u"Вектор", u"Стройинвест", u"Альфа", u"Техносервис", u"Северный ветер", u"Гранит",
            u"Промснаб", u"Лотос", u"Меридиан", u"Интеграл", u"Восток-Логистик", u"Сфера", u"Полюс", u"Атлант", u"Заря"};
        static const std::array<const char16_t*, 5> forms = {u"ООО", u"ЗАО", u"ОАО", u"АО", u"ПАО"};
        // One name in three gets a suffix "-N", with N from 0 to 98.
        const QString name = QString::fromUtf16(any(words)) + (pick(3) == 0 ? "-" + QString::number(pick(99)) : "");
        const QString form = QString::fromUtf16(any(forms));
        switch (pick(3)) {
            case 0: return form + " \"" + name + "\"";
            case 1: return form + " «" + name + "»";
            default: return "«" + name + "» " + form;
        }
    }
    QString email() {
        static const std::array<const char*, 8> users = {"info", "office", "ivanov", "buh", "sales", "a.petrova", "director", "zakaz"};
        static const std::array<const char*, 6> hosts = {"mail.ru", "yandex.ru", "romashka.ru", "vector-group.com", "gmail.com", "stroyinvest.org"};
        // A user, a number from 0 to 99, "@", and a host.
        return QString(any(users)) + QString::number(pick(100)) + "@" + any(hosts);
    }
    QString prose() {
        static const std::array<const char16_t*, 48> words = {
            u"стороны", u"договорились", u"о", u"нижеследующем", u"поставщик", u"обязуется", u"передать",
            u"в", u"собственность", u"покупателя", u"товар", u"а", u"покупатель", u"принять", u"и",
            u"оплатить", u"его", u"на", u"условиях", u"настоящего", u"договора", u"сроки", u"поставки",
            u"определяются", u"спецификацией", u"оплата", u"производится", u"путем", u"перечисления",
            u"денежных", u"средств", u"расчетный", u"счет", u"ответственность", u"за", u"неисполнение",
            u"обязательств", u"несет", u"каждая", u"сторона", u"в", u"соответствии", u"с", u"законодательством",
            u"Российской", u"Федерации", u"Москва", u"Сведения"};
        QString s;
        // Six to nineteen words. Only the first is capitalised, and about one gap in nine is a
        // comma.
        const int n = 6 + pick(14);
        for (int i = 0; i < n; ++i) {
            QString w = QString::fromUtf16(any(words));
            if (i == 0) w[0] = w[0].toUpper();
            if (i) s += (pick(9) == 0 ? ", " : " ");
            s += w;
        }
        return s + ".";
    }

    QString sentence() {
        // Cases 0 to 9 each come up once in twenty; all the remaining values fall to prose, so
        // about half of the sentences carry no object.
        switch (pick(20)) {
            case 0: return company() + " (ИНН " + legal_itn() + ", ОГРН " + digits(13) + ") в лице директора " + full_name(1) + ".";
            case 1: return "Договор № " + QString::number(pick(999)) + " от " + date() + " подписан " + full_name(2) + ".";
            case 2: return "Телефон: +7916" + digits(7) + ", 8(495)" + digits(7) + ", " + digits(3) + "-" + digits(4) + ", e-mail: " + email() + ".";
            case 3: return "Адрес: г. Москва, ул. " + QString::fromUtf16(u"Ленина Садовая Тверская Профсоюзная Мира").split(' ')[pick(5)] + ", д. " + QString::number(1 + pick(120)) + ", кв. " + QString::number(1 + pick(300)) + ".";
            case 4: return "Счет " + digits(20) + " в банке, карта " + card() + ".";
            case 5: return "Паспорт " + digits(4) + " " + digits(6) + " выдан " + date() + ".";
            case 6: return "Подписал " + initials_form() + ", согласовал " + initials_form() + ".";
            case 7: return "Сайт www." + email().section('@', 1) + ", ИНН " + digits(12) + ".";
            case 8: return full_name(0) + ", " + date() + ", проживает по адресу: пр. Мира, д. " + QString::number(1 + pick(99)) + ".";
            // The two person() calls take the surname and the first name from different people.
            case 9: return "Ответственный: " + person().surname[0] + " " + person().name[0] + ", " + company() + ".";
            default: return prose();
        }
    }

    std::mt19937 m_random;
};

// The copy on disk is removed at exit; its name lives outside any object destroyed before that.
char g_corpus_file[1024] = {};

struct Corpus {
    QString text;
    // The blocks joined in order give exactly text.
    std::vector<QString> blocks;  // the text cut at paragraph ends into blocks of about 1 MB
    qint64 utf8_bytes = 0;
    QString path;  // UTF-8 copy for the outside scan
};

// Counts by UTF-16 unit: 1 byte below 0x80, 2 below 0x800, 2 for each half of a surrogate pair (4
// for the pair), and 3 otherwise. "Ив" therefore counts 4.
qint64 utf8_length(const QString& s) {
    qint64 n = 0;
    for (const QChar c : s) n += c.unicode() < 0x80 ? 1 : c.unicode() < 0x800 ? 2 : c.isSurrogate() ? 2 : 3;
    return n;
}

const Corpus& corpus() {
    static const Corpus c = [] {
        Corpus out;
        // KORVAL_CORPUS_MB is taken in MiB (shifted by 20). When it is unset or not positive, the
        // target is 50 MiB.
        const qint64 target = qEnvironmentVariableIntValue("KORVAL_CORPUS_MB") > 0
                                  ? qint64(qEnvironmentVariableIntValue("KORVAL_CORPUS_MB")) << 20
                                  : qint64(50) << 20;
        constexpr qint64 BLOCK_BYTES = 1 << 20;
        CorpusWriter writer(20240521);
        QString block;
        qint64 block_bytes = 0;
        // Paragraphs are added until the total reaches the target, so the corpus runs over it by
        // at most one paragraph. A block is closed as soon as it reaches 1 MiB, and any final
        // partial block is kept.
        while (out.utf8_bytes < target) {
            const QString p = writer.paragraph();
            const qint64 n = utf8_length(p);
            block += p;
            block_bytes += n;
            out.utf8_bytes += n;
            if (block_bytes >= BLOCK_BYTES) {
                out.blocks.push_back(std::move(block));
                block.clear();
                block_bytes = 0;
            }
        }
        if (!block.isEmpty()) out.blocks.push_back(std::move(block));
        // Every UTF-16 unit takes at least one UTF-8 byte, so the byte count is enough to reserve
        // for the joined text.
        out.text.reserve(int(out.utf8_bytes));
        for (const QString& b : out.blocks) out.text += b;
        out.path = QDir::temp().filePath(QStringLiteral("korval_corpus_%1.txt").arg(QCoreApplication::applicationPid()));
        QFile file(out.path);
        if (!file.open(QIODevice::WriteOnly)) std::fprintf(stderr, "cannot write %s\n", qPrintable(out.path));
        file.write(out.text.toUtf8());
        file.close();
        // encodeName gives the path in the local 8-bit encoding, which std::remove expects.
        std::snprintf(g_corpus_file, sizeof g_corpus_file, "%s", QFile::encodeName(out.path).constData());
        std::atexit([] { std::remove(g_corpus_file); });
        return out;
    }();
    return c;
}

// The size in MiB. It is the divisor of every MB/s figure.
double megabytes() { return double(corpus().utf8_bytes) / (1 << 20); }

korval::ExtractionSettings default_settings() {
    korval::ExtractionSettings settings;
    settings.regular_expressions = korval::default_regular_expressions();
    for (const QString& type : korval::fields_names()) settings.default_filter[type] = true;
    // default_groups_tags() is JSON: each group's tag array is turned into a QStringList under the
    // group's name.
    for (const auto& [group, tags] : korval::default_groups_tags().items()) {
        QStringList list;
        for (const auto& tag : tags) list << QString::fromStdString(tag.get<std::string>());
        settings.groups_tags[QString::fromStdString(group)] = list;
    }
    return settings;
}

void install_name_resources() {
    // The static initialiser makes the log level change and the resource load happen only once,
    // even though two benchmarks call this.
    static const bool done = [] {
        korval::log().set_level(korval::LogLevel::Warning);  // the cleaners' timing records would flood the output
        korval::load_name_resources(korval::program_folder());
        return true;
    }();
    (void)done;
}

// The expressions as the engine sees them, each run once over the text.
QStringList expressions() {
    QStringList out;
    // Joins the expression lists of all types into one list, so each expression is run on its own.
    for (const auto& [type, list] : korval::default_regular_expressions()) out += list;
    return out;
}

struct Timing {
    double wall = 0, cpu = 0;
};
struct Results {
    // blocks and blocks_waits are indexed by thread count, so only entries 1 and 2 are used, as
    // registered. Each benchmark fills its own field here, and BM_CorpusSummary reads them all
    // afterwards.
    Timing full, raw_pcre2grep, raw_in_process, blocks[3];
    long blocks_waits[3] = {};
    std::size_t values = 0;
} g_results;

// Reported by CPU time: on a loaded machine wall time says more about the neighbours.
void report(benchmark::State& state, const Timing& t) {
    // Under UseManualTime this value becomes the reported time, so every figure rests on CPU
    // seconds. For example, 50 MiB in 25 CPU seconds shows as 2.0 MB/s cpu.
    state.SetIterationTime(t.cpu);
    state.counters["MB"] = megabytes();
    state.counters["MB/s cpu"] = megabytes() / t.cpu;
    state.counters["wall s"] = t.wall;
}

std::size_t value_count(const korval::DocumentData& data) {
    std::size_t n = 0;
    for (const auto& [type, values] : data) n += std::size_t(values.size());
    return n;
}

void BM_CorpusFullExtraction(benchmark::State& state) {
    install_name_resources();
    const auto settings = default_settings();
    const QString& text = corpus().text;
    for (auto _ : state) {
        const auto start = Clock::now();
        // The extraction is timed by the calling thread's CPU time.
        const double cpu = cpu_seconds(RUSAGE_THREAD);
        const auto data = korval::get_data_from_text(text, settings);
        g_results.full = {seconds_since(start), cpu_seconds(RUSAGE_THREAD) - cpu};
        g_results.values = value_count(data);
        report(state, g_results.full);
    }
    state.counters["values"] = double(g_results.values);
}

void BM_CorpusRawScanPcre2grep(benchmark::State& state) {
    // One pcre2grep process runs per expression over the UTF-8 copy on disk. Wall times are added
    // up per process. The CPU time is the growth of RUSAGE_CHILDREN, which counts only children
    // that have been waited for, as waitForFinished does here.
    const QString program = QStandardPaths::findExecutable("pcre2grep");
    if (program.isEmpty()) {
        state.SkipWithError("pcre2grep not found (package pcre2-utils)");
        return;
    }
    // QProcess wants an application object for its notifications.
    static int argc = 1;
    static char name[] = "bench_extraction_corpus";
    static char* argv[] = {name, nullptr};
    // Static, so the application object and the argc it refers to stay alive for the rest of the
    // run. Later calls do not create a second one.
    static QCoreApplication application(argc, argv);
    const QString path = corpus().path;
    for (auto _ : state) {
        double total = 0;
        const double cpu = cpu_seconds(RUSAGE_CHILDREN);
        for (const QString& expression : expressions()) {
            QProcess process;
            // The matches are thrown away; only the time counts.
            process.setStandardOutputFile(QProcess::nullDevice());
            // (*UCP): Unicode classes, as the engine runs them in process ("-u" alone is UTF-8 only here).
            const QStringList arguments{"-o", "-u", "--", "(*UCP)" + korval::normalize_expression(expression), path};
            const auto start = Clock::now();
            process.start(program, arguments);
            process.waitForFinished(-1);
            total += seconds_since(start);
            // Exit code 1 only means no match was found. A code above 1 is an error and its
            // message is printed.
            if (process.exitCode() > 1)
                std::fprintf(stderr, "pcre2grep failed on %s: %s\n", qPrintable(expression),
                             process.readAllStandardError().constData());
        }
        g_results.raw_pcre2grep = {total, cpu_seconds(RUSAGE_CHILDREN) - cpu};
        report(state, g_results.raw_pcre2grep);
    }
}

void BM_CorpusRawScanInProcess(benchmark::State& state) {
    const QString& text = corpus().text;
    std::vector<QRegularExpression> compiled;
    // Compiled once, before the timed loop. The loop then only counts the matches of each
    // expression in turn.
    for (const QString& e : expressions()) compiled.push_back(korval::compiled_expression(e));
    for (auto _ : state) {
        std::size_t matches = 0;
        const auto start = Clock::now();
        const double cpu = cpu_seconds(RUSAGE_THREAD);
        for (const auto& re : compiled)
            for (auto it = re.globalMatch(text); it.hasNext(); it.next()) ++matches;
        g_results.raw_in_process = {seconds_since(start), cpu_seconds(RUSAGE_THREAD) - cpu};
        benchmark::DoNotOptimize(matches);
        report(state, g_results.raw_in_process);
        state.counters["matches"] = double(matches);
    }
}

// The blocks of the corpus on `threads` workers, each taking the next block when done.
void BM_CorpusBlocks(benchmark::State& state) {
    install_name_resources();
    const auto settings = default_settings();
    const auto& blocks = corpus().blocks;
    const int threads = int(state.range(0));
    for (auto _ : state) {
        // next is shared: each worker's next++ hands out a distinct block index, so every block is
        // taken exactly once. values and waits collect the totals of all workers.
        std::atomic<std::size_t> next{0}, values{0};
        std::atomic<long> waits{0};
        const auto start = Clock::now();
        // RUSAGE_SELF adds up the CPU time of all the process's threads, the workers included.
        const double cpu = cpu_seconds(RUSAGE_SELF);
        std::vector<std::thread> workers;
        for (int t = 0; t < threads; ++t)
            workers.emplace_back([&] {
                const long before = voluntary_switches(RUSAGE_THREAD);
                // A worker stops at the first index past the end. The waits it counts are its own
                // voluntary switches.
                for (std::size_t i; (i = next++) < blocks.size();)
                    values += value_count(korval::get_data_from_text(blocks[i], settings));
                waits += voluntary_switches(RUSAGE_THREAD) - before;
            });
        for (auto& w : workers) w.join();
        // The timing is stored under the thread count, so the summary can divide the 1-thread wall
        // time by the 2-thread one.
        Timing& t = g_results.blocks[threads];
        t = {seconds_since(start), cpu_seconds(RUSAGE_SELF) - cpu};
        g_results.blocks_waits[threads] = waits;
        // Wall time here: the speed-up is what two threads buy.
        state.SetIterationTime(t.wall);
        state.counters["MB/s wall"] = megabytes() / t.wall;
        state.counters["cpu s"] = t.cpu;
        state.counters["waits"] = double(waits);
        state.counters["blocks"] = double(blocks.size());
    }
}

void BM_CorpusSummary(benchmark::State& state) {
    // The loop is empty: this entry runs last in registration order and only reads what the other
    // benchmarks left in g_results.
    for (auto _ : state) {
    }
    const Results& r = g_results;
    const double mb = megabytes();
    double load[3] = {};
    // load[0] holds the load average of the last minute.
    getloadavg(load, 3);
    std::printf("\nCorpus: %.1f MB of UTF-8, %zu blocks; load average %.1f on %u hardware threads\n", mb,
                corpus().blocks.size(), load[0], std::thread::hardware_concurrency());
    std::printf("  %-46s %8s %8s %10s\n", "", "cpu s", "wall s", "MB/s cpu");
    const auto row = [&](const char* what, const Timing& t) {
        std::printf("  %-46s %8.2f %8.2f %10.2f\n", what, t.cpu, t.wall, mb / t.cpu);
    };
    row("full extraction (get_data_from_text)", r.full);
    row("raw scan: pcre2grep -o -u, one run per expr.", r.raw_pcre2grep);
    row("raw scan in process (QRegularExpression)", r.raw_in_process);
    // Ratios of CPU times: a full extraction of 30 s against 20 s for pcre2grep prints 1.50x.
    std::printf("  full / pcre2grep: %.2fx   full / in-process scan: %.2fx   (cpu time; aim <= 1.5x)\n",
                r.full.cpu / r.raw_pcre2grep.cpu, r.full.cpu / r.raw_in_process.cpu);
    // The speed-up is the 1-thread wall time divided by the 2-thread wall time, so 40 s against 21
    // s gives 1.90x.
    std::printf("  blocks on 1 thread: wall %.2f s, cpu %.2f s, %ld waits; on 2 threads: wall %.2f s, cpu %.2f s, "
                "%ld waits\n  speed-up 1 -> 2 threads (wall): %.2fx (aim >= 1.8x; needs an idle machine)\n\n",
                r.blocks[1].wall, r.blocks[1].cpu, r.blocks_waits[1], r.blocks[2].wall, r.blocks[2].cpu,
                r.blocks_waits[2], r.blocks[1].wall / r.blocks[2].wall);
    state.counters["full/pcre2grep"] = r.full.cpu / r.raw_pcre2grep.cpu;
    state.counters["speed-up 2 threads"] = r.blocks[1].wall / r.blocks[2].wall;
}

}  // namespace

// The entries run in this order. Each runs once and reports the time it sets itself.
BENCHMARK(BM_CorpusFullExtraction)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CorpusRawScanPcre2grep)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CorpusRawScanInProcess)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
// Arg(1) and Arg(2) make two runs, which fill blocks[1] and blocks[2].
BENCHMARK(BM_CorpusBlocks)->Arg(1)->Arg(2)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
// Must stay the last registration, so that every other result is in place when it prints.
BENCHMARK(BM_CorpusSummary)->Iterations(1);
