#pragma once
// The Compound File (OLE2) container of legacy Office documents: a small file system of sectors,
// with a FAT, a mini-FAT for short streams and a directory tree. Read-only and bounds-checked:
// a damaged or truncated container gives a DocumentError, never a read outside the data.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

namespace korval {

class CompoundFile {
public:
    // Throws DocumentError when the bytes are not a compound file or its tables are damaged.
    explicit CompoundFile(QByteArray data);

    // The stream of that name among the root storage's children (case-insensitive), if any.
    bool has_stream(const QString& name) const;
    // Throws DocumentError when missing or damaged.
    QByteArray stream(const QString& name) const;

private:
    struct Entry {
        QString name;
        int type = 0;
        std::uint32_t left = 0, right = 0, child = 0;
        std::uint32_t start = 0;
        std::uint64_t size = 0;
    };

    QByteArray sector(std::uint32_t id) const;
    QByteArray chain(std::uint32_t start, const std::vector<std::uint32_t>& table, std::uint64_t size,
                     bool mini) const;
    const Entry* find_root_child(const QString& name) const;

    QByteArray m_data;
    std::uint32_t m_sector_size = 512;
    std::uint32_t m_mini_sector_size = 64;
    std::uint32_t m_mini_cutoff = 4096;
    std::vector<std::uint32_t> m_fat;
    std::vector<std::uint32_t> m_mini_fat;
    std::vector<Entry> m_entries;
    QByteArray m_mini_stream;
};

}  // namespace korval
