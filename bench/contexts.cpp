// Contexts of many values in one long document, and the comparison of contexts across places.

#include "extraction/recorded_forms.h"
#include "search/context_comparison.h"
#include "search/contexts.h"

#include <benchmark/benchmark.h>

#include <QStringList>

#include <random>

namespace {

// A document of `lines` lines and the document data of `values` full names found in it, each also
// recorded with the two texts it was made from.
struct Document {
    QStringList lines;
    korval::DocumentData data;
    korval::RecordedForms forms;
};

// Builds each (lines, values) document only once and keeps it in a function-level map, so every
// run of the benchmark reuses the same data. A cached entry is recognised by its non-empty line
// list. The fixed seed 5 makes every build produce the same lines.
const Document& document(int lines, int values) {
    static std::map<std::pair<int, int>, Document> made;
    auto& d = made[{lines, values}];
    if (!d.lines.isEmpty()) return d;
    std::mt19937 random(5);
    QStringList names;
    for (int v = 0; v < values; ++v) {
        const QString name = QString("Фамилия%1 Имя%2 Отчество%3").arg(v).arg(v % 37).arg(v % 11);
        names << name;
        // Each name is recorded with two texts: a variant with different endings on all three
        // words, and the name itself. For v = 40 the variant reads "Фамилии40 Имени3 Отчества7".
        d.forms.add(name, QString("Фамилии%1 Имени%2 Отчества%3").arg(v).arg(v % 37).arg(v % 11));
        d.forms.add(name, name);
    }
    d.data["ФИО"] = names;
    for (int l = 0; l < lines; ++l) {
        QString line = "Договор поставки заключен между сторонами в лице генерального директора ";
        // About one line in four (random() % 4 == 0) gets a recorded form of a randomly chosen
        // name, placed between the fixed prefix and the fixed suffix. The other lines carry no
        // value at all.
        if (random() % 4 == 0) line += d.forms.forms(names[int(random() % unsigned(values))]).front();
        d.lines << line + " на условиях настоящего договора, оплата в течение десяти дней.";
    }
    return d;
}

void BM_TextContexts(benchmark::State& state) {
    const Document& d = document(int(state.range(0)), int(state.range(1)));
    for (auto _ : state)
        benchmark::DoNotOptimize(korval::get_text_contexts(d.data, d.lines, korval::ContextLimits{}, &d.forms));
    // Reports the product of the two sizes. With the registered 20000 lines and 500 values it is
    // 10,000,000.
    state.counters["values x lines"] = double(state.range(0) * state.range(1));
}

void BM_CompareContexts(benchmark::State& state) {
    std::vector<korval::ContextRow> rows;
    const QStringList words = {"договор", "поставки", "оплата", "акт", "сверки", "Москва", "счет", "товар", "услуги",
                               "доверенность", "реестр", "поставщик", "покупатель", "e-mail", "директор"};
    std::mt19937 random(9);
    // Builds state.range(0) rows (300 as registered), each with four cells of 30 random words. A
    // comma follows words w = 0, 7, 14, 21 and 28, where w % 7 is zero, and a space follows every
    // other word.
    for (int r = 0; r < state.range(0); ++r) {
        korval::ContextRow row;
        row.value = QString("Значение%1").arg(r);
        for (int c = 0; c < 4; ++c) {
            QString cell;
            for (int w = 0; w < 30; ++w) cell += words[int(random() % unsigned(words.size()))] + (w % 7 ? " " : ", ");
            row.cells.push_back(cell);
        }
        rows.push_back(std::move(row));
    }
    // The rows are built before the timed loop, so only compare_contexts is measured. The 4 passed
    // to it is the same count as the cells built per row.
    for (auto _ : state) benchmark::DoNotOptimize(korval::compare_contexts(rows, 4));
}

}  // namespace

BENCHMARK(BM_TextContexts)->Args({20000, 500})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompareContexts)->Arg(300)->Unit(benchmark::kMillisecond);
