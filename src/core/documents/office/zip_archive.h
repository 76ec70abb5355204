#pragma once
// Read-only access to the parts of a ZIP package (.xlsx, .docx). Every read is capped, so a
// small archive that inflates to gigabytes stops with a DocumentError instead of eating memory.

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

struct zip;
struct zip_file;

namespace korval {

class ZipArchive {
public:
    // Throws DocumentError when the file cannot be opened or is not a ZIP archive.
    explicit ZipArchive(const QString& path);
    // An archive held in memory (a decrypted package); `name` only names it in messages.
    ZipArchive(QByteArray data, const QString& name);
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    bool contains(const QString& name) const;
    // The names of the parts, in the order of the archive's directory.
    QStringList names() const;
    // The whole part; throws when it is missing or inflates beyond max_size bytes.
    QByteArray read(const QString& name, std::int64_t max_size) const;
    // A sequential device over the inflating part, for streaming parsers; throws when missing.
    // Reading past max_size bytes fails the device (the parser then sees a premature end).
    std::unique_ptr<QIODevice> open(const QString& name, std::int64_t max_size) const;

private:
    zip* m_zip = nullptr;
    QString m_path;
    QByteArray m_data;  // the bytes of an archive held in memory
};

// Streams one archive part. A read past the cap sets the error string and reports failure.
class ZipEntryDevice final : public QIODevice {
public:
    ZipEntryDevice(zip_file* file, std::int64_t max_size);
    ~ZipEntryDevice() override;
    bool isSequential() const override { return true; }
    bool over_limit() const { return m_over_limit; }
    // The inflated bytes read so far.
    std::int64_t total() const { return m_total; }

protected:
    qint64 readData(char* data, qint64 max_length) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    zip_file* m_file;
    std::int64_t m_max_size;
    std::int64_t m_total = 0;
    bool m_over_limit = false;
};

}  // namespace korval
