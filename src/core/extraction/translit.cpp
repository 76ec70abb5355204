/*
 * Transliterates Latin words into Cyrillic in two stages. First it rewrites letter groups from two
 * tables that may mix Latin and Cyrillic letters. It then runs ICU's "Latin-Russian/BGN" transform
 * on the result. Each thread lazily creates its own ICU transliterator. contains_latin_letter lets
 * callers decide whether a word needs this at all.
 */
#include "extraction/translit.h"

#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <memory>
#include <stdexcept>

namespace korval {

const std::vector<std::pair<QString, QString>>& initials_ending_replacements() {
    // "l\u0435vn\u0430": the second and fifth letters are Cyrillic.
    static const std::vector<std::pair<QString, QString>> table = {
        {"i", QStringLiteral("й")},
        {"y", QStringLiteral("ий")},
        {QString::fromUtf16(u"l\u0435vn\u0430"), QStringLiteral("льевна")},
        {"igor", QStringLiteral("игорь")},
    };
    return table;
}

const std::vector<std::pair<QString, QString>>& initials_middle_replacements() {
    static const std::vector<std::pair<QString, QString>> table = {
        {QString::fromUtf16(u"s\u043D"), "sh"},       // Latin s, Cyrillic н
        {QString::fromUtf16(u"\u0441\u043D"), "ch"},  // Cyrillic сн
        {QString::fromUtf16(u"z\u043D"), "zh"},       // Latin z, Cyrillic н
        {QString::fromUtf16(u"\u043A\u043D"), "h"},   // Cyrillic кн
        {QString::fromUtf16(u"i\u0430"), QStringLiteral("ья")},  // Latin i, Cyrillic а
        {QString::fromUtf16(u"y\u0430"), QStringLiteral("я")},   // Latin y, Cyrillic а
        {"yu", QStringLiteral("ю")},
        {"ye", QStringLiteral("ье")},
        {QString::fromUtf16(u"\u0445"), "ks"},        // Cyrillic х
        {"q", "k"},
        {"levi", QStringLiteral("льеви")},
    };
    return table;
}

namespace {

// One transliterator per thread: ICU transliterators are not meant to be shared while in use.
icu::Transliterator& transliterator() {
    // If creation throws, the thread_local stays uninitialised, so the next call on that thread
    // tries again.
    thread_local std::unique_ptr<icu::Transliterator> instance = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Transliterator> made(
            icu::Transliterator::createInstance("Latin-Russian/BGN", UTRANS_FORWARD, status));
        if (U_FAILURE(status) || !made)
            throw std::runtime_error(std::string("ICU transliterator Latin-Russian/BGN unavailable: ") +
                                     u_errorName(status));
        return made;
    }();
    return *instance;
}

}  // namespace

QString latin_to_cyrillic(const QString& text) {
    // QString and icu::UnicodeString both hold UTF-16, so the buffers are passed as code units
    // without conversion.
    icu::UnicodeString unicode(reinterpret_cast<const UChar*>(text.utf16()), text.size());
    transliterator().transliterate(unicode);
    return QString(reinterpret_cast<const QChar*>(unicode.getBuffer()), unicode.length());
}

QString translit_single(const QString& word) {
    QString text = word.toLower();
    // Endings are tested in table order against the text as already changed. For "sergey", "i"
    // does not match, and then "y" gives "serge" followed by "ий".
    for (const auto& [ending, replacement] : initials_ending_replacements()) {
        if (text.endsWith(ending)) text = text.left(text.size() - ending.size()) + replacement;
    }
    // Middle replacements apply to every occurrence, in table order, after the endings; their
    // output is fed to ICU.
    for (const auto& [key, replacement] : initials_middle_replacements()) text.replace(key, replacement);
    return latin_to_cyrillic(text);
}

// Only the ASCII letters count; accented Latin letters do not.
bool contains_latin_letter(const QString& text) {
    for (const QChar c : text)
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
    return false;
}

}  // namespace korval
