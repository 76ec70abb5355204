// The insertion-ordered map the graph keeps its nodes in: inserting, erasing in random order and
// walking in order. Each operation takes a constant number of steps, so the rate per key falls with
// the size only as far as the memory caches make it (compare the rates of the sizes); nothing grows
// with the square.

#include "common/ordered_map.h"

#include <QString>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

std::vector<QString> keys(int count) {
    std::vector<QString> made;
    made.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) made.push_back(QStringLiteral("Иванов Иван %1").arg(i));
    return made;
}

void InsertEraseWalk(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const std::vector<QString> names = keys(count);
    std::vector<QString> shuffled = names;
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
    for (auto _ : state) {
        korval::OrderedMap<QString, int> map;
        for (int i = 0; i < count; ++i) map.insert(names[static_cast<std::size_t>(i)], i);
        // Every other key goes, in random order; the walk then sees the rest in insertion order.
        for (int i = 0; i < count; i += 2) map.erase(shuffled[static_cast<std::size_t>(i)]);
        long sum = 0;
        for (const auto& item : map) sum += item.second;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(InsertEraseWalk)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

void MoveToEnd(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const std::vector<QString> names = keys(count);
    korval::OrderedMap<QString, int> map;
    for (int i = 0; i < count; ++i) map.insert(names[static_cast<std::size_t>(i)], i);
    std::mt19937 random(11);
    std::uniform_int_distribution<int> pick(0, count - 1);
    for (auto _ : state) benchmark::DoNotOptimize(map.move_to_end(names[static_cast<std::size_t>(pick(random))]));
}
BENCHMARK(MoveToEnd)->Arg(10'000)->Arg(1'000'000);

}  // namespace
