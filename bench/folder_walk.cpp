// The folder walk over a tree of 20,000 files in 400 folders (every tenth file of an ending the
// format filter leaves out), as a search or a folder dropped on a graph lists it.

#include "search/folder_walk.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int FOLDERS = 400;
constexpr int FILES_PER_FOLDER = 50;

class Tree {
public:
    Tree() {
        for (int f = 0; f < FOLDERS; ++f) {
            const QString folder = m_dir.filePath(QString("case%1/part%2").arg(f / 20).arg(f % 20));
            QDir().mkpath(folder);
            for (int i = 0; i < FILES_PER_FOLDER; ++i) {
                QFile file(QDir(folder).filePath(QString("документ %1.%2").arg(i).arg(i % 10 == 0 ? "bin" : "txt")));
                file.open(QIODevice::WriteOnly);
            }
        }
    }
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

void BM_FolderWalk(benchmark::State& state) {
    static const Tree tree;
    const nlohmann::ordered_json formats = {{".txt", true}, {".bin", false}, {"Прочие текстовые форматы", false}};
    std::size_t found = 0;
    for (auto _ : state) {
        found = korval::get_paths_from_directory(tree.path(), formats, true).size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["files"] = static_cast<double>(found);
    state.counters["files/s"] = benchmark::Counter(static_cast<double>(found), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_FolderWalk)->Unit(benchmark::kMillisecond);

}  // namespace
