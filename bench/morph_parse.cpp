// Morphological analysis speed: readings per second for dictionary words, personal names and
// unknown surnames read by their ending, and the cost of loading the dictionary.

#include <benchmark/benchmark.h>

#include <QString>
#include <vector>

#include "extraction/morph/morph_analyzer.h"

namespace {

// Converts UTF-16 literals to QStrings; each benchmark keeps its list static, so the conversion
// runs once, outside the timing.
std::vector<QString> words(std::initializer_list<const char16_t*> list) {
    std::vector<QString> out;
    for (const char16_t* w : list) out.push_back(QString::fromUtf16(w));
    return out;
}

// Takes the shared analyzer before the timed loop, so loading the dictionary is not measured here;
// readings accumulates over all iterations.
void run(benchmark::State& state, const std::vector<QString>& list) {
    const auto& analyzer = korval::MorphAnalyzer::instance();
    std::size_t readings = 0;
    for (auto _ : state) {
        for (const auto& w : list) {
            auto parses = analyzer.parse(w);
            readings += parses.size();
            benchmark::DoNotOptimize(parses);
        }
    }
    state.SetItemsProcessed(std::int64_t(state.iterations() * list.size()));
    // The average is over every parse: for example, 10 words over 1,000 iterations with 23,000
    // readings gives 2.3.
    state.counters["readings/word"] = double(readings) / double(state.iterations() * list.size());
}

void BM_ParseDictionaryWords(benchmark::State& state) {
    static const auto list = words({u"стол", u"стали", u"договора", u"поставки", u"общества", u"ответственностью",
                                    u"ограниченной", u"директору", u"елка", u"сообщение"});
    run(state, list);
}
BENCHMARK(BM_ParseDictionaryWords);

void BM_ParsePersonalNames(benchmark::State& state) {
    static const auto list = words({u"Иванову", u"Ивану", u"Ивановичу", u"Марии", u"Ивановне", u"Петровой",
                                    u"Кузнецовой", u"Сергеевичем", u"Александра", u"Шпаковскому"});
    run(state, list);
}
BENCHMARK(BM_ParsePersonalNames);

void BM_ParseUnknownSurnames(benchmark::State& state) {
    static const auto list = words({u"Пупкиной", u"Шмаковскому", u"Абырвалгову", u"Гвоздецкой", u"Тряпичкиным",
                                    u"Закорючкиной", u"Пересвистову", u"Крендельковой"});
    run(state, list);
}
BENCHMARK(BM_ParseUnknownSurnames);

void BM_LoadDictionary(benchmark::State& state) {
    const QString folder = korval::MorphAnalyzer::data_folder();
    for (auto _ : state) {
        // A fresh analyzer per iteration; its destruction at the end of the loop body falls inside
        // the timing too.
        korval::MorphAnalyzer analyzer(folder);
        benchmark::DoNotOptimize(&analyzer);
    }
}
BENCHMARK(BM_LoadDictionary)->Unit(benchmark::kMillisecond);

}  // namespace
