/*
 * Reads the paradigm table from little-endian 16-bit numbers and rebuilds word forms from a stem.
 * The constructor flattens all paradigms into one m_data vector, recording each paradigm's start
 * in m_offsets and its form count in m_form_counts. A paradigm with n forms holds n ending
 * numbers, then n tags, then n prefix numbers. form_word and the inline accessors rely on the
 * constructor having checked every ending and prefix number against its table.
 */
#include "extraction/morph/paradigm_table.h"

#include "extraction/morph/morph_data_error.h"

namespace korval {

ParadigmTable::ParadigmTable(std::string_view bytes, std::vector<std::string> suffixes,
                             std::vector<std::string> prefixes, const std::string& source)
    : m_suffixes(std::move(suffixes)), m_prefixes(std::move(prefixes)) {
    auto damaged = [&] {
        return MorphDataError("Файл словаря морфологического анализатора повреждён (парадигмы): " + source);
    };
    std::size_t at = 0;
    // Reads one little-endian number and throws once fewer than two bytes remain; bytes 0x34 0x12
    // give 0x1234.
    auto next = [&]() -> std::uint16_t {
        if (at + 2 > bytes.size()) throw damaged();
        const auto v = std::uint16_t(std::uint8_t(bytes[at]) | std::uint8_t(bytes[at + 1]) << 8);
        at += 2;
        return v;
    };
    const std::uint16_t count = next();
    m_offsets.reserve(count);
    m_form_counts.reserve(count);
    // Each stored number takes two bytes, so half the byte count bounds how many numbers m_data
    // can receive.
    m_data.reserve(bytes.size() / 2);
    for (std::uint16_t p = 0; p < count; ++p) {
        const std::uint16_t length = next();
        // The length must split into three equal parts; 9 gives 3 forms, while 0 or 10 is
        // rejected.
        if (length == 0 || length % 3 != 0) throw damaged();
        const std::uint16_t forms = length / 3;
        m_offsets.push_back(std::uint32_t(m_data.size()));
        m_form_counts.push_back(forms);
        for (std::uint16_t i = 0; i < length; ++i) {
            const std::uint16_t v = next();
            // Every number must point into its table, so lookups later need no checks.
            if (i < forms && v >= m_suffixes.size()) throw damaged();
            if (i >= 2 * forms && v >= m_prefixes.size()) throw damaged();
            // The middle third holds tags, which are not range-checked here; only their maximum is
            // kept.
            if (i >= forms && i < 2 * forms && v > m_max_tag) m_max_tag = v;
            m_data.push_back(v);
        }
    }
}

std::string ParadigmTable::form_word(std::uint16_t paradigm, std::uint16_t form, std::string_view word,
                                     std::uint16_t target) const {
    const std::string& form_prefix = prefix(paradigm, form);
    const std::string& form_suffix = suffix(paradigm, form);
    std::string_view stem = word;
    // The prefix and suffix are removed only when the word actually has them. With an empty
    // prefix, suffix "а", word "книга" and target suffix "у", the stem is "книг" and the result is
    // "книгу".
    if (stem.substr(0, form_prefix.size()) == form_prefix) stem.remove_prefix(form_prefix.size());
    if (stem.size() >= form_suffix.size() && stem.substr(stem.size() - form_suffix.size()) == form_suffix)
        stem.remove_suffix(form_suffix.size());
    std::string out = prefix(paradigm, target);
    out.append(stem).append(suffix(paradigm, target));
    return out;
}

}  // namespace korval
