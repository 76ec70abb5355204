#pragma once
// The fonts of an RTF document as far as its text needs them: which code page the escaped bytes of
// each font are written in (its \cpg, else its \fcharset, else the document's \ansicpg).

#include <QtGlobal>

#include <memory>
#include <unordered_map>

#include "documents/code_pages.h"

namespace korval {

class RtfFonts {
public:
    RtfFonts();
    ~RtfFonts();

    // \ansicpg, or \pc, \pca and \mac for the older documents; Windows-1252 until one is seen.
    void set_document_code_page(qint64 code_page);
    // \deff: the font of text that names none.
    void set_default_font(qint64 font) { m_default_font = font; forget(); }
    // Inside the font table: \f starts the definition of a font, \fcharset and \cpg describe it.
    void define(qint64 font);
    void set_charset(qint64 charset);
    void set_code_page(qint64 code_page);

    // The decoder for text in the font; NO_FONT stands for the default font.
    static constexpr qint64 NO_FONT = -1;
    const CodePageDecoder& decoder(qint64 font);

private:
    struct Font {
        int charset = 0;
        qint64 code_page = 0;
    };
    const CodePageDecoder& decoder_for(unsigned code_page);
    void forget() { m_last_font = NO_FONT - 1; }

    std::unordered_map<qint64, Font> m_fonts;
    std::unordered_map<unsigned, std::unique_ptr<CodePageDecoder>> m_decoders;
    unsigned m_document_code_page = 1252;
    qint64 m_default_font = NO_FONT;
    Font* m_defining = nullptr;
    // The last font asked for and its decoder: text rarely changes fonts between two letters.
    qint64 m_last_font = NO_FONT - 1;
    const CodePageDecoder* m_last_decoder = nullptr;
};

}  // namespace korval
