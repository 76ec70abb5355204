/*
 * Builds the surname and first-name sets by walking every (word, record) pair of the words DAWG.
 * Each tag id is classified once into bit flags, so the per-word pass only indexes `kinds` with
 * the tag of the record's paradigm form. Words are collected as dictionary bytes in unordered sets
 * and are only then converted to capitalised QStrings. write_name_lists encodes through
 * encode_name_lists and replaces the file through QSaveFile.
 */
#include "extraction/name_lists_from_dictionary.h"

#include "extraction/morph/cyrillic_bytes.h"
#include "extraction/morph/morph_dictionary.h"

#include <QDir>
#include <QSaveFile>

#include <stdexcept>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace korval {

namespace {

// Grammemes of one tag ("NOUN,anim,masc,Sgtm,Surn sing,nomn").
bool has_grammeme(std::string_view tag, std::string_view grammeme) {
    // Splits the tag at commas and spaces, the same way as TagTable's grammeme test.
    std::size_t start = 0;
    while (start <= tag.size()) {
        std::size_t end = tag.find_first_of(", ", start);
        if (end == std::string_view::npos) end = tag.size();
        if (tag.substr(start, end - start) == grammeme) return true;
        start = end + 1;
    }
    return false;
}

QString as_name(std::string_view bytes) {
    const QString word = from_cyrillic_bytes(bytes);
    // An all-caps word "ИВАНОВ" becomes "Иванов"; an empty word stays empty.
    return word.left(1).toUpper() + word.mid(1).toLower();
}

QSet<QString> as_names(const std::unordered_set<std::string>& words) {
    QSet<QString> out;
    out.reserve(int(words.size()));
    // The QSet merges byte strings that decode to the same capitalised name.
    for (const std::string& w : words) out.insert(as_name(w));
    return out;
}

}  // namespace

NameLists name_lists_from_dictionary(const QString& morph_folder) {
    const MorphDictionary d = MorphDictionary::load(morph_folder);
    // The flags combine, so one tag can mark a surname, a name and a nominative singular at once.
    enum : std::uint8_t { SURNAME = 1, NAME = 2, NOMINATIVE_SINGULAR = 4 };
    std::vector<std::uint8_t> kinds(d.tags.size(), 0);
    for (std::size_t id = 0; id < d.tags.size(); ++id) {
        const std::string& tag = d.tags.utf8(std::uint16_t(id));
        if (has_grammeme(tag, "Surn")) kinds[id] |= SURNAME;
        if (has_grammeme(tag, "Name")) kinds[id] |= NAME;
        if (has_grammeme(tag, "nomn") && has_grammeme(tag, "sing")) kinds[id] |= NOMINATIVE_SINGULAR;
    }
    std::unordered_set<std::string> surnames, names;
    d.words.for_each([&](std::string_view word, const RecordDawg::Record& record) {
        const auto paradigm = record[0], form = record[1];
        // Records whose paradigm or form falls outside the table are skipped, so tag and
        // normal_form only index checked positions.
        if (!d.paradigms.valid(paradigm, form)) return;
        const std::uint8_t kind = kinds[d.paradigms.tag(paradigm, form)];
        if (kind & SURNAME) {
            surnames.insert(d.paradigms.normal_form(paradigm, form, word));
            // The word itself is added besides its normal form. A nominative singular female
            // surname thus enters the list even though its normal form is a different word.
            if (kind & NOMINATIVE_SINGULAR) surnames.emplace(word);
        }
        if (kind & NAME) names.insert(d.paradigms.normal_form(paradigm, form, word));
    });
    return {as_names(surnames), as_names(names)};
}

void write_name_lists(const NameLists& lists, const QString& path) {
    QSaveFile file(path);
    const QByteArray content = encode_name_lists(lists);
    // QSaveFile replaces the target only on a successful commit, so a failed open, a short write
    // or a failed commit leaves any existing file untouched.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit())
        throw std::runtime_error("Не удалось записать файл списков фамилий и имен " +
                                 QDir::toNativeSeparators(path).toStdString() + ": " +
                                 file.errorString().toStdString());
}

}  // namespace korval
