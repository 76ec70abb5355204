/*
 * Provides little-endian byte encoders and a builder that appends BIFF records to one stream, for
 * tests that need binary spreadsheet input. Records go in with their id and length, fields known
 * only later are patched in place, and finished streams are wrapped in a compound file.
 */
#include "biff_builder.h"

#include "support/compound_file_writer.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace korval::test {

// Each record is a 2-byte id, a 2-byte payload length, then the payload. The length is cut to 16
// bits, so payloads must stay under 65536 bytes.
void BiffBuilder::record(std::uint16_t id, const QByteArray& payload) {
    m_stream += u16(id) + u16(static_cast<std::uint16_t>(payload.size())) + payload;
}

// Overwrites four bytes at an absolute stream offset, for values known only after later records
// are written.
void BiffBuilder::patch_u32(qsizetype offset, std::uint32_t value) {
    m_stream.replace(offset, 4, u32(value));
}

// Low byte first: 0x1234 becomes the bytes 34 12.
QByteArray u16(std::uint16_t value) {
    return QByteArray(1, static_cast<char>(value & 0xFF)) + QByteArray(1, static_cast<char>(value >> 8));
}

// Low half first, giving four bytes with the least significant first.
QByteArray u32(std::uint32_t value) {
    return u16(static_cast<std::uint16_t>(value & 0xFFFF)) + u16(static_cast<std::uint16_t>(value >> 16));
}

// Copies the double's bit pattern and writes it as eight little-endian bytes.
QByteArray f64(double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return u32(static_cast<std::uint32_t>(bits)) + u32(static_cast<std::uint32_t>(bits >> 32));
}

// Writes each UTF-16 code unit as two bytes, with no length or terminator.
QByteArray utf16(const QString& text) {
    QByteArray result;
    for (const QChar c : text) result += u16(c.unicode());
    return result;
}

// Six bytes: row, column and xf, in that order.
QByteArray cell_head(std::uint16_t row, std::uint16_t column, std::uint16_t xf) {
    return u16(row) + u16(column) + u16(xf);
}

// Single-stream form of the overload below.
QByteArray compound_file(const QString& stream_name, QByteArray stream) {
    return compound_file({{stream_name, std::move(stream)}});
}

QByteArray compound_file(const std::vector<std::pair<QString, QByteArray>>& streams) {
    return compound_file_with(streams);
}

}  // namespace korval::test
