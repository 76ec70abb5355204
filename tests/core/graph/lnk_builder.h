#pragma once
// Windows shell links built byte by byte for the tests.

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace korval::test {

inline void put16(QByteArray& out, std::uint16_t value) {
    out.append(static_cast<char>(value & 0xFF));
    out.append(static_cast<char>(value >> 8));
}
inline void put32(QByteArray& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}
inline void put_counted(QByteArray& out, const QString& text) {
    put16(out, static_cast<std::uint16_t>(text.size()));
    for (const QChar c : text) put16(out, c.unicode());
}

// A Unicode link with an ID list, link information (local base path "C:\Base\" + suffix "x.txt"),
// the relative path and the working directory.
inline QByteArray shell_link_bytes(const QString& relative, const QString& working) {
    QByteArray out;
    put32(out, 0x4C);
    const unsigned char clsid[16] = {0x01, 0x14, 0x02, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46};
    out.append(reinterpret_cast<const char*>(clsid), 16);
    std::uint32_t flags = 0x1 | 0x2 | 0x80;
    if (!relative.isEmpty()) flags |= 0x8;
    if (!working.isEmpty()) flags |= 0x10;
    put32(out, flags);
    out.append(QByteArray(76 - out.size(), '\0'));  // attributes, times, size, icon, show, hot key, reserved

    put16(out, 6);  // ID list: one item of 4 bytes and the terminator
    put16(out, 4);
    put16(out, 0xABCD);
    put16(out, 0);

    const QByteArray base("C:\\Base\\", 9);  // with its terminating zero
    const QByteArray suffix("x.txt", 6);
    const std::uint32_t header = 0x1C;
    const std::uint32_t volume_offset = header;
    const QByteArray volume(16, '\0');
    const std::uint32_t base_offset = volume_offset + static_cast<std::uint32_t>(volume.size());
    const std::uint32_t suffix_offset = base_offset + static_cast<std::uint32_t>(base.size());
    const std::uint32_t size = suffix_offset + static_cast<std::uint32_t>(suffix.size());
    put32(out, size);
    put32(out, header);
    put32(out, 0x1);  // VolumeIDAndLocalBasePath
    put32(out, volume_offset);
    put32(out, base_offset);
    put32(out, 0);  // no network relative link
    put32(out, suffix_offset);
    out.append(volume).append(base).append(suffix);

    if (!relative.isEmpty()) put_counted(out, relative);
    if (!working.isEmpty()) put_counted(out, working);
    return out;
}

}  // namespace korval::test
