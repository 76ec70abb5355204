/*
 * Reads little-endian values and strings from a BIFF record payload, with the start of each
 * appended CONTINUE payload kept in m_boundaries. Every read goes through need or seek, so running
 * past the data throws DocumentError. unicode_string alone consults the boundaries, to read a
 * fresh option byte where characters run on into the next payload; decode_rk turns a packed RK
 * number into a double.
 */
#include "documents/office/biff_data.h"

#include "documents/document_error.h"

#include <QTextCodec>

#include <algorithm>
#include <cstring>

namespace korval {

// Recording the old size before appending keeps m_boundaries in rising order, which the binary
// search in next_boundary relies on.
void BiffData::append_continue(const QByteArray& data) {
    m_boundaries.push_back(m_data.size());
    m_data.append(data);
}

void BiffData::need(qsizetype bytes) const {
    // Negative counts are rejected too, so a length read from damaged data can never move the
    // cursor backwards.
    if (bytes < 0 || m_position + bytes > m_data.size()) throw DocumentError("workbook record is truncated");
}

std::uint8_t BiffData::u8() {
    need(1);
    return static_cast<std::uint8_t>(m_data.at(m_position++));
}

std::uint16_t BiffData::u16() {
    need(2);
    const auto* p = reinterpret_cast<const unsigned char*>(m_data.constData() + m_position);
    m_position += 2;
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t BiffData::u32() {
    const std::uint32_t low = u16();
    return low | (static_cast<std::uint32_t>(u16()) << 16);
}

double BiffData::f64() {
    need(8);
    std::uint64_t bits = 0;
    for (int i = 7; i >= 0; --i) bits = (bits << 8) | static_cast<unsigned char>(m_data.at(m_position + i));
    m_position += 8;
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

void BiffData::skip(qsizetype bytes) {
    need(bytes);
    m_position += bytes;
}

void BiffData::seek(qsizetype position) {
    if (position < 0 || position > m_data.size()) throw DocumentError("workbook record is truncated");
    m_position = position;
}

qsizetype BiffData::next_boundary() const {
    // This is the first boundary at or after the cursor. A cursor sitting exactly on a boundary
    // gets that same boundary, so no characters fit before it.
    const auto found = std::lower_bound(m_boundaries.begin(), m_boundaries.end(), m_position);
    return found == m_boundaries.end() ? m_data.size() : *found;
}

QString BiffData::unicode_string(int length_bytes) {
    qsizetype remaining = length_bytes == 1 ? u8() : u16();
    std::uint8_t options = u8();
    const std::uint16_t runs = (options & 0x08) ? u16() : 0;
    const std::uint32_t phonetic = (options & 0x04) ? u32() : 0;
    QString text;
    text.reserve(static_cast<int>(std::min<qsizetype>(remaining, m_data.size())));
    for (;;) {
        const qsizetype char_size = (options & 0x01) ? 2 : 1;
        const qsizetype boundary = next_boundary();
        // Example: 5 two-byte characters with 6 bytes left before the boundary fit 3. The cursor
        // moves 6 bytes, and 2 characters remain for the next payload.
        const qsizetype fit = std::min(remaining, (boundary - m_position) / char_size);
        const auto* p = reinterpret_cast<const unsigned char*>(m_data.constData() + m_position);
        for (qsizetype i = 0; i < fit; ++i)
            text += QChar(char_size == 2 ? static_cast<char16_t>(p[2 * i] | (p[2 * i + 1] << 8)) : char16_t{p[i]});
        m_position += fit * char_size;
        remaining -= fit;
        if (remaining == 0) break;
        // The characters go on in the next CONTINUE record, which opens with its own option byte.
        if (m_position != boundary || m_position >= m_data.size())
            throw DocumentError("workbook string is truncated");
        options = u8();
    }
    skip(static_cast<qsizetype>(runs) * 4);
    skip(static_cast<qsizetype>(phonetic));
    return text;
}

QString BiffData::byte_string(int length_bytes, QTextCodec* codec) {
    const qsizetype length = length_bytes == 1 ? u8() : u16();
    need(length);
    const QByteArray bytes = m_data.mid(m_position, length);
    m_position += length;
    return codec ? codec->toUnicode(bytes) : QString::fromLatin1(bytes);
}

double decode_rk(std::uint32_t rk) {
    double value;
    if (rk & 0x02) {
        // Bit 1 set means the upper 30 bits are a signed integer, shifted arithmetically. Bit 0
        // then divides by 100: rk 0x193 gives 403 >> 2 = 100, then 1.0.
        value = static_cast<double>(static_cast<std::int32_t>(rk) >> 2);
    } else {
        const std::uint64_t bits = static_cast<std::uint64_t>(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&value, &bits, sizeof value);
    }
    return (rk & 0x01) ? value / 100.0 : value;
}

}  // namespace korval
