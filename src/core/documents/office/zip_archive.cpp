/*
 * Reads a ZIP package through libzip, from a file or from bytes in memory, without writing to it.
 * open returns a ZipEntryDevice that inflates a part as it is read and counts the bytes, failing
 * once the count passes the cap. read drains such a device into one array and turns its failure
 * into a DocumentError. Devices read through the archive's handle, so the archive must outlive
 * them.
 */
#include "documents/office/zip_archive.h"

#include "documents/document_error.h"

#include <QFile>

#include <zip.h>

namespace korval {

ZipArchive::ZipArchive(const QString& path) : m_path(path) {
    int error_code = 0;
    // libzip reports the failure as a numeric code only, which is turned into text below.
    m_zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error_code);
    if (!m_zip) {
        zip_error_t error;
        zip_error_init_with_code(&error, error_code);
        const std::string reason = zip_error_strerror(&error);
        zip_error_fini(&error);
        throw DocumentError("not a readable ZIP archive: " + reason);
    }
}

// m_data is kept in the object because the buffer source does not own it, so the bytes must live
// as long as the archive.
ZipArchive::ZipArchive(QByteArray data, const QString& name) : m_path(name), m_data(std::move(data)) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(m_data.constData(), static_cast<zip_uint64_t>(m_data.size()), 0, &error);
    if (source) {
        m_zip = zip_open_from_source(source, ZIP_RDONLY, &error);
        // When opening fails, the source stays with the caller and must be freed here.
        if (!m_zip) zip_source_free(source);
    }
    if (!m_zip) {
        const std::string reason = zip_error_strerror(&error);
        zip_error_fini(&error);
        throw DocumentError("not a readable ZIP archive: " + reason);
    }
    zip_error_fini(&error);
}

ZipArchive::~ZipArchive() {
    // Discard, not close: the archive is read-only, so there is nothing to write.
    if (m_zip) zip_discard(m_zip);
}

bool ZipArchive::contains(const QString& name) const {
    return zip_name_locate(m_zip, name.toUtf8().constData(), 0) >= 0;
}

QStringList ZipArchive::names() const {
    QStringList result;
    const zip_int64_t count = zip_get_num_entries(m_zip, 0);
    // Entries whose name libzip cannot give are left out.
    for (zip_int64_t i = 0; i < count; ++i)
        if (const char* name = zip_get_name(m_zip, static_cast<zip_uint64_t>(i), 0))
            result.append(QString::fromUtf8(name));
    return result;
}

std::unique_ptr<QIODevice> ZipArchive::open(const QString& name, std::int64_t max_size) const {
    zip_file_t* file = zip_fopen(m_zip, name.toUtf8().constData(), 0);
    if (!file) throw DocumentError("archive part is missing or unreadable: " + name.toStdString());
    auto device = std::make_unique<ZipEntryDevice>(file, max_size);
    // The device is handed back already open. Unbuffered keeps Qt from reading ahead of what the
    // parser asks for.
    device->open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    return device;
}

QByteArray ZipArchive::read(const QString& name, std::int64_t max_size) const {
    auto device = open(name, max_size);
    auto* entry = static_cast<ZipEntryDevice*>(device.get());
    QByteArray result;
    char buffer[65536];
    for (;;) {
        const qint64 n = entry->read(buffer, sizeof buffer);
        // A negative count is either the cap (over_limit) or a libzip read error, and the two get
        // different messages.
        if (n < 0) {
            if (entry->over_limit())
                throw DocumentError("archive part is too large: " + name.toStdString());
            throw DocumentError("archive part is damaged: " + name.toStdString());
        }
        if (n == 0) break;
        result.append(buffer, static_cast<int>(n));
    }
    return result;
}

ZipEntryDevice::ZipEntryDevice(zip_file* file, std::int64_t max_size) : m_file(file), m_max_size(max_size) {}

ZipEntryDevice::~ZipEntryDevice() {
    if (m_file) zip_fclose(m_file);
}

qint64 ZipEntryDevice::readData(char* data, qint64 max_length) {
    // Once over the cap, every later read fails too, so a parser cannot go on past it.
    if (m_over_limit) return -1;
    const zip_int64_t n = zip_fread(m_file, data, static_cast<zip_uint64_t>(max_length));
    if (n < 0) {
        setErrorString(QString::fromUtf8(zip_file_strerror(m_file)));
        return -1;
    }
    m_total += n;
    // The chunk that crosses the cap is refused whole. With a cap of 100 and 64-byte reads, the
    // second read brings the total to 128 and returns -1, and its 64 bytes are never delivered.
    if (m_total > m_max_size) {
        m_over_limit = true;
        setErrorString(QStringLiteral("archive part exceeds the size limit"));
        return -1;
    }
    return n;
}

}  // namespace korval
