#include "fuzz_support.h"

#include "app_shell/logger.h"
#include "documents/image_decoding.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

namespace korval::fuzz {

void quiet_logging()
{
    Logger::program().set_level(LogLevel::Critical);
    quiet_image_library();
}

QString input_file(const std::uint8_t* data, std::size_t size, const char* extension)
{
    // Memory-backed when available: every run writes the input once.
    static const std::unique_ptr<QTemporaryDir> dir = [] {
        const QString base = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
        auto made = std::make_unique<QTemporaryDir>(base + QStringLiteral("/korval-fuzz-XXXXXX"));
        if (!made->isValid())
            std::abort();
        return made;
    }();
    const QString path = dir->filePath(QStringLiteral("input") + QLatin1String(extension));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    file.close();
    return path;
}

}  // namespace korval::fuzz
