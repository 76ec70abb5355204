// Reading a settings file whose history of objects holds 10,000 to 300,000 keys: the start-up
// version check and the settings load both read the whole file.

#include "app_shell/installation.h"
#include "app_shell/settings_file.h"
#include "app_shell/settings_migration.h"
#include "app_shell/start_paths.h"
#include "app_shell/user_settings.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <string>

namespace {

using nlohmann::ordered_json;

// Builds the JSON as one string: `keys` objects named with their index, so every key differs, with
// counts cycling from 0 to 6; with keys = 3 the objects hold counts 0, 1 and 2.
QString write_history_file(const QTemporaryDir& dir, int keys) {
    std::string text = "{\"version\": \"1.30\", \"settings\": {}, \"objects\": {";
    for (int i = 0; i < keys; ++i) {
        if (i) text += ", ";
        text += "\"ФИО Иванов Иван " + std::to_string(i) + "\": {\"count\": " + std::to_string(i % 7) + "}";
    }
    text += "}}";
    const QString path = dir.filePath("usettings.json");
    korval::write_file_atomically(path, text);
    return path;
}

void BM_ReadSettingsHistory(benchmark::State& state) {
    QTemporaryDir dir;
    qputenv(korval::ENV_INSTALLATION_PATH, dir.filePath("installation.json").toUtf8());
    const QString path = write_history_file(dir, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // Both the version check and a fresh settings object are built on every iteration, so each
        // iteration times two full reads of the file, while writing the file stays outside the
        // loop.
        korval::UpdateVersionUsettings check(path, dir.path());
        korval::UserSettings settings(dir.path());
        settings.load(path);
        benchmark::DoNotOptimize(settings.settings().size());
    }
    // Items are keys, so the reported rate is keys read per second and the three sizes compare
    // directly.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReadSettingsHistory)->Arg(10'000)->Arg(60'000)->Arg(300'000)->Unit(benchmark::kMillisecond);

}  // namespace
