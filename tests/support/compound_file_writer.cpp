/*
 * Builds an in-memory Compound File with a fixed layout: a 512-byte header, one FAT sector, one
 * directory sector, then each stream's sectors in order from sector 2 on. Each stream is
 * zero-padded to at least 4096 bytes and to a whole number of sectors, and its FAT entries chain
 * from one sector to the next. Its directory entry is linked to the next stream as a right sibling
 * under the root entry.
 */
#include "support/compound_file_writer.h"

#include <stdexcept>

namespace korval::test {

namespace {

QByteArray le16(std::uint16_t value)
{
    // Low byte first: 0x1234 gives the bytes 0x34, 0x12.
    return QByteArray(1, static_cast<char>(value & 0xFF)) + QByteArray(1, static_cast<char>(value >> 8));
}

QByteArray le32(std::uint32_t value)
{
    return le16(static_cast<std::uint16_t>(value & 0xFFFF)) + le16(static_cast<std::uint16_t>(value >> 16));
}

// Lays out one 128-byte entry: 64 bytes of name, the name length, type and flag bytes, three
// links, 36 zero bytes, then start sector, size and a zero word.
QByteArray directory_entry(const QString& name, std::uint8_t type, std::uint32_t right, std::uint32_t child,
                           std::uint32_t start, std::uint32_t size)
{
    QByteArray entry(reinterpret_cast<const char*>(name.utf16()), name.size() * 2);
    entry.append(QByteArray(64 - entry.size(), '\0'));
    // The byte length counts a terminating null: "Root Entry" has 10 characters, which gives 22;
    // an empty name gives 0.
    entry += le16(name.isEmpty() ? 0 : static_cast<std::uint16_t>((name.size() + 1) * 2));
    entry += QByteArray(1, static_cast<char>(type)) + QByteArray(1, '\1');
    entry += le32(0xFFFFFFFF) + le32(right) + le32(child);
    entry += QByteArray(16 + 4 + 16, '\0');
    entry += le32(start) + le32(size) + le32(0);
    return entry;
}

}  // namespace

QByteArray compound_file_with(const std::vector<std::pair<QString, QByteArray>>& streams)
{
    // The single directory sector holds four 128-byte entries, which leaves room for the root and
    // at most three streams.
    if (streams.empty() || streams.size() > 3)
        throw std::invalid_argument("one to three streams");
    QByteArray data;
    QByteArray fat = le32(0xFFFFFFFD) + le32(0xFFFFFFFE);  // the FAT's own sector, the directory sector
    QByteArray directory;
    std::uint32_t next_sector = 2;
    for (std::size_t i = 0; i < streams.size(); ++i) {
        QByteArray bytes = streams[i].second;
        // A 100-byte stream records size 4096 and takes 8 sectors; a 5000-byte stream records
        // 5000, takes (5000 + 511) / 512 = 10 sectors and is zero-padded to 5120 bytes.
        const auto size = static_cast<std::uint32_t>(std::max<qsizetype>(bytes.size(), 4096));
        const std::uint32_t sectors = (size + 511) / 512;
        bytes.append(QByteArray(static_cast<qsizetype>(sectors) * 512 - bytes.size(), '\0'));
        for (std::uint32_t k = 0; k < sectors; ++k)
            fat += le32(k + 1 < sectors ? next_sector + k + 1 : 0xFFFFFFFE);
        // Stream i is directory entry i + 1, so its right sibling is entry i + 2; the last stream
        // has none.
        const std::uint32_t right = i + 1 < streams.size() ? static_cast<std::uint32_t>(i + 2) : 0xFFFFFFFF;
        directory += directory_entry(streams[i].first, 2, right, 0xFFFFFFFF, next_sector, size);
        data += bytes;
        next_sector += sectors;
    }
    // One sector holds 128 entries; two are already taken, which leaves 126 sectors, or 64512
    // bytes, for all streams together.
    if (fat.size() > 512)
        throw std::invalid_argument("streams too large for one FAT sector");
    while (fat.size() < 512)
        fat += le32(0xFFFFFFFF);
    // The root goes first as entry 0, and its child 1 is the first stream.
    directory = directory_entry(QStringLiteral("Root Entry"), 5, 0xFFFFFFFF, 1, 0xFFFFFFFE, 0) + directory;
    while (directory.size() < 512)
        directory += directory_entry(QString(), 0, 0xFFFFFFFF, 0xFFFFFFFF, 0, 0);

    QByteArray header = QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(16, '\0');
    header += le16(0x3E) + le16(3) + le16(0xFFFE) + le16(9) + le16(6) + QByteArray(6, '\0');
    header += le32(0) + le32(1) + le32(1) + le32(0) + le32(4096) + le32(0xFFFFFFFE) + le32(0) + le32(0xFFFFFFFE)
        + le32(0);
    header += le32(0);  // the FAT is sector 0
    while (header.size() < 512)
        header += le32(0xFFFFFFFF);
    return header + fat + directory + data;
}

}  // namespace korval::test
