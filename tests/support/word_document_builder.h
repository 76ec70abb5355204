#pragma once
// Tiny legacy Word documents for the tests: a File Information Block, a piece table with 8-bit and
// UTF-16 pieces, and the compound file around them.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

namespace korval::test {

class WordDocumentBuilder {
public:
    // A piece of 8-bit text: the bytes as the document's code page has them.
    WordDocumentBuilder& eight_bit(const QByteArray& bytes);
    // A piece of UTF-16 text.
    WordDocumentBuilder& unicode(const QString& text);

    // Language of the document (0x0419 Russian, 0x0409 English (US)).
    WordDocumentBuilder& language(std::uint16_t lid);
    // The lengths of the footnote and header stories, taken from the end of the pieces; the main
    // story is the rest.
    WordDocumentBuilder& stories(std::uint32_t footnotes, std::uint32_t headers);
    WordDocumentBuilder& encrypted();
    // Word 95: one 8-bit run, no piece table (only 8-bit pieces may be added).
    WordDocumentBuilder& word95();
    // Word 95 saved fast: the pieces stand in the stream last to first, a piece table in the stream
    // itself puts them in order.
    WordDocumentBuilder& fast_saved();

    QByteArray build() const;

private:
    struct Piece {
        QByteArray bytes;
        bool eight_bit;
        std::uint32_t characters;
    };
    std::vector<Piece> m_pieces;
    std::uint16_t m_lid = 0x0419;
    std::uint32_t m_footnotes = 0;
    std::uint32_t m_headers = 0;
    bool m_encrypted = false;
    bool m_word95 = false;
    bool m_fast_saved = false;
};

}  // namespace korval::test
