#include "documents/rtf_fonts.h"

namespace korval {

namespace {

// Real documents define a few hundred fonts and use a handful of code pages; a hostile one may name
// millions, each costing memory (and, for a code page, a converter).
constexpr size_t MAX_FONTS = 1 << 16;
constexpr size_t MAX_CODE_PAGES = 32;
constexpr unsigned FALLBACK_CODE_PAGE = 1252;

}  // namespace

RtfFonts::RtfFonts() = default;
RtfFonts::~RtfFonts() = default;

void RtfFonts::set_document_code_page(qint64 code_page)
{
    m_document_code_page = code_page > 0 && code_page < 100000 ? static_cast<unsigned>(code_page) : FALLBACK_CODE_PAGE;
    forget();
}

void RtfFonts::define(qint64 font)
{
    const auto found = m_fonts.find(font);
    if (found != m_fonts.end())
        m_defining = &found->second;
    else
        m_defining = m_fonts.size() < MAX_FONTS ? &m_fonts[font] : nullptr;
    forget();
}

void RtfFonts::set_charset(qint64 charset)
{
    if (m_defining)
        m_defining->charset = charset >= 0 && charset < 256 ? static_cast<int>(charset) : 0;
    forget();
}

void RtfFonts::set_code_page(qint64 code_page)
{
    if (m_defining)
        m_defining->code_page = code_page > 0 && code_page < 100000 ? code_page : 0;
    forget();
}

const CodePageDecoder& RtfFonts::decoder(qint64 font)
{
    if (font == m_last_font && m_last_decoder)
        return *m_last_decoder;
    unsigned code_page = m_document_code_page;
    const auto found = m_fonts.find(font == NO_FONT ? m_default_font : font);
    if (found != m_fonts.end()) {
        // A font's own character set wins over the document's: Russian text is often written in a
        // Cyrillic font of a document that declares Windows-1252.
        if (found->second.code_page > 0)
            code_page = static_cast<unsigned>(found->second.code_page);
        else if (const unsigned by_charset = code_page_of_charset(found->second.charset))
            code_page = by_charset;
    }
    m_last_font = font;
    m_last_decoder = &decoder_for(code_page);
    return *m_last_decoder;
}

const CodePageDecoder& RtfFonts::decoder_for(unsigned code_page)
{
    auto found = m_decoders.find(code_page);
    if (found == m_decoders.end()) {
        if (m_decoders.size() >= MAX_CODE_PAGES && code_page != FALLBACK_CODE_PAGE)
            return decoder_for(FALLBACK_CODE_PAGE);
        auto decoder = std::make_unique<CodePageDecoder>(code_page);
        if (!decoder->known() && code_page != FALLBACK_CODE_PAGE)
            decoder.reset();  // kept as "unknown", so the page is looked up once
        found = m_decoders.emplace(code_page, std::move(decoder)).first;
    }
    if (!found->second)
        return decoder_for(FALLBACK_CODE_PAGE);
    return *found->second;
}

}  // namespace korval
