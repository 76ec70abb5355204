#include "documents/office/word_binary.h"

#include <vector>

#include "documents/code_page_guess.h"
#include "documents/document_error.h"
#include "documents/office/compound_file.h"
#include "documents/single_byte_tables.h"

namespace korval {

namespace {

constexpr std::uint16_t WORD_IDENT = 0xA5EC;
constexpr std::uint16_t FIRST_WORD97_FIB = 0x00C1;  // earlier ones are Word 6 and Word 95
constexpr std::uint16_t COMPLEX = 0x0004;
constexpr std::uint16_t ENCRYPTED = 0x0100;
constexpr std::uint16_t TABLE_STREAM_1 = 0x0200;
constexpr std::uint16_t OBFUSCATED = 0x8000;
// Word 97 and later stop the piece table at this many pieces; a larger count is a damaged table.
constexpr std::uint32_t MAX_PIECES = 1u << 20;

std::uint16_t u16(const QByteArray& data, qsizetype offset)
{
    if (offset < 0 || offset + 2 > data.size())
        throw DocumentError("Word document is truncated");
    const auto* p = reinterpret_cast<const unsigned char*>(data.constData() + offset);
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t u32(const QByteArray& data, qsizetype offset)
{
    return u16(data, offset) | (static_cast<std::uint32_t>(u16(data, offset + 2)) << 16);
}

// Languages whose documents keep their 8-bit text in Windows-1251.
bool cyrillic_language(std::uint16_t lid)
{
    switch (lid & 0x03FF) {  // the primary language, whatever the region
    case 0x19:  // Russian
    case 0x22:  // Ukrainian
    case 0x23:  // Belarusian
    case 0x02:  // Bulgarian
    case 0x2F:  // Macedonian
    case 0x3F:  // Kazakh
    case 0x40:  // Kyrgyz
    case 0x44:  // Tatar
    case 0x50:  // Mongolian
        return true;
    default:
        return lid == 0x0C1A || lid == 0x1C1A;  // Serbian and Bosnian in Cyrillic
    }
}

struct Piece {
    std::uint32_t cp_start = 0;
    std::uint32_t cp_end = 0;
    qsizetype offset = 0;  // in the document stream
    bool eight_bit = false;
};

// The piece table (PlcPcd) of a Clx: property runs (0x01) first, then the pieces (0x02).
std::vector<Piece> pieces_of_clx(const QByteArray& clx, bool word6)
{
    qsizetype at = 0;
    while (at < clx.size() && clx.at(at) == 0x01)
        at += 3 + u16(clx, at + 1);
    if (at >= clx.size() || clx.at(at) != 0x02)
        throw DocumentError("Word document has no piece table");
    const std::uint32_t length = u32(clx, at + 1);
    at += 5;
    if (length < 4 || (length - 4) % 12 != 0 || length > static_cast<std::uint64_t>(clx.size() - at))
        throw DocumentError("Word document piece table is damaged");
    const std::uint32_t count = (length - 4) / 12;
    if (count > MAX_PIECES)
        throw DocumentError("Word document piece table is damaged");
    std::vector<Piece> pieces;
    pieces.reserve(count);
    const qsizetype descriptors = at + 4 * (static_cast<qsizetype>(count) + 1);
    for (std::uint32_t i = 0; i < count; ++i) {
        Piece piece;
        piece.cp_start = u32(clx, at + 4 * i);
        piece.cp_end = u32(clx, at + 4 * (i + 1));
        const std::uint32_t fc = u32(clx, descriptors + 8 * i + 2);
        if (word6) {
            piece.offset = fc;  // Word 6 and 95 text is 8-bit throughout
            piece.eight_bit = true;
        } else if (fc & 0x40000000u) {
            piece.offset = (fc & 0x3FFFFFFFu) / 2;
            piece.eight_bit = true;
        } else {
            piece.offset = fc;
        }
        if (piece.cp_end < piece.cp_start)
            throw DocumentError("Word document piece table is damaged");
        pieces.push_back(piece);
    }
    return pieces;
}

// Characters of the text stream as they stand: 8-bit bytes still undecoded, kept apart from UTF-16.
struct RawText {
    std::vector<char16_t> units;  // UTF-16 units, or the bytes of 8-bit pieces as they are
    std::vector<bool> eight_bit;
    QByteArray eight_bit_bytes;  // the 8-bit pieces together, to choose their code page
};

void append_piece(RawText& raw, const QByteArray& stream, const Piece& piece, std::uint32_t from, std::uint32_t to)
{
    const std::uint64_t count = to - from;
    const std::uint64_t width = piece.eight_bit ? 1 : 2;
    const std::uint64_t start = static_cast<std::uint64_t>(piece.offset) + (from - piece.cp_start) * width;
    if (start + count * width > static_cast<std::uint64_t>(stream.size()))
        throw DocumentError("Word document text lies outside its stream");
    const auto* bytes = reinterpret_cast<const unsigned char*>(stream.constData() + start);
    for (std::uint64_t i = 0; i < count; ++i) {
        if (piece.eight_bit) {
            raw.units.push_back(bytes[i]);
            raw.eight_bit.push_back(true);
            raw.eight_bit_bytes.append(static_cast<char>(bytes[i]));
        } else {
            raw.units.push_back(static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8)));
            raw.eight_bit.push_back(false);
        }
    }
}

// Word's marks in the text: paragraphs, cells, fields and anchors of pictures and notes.
QString plain_text(const RawText& raw, const char16_t* eight_bit_table)
{
    QString text;
    text.reserve(static_cast<qsizetype>(raw.units.size()));
    // Inside a field its instruction (before the separator) is hidden; the result is text.
    std::vector<bool> in_instruction;
    for (std::size_t i = 0; i < raw.units.size(); ++i) {
        char16_t unit = raw.units[i];
        if (raw.eight_bit[i] && unit >= 0x80)
            unit = eight_bit_table[unit - 0x80] ? eight_bit_table[unit - 0x80] : u'\uFFFD';
        switch (unit) {
        case 0x13:
            in_instruction.push_back(true);
            continue;
        case 0x14:
            if (!in_instruction.empty())
                in_instruction.back() = false;
            continue;
        case 0x15:
            if (!in_instruction.empty())
                in_instruction.pop_back();
            continue;
        default:
            break;
        }
        if (!in_instruction.empty() && in_instruction.back())
            continue;
        switch (unit) {
        case 0x0D:
        case 0x0B:
        case 0x0C:
            text.append(QLatin1Char('\n'));
            break;
        case 0x07:
            // A cell ends with one mark, a table row with a second one right after its last cell's.
            text.append(i > 0 && raw.units[i - 1] == 0x07 ? QLatin1Char('\n') : QLatin1Char('\t'));
            break;
        case 0x09:
            text.append(QLatin1Char('\t'));
            break;
        case 0x1E:
            text.append(QLatin1Char('-'));  // non-breaking hyphen
            break;
        default:
            // Other marks below 0x20 anchor pictures, notes and separators; 0x1F is an optional hyphen.
            if (unit >= 0x20)
                text.append(QChar(unit));
        }
    }
    return text;
}

}  // namespace

bool is_word_compound_file(const QByteArray& file)
{
    try {
        return CompoundFile(file).has_stream(QStringLiteral("WordDocument"));
    } catch (const DocumentError&) {
        return false;
    }
}

QString word_binary_text(const QByteArray& file)
{
    const CompoundFile container(file);
    if (!container.has_stream(QStringLiteral("WordDocument")))
        throw DocumentError("compound file holds no Word document");
    const QByteArray stream = container.stream(QStringLiteral("WordDocument"));
    const std::uint16_t ident = u16(stream, 0);
    const std::uint16_t version = u16(stream, 2);
    // Word 6 and 95 mark their documents 0xA5DC; converters of their time wrote 0xA699.
    if (ident != WORD_IDENT && !(version < FIRST_WORD97_FIB && (ident == 0xA5DC || ident == 0xA699)))
        throw DocumentError("Word document information block is damaged");
    const std::uint16_t lid = u16(stream, 6);
    const std::uint16_t flags = u16(stream, 0x0A);
    if (flags & (ENCRYPTED | OBFUSCATED))
        throw DocumentError("Word document is encrypted (protected by a password); its text cannot be read");
    std::vector<Piece> pieces;
    std::uint64_t wanted = 0;  // characters of all stories
    if (version < FIRST_WORD97_FIB) {
        // Word 6 and 95 saved in full hold all their text as one 8-bit run from fcMin to fcMac; saved
        // fast, they keep a piece table in the document stream itself.
        if (flags & COMPLEX) {
            const std::uint32_t clx_offset = u32(stream, 0x160);
            const std::uint32_t clx_length = u32(stream, 0x164);
            if (static_cast<std::uint64_t>(clx_offset) + clx_length > static_cast<std::uint64_t>(stream.size()))
                throw DocumentError("Word document piece table lies outside its stream");
            pieces = pieces_of_clx(stream.mid(clx_offset, clx_length), true);
            // The stories: main text, footnotes, headers, (macros left out), comments, endnotes, text boxes.
            bool sub_stories = false;
            for (const qsizetype offset : {0x34, 0x38, 0x3C, 0x44, 0x48, 0x4C, 0x50}) {
                const std::uint32_t length = u32(stream, offset);
                wanted += length;
                sub_stories = sub_stories || (offset != 0x34 && length > 0);
            }
            if (sub_stories)
                ++wanted;
        } else {
        const std::uint32_t start = u32(stream, 0x18);
        const std::uint32_t end = u32(stream, 0x1C);
        if (end < start || end > static_cast<std::uint64_t>(stream.size()))
            throw DocumentError("Word document information block is damaged");
        wanted = end - start;
        pieces.push_back({0, static_cast<std::uint32_t>(wanted), static_cast<qsizetype>(start), true});
        }
    } else {
        // The lengths of the stories, in characters, in the order they follow each other; the last
        // story ends with one more paragraph mark when there are stories after the main one.
        bool sub_stories = false;
        for (const qsizetype offset : {0x4C, 0x50, 0x54, 0x5C, 0x60, 0x64, 0x68}) {
            const std::uint32_t length = u32(stream, offset);
            wanted += length;
            sub_stories = sub_stories || (offset != 0x4C && length > 0);
        }
        if (sub_stories)
            ++wanted;
        if (wanted > static_cast<std::uint64_t>(stream.size()))
            throw DocumentError("Word document information block is damaged");
        const QString table_name = (flags & TABLE_STREAM_1) ? QStringLiteral("1Table") : QStringLiteral("0Table");
        if (!container.has_stream(table_name))
            throw DocumentError("Word document has no table stream");
        const QByteArray table = container.stream(table_name);
        const std::uint32_t clx_offset = u32(stream, 0x1A2);
        const std::uint32_t clx_length = u32(stream, 0x1A6);
        if (static_cast<std::uint64_t>(clx_offset) + clx_length > static_cast<std::uint64_t>(table.size()))
            throw DocumentError("Word document piece table lies outside its stream");
        pieces = pieces_of_clx(table.mid(clx_offset, clx_length), false);
    }

    RawText raw;
    for (const Piece& piece : pieces) {
        if (piece.cp_start >= wanted)
            break;
        const std::uint32_t to = static_cast<std::uint32_t>(std::min<std::uint64_t>(piece.cp_end, wanted));
        append_piece(raw, stream, piece, piece.cp_start, to);
    }
    // 8-bit text is in the code page of the document's language; a language that names none leaves the
    // choice between Western and Cyrillic to the letters.
    const unsigned code_page = cyrillic_language(lid)
        ? 1251
        : guess_single_byte_code_page(raw.eight_bit_bytes.constData(), raw.eight_bit_bytes.size(), {1252, 1251});
    return plain_text(raw, single_byte_table(code_page ? code_page : 1252));
}

}  // namespace korval
