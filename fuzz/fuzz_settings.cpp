// The settings file as the program reads it at every start: the version check with its migrations,
// then the load into memory and the write back.
#include "app_shell/settings_migration.h"
#include "app_shell/start_paths.h"
#include "app_shell/user_settings.h"
#include "fuzz_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <exception>

namespace {
QTemporaryDir* g_dir = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    korval::fuzz::quiet_logging();
    g_dir = new QTemporaryDir;
    qputenv(korval::ENV_INSTALLATION_PATH, g_dir->filePath("installation.json").toUtf8());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString path = g_dir->filePath("usettings.json");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    file.close();
    try {
        korval::UpdateVersionUsettings check(path, g_dir->path());
        korval::UserSettings settings(g_dir->path());
        settings.load(path);
        settings.update_frequencies();
    } catch (const std::exception&) {
        // A refused file is a message at start-up, never a crash.
    }
    QDir(g_dir->filePath("usettings_old_version")).removeRecursively();
    return 0;
}
