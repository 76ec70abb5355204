/*
 * Helpers shared by the fuzz targets. quiet_logging lowers the program logger to Critical and
 * quiets the image library. input_file and package_file write each run's input to one scratch file
 * per extension, inside a temporary folder created once per process, so each run overwrites the
 * previous input. read_workbook runs both workbook readers over such a file. Any failure to create
 * or write the scratch file aborts the process, because no run could go on without it.
 */
#include "fuzz_support.h"

#include "app_shell/logger.h"
#include "documents/document_error.h"
#include "documents/image_decoding.h"
#include "documents/office/express_reading.h"
#include "documents/office/workbook_text.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <zip.h>

#include <cstdlib>
#include <memory>

namespace korval::fuzz {

void quiet_logging()
{
    Logger::program().set_level(LogLevel::Critical);
    quiet_image_library();
}

namespace {

// The lambda runs once, on the first call, and the folder lives until exit. /dev/shm is used when
// it exists, so the writes made on each run stay in memory. An invalid folder aborts the process.
QString scratch_path(const char* extension)
{
    // Memory-backed when available: every run writes the input once.
    static const std::unique_ptr<QTemporaryDir> dir = [] {
        const QString base = QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
        auto made = std::make_unique<QTemporaryDir>(base + QStringLiteral("/korval-fuzz-XXXXXX"));
        if (!made->isValid())
            std::abort();
        return made;
    }();
    return dir->filePath(QStringLiteral("input") + QLatin1String(extension));
}

}  // namespace

QString input_file(const std::uint8_t* data, std::size_t size, const char* extension)
{
    const QString path = scratch_path(extension);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    file.close();
    return path;
}

QString package_file(const ZipParts& parts, const char* extension)
{
    const QString path = scratch_path(extension);
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        std::abort();
    for (const auto& [name, data] : parts) {
        // A freep of 0 leaves the buffers owned by parts; libzip reads them only at zip_close,
        // which still runs inside this function.
        zip_source_t* source = zip_source_buffer(archive, data.constData(), static_cast<zip_uint64_t>(data.size()), 0);
        // A null source is turned into -1, so both kinds of failure reach the same abort;
        // ZIP_FL_OVERWRITE lets a repeated part name replace the earlier one.
        const zip_int64_t index = source ? zip_file_add(archive, name, source, ZIP_FL_OVERWRITE) : -1;
        if (index < 0)
            std::abort();
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
    }
    if (zip_close(archive) != 0)
        std::abort();
    return path;
}

void read_workbook(const QString& path, std::size_t size)
{
    TextOptions options;
    // The input size picks the option variants: size 6 removes repeated delimiters and passes
    // true, size 9 passes true only, and size 7 passes neither.
    options.remove_repeated_delimiters = size % 2 == 0;
    try {
        workbook_text(path, options, size % 3 == 0);
    } catch (const DocumentError&) {
    }
    // Logs and gives an empty result on a damaged workbook, never throws.
    ExpressTypes types;
    // Every non-empty type counts as known, so express reading follows every typed entry it meets.
    types.is_known_type = [](const QString& type) { return !type.isEmpty(); };
    document_express_reading(path, types, options);
}

}  // namespace korval::fuzz
