/*
 * Builds a MorphDictionary from the files of one folder, each read whole into memory. meta.json
 * comes first because its prefix list shapes the paradigm table and decides how many ending
 * tables, one prediction-suffixes file per prefix, are loaded. suffixes.json feeds the paradigm
 * table, whose largest tag index is then checked against the size of the tag table. Every failure
 * is a MorphDataError naming the file: missing, unreadable or damaged.
 */
#include "extraction/morph/morph_dictionary.h"

#include <QDir>
#include <QFile>

#include <nlohmann/json.hpp>

#include "extraction/morph/cyrillic_bytes.h"
#include "extraction/morph/morph_data_error.h"

namespace korval {

namespace {

std::string read_data_file(const QDir& folder, const QString& name) {
    const QString path = folder.filePath(name);
    QFile file(path);
    // Missing and unreadable files get different messages. An empty file comes back as an empty
    // string, not as an error.
    if (!file.exists())
        throw MorphDataError("Не найден файл словаря морфологического анализатора: " +
                             QDir::toNativeSeparators(path).toStdString());
    if (!file.open(QIODevice::ReadOnly))
        throw MorphDataError("Не удалось прочитать файл словаря морфологического анализатора: " +
                             QDir::toNativeSeparators(path).toStdString());
    const QByteArray bytes = file.readAll();
    return std::string(bytes.constData(), std::size_t(bytes.size()));
}

std::string source_name(const QDir& folder, const QString& name) {
    return QDir::toNativeSeparators(folder.filePath(name)).toStdString();
}

// Returned rather than thrown, so each caller writes `throw damaged(...)` and the message has the
// same form as DawgDictionary's.
MorphDataError damaged(const std::string& source, const char* what) {
    return MorphDataError("Файл словаря морфологического анализатора повреждён (" + std::string(what) +
                          "): " + source);
}

}  // namespace

MorphDictionary MorphDictionary::load(const QString& folder_path) {
    const QDir folder(folder_path);
    MorphDictionary d;

    // meta.json: a list of [key, value] pairs; the paradigm prefixes and the longest ending used
    // for reading unknown words are among the compile options.
    const std::string meta_source = source_name(folder, "meta.json");
    try {
        const auto meta = nlohmann::json::parse(read_data_file(folder, "meta.json"));
        nlohmann::json options;
        std::string version;
        for (const auto& pair : meta) {
            // Entries that are not two-element arrays are skipped, and a repeated key overwrites
            // the earlier value.
            if (!pair.is_array() || pair.size() != 2) continue;
            if (pair[0] == "compile_options") options = pair[1];
            if (pair[0] == "format_version") version = pair[1].get<std::string>();
        }
        // Only format versions beginning with "2." are accepted. A missing version leaves the
        // string empty, so it fails here too.
        if (version.rfind("2.", 0) != 0) throw damaged(meta_source, "неизвестная версия формата");
        // A missing compile_options leaves options null, so at() throws and lands in the general
        // catch below. So do a wrong JSON type and a prefix outside the byte alphabet
        // (std::invalid_argument).
        for (const auto& prefix : options.at("paradigm_prefixes"))
            d.paradigm_prefixes.push_back(to_cyrillic_bytes_or_throw(prefix.get<std::string>()));
        d.max_ending_length = options.at("max_suffix_length").get<int>();
    } catch (const MorphDataError&) {
        // Rethrown unchanged, so the version error and file errors keep their own message instead
        // of the generic one.
        throw;
    } catch (const std::exception&) {
        throw damaged(meta_source, "описание");
    }
    // Checked outside the try. An empty prefix list would load no ending tables at all.
    if (d.paradigm_prefixes.empty() || d.max_ending_length < 1) throw damaged(meta_source, "описание");

    std::vector<std::string> suffixes;
    const std::string suffixes_source = source_name(folder, "suffixes.json");
    try {
        for (const auto& suffix : nlohmann::json::parse(read_data_file(folder, "suffixes.json")))
            suffixes.push_back(to_cyrillic_bytes_or_throw(suffix.get<std::string>()));
    } catch (const MorphDataError&) {
        throw;
    } catch (const std::exception&) {
        throw damaged(suffixes_source, "окончания");
    }

    // The prefix list is passed in here, so it must be filled before this line. suffixes is moved
    // and is not used afterwards.
    d.paradigms = ParadigmTable(read_data_file(folder, "paradigms.array"), std::move(suffixes), d.paradigm_prefixes,
                                source_name(folder, "paradigms.array"));
    d.tags = TagTable(read_data_file(folder, "gramtab-opencorpora-int.json"),
                      source_name(folder, "gramtab-opencorpora-int.json"));
    // Every tag index a paradigm uses must be a row of the tag table: if max_tag() is 5, the table
    // needs at least 6 tags.
    if (d.tags.size() <= d.paradigms.max_tag())
        throw damaged(source_name(folder, "gramtab-opencorpora-int.json"), "таблица тегов короче парадигм");
    d.latin_tag = d.tags.intern("LATN");
    d.integer_tag = d.tags.intern("NUMB,intg");
    d.real_tag = d.tags.intern("NUMB,real");
    d.punctuation_tag = d.tags.intern("PNCT");
    d.unknown_tag = d.tags.intern("UNKN");

    // The 2 and 3 match the fields the analyser reads from each record: paradigm and form for
    // words; count, paradigm and form for endings.
    d.words = RecordDawg(read_data_file(folder, "words.dawg"), 2, source_name(folder, "words.dawg"));
    for (std::size_t i = 0; i < d.paradigm_prefixes.size(); ++i) {
        // File i holds the endings for paradigm prefix i, so endings stays index-aligned with
        // paradigm_prefixes.
        const QString name = QStringLiteral("prediction-suffixes-%1.dawg").arg(i);
        d.endings.emplace_back(read_data_file(folder, name), 3, source_name(folder, name));
    }
    // Loaded without a guide: it is only looked up by an exact "word:tag" key, never completed.
    // The analyser divides its values by 1e6.
    d.tag_probabilities = DawgDictionary::from_bytes(read_data_file(folder, "p_t_given_w.intdawg"), false,
                                                     source_name(folder, "p_t_given_w.intdawg"));
    return d;
}

}  // namespace korval
