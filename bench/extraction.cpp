// Throughput of object extraction with the default expressions over generated Russian text.

#include "common/object_types.h"
#include "common/default_expressions.h"
#include "extraction/name_resources.h"
#include "extraction/text_extraction.h"

#include <benchmark/benchmark.h>

#include <QStringList>

namespace {

class NoTags : public korval::NameTagger {
public:
    QString tags(const QString&) const override { return {}; }
};

QString make_text(int paragraphs) {
    const QStringList samples = {
        "Договор поставки № 15 от 12.05.2019 заключен между ООО \"Ромашка\" (ИНН 7707083893, ОГРН 1027700132195) ",
        "в лице генерального директора Иванова Ивана Ивановича и Петровым Петром Петровичем. ",
        "Телефон: +7 (916) 123-45-67, 8-495-123-45-67, e-mail: office@romashka.ru, сайт www.romashka.ru. ",
        "Адрес: г. Москва, ул. Ленина, д. 5. Счет 40702810938000012345, карта 4111111111111111. ",
        "Паспорт 4505 123456 выдан 01.02.2005. Подписал Иванов И.И., согласовал И. И. Петров.\n",
    };
    QString text;
    for (int i = 0; i < paragraphs; ++i) text += samples[i % samples.size()];
    return text;
}

void BM_GetDataFromText(benchmark::State& state) {
    korval::set_name_resources({std::make_shared<NoTags>(), std::make_shared<korval::NameLists>()});
    korval::ExtractionSettings settings;
    settings.regular_expressions = korval::default_regular_expressions();
    for (const QString& type : korval::fields_names()) settings.default_filter[type] = true;
    const QString text = make_text(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(korval::get_data_from_text(text, settings));
    state.SetBytesProcessed(state.iterations() * text.toUtf8().size());
}

// Text made to defeat backtracking search: one letter repeated, then an ordinary line. Each
// attempt of an expression such as the site-domain one scans the run to its end; the time must grow
// with the length of the run, not its square.
void BM_LongRunOfOneLetter(benchmark::State& state) {
    korval::set_name_resources({std::make_shared<NoTags>(), std::make_shared<korval::NameLists>()});
    korval::ExtractionSettings settings;
    settings.regular_expressions = korval::default_regular_expressions();
    for (const QString& type : korval::fields_names()) settings.default_filter[type] = true;
    const QString text = QString(int(state.range(0)), QChar(u'а')) + " почта office@romashka.ru, ИНН 7707083893\n";
    for (auto _ : state) benchmark::DoNotOptimize(korval::get_data_from_text(text, settings));
    state.SetBytesProcessed(state.iterations() * state.range(0) * 2);
}

}  // namespace

BENCHMARK(BM_GetDataFromText)->Arg(1000)->Arg(20000)->Arg(80000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LongRunOfOneLetter)->Arg(100 << 10)->Arg(1 << 20)->Arg(5 << 20)->Unit(benchmark::kMillisecond);
