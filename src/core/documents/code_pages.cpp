#include "documents/code_pages.h"

#include <string>

#include <unicode/ucnv.h>

#include "documents/single_byte_tables.h"

namespace korval {

namespace {

// ICU knows the Windows pages as "windows-N" and the DOS pages as "ibm-N".
UConverter* open_converter(unsigned code_page)
{
    for (const char* prefix : {"windows-", "ibm-"}) {
        UErrorCode status = U_ZERO_ERROR;
        UConverter* converter = ucnv_open((prefix + std::to_string(code_page)).c_str(), &status);
        if (U_SUCCESS(status) && converter) {
            // Undefined bytes are reported, never replaced, so they can be told apart.
            UErrorCode ignored = U_ZERO_ERROR;
            ucnv_setToUCallBack(converter, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &ignored);
            return converter;
        }
        if (converter)
            ucnv_close(converter);
    }
    return nullptr;
}

// The characters of the bytes, or 0 units when the page does not define them as one character.
int convert(UConverter* converter, const char* bytes, int size, char16_t (&out)[4])
{
    ucnv_reset(converter);
    UErrorCode status = U_ZERO_ERROR;
    const int length = ucnv_toUChars(converter, reinterpret_cast<UChar*>(out), 4, bytes, size, &status);
    return U_SUCCESS(status) ? length : 0;
}

}  // namespace

CodePageDecoder::CodePageDecoder(unsigned code_page)
{
    for (int byte = 0; byte < 0x80; ++byte)
        m_single[byte] = static_cast<char16_t>(byte);
    const char16_t* table = single_byte_table(code_page);
    if (!table) {
        m_converter = open_converter(code_page);
        m_known = m_converter != nullptr;
        if (!m_known)
            table = WINDOWS_1252_HIGH;
    } else {
        m_known = true;
    }
    if (table) {
        for (int byte = 0x80; byte < 0x100; ++byte)
            m_single[byte] = table[byte - 0x80] ? table[byte - 0x80] : static_cast<char16_t>(byte);
        return;
    }

    UBool starters[256] = {};
    UErrorCode status = U_ZERO_ERROR;
    ucnv_getStarters(m_converter, starters, &status);  // fails, harmlessly, on single-byte pages
    for (int byte = 0x80; byte < 0x100; ++byte) {
        m_lead[byte] = U_SUCCESS(status) && starters[byte];
        m_double_byte = m_double_byte || m_lead[byte];
        const char single = static_cast<char>(byte);
        char16_t units[4];
        m_single[byte] = convert(m_converter, &single, 1, units) == 1 ? units[0] : static_cast<char16_t>(byte);
    }
}

CodePageDecoder::~CodePageDecoder()
{
    if (m_converter)
        ucnv_close(m_converter);
}

void CodePageDecoder::append_pair(QString& out, unsigned char lead, unsigned char trail) const
{
    char16_t units[4];
    const char bytes[2] = {static_cast<char>(lead), static_cast<char>(trail)};
    const int length = m_converter ? convert(m_converter, bytes, 2, units) : 0;
    if (length == 0)
        out.append(QChar(QChar::ReplacementCharacter));
    else
        out.append(reinterpret_cast<const QChar*>(units), length);
}

unsigned code_page_of_charset(int charset)
{
    switch (charset) {
    case 77: return 10000;   // Mac Roman
    case 128: return 932;    // Shift JIS
    case 129: return 949;    // Hangul
    case 134: return 936;    // GB 2312
    case 136: return 950;    // Big5
    case 161: return 1253;   // Greek
    case 162: return 1254;   // Turkish
    case 163: return 1258;   // Vietnamese
    case 177: return 1255;   // Hebrew
    case 178: return 1256;   // Arabic
    case 186: return 1257;   // Baltic
    case 204: return 1251;   // Cyrillic
    case 222: return 874;    // Thai
    case 238: return 1250;   // Central European
    case 254: return 437;    // PC 437
    default: return 0;
    }
}

}  // namespace korval
