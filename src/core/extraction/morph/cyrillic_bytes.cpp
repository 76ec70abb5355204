/*
 * Converts between QString text and the dictionary's one-byte-per-letter strings, in both
 * directions. to_cyrillic_bytes encodes each UTF-16 unit through encode and gives up on the whole
 * text at the first unit it cannot map. to_cyrillic_bytes_or_throw does the same for UTF-8 input
 * and turns that failure into std::invalid_argument. from_cyrillic_bytes never fails.
 */
#include "extraction/morph/cyrillic_bytes.h"

#include <stdexcept>

namespace korval {

namespace {

constexpr char16_t CAPITAL_A = u'А', SMALL_YA = u'я', CAPITAL_IO = u'Ё', SMALL_IO = u'ё';
constexpr unsigned char BYTE_CAPITAL_A = 0xC0, BYTE_CAPITAL_IO = 0xA8, BYTE_SMALL_IO = 0xB8;

bool encode(char16_t c, std::string& out) {
    if (c < 0x80) {
        out.push_back(char(c));
    } else if (c >= CAPITAL_A && c <= SMALL_YA) {
        // The letters "А" through "я" form one unbroken run in both encodings, so a letter keeps
        // its distance from "А": "В", two after "А", becomes BYTE_CAPITAL_A + 2.
        out.push_back(char(BYTE_CAPITAL_A + (c - CAPITAL_A)));
    } else if (c == SMALL_IO) {
        out.push_back(char(BYTE_SMALL_IO));
    } else if (c == CAPITAL_IO) {
        out.push_back(char(BYTE_CAPITAL_IO));
    } else {
        // A surrogate pair arrives as two units, each at least 0xD800, so it fails here like any
        // other unmapped character.
        return false;
    }
    return true;
}

}  // namespace

std::optional<std::string> to_cyrillic_bytes(const QString& text) {
    std::string out;
    out.reserve(std::size_t(text.size()));
    for (const QChar c : text)
        if (!encode(c.unicode(), out)) return std::nullopt;
    return out;
}

std::string to_cyrillic_bytes_or_throw(std::string_view utf8) {
    const auto bytes = to_cyrillic_bytes(QString::fromUtf8(utf8.data(), int(utf8.size())));
    if (!bytes) throw std::invalid_argument("a character outside the dictionary alphabet");
    return *bytes;
}

QString from_cyrillic_bytes(std::string_view bytes) {
    QString text;
    text.reserve(int(bytes.size()));
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        // Bytes from BYTE_CAPITAL_A through 0xFF are the 64 letters "А".."я". Any other high byte
        // that is not one of the two "ё" forms becomes U+FFFD.
        if (b < 0x80)
            text += QChar(b);
        else if (b >= BYTE_CAPITAL_A)
            text += QChar(char16_t(CAPITAL_A + (b - BYTE_CAPITAL_A)));
        else if (b == BYTE_SMALL_IO)
            text += QChar(SMALL_IO);
        else if (b == BYTE_CAPITAL_IO)
            text += QChar(CAPITAL_IO);
        else
            text += QChar(QChar::ReplacementCharacter);
    }
    return text;
}

}  // namespace korval
