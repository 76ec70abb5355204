#include "biff_builder.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace korval::test {

void BiffBuilder::record(std::uint16_t id, const QByteArray& payload) {
    m_stream += u16(id) + u16(static_cast<std::uint16_t>(payload.size())) + payload;
}

void BiffBuilder::patch_u32(qsizetype offset, std::uint32_t value) {
    m_stream.replace(offset, 4, u32(value));
}

QByteArray u16(std::uint16_t value) {
    return QByteArray(1, static_cast<char>(value & 0xFF)) + QByteArray(1, static_cast<char>(value >> 8));
}

QByteArray u32(std::uint32_t value) {
    return u16(static_cast<std::uint16_t>(value & 0xFFFF)) + u16(static_cast<std::uint16_t>(value >> 16));
}

QByteArray f64(double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return u32(static_cast<std::uint32_t>(bits)) + u32(static_cast<std::uint32_t>(bits >> 32));
}

QByteArray utf16(const QString& text) {
    QByteArray result;
    for (const QChar c : text) result += u16(c.unicode());
    return result;
}

QByteArray cell_head(std::uint16_t row, std::uint16_t column, std::uint16_t xf) {
    return u16(row) + u16(column) + u16(xf);
}

QByteArray compound_file(const QString& stream_name, QByteArray stream) {
    return compound_file({{stream_name, std::move(stream)}});
}

QByteArray compound_file(const std::vector<std::pair<QString, QByteArray>>& streams) {
    if (streams.empty() || streams.size() > 3) throw std::runtime_error("one to three test streams");
    // Sector 0 holds the FAT, sector 1 the directory, the streams follow one after another.
    QByteArray data;
    QByteArray fat = u32(0xFFFFFFFD) + u32(0xFFFFFFFE);
    std::vector<std::pair<std::uint32_t, std::uint32_t>> placed;  // start sector, size
    for (const auto& [name, bytes] : streams) {
        QByteArray stream = bytes;
        const std::uint32_t stream_size = static_cast<std::uint32_t>(std::max<qsizetype>(stream.size(), 4096));
        const std::uint32_t sectors = (stream_size + 511) / 512;
        const std::uint32_t start = static_cast<std::uint32_t>(fat.size() / 4);
        if (start + sectors > 128) throw std::runtime_error("test streams too large");
        stream.append(QByteArray(static_cast<qsizetype>(sectors * 512) - stream.size(), '\0'));
        for (std::uint32_t i = 0; i < sectors; ++i) fat += u32(i + 1 < sectors ? start + i + 1 : 0xFFFFFFFE);
        placed.emplace_back(start, stream_size);
        data += stream;
    }
    while (fat.size() < 512) fat += u32(0xFFFFFFFF);

    QByteArray header = QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(16, '\0');
    header += u16(0x3E) + u16(3) + u16(0xFFFE) + u16(9) + u16(6) + QByteArray(6, '\0');
    header += u32(0) + u32(1) + u32(1) + u32(0) + u32(4096) + u32(0xFFFFFFFE) + u32(0) + u32(0xFFFFFFFE) + u32(0);
    header += u32(0);  // the FAT is sector 0
    while (header.size() < 512) header += u32(0xFFFFFFFF);

    const auto entry = [](const QString& name, std::uint8_t type, std::uint32_t right, std::uint32_t child,
                          std::uint32_t start, std::uint32_t size) {
        QByteArray e = utf16(name);
        e.append(QByteArray(64 - e.size(), '\0'));
        e += u16(name.isEmpty() ? 0 : static_cast<std::uint16_t>((name.size() + 1) * 2));
        e += QByteArray(1, static_cast<char>(type)) + QByteArray(1, '\1');
        e += u32(0xFFFFFFFF) + u32(right) + u32(child);
        e += QByteArray(16 + 4 + 16, '\0');
        e += u32(start) + u32(size) + u32(0);
        return e;
    };
    // The root's children hang as a chain of right siblings.
    QByteArray directory = entry("Root Entry", 5, 0xFFFFFFFF, 1, 0xFFFFFFFE, 0);
    for (size_t i = 0; i < streams.size(); ++i)
        directory += entry(streams[i].first, 2, i + 1 < streams.size() ? static_cast<std::uint32_t>(i + 2) : 0xFFFFFFFF,
                           0xFFFFFFFF, placed[i].first, placed[i].second);
    while (directory.size() < 512) directory += entry(QString(), 0, 0xFFFFFFFF, 0xFFFFFFFF, 0, 0);
    return header + fat + directory + data;
}

}  // namespace korval::test
