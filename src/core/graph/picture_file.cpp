/*
 * Stores node pictures as PNG files. Bytes that are already PNG are written unchanged; other
 * formats leptonica can decode are re-encoded to PNG in memory first. The file is written through
 * QSaveFile, so it is replaced only on a full commit. write_node_picture names the file by index
 * in the application's temp folder. Each failure is logged and returned as nullopt.
 */
#include "graph/picture_file.h"

#include "app_shell/logger.h"
#include "app_shell/start_paths.h"

#include <QDir>

#include <QSaveFile>

#include <leptonica/allheaders.h>

namespace korval {

namespace {

// Compares the first eight bytes with the PNG signature.
bool is_png(const QByteArray& bytes) { return bytes.startsWith(QByteArray("\x89PNG\r\n\x1a\n", 8)); }

// Decodes any format leptonica reads (JPEG, BMP, TIFF, GIF, WebP, PNM…) and encodes it as PNG.
std::optional<QByteArray> as_png(const QByteArray& bytes) {
    if (is_png(bytes)) return bytes;
    // pixReadMem detects the format from the content; null means leptonica could not decode it.
    PIX* pix = pixReadMem(reinterpret_cast<const l_uint8*>(bytes.constData()), static_cast<size_t>(bytes.size()));
    if (!pix) return std::nullopt;
    l_uint8* data = nullptr;
    size_t size = 0;
    const bool written = pixWriteMemPng(&data, &size, pix, 0.0f) == 0 && data;
    // The image is freed before the result is checked, so it is released on both paths; the
    // encoded buffer is copied out and then freed with lept_free because leptonica allocated it.
    pixDestroy(&pix);
    if (!written) return std::nullopt;
    QByteArray png(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    lept_free(data);
    return png;
}

}  // namespace

std::optional<QString> write_png_picture(const QByteArray& bytes, const QString& path) {
    if (bytes.isEmpty()) {
        log().error("A node picture without bytes was dropped");
        return std::nullopt;
    }
    const std::optional<QByteArray> png = as_png(bytes);
    if (!png) {
        log().error("A node picture in an unknown format was dropped");
        return std::nullopt;
    }
    QSaveFile file(path);
    // A short write is caught by the size check; without a commit QSaveFile discards its temporary
    // file, and any existing file at the path stays as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(*png) != png->size() || !file.commit()) {
        log().error("Could not write the node picture " + path.toStdString() + ": " + file.errorString().toStdString());
        return std::nullopt;
    }
    return path;
}

std::optional<QString> write_node_picture(const std::vector<std::uint8_t>& bytes, int index) {
    // An empty application temp path falls back to the system temp folder.
    const QString folder = temp_path().isEmpty() ? QDir::tempPath() : temp_path();
    const QByteArray data(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    // Example: index 3 writes "img3.png"; reusing an index overwrites the earlier picture.
    return write_png_picture(data, QDir(folder).filePath(QStringLiteral("img%1.png").arg(index)));
}

}  // namespace korval
