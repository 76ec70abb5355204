// The process-wide analyser and the choice of its dictionary folder.

#include <atomic>
#include <mutex>
#include <stdexcept>

#include <QDir>
#include <QFileInfo>

#include "app_shell/start_paths.h"
#include "extraction/morph/morph_analyzer.h"
#include "extraction/morph/morph_data_error.h"
#include "extraction/morph/morph_dictionary.h"

namespace korval {

namespace {

std::mutex g_folder_mutex;
QString g_folder;  // set by set_data_folder
std::atomic<bool> g_loaded{false};

bool holds_dictionary(const QString& folder) {
    return !folder.isEmpty() && QFileInfo(QDir(folder).filePath(MorphDictionary::MARKER_FILE)).isFile();
}

}  // namespace

void MorphAnalyzer::set_data_folder(const QString& folder) {
    std::lock_guard lock(g_folder_mutex);
    if (g_loaded.load())
        throw std::logic_error("the morphology dictionary is already loaded; its folder can no longer change");
    g_folder = folder;
}

QString MorphAnalyzer::data_folder() {
    {
        std::lock_guard lock(g_folder_mutex);
        // A folder given explicitly is used as given: a wrong one must fail, not fall back.
        if (!g_folder.isEmpty()) return g_folder;
    }
    const QString from_env = qEnvironmentVariable(ENV_MORPH_DATA);
    if (!from_env.isEmpty()) return from_env;

    QStringList candidates{QDir(program_folder()).filePath(QStringLiteral("data/morph"))};
    for (const QString& folder : candidates)
        if (holds_dictionary(folder)) return folder;
    QStringList shown;
    for (const QString& folder : candidates) shown << QDir::toNativeSeparators(folder);
    throw MorphDataError("Не найдены словари морфологического анализатора (файл " +
                         std::string(MorphDictionary::MARKER_FILE) + ") ни в одной из папок: " +
                         shown.join(QStringLiteral(", ")).toStdString() + ".");
}

const MorphAnalyzer& MorphAnalyzer::instance() {
    // A throwing constructor leaves the static uninitialised, so the next call tries again.
    static const MorphAnalyzer analyzer(data_folder());
    g_loaded.store(true);
    return analyzer;
}

}  // namespace korval
