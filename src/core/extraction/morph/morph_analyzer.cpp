#include "extraction/morph/morph_analyzer.h"

#include <algorithm>
#include <numeric>

#include "extraction/morph/cyrillic_bytes.h"
#include "extraction/morph/morph_dictionary.h"

namespace korval {

struct MorphAnalyzer::Data : MorphDictionary {
    explicit Data(MorphDictionary&& d) : MorphDictionary(std::move(d)) {}
};

namespace {

constexpr int NO_PARADIGM = -1;
// Readings guessed from a part of the word count for half of a dictionary reading.
constexpr double GUESS_WEIGHT = 0.5;
// Endings are trusted only on words of at least this many letters.
constexpr std::size_t MIN_GUESSED_WORD = 4;
// A word with an unknown prefix: the prefix has 1..5 letters and leaves at least 3.
constexpr std::size_t MAX_UNKNOWN_PREFIX = 5;
constexpr std::size_t MIN_PREFIX_REST = 3;
constexpr double NON_WORD_SCORE = 0.9;

struct Candidate {
    std::string word;
    std::string normal_form;
    std::uint16_t tag = 0;
    int paradigm = NO_PARADIGM;
    double score = 0.0;
    int form = -1;
    bool known = false;
};

// One word's analysis: readings collected by the analysers in turn, each reading of a word form
// (word, tag, paradigm) kept once.
class Analysis {
public:
    Analysis(const MorphDictionary& d, const QString& lower) : m_d(d), m_lower(lower) {
        if (auto bytes = to_cyrillic_bytes(lower)) {
            m_word = std::move(*bytes);
            m_in_alphabet = true;
        }
    }

    // Candidate words are in dictionary bytes, except for a word outside the dictionary alphabet,
    // whose only reading keeps the text itself.
    std::vector<Candidate> run() {
        std::vector<Candidate> out;
        if (m_in_alphabet) from_dictionary(m_word, out);
        if (out.empty()) non_word(out);
        if (out.empty() && m_in_alphabet) {
            with_unknown_prefix(out);
            by_ending(out);
        }
        if (out.empty()) out.push_back({m_word, m_word, m_d.unknown_tag, NO_PARADIGM, 1.0});
        estimate(out);
        return out;
    }

    bool in_alphabet() const { return m_in_alphabet; }

private:
    std::size_t letters() const { return m_word.size(); }

    // True when the reading was new (and is now remembered).
    bool first_time(const std::string& word, std::uint16_t tag, int paradigm) {
        for (const auto& s : m_seen)
            if (s.tag == tag && s.paradigm == paradigm && s.word == word) return false;
        m_seen.push_back({word, {}, tag, paradigm, 0.0});
        return true;
    }

    void from_dictionary(const std::string& word, std::vector<Candidate>& out) {
        std::vector<RecordDawg::Match> matches;
        m_d.words.similar(word, matches);
        for (const auto& match : matches) {
            for (const auto& record : match.records) {
                const auto paradigm = record[0], form = record[1];
                if (!m_d.paradigms.valid(paradigm, form)) continue;
                const std::uint16_t tag = m_d.paradigms.tag(paradigm, form);
                if (!first_time(match.key, tag, paradigm)) continue;
                out.push_back({match.key, m_d.paradigms.normal_form(paradigm, form, match.key), tag, paradigm, 1.0,
                               form, true});
            }
        }
    }

    // Numbers, punctuation and Latin words are tagged as such.
    void non_word(std::vector<Candidate>& out) {
        const auto all = [&](auto predicate) { return std::all_of(m_lower.begin(), m_lower.end(), predicate); };
        std::uint16_t tag = 0;
        if (all([](QChar c) { return c.isDigit(); })) {
            tag = m_d.integer_tag;
        } else if (is_real_number()) {
            tag = m_d.real_tag;
        } else if (all([](QChar c) { return c.isPunct(); })) {
            tag = m_d.punctuation_tag;
        } else if (std::any_of(m_lower.begin(), m_lower.end(), is_latin_letter) &&
                   all([](QChar c) { return is_latin_letter(c) || c == u'-' || c == u'\''; })) {
            tag = m_d.latin_tag;
        } else {
            return;
        }
        out.push_back({m_word, m_word, tag, NO_PARADIGM, NON_WORD_SCORE});
    }

    static bool is_latin_letter(QChar c) { return c.isLetter() && c.script() == QChar::Script_Latin; }

    // Digits, one "." or "," and digits.
    bool is_real_number() const {
        int separators = 0;
        for (int i = 0; i < m_lower.size(); ++i) {
            const QChar c = m_lower[i];
            if (c.isDigit()) continue;
            if ((c != u'.' && c != u',') || i == 0 || i + 1 == m_lower.size() || ++separators > 1) return false;
        }
        return separators == 1;
    }

    // A known word after a short unknown prefix ("супер" + "стол"). Proper names take no prefix:
    // without that rule an unknown surname such as "Пупкиной" would also read as "пупки" + the
    // first name "Ной" and fail the surname test.
    void with_unknown_prefix(std::vector<Candidate>& out) {
        if (letters() <= MIN_PREFIX_REST) return;
        const std::size_t longest = std::min(MAX_UNKNOWN_PREFIX, letters() - MIN_PREFIX_REST);
        for (std::size_t n = 1; n <= longest; ++n) {
            const std::string prefix = m_word.substr(0, n);
            std::vector<Candidate> known;
            from_dictionary(m_word.substr(n), known);
            for (auto& c : known) {
                if (!m_d.tags.productive(c.tag) || m_d.tags.proper(c.tag)) continue;
                std::string word = prefix + c.word;
                if (!first_time(word, c.tag, c.paradigm)) continue;
                out.push_back({std::move(word), prefix + c.normal_form, c.tag, c.paradigm, c.score * GUESS_WEIGHT,
                               c.form, false});
            }
        }
    }

    // Readings of words that end like the unknown one, weighted by how often the dictionary has
    // that ending in that reading. The longest ending that gives anything wins; each paradigm prefix
    // ("", "по", "наи") has its own ending table and is tried when the word starts with it.
    void by_ending(std::vector<Candidate>& out) {
        if (letters() < MIN_GUESSED_WORD) return;
        const std::size_t prefixes = m_d.paradigm_prefixes.size();
        std::vector<double> totals(prefixes, 1.0);  // 1 smooths the estimate
        struct Guess {
            Candidate candidate;
            std::size_t prefix;
        };
        std::vector<Guess> guesses;
        std::vector<RecordDawg::Match> matches;
        for (std::size_t p = prefixes; p-- > 0;) {
            if (m_word.rfind(m_d.paradigm_prefixes[p], 0) != 0) continue;
            const std::size_t longest = std::min<std::size_t>(std::size_t(m_d.max_ending_length), letters());
            for (std::size_t length = longest; length >= 1; --length) {
                const std::size_t split = letters() - length;
                matches.clear();
                m_d.endings[p].similar(std::string_view(m_word).substr(split), matches);
                for (const auto& match : matches) {
                    const std::string word = m_word.substr(0, split) + match.key;
                    for (const auto& record : match.records) {
                        const auto count = record[0], paradigm = record[1], form = record[2];
                        if (!m_d.paradigms.valid(paradigm, form)) continue;
                        const std::uint16_t tag = m_d.paradigms.tag(paradigm, form);
                        if (!m_d.tags.productive(tag)) continue;
                        totals[p] += count;
                        if (!first_time(word, tag, paradigm)) continue;
                        guesses.push_back({{word, m_d.paradigms.normal_form(paradigm, form, word), tag, paradigm,
                                            double(count), form, false},
                                           p});
                    }
                }
                if (totals[p] > 1.0) break;
            }
        }
        const std::size_t first = out.size();
        for (auto& g : guesses) {
            g.candidate.score = g.candidate.score / totals[g.prefix] * GUESS_WEIGHT;
            out.push_back(std::move(g.candidate));
        }
        std::stable_sort(out.begin() + std::ptrdiff_t(first), out.end(),
                         [](const Candidate& a, const Candidate& b) { return a.score > b.score; });
    }

    // Scores become the corpus estimate P(tag | word) when the corpus knows the word; otherwise the
    // scores are scaled to sum to 1.
    void estimate(std::vector<Candidate>& out) const {
        std::vector<double> probabilities(out.size(), 0.0);
        std::string key;
        for (std::size_t i = 0; i < out.size(); ++i) {
            key.assign(m_word).append(":").append(m_d.tags.utf8(out[i].tag));
            if (const auto v = m_d.tag_probabilities.find(key)) probabilities[i] = *v / 1e6;
        }
        if (!m_in_alphabet) probabilities.assign(out.size(), 0.0);
        if (std::accumulate(probabilities.begin(), probabilities.end(), 0.0) == 0.0) {
            const double total =
                std::accumulate(out.begin(), out.end(), 0.0, [](double s, const Candidate& c) { return s + c.score; });
            if (total > 0)
                for (auto& c : out) c.score /= total;
            return;
        }
        for (std::size_t i = 0; i < out.size(); ++i) out[i].score = probabilities[i];
        std::stable_sort(out.begin(), out.end(), [](const Candidate& a, const Candidate& b) { return a.score > b.score; });
    }

    const MorphDictionary& m_d;
    const QString& m_lower;
    std::string m_word;
    bool m_in_alphabet = false;
    std::vector<Candidate> m_seen;
};

}  // namespace

MorphAnalyzer::MorphAnalyzer(const QString& data_folder)
    : m_data(std::make_unique<const Data>(MorphDictionary::load(data_folder))) {}

MorphAnalyzer::~MorphAnalyzer() = default;

std::vector<Parse> MorphAnalyzer::parse(const QString& word) const {
    std::vector<Parse> parses;
    const QString lower = word.toLower();
    if (lower.isEmpty()) return parses;
    Analysis analysis(*m_data, lower);
    const auto candidates = analysis.run();
    parses.reserve(candidates.size());
    for (const auto& c : candidates) {
        if (!analysis.in_alphabet()) {
            parses.push_back({lower, m_data->tags.text(c.tag), lower, c.score});
            continue;
        }
        parses.push_back({from_cyrillic_bytes(c.word), m_data->tags.text(c.tag), from_cyrillic_bytes(c.normal_form),
                          c.score, c.paradigm, c.form, c.known});
    }
    return parses;
}

std::vector<Parse> MorphAnalyzer::parse(std::u16string_view word) const {
    return parse(QString(reinterpret_cast<const QChar*>(word.data()), int(word.size())));
}

std::vector<Parse> MorphAnalyzer::lexeme(const Parse& reading) const {
    std::vector<Parse> forms;
    if (reading.paradigm < 0 || reading.form < 0) return forms;
    const auto paradigm = std::uint16_t(reading.paradigm), form = std::uint16_t(reading.form);
    if (!m_data->paradigms.valid(paradigm, form)) return forms;
    const auto word = to_cyrillic_bytes(reading.word);
    if (!word) return forms;
    const std::string normal = m_data->paradigms.normal_form(paradigm, form, *word);
    const QString normal_text = from_cyrillic_bytes(normal);
    const std::uint16_t count = m_data->paradigms.form_count(paradigm);
    forms.reserve(count);
    std::string key;
    for (std::uint16_t i = 0; i < count; ++i) {
        const std::string form_word = m_data->paradigms.form_word(paradigm, form, *word, i);
        const std::uint16_t tag = m_data->paradigms.tag(paradigm, i);
        key.assign(form_word).append(":").append(m_data->tags.utf8(tag));
        const auto probability = m_data->tag_probabilities.find(key);
        forms.push_back({from_cyrillic_bytes(form_word), m_data->tags.text(tag), normal_text,
                         probability ? *probability / 1e6 : 0.0, paradigm, i, reading.known});
    }
    return forms;
}

QString MorphAnalyzer::tags_text(const QString& word) const {
    QString text;
    for (const auto& p : parse(word)) {
        if (!text.isEmpty()) text += u' ';
        text += p.tag;
    }
    return text;
}

}  // namespace korval
