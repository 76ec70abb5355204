/*
 * Assembles a legacy Word binary in memory. build() starts with a 0x800-byte block of zeros with a
 * few fields set, appends the pieces' bytes after it, builds the character-position list and the
 * piece descriptors, and wraps the result in a compound file. The chained setters only record
 * choices, so they may come in any order before build(). fast_saved implies word95, and word95
 * makes build() throw std::invalid_argument if any piece is UTF-16.
 */
#include "support/word_document_builder.h"

#include <stdexcept>

#include "support/compound_file_writer.h"

namespace korval::test {

namespace {

// Writes little-endian, low byte first; the offset must already lie inside data.
void put16(QByteArray& data, qsizetype offset, std::uint16_t value)
{
    data[static_cast<int>(offset)] = static_cast<char>(value & 0xFF);
    data[static_cast<int>(offset + 1)] = static_cast<char>(value >> 8);
}

void put32(QByteArray& data, qsizetype offset, std::uint32_t value)
{
    put16(data, offset, static_cast<std::uint16_t>(value & 0xFFFF));
    put16(data, offset + 2, static_cast<std::uint16_t>(value >> 16));
}

QByteArray le32(std::uint32_t value)
{
    QByteArray bytes(4, '\0');
    put32(bytes, 0, value);
    return bytes;
}

constexpr qsizetype TEXT_START = 0x800;  // the text follows the information block

}  // namespace

WordDocumentBuilder& WordDocumentBuilder::eight_bit(const QByteArray& bytes)
{
    // In 8-bit text one byte is one character.
    m_pieces.push_back({bytes, true, static_cast<std::uint32_t>(bytes.size())});
    return *this;
}

WordDocumentBuilder& WordDocumentBuilder::unicode(const QString& text)
{
    // Two bytes per UTF-16 code unit, each counted as one character, so "ab" gives 4 bytes and 2
    // characters.
    m_pieces.push_back({QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2), false,
                        static_cast<std::uint32_t>(text.size())});
    return *this;
}

WordDocumentBuilder& WordDocumentBuilder::language(std::uint16_t lid)
{
    m_lid = lid;
    return *this;
}

WordDocumentBuilder& WordDocumentBuilder::stories(std::uint32_t footnotes, std::uint32_t headers)
{
    m_footnotes = footnotes;
    m_headers = headers;
    return *this;
}

WordDocumentBuilder& WordDocumentBuilder::encrypted()
{
    m_encrypted = true;
    return *this;
}

WordDocumentBuilder& WordDocumentBuilder::word95()
{
    m_word95 = true;
    return *this;
}

WordDocumentBuilder& WordDocumentBuilder::fast_saved()
{
    m_word95 = true;
    m_fast_saved = true;
    return *this;
}

QByteArray WordDocumentBuilder::build() const
{
    std::uint32_t characters = 0;
    for (const Piece& piece : m_pieces)
        characters += piece.characters;
    // With more stories than the main one the text ends with one more paragraph mark, not counted.
    const bool sub_stories = m_footnotes + m_headers > 0;
    // For example, pieces of 10 characters with stories(3, 0) give a main story of 10 − 3 − 1 = 6.
    // The pieces must hold at least footnotes + headers + 1 characters when any sub-story is set.
    const std::uint32_t main = characters - m_footnotes - m_headers - (sub_stories ? 1 : 0);

    QByteArray document(TEXT_START, '\0');
    put16(document, 0x00, m_word95 ? 0xA5DC : 0xA5EC);  // Word 6 and 95 have their own mark
    put16(document, 0x02, m_word95 ? 0x0068 : 0x00C1);
    put16(document, 0x06, m_lid);
    std::uint16_t flags = m_word95 ? 0 : 0x0200;  // the table stream is "1Table"
    if (m_encrypted)
        flags |= 0x0100;
    put16(document, 0x0A, flags);
    put16(document, 0x20, 14);  // csw
    put16(document, 0x3E, 22);  // cslw
    put32(document, 0x4C, main);
    put32(document, 0x50, m_footnotes);
    put32(document, 0x54, m_headers);
    put16(document, 0x98, 93);  // cbRgFcLcb

    QByteArray cps;
    QByteArray descriptors;
    std::uint32_t cp = 0;
    for (const Piece& piece : m_pieces) {
        if (m_word95 && !piece.eight_bit)
            throw std::invalid_argument("Word 95 text is 8-bit");
        const auto offset = static_cast<std::uint32_t>(document.size());
        cps += le32(cp);
        cp += piece.characters;
        // An 8-bit piece stores twice its offset with bit 0x40000000 set, and a UTF-16 piece
        // stores the offset itself. A first 8-bit piece at 0x800 gives 0x40001000.
        descriptors += QByteArray(2, '\0') + le32(piece.eight_bit ? (offset * 2) | 0x40000000u : offset)
            + QByteArray(2, '\0');
        document += piece.bytes;
    }
    // The list ends with the total, so n pieces give n + 1 positions.
    cps += le32(cp);
    if (m_fast_saved) {
        // The same pieces again, last to first, and a piece table pointing at them in order.
        QByteArray word6_descriptors;
        for (size_t i = m_pieces.size(); i-- > 0;) {
            const auto offset = static_cast<std::uint32_t>(document.size());
            document += m_pieces[i].bytes;
            // Walking backwards while prepending puts the descriptors back in piece order, each
            // one pointing at its second copy.
            word6_descriptors.prepend(QByteArray(2, '\0') + le32(offset) + QByteArray(2, '\0'));
        }
        const QByteArray clx = QByteArray(1, '\x02') + le32(static_cast<std::uint32_t>(cps.size() + word6_descriptors.size()))
            + cps + word6_descriptors;
        // The first copies become 'X' filler, so only the piece table leads to the real text.
        // Counting bytes by characters holds because Word 95 pieces are 8-bit.
        document.replace(TEXT_START, static_cast<int>(characters), QByteArray(static_cast<int>(characters), 'X'));
        // The flags word is overwritten here, so an encrypted() choice does not survive in a
        // fast-saved document.
        put16(document, 0x0A, 0x0004);  // fComplex
        put32(document, 0x34, characters);  // ccpText
        // This size is taken before the append, so it is the offset where the table starts.
        put32(document, 0x160, static_cast<std::uint32_t>(document.size()));
        put32(document, 0x164, static_cast<std::uint32_t>(clx.size()));
        document += clx;
        return compound_file_with({{QStringLiteral("WordDocument"), document}});
    }
    if (m_word95) {
        put32(document, 0x18, TEXT_START);  // fcMin
        // The text run ends at the end of the stream, because nothing follows the pieces.
        put32(document, 0x1C, static_cast<std::uint32_t>(document.size()));
        return compound_file_with({{QStringLiteral("WordDocument"), document}});
    }
    // A property run before the pieces, as Word writes one.
    const QByteArray clx = QByteArray("\x01\x02\x00\xAA\xBB", 5) + QByteArray(1, '\x02')
        + le32(static_cast<std::uint32_t>(cps.size() + descriptors.size())) + cps + descriptors;
    QByteArray table(16, '\0');  // something before the piece table, so its offset counts
    put32(document, 0x1A2, static_cast<std::uint32_t>(table.size()));
    put32(document, 0x1A6, static_cast<std::uint32_t>(clx.size()));
    table += clx;
    return compound_file_with({{QStringLiteral("WordDocument"), document}, {QStringLiteral("1Table"), table}});
}

}  // namespace korval::test
