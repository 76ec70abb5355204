/*
 * Adapts the morphological analyser to the NameTagger interface and installs it, with the name
 * lists read from the program folder, as the process-wide name resources. Every query splits parse
 * tags into grammemes with has_grammeme and filters parses by the kind's grammeme ("Surn", "Name"
 * or "Patr"), "sing" and the sex grammemes. name_readings groups parses by paradigm, fetches each
 * lexeme once, and resolves every case form to a nominative inside that lexeme.
 * load_name_resources must run once at start, before any cleaner reads name_resources().
 */
#include "extraction/name_resources_loader.h"

#include "app_shell/logger.h"
#include "extraction/morph/morph_analyzer.h"
#include "extraction/name_resources.h"

#include <QDir>
#include <QStringList>

#include <algorithm>

namespace korval {

namespace {

// Whether a tag ("NOUN,anim,masc,Sgtm,Surn sing,datv") holds the grammeme.
bool has_grammeme(QStringView tag, QLatin1String grammeme) {
    // Tokens are split on both commas and blanks, so the part before the blank and the part after
    // it are searched alike. The loop runs while start equals the size so that the last token,
    // which has no separator after it, is still compared.
    qsizetype start = 0;
    while (start <= tag.size()) {
        qsizetype end = start;
        while (end < tag.size() && tag[end] != u',' && tag[end] != u' ') ++end;
        // The match is exact on a whole token, so "Sgtm" does not match "Sg" and "gen2" does not
        // match "gen".
        if (tag.mid(start, end - start) == grammeme) return true;
        start = end + 1;
    }
    return false;
}

QLatin1String kind_grammeme(NameKind kind) {
    return kind == NameKind::Surname ? QLatin1String("Surn") : kind == NameKind::Name ? QLatin1String("Name")
                                                                                     : QLatin1String("Patr");
}

// Returns the first case grammeme of the list found in the tag, or an empty text when the tag has
// none. The main cases come first, so a tag is reported by its main case whenever it holds one.
QString case_of(QStringView tag) {
    static const QLatin1String cases[] = {QLatin1String("nomn"), QLatin1String("gent"), QLatin1String("datv"),
                                          QLatin1String("accs"), QLatin1String("ablt"), QLatin1String("loct"),
                                          QLatin1String("voct"), QLatin1String("gen2"), QLatin1String("acc2"),
                                          QLatin1String("loc2"), QLatin1String("gen1"), QLatin1String("loc1")};
    for (const QLatin1String c : cases)
        if (has_grammeme(tag, c)) return c;
    return {};
}

// Holds a reference, not a copy, so the analyser must outlive every tagger made from it.
class MorphNameTagger : public NameTagger {
public:
    explicit MorphNameTagger(const MorphAnalyzer& analyzer) : m_analyzer(analyzer) {}
    QString tags(const QString& word) const override { return m_analyzer.tags_text(word); }
    bool in_dictionary(const QString& word) const override {
        // Only the first parse decides: the word counts as known when that parse came from the
        // dictionary rather than from a guess on its ending.
        const std::vector<Parse> parses = m_analyzer.parse(word);
        return !parses.empty() && parses.front().known;
    }

    // A parse with no sex grammeme passes for either sex, because only the opposite sex rules a
    // parse out. For example, a female name asked for with male true fails on "femn", while an
    // unmarked surname passes.
    bool is_nominative(const QString& word, NameKind kind, bool male) const override {
        const QLatin1String grammeme = kind_grammeme(kind);
        const QLatin1String other_sex = male ? QLatin1String("femn") : QLatin1String("masc");
        for (const Parse& parse : m_analyzer.parse(word)) {
            if (has_grammeme(parse.tag, grammeme) && has_grammeme(parse.tag, QLatin1String("nomn")) &&
                has_grammeme(parse.tag, QLatin1String("sing")) && !has_grammeme(parse.tag, other_sex))
                return true;
        }
        return false;
    }

    std::vector<NameReading> name_readings(const QString& word, NameKind kind) const override {
        const QLatin1String grammeme = kind_grammeme(kind);
        // Lexemes are cached by paradigm, so two parses of the same paradigm share one lexeme
        // lookup and one attestation sum.
        struct Lexeme {
            int paradigm;
            std::vector<Parse> forms;
            double attested;  // how much of it the corpus has met
        };
        std::vector<Lexeme> lexemes;  // made once per paradigm
        std::vector<std::pair<NameReading, double>> out;
        const QString lower = word.toLower();
        for (const Parse& parse : m_analyzer.parse(word)) {
            if (!has_grammeme(parse.tag, grammeme) || !has_grammeme(parse.tag, QLatin1String("sing"))) continue;
            auto lexeme = std::find_if(lexemes.begin(), lexemes.end(),
                                       [&](const Lexeme& l) { return l.paradigm == parse.paradigm; });
            if (lexeme == lexemes.end()) {
                Lexeme made{parse.paradigm, m_analyzer.lexeme(parse), 0.0};
                // attested is the sum of the scores of all the lexeme's forms. It ranks competing
                // lexemes in the sort below, not single parses.
                for (const Parse& form : made.forms) made.attested += form.score;
                lexemes.push_back(std::move(made));
                lexeme = lexemes.end() - 1;
            }
            NameReading reading;
            reading.sex = has_grammeme(parse.tag, QLatin1String("masc"))   ? NameSex::Male
                          : has_grammeme(parse.tag, QLatin1String("femn")) ? NameSex::Female
                                                                           : NameSex::Either;
            reading.grammatical_case = case_of(parse.tag);
            reading.fixed = has_grammeme(parse.tag, QLatin1String("Fixd"));
            reading.known = parse.known;
            // A parse already in the nominative is its own nominative; any other case is looked up
            // among the lexeme's nominative forms, matched against the lower-cased word.
            reading.nominative = reading.grammatical_case == QLatin1String("nomn")
                                     ? parse.word
                                     : nominative_in(lexeme->forms, grammeme, reading.sex, lower);
            // A reading whose lexeme has no nominative singular of this kind and an acceptable sex
            // is dropped, not returned with an empty nominative.
            if (reading.nominative.isEmpty()) continue;
            out.emplace_back(std::move(reading), lexeme->attested);
        }
        // Two lexemes may share a form ("Игоре" of Игорь and of the rare Игор): the one the corpus
        // knows better comes first.
        std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
        // stable_sort keeps the analyser's own order among readings whose lexemes have equal
        // attestation.
        std::vector<NameReading> readings;
        readings.reserve(out.size());
        for (auto& [reading, attested] : out) readings.push_back(std::move(reading));
        return readings;
    }

private:
    // The nominative singular form of the kind in the lexeme, of the sex when the lexeme has one.
    // Among spelling variants ("Юрьевич", "Юриевич") the one closest to the word as written.
    static QString nominative_in(const std::vector<Parse>& lexeme, QLatin1String grammeme, NameSex sex,
                                 const QString& written) {
        // Counts the leading characters a form shares with the written word, and stops at the end
        // of the shorter of the two.
        const auto common_prefix = [&](const QString& form) {
            int n = 0;
            while (n < form.size() && n < written.size() && form[n] == written[n]) ++n;
            return n;
        };
        QString best;
        int best_rank = -1;
        for (const Parse& form : lexeme) {
            if (!has_grammeme(form.tag, grammeme) || !has_grammeme(form.tag, QLatin1String("sing")) ||
                !has_grammeme(form.tag, QLatin1String("nomn")))
                continue;
            const bool masc = has_grammeme(form.tag, QLatin1String("masc"));
            const bool femn = has_grammeme(form.tag, QLatin1String("femn"));
            // A rank of 2 means the sex matches or the reading accepts either sex; a rank of 1
            // means the form has no sex grammeme; a rank of 0 means the form is of the other sex.
            int sex_rank = 0;  // a form of another sex is never taken
            if (sex == NameSex::Either || (masc ? sex == NameSex::Male : femn ? sex == NameSex::Female : false))
                sex_rank = 2;
            else if (!masc && !femn)
                sex_rank = 1;
            if (sex_rank == 0) continue;
            // Multiplying by 1000 makes sex outrank spelling whenever the shared prefix is shorter
            // than 1000. For "юриевича", "юрьевич" ranks 2002 (prefix 2) and "юриевич" ranks 2007
            // (prefix 7), so "юриевич" is chosen.
            const int rank = sex_rank * 1000 + common_prefix(form.word);
            // The comparison is strict, so of two forms with equal rank the one met first in the
            // lexeme is kept.
            if (rank > best_rank) best = form.word, best_rank = rank;
        }
        return best;
    }

    const MorphAnalyzer& m_analyzer;
};

}  // namespace

std::shared_ptr<const NameTagger> make_morph_name_tagger() {
    return std::make_shared<MorphNameTagger>(MorphAnalyzer::instance());
}

// The analyser is taken before the name lists are read, so a dictionary problem surfaces before
// the name-list file is opened. read_name_lists throws on a damaged file, in which case nothing is
// installed.
void load_name_resources(const QString& program_folder) {
    const MorphAnalyzer& analyzer = MorphAnalyzer::instance();
    const QString path = QDir::toNativeSeparators(QDir(program_folder).filePath(SURNAMES_FILE_NAME));
    auto lists = std::make_shared<NameLists>(read_name_lists(path));
    log().info("Name lists loaded: " + std::to_string(lists->surnames.size()) + " surnames, " +
               std::to_string(lists->names.size()) + " first names");
    // Each call replaces the whole resource pair; readers take it through name_resources().
    set_name_resources({std::make_shared<MorphNameTagger>(analyzer), std::move(lists)});
}

}  // namespace korval
