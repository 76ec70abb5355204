/*
 * Finds table rows whose place cells share words that are not part of the searched value, puts
 * those words in bold and gives the row order that lifts such rows to the top. compare_contexts
 * builds the value's search text once per row and takes each cell's qualifying words with
 * context_words. It intersects every pair of cells and, when any pair overlaps, marks the union of
 * shared words in every cell through mark_words. mark_words finds the words with word_occurrences,
 * a case-folded matcher in which a blank matches any character but a line feed.
 * compared_rows_order turns compare_contexts' output into a permutation of all row indexes.
 */
#include "search/context_comparison.h"

#include <QRegularExpression>

#include <algorithm>

namespace korval {

namespace {

const QRegularExpression& non_word() {
    // With Unicode properties, \W treats letters of any script, digits and underscore as word
    // characters, so Cyrillic letters are kept.
    static const QRegularExpression expression("\\W", QRegularExpression::UseUnicodePropertiesOption);
    return expression;
}

const QRegularExpression& word_separators() {
    // Runs of whitespace, parentheses, brackets, commas and hashes count as one split point.
    static const QRegularExpression expression("[\\s()\\[\\],#]+", QRegularExpression::UseUnicodePropertiesOption);
    return expression;
}

QString blank_non_word(QString text) { return text.replace(non_word(), " "); }

// The code point at `at` and how many code units it takes.
std::pair<char32_t, int> code_point_at(const QString& text, int at) {
    const QChar c = text[at];
    // An unpaired surrogate is returned as a single unit, so the callers' loops still advance by
    // one.
    if (c.isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate())
        return {QChar::surrogateToUcs4(c, text[at + 1]), 2};
    return {c.unicode(), 1};
}

// The texts where `word` occurs in `context`, ignoring case, each blank of the word standing for any
// one character but a line feed; non-overlapping, left to right. What the expression made of the
// word's parts joined by "." would find, without making one for every word.
QStringList word_occurrences(const QString& context, const QString& word) {
    // This lies above the largest Unicode code point, so no case-folded point can equal it.
    constexpr char32_t ANY = 0xFFFFFFFF;
    std::vector<char32_t> wanted;
    for (int i = 0; i < word.size();) {
        const auto [point, units] = code_point_at(word, i);
        // Each blank becomes the wildcard, and every other point is case-folded once here instead
        // of at every try.
        wanted.push_back(point == u' ' ? ANY : QChar::toCaseFolded(point));
        i += units;
    }
    QStringList found;
    const int n = context.size();
    for (int start = 0; start < n;) {
        int at = start;
        bool matched = true;
        for (const char32_t w : wanted) {
            if (at >= n) {
                matched = false;
                break;
            }
            const auto [point, units] = code_point_at(context, at);
            // A wildcard fails only on a line feed. Any other position needs equal folded code
            // points.
            if (w == ANY ? point == u'\n' : QChar::toCaseFolded(point) != w) {
                matched = false;
                break;
            }
            at += units;
        }
        // at > start rejects an empty word, which would otherwise match at every position. A match
        // jumps past its text, so occurrences never overlap. For example, "a b" in "A-b a\nb"
        // finds only "A-b".
        if (matched && at > start) {
            found << context.mid(start, at - start);
            start = at;
        } else {
            start += code_point_at(context, start).second;
        }
    }
    return found;
}

}  // namespace

QString comparison_search_text(const QString& value, const QStringList& forms) {
    QString text = value;
    // Forms are joined with blanks, so each stays a separate run in the search text.
    if (!forms.isEmpty()) text += " " + forms.join(' ');
    return blank_non_word(text.toLower());
}

QSet<QString> context_words(const QString& context, const QString& search_text, int min_length) {
    QSet<QString> words;
    for (const QString& piece : context.split(word_separators(), Qt::SkipEmptyParts)) {
        // Separators are already gone, and other punctuation turns into blanks that are trimmed,
        // so "слово." gives "слово". The contains test is a substring test, so a word that lies
        // inside any form is left out too.
        const QString word = blank_non_word(piece.toLower()).trimmed();
        if (word.size() >= min_length && !search_text.contains(word)) words.insert(word);
    }
    return words;
}

QString mark_words(const QString& context, const QSet<QString>& words) {
    QStringList sorted(words.begin(), words.end());
    // Sorting fixes the order in which found texts are collected, whatever the set's iteration
    // order.
    sorted.sort();
    QStringList found;
    for (const QString& word : sorted) {
        // Texts holding bold-mark fragments are skipped, so marks are never nested. A text reached
        // through two words is kept once.
        for (const QString& text : word_occurrences(context, word))
            if (!text.contains("b>") && !text.contains("</b") && !found.contains(text)) found << text;
    }
    if (found.isEmpty()) return context;
    // One pass, longest first, so a found text inside another ("договор" in "договора") is not
    // wrapped twice.
    std::sort(found.begin(), found.end(), [](const QString& a, const QString& b) { return a.size() > b.size(); });
    QStringList escaped;
    for (const QString& text : found) escaped << QRegularExpression::escape(text);
    QString marked = context;
    // At each position the alternation tries the longer texts first, because of the sort above.
    marked.replace(QRegularExpression("(" + escaped.join('|') + ")", QRegularExpression::UseUnicodePropertiesOption),
                   "<b>\\1</b>");
    return marked;
}

std::vector<ComparedRow> compare_contexts(const std::vector<ContextRow>& rows, int min_length) {
    std::vector<ComparedRow> compared;
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const ContextRow& row = rows[r];
        const QString search_text = comparison_search_text(row.value, row.forms);
        std::vector<QString> texts;
        std::vector<QSet<QString>> words;
        for (const QString& cell : row.cells) {
            texts.push_back(cell.trimmed());
            words.push_back(context_words(texts.back(), search_text, min_length));
        }
        ComparedRow result;
        result.row = r;
        QSet<QString> shared_words;
        // Every pair of cells is tested. cells gets both indexes of each overlapping pair, and
        // shared_words collects the union. For example, pairs sharing {a} and {a, b} give 2.
        for (std::size_t i = 0; i < words.size(); ++i)
            for (std::size_t j = i + 1; j < words.size(); ++j) {
                const QSet<QString> shared = QSet<QString>(words[i]).intersect(words[j]);
                if (shared.isEmpty()) continue;
                result.cells << static_cast<int>(i) << static_cast<int>(j);
                shared_words.unite(shared);
            }
        // A row with no overlapping pair is left out of the result entirely.
        if (shared_words.isEmpty()) continue;
        result.shared_words = static_cast<int>(shared_words.size());
        for (const QString& text : texts) result.marked.push_back(mark_words(text, shared_words));
        compared.push_back(std::move(result));
    }
    return compared;
}

std::vector<int> compared_rows_order(int row_count, const std::vector<ComparedRow>& compared) {
    std::vector<ComparedRow> noted = compared;
    // Reinserting one by one at the top, in ascending order of shared words, leaves the most shared
    // words on top and, among equals, the later row first.
    std::stable_sort(noted.begin(), noted.end(),
                     [](const ComparedRow& a, const ComparedRow& b) { return a.shared_words < b.shared_words; });
    std::vector<int> order;
    std::vector<bool> taken(row_count, false);
    // Walking the ascending sort backwards puts the most shared words first. The stable sort keeps
    // row order among equals, and the reverse walk turns that into later row first.
    for (auto it = noted.rbegin(); it != noted.rend(); ++it) {
        order.push_back(it->row);
        taken[it->row] = true;
    }
    // Rows that were not compared follow in their own order. Every compared row index must be
    // below row_count.
    for (int r = 0; r < row_count; ++r)
        if (!taken[r]) order.push_back(r);
    return order;
}

}  // namespace korval
