/*
 * Decodes text bytes strictly under UTF-8, a table-driven single-byte code page or, on Windows,
 * any other system code page, and chooses the encoding of a document. Every name first becomes a
 * code page number through code_page_of, and decode_code_page dispatches on that number, so all
 * entry points share one notion of validity. decode_with_chain tries UTF-8, then lets the
 * letter-based guess choose among the table-driven pages, and only then walks the order from
 * available_encodings. encoding_detect reads just the first 256 bytes and asks first_line_decodes
 * about each candidate in turn, while text_block_end picks split points so separately decoded
 * blocks do not cut a line or a UTF-8 sequence.
 */
#include "documents/encodings.h"

#include <cstring>

#include <QFile>

#include "documents/code_page_guess.h"
#include "documents/document_error.h"
#include "documents/single_byte_tables.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace korval {

namespace {

// Characters of the first line that first_line_decodes checks; at up to four bytes each this is
// why encoding_detect reads 256 bytes.
constexpr int FIRST_LINE_CHARACTERS = 50;
// The Windows number for UTF-8, used as the internal tag for UTF-8 on every platform.
constexpr unsigned UTF8_CODE_PAGE = 65001;

// The code page an encoding name stands for; 0 for an unknown name.
unsigned code_page_of(const QString& encoding)
{
    // Surrounding spaces and case are ignored, so "ANSI", " Utf-8 " and "CP866" are all
    // recognised.
    const QString name = encoding.trimmed().toLower();
    if (name == QLatin1String("utf-8") || name == QLatin1String("utf8"))
        return UTF8_CODE_PAGE;
    if (name == QLatin1String("1251") || name == QLatin1String("cp1251") || name == QLatin1String("windows-1251"))
        return 1251;
    if (name == QLatin1String("cp1252") || name == QLatin1String("1252") || name == QLatin1String("windows-1252"))
        return 1252;
    if (name == QLatin1String("866") || name == QLatin1String("cp866"))
        return 866;
    // Resolved on each call: GetACP() on Windows, 1251 elsewhere.
    if (name == QLatin1String("ansi"))
        return system_ansi_code_page();
    // Zero makes decode_code_page and first_line_decodes reject the name.
    return 0;
}

// Length of the well-formed UTF-8 sequence at data[i], 0 when it is malformed or cut off. Overlong
// forms, surrogates and code points above U+10FFFF are malformed.
inline int utf8_sequence_length(const unsigned char* data, qsizetype size, qsizetype i)
{
    const unsigned char lead = data[i];
    if (lead < 0x80)
        return 1;
    int length;
    // The defaults accept any continuation byte; only the leads below narrow them.
    unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
    // 0xC0 and 0xC1 are left out because they could only encode code points below 0x80, an
    // overlong form.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // After 0xE0 the second byte must be at least 0xA0, ruling out overlong three-byte forms;
        // after 0xED at most 0x9F, ruling out the surrogates U+D800 to U+DFFF.
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        // After 0xF0 the second byte must be at least 0x90, ruling out overlong four-byte forms;
        // after 0xF4 at most 0x8F, which stops at U+10FFFF.
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        // Stray continuation bytes 0x80 to 0xBF and the leads 0xF5 to 0xFF start no sequence.
        return 0;
    }
    // A sequence running past the end counts as malformed, so a truncated last character fails the
    // whole buffer.
    if (i + length > size)
        return 0;
    // The second byte is held to the per-lead range; later bytes only need the 10xxxxxx pattern.
    if (data[i + 1] < low || data[i + 1] > high)
        return 0;
    for (int k = 2; k < length; ++k)
        if ((data[i + k] & 0xC0) != 0x80)
            return 0;
    return length;
}

bool valid_utf8(const unsigned char* data, qsizetype size)
{
    qsizetype i = 0;
    while (i < size) {
        // Runs of ASCII are the common case: check eight bytes at a time.
        while (i + 8 <= size) {
            quint64 block;
            // memcpy avoids an unaligned load; the mask tests the high bit of all eight bytes at
            // once, and any set bit hands that block to the byte-by-byte path from its first byte.
            std::memcpy(&block, data + i, 8);
            if (block & 0x8080808080808080ULL)
                break;
            i += 8;
        }
        // Needed because the fast loop may consume the whole buffer, and utf8_sequence_length must
        // not read data[size].
        if (i >= size)
            break;
        const int length = utf8_sequence_length(data, size, i);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

bool has_utf8_bom(const char* data, qsizetype size)
{
    return size >= 3 && static_cast<unsigned char>(data[0]) == 0xEF && static_cast<unsigned char>(data[1]) == 0xBB
        && static_cast<unsigned char>(data[2]) == 0xBF;
}

std::optional<QString> decode_utf8(const char* data, qsizetype size)
{
    // The mark is dropped before validation, so only the text reaches QString.
    if (has_utf8_bom(data, size)) {
        data += 3;
        size -= 3;
    }
    if (!valid_utf8(reinterpret_cast<const unsigned char*>(data), size))
        return std::nullopt;
    return QString::fromUtf8(data, static_cast<int>(size));
}

// `high` holds one UTF-16 unit for each byte 0x80 to 0xFF; a zero entry marks a byte the code page
// leaves undefined, and it fails the whole decode instead of producing a replacement character.
std::optional<QString> decode_single_byte(const char* data, qsizetype size, const char16_t* high)
{
    // Each byte yields exactly one UTF-16 unit, so the string is sized up front and filled in
    // place.
    QString text(static_cast<int>(size), Qt::Uninitialized);
    QChar* out = text.data();
    for (qsizetype i = 0; i < size; ++i) {
        const unsigned char byte = static_cast<unsigned char>(data[i]);
        // Bytes below 0x80 are taken as ASCII without consulting the table.
        if (byte < 0x80) {
            out[i] = QChar(byte);
            continue;
        }
        const char16_t unit = high[byte - 0x80];
        if (unit == 0)
            return std::nullopt;
        out[i] = QChar(unit);
    }
    return text;
}

#ifdef _WIN32
// Any other ANSI code page a Windows system may use (East Asian ones among them).
std::optional<QString> decode_with_windows(const char* data, qsizetype size, unsigned code_page)
{
    // Answered here because MultiByteToWideChar returns 0 for empty input, which would read as
    // failure.
    if (size == 0)
        return QString();
    // This first call only measures the UTF-16 length; MB_ERR_INVALID_CHARS makes an undefined
    // sequence return 0 instead of a substitute, which keeps decoding strict.
    const int length = MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, data, static_cast<int>(size), nullptr, 0);
    if (length <= 0)
        return std::nullopt;
    QString text(length, Qt::Uninitialized);
    // The second call fills the string sized by the first.
    MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, data, static_cast<int>(size),
                        reinterpret_cast<wchar_t*>(text.data()), length);
    return text;
}
#endif

// UTF-8 first, then any page with a table, and Windows only after that; elsewhere a page without a
// table cannot be decoded.
std::optional<QString> decode_code_page(const char* data, qsizetype size, unsigned code_page)
{
    if (code_page == UTF8_CODE_PAGE)
        return decode_utf8(data, size);
    if (const char16_t* table = single_byte_table(code_page))
        return decode_single_byte(data, size, table);
#ifdef _WIN32
    if (code_page != 0)
        return decode_with_windows(data, size, code_page);
#endif
    return std::nullopt;
}

}  // namespace

unsigned system_ansi_code_page()
{
#ifdef _WIN32
    return GetACP();
#else
    return 1251;
#endif
}

// A forced encoding is returned as given even when code_page_of does not know it; decoding under
// it then fails rather than falling back.
QStringList available_encodings(const TextOptions& options)
{
    if (options.encoding != AUTO_ENCODING)
        return {options.encoding};
    // UTF-8 goes to the front because valid UTF-8 seldom occurs by chance, while single-byte pages
    // accept almost any bytes.
    QStringList encodings{QStringLiteral("utf-8")};
    for (const QString& encoding : FILE_ENCODINGS)
        if (encoding != QLatin1String("utf-8"))
            encodings.append(encoding);
    return encodings;
}

std::optional<QString> decode_strict(const char* data, qsizetype size, const QString& encoding)
{
    return decode_code_page(data, size, code_page_of(encoding));
}

std::optional<QString> decode_with_chain(const QByteArray& bytes, const TextOptions& options)
{
    const QStringList encodings = available_encodings(options);
    // The guess runs only under auto; a forced encoding goes straight to the strict loop below.
    if (options.encoding == AUTO_ENCODING) {
        if (auto text = decode_utf8(bytes.constData(), bytes.size()))
            return text;
        // Nearly any bytes decode under a single-byte code page, so the first of the order would always
        // win: the letters decide between them instead, the order only breaking ties.
        std::vector<unsigned> single_byte;
        // Only names with a table enter the guess, so "ANSI" joins only when the system page has
        // one; any other ANSI page is reached by the strict loop.
        for (const QString& encoding : encodings)
            if (const unsigned code_page = code_page_of(encoding); single_byte_table(code_page))
                single_byte.push_back(code_page);
        // A nonzero guess is final and its decode result is returned as it is; zero falls through
        // to the strict loop.
        if (const unsigned code_page = guess_single_byte_code_page(bytes.constData(), bytes.size(), single_byte))
            return decode_code_page(bytes.constData(), bytes.size(), code_page);
    }
    // Under auto, UTF-8 is tried again here and fails again; the loop then reaches the first page
    // of the order that accepts the bytes.
    for (const QString& encoding : encodings)
        if (auto text = decode_strict(bytes, encoding))
            return text;
    return std::nullopt;
}

bool first_line_decodes(const QByteArray& head, const QString& encoding)
{
    const unsigned code_page = code_page_of(encoding);
    const auto* data = reinterpret_cast<const unsigned char*>(head.constData());
    const qsizetype size = head.size();
    if (code_page == UTF8_CODE_PAGE) {
        qsizetype i = 0;
        // Counts characters, not bytes: fifty two-byte Cyrillic letters span 100 bytes.
        for (int characters = 0; characters < FIRST_LINE_CHARACTERS && i < size; ++characters) {
            const int length = utf8_sequence_length(data, size, i);
            if (length == 0)  // fifty characters fit in the bytes read: a cut-off sequence ends the file
                return false;
            // The line feed counts as one of the fifty and ends the check successfully.
            if (data[i] == '\n')
                return true;
            i += length;
        }
        // Fifty well-formed characters without a line feed, or reaching the end of a short head,
        // also count as success.
        return true;
    }
    if (const char16_t* table = single_byte_table(code_page)) {
        // One byte is one character here, so the limit is fifty bytes.
        for (qsizetype i = 0; i < size && i < FIRST_LINE_CHARACTERS; ++i) {
            if (data[i] == '\n')
                return true;
            if (data[i] >= 0x80 && table[data[i] - 0x80] == 0)
                return false;
        }
        return true;
    }
#ifdef _WIN32
    if (code_page != 0) {
        // Windows pages may use several bytes a character, so the line is cut after its first line
        // feed instead of at fifty characters; with no line feed the whole head is passed.
        const qsizetype line_end = head.indexOf('\n');
        return decode_with_windows(head.constData(), line_end < 0 ? size : line_end + 1, code_page).has_value();
    }
#endif
    // Unknown names and, outside Windows, pages without a table never decode.
    return false;
}

std::optional<QString> encoding_detect(const QString& path, const TextOptions& options)
{
    QFile file(path);
    // A file that cannot be opened is an error, unlike a file that no candidate reads, which gives
    // an empty result.
    if (!file.open(QIODevice::ReadOnly))
        throw DocumentError(QStringLiteral("cannot open %1: %2").arg(path, file.errorString()).toStdString());
    // Fifty characters take at most 200 bytes in UTF-8 (plus a byte order mark).
    const QByteArray head = file.read(256);
    // Candidates come in the order of available_encodings, so under auto a first line of plain
    // ASCII is reported as UTF-8.
    for (const QString& encoding : available_encodings(options))
        if (first_line_decodes(head, encoding))
            return encoding;
    return std::nullopt;
}

qsizetype text_block_end(const char* data, qsizetype size)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    // Scans back only through the second half: for size 100 the last line feed among bytes 50 to
    // 99 ends the block just after it.
    for (qsizetype i = size; i > size / 2; --i)
        if (bytes[i - 1] == '\n')
            return i;
    // With no such break, steps back over at most three continuation bytes to the lead of the last
    // sequence.
    qsizetype lead = size - 1;
    while (lead > 0 && size - lead < 4 && (bytes[lead] & 0xC0) == 0x80)
        --lead;
    const unsigned char first = bytes[lead];
    // The length the lead announces; a continuation byte reached without a lead counts as 1, so
    // nothing is cut.
    const int length = first < 0x80 ? 1 : first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
    // A complete last sequence keeps the whole block, otherwise the block ends before its lead.
    // Example: size 10 ending in E2 82 at bytes 8 and 9 gives lead 8, length 3, 11 > 10, so the
    // end is 8.
    const qsizetype end = lead + length <= size ? size : lead;
    return end > 0 ? end : size;  // a block smaller than one character is taken as it is
}


}  // namespace korval
