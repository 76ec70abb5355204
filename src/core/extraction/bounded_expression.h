#pragma once
// Object expressions run by PCRE2 directly, so that no text can make them take more than linear
// time. A backtracking engine tries every start position; an expression such as "(?:\w+[.])*" on a
// long run of letters scans to the end of the run from each of them, and "(a+)+b" backtracks without
// end. So each attempt may look at most `window` code units ahead of where it starts (the engine sees
// the text in windows and reports an attempt that reaches a window's end as partial, which is then
// retried from its start in a fresh window), and each attempt's backtracking is capped by PCRE2's
// match limit. An attempt that needs more is abandoned: the place is logged and the text around it
// skipped; the rest of the text is still searched. On text where no attempt comes near either bound
// the results are those of one search over the whole text.

#include "extraction/regex_dialect.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

struct pcre2_real_code_16;

namespace korval {

// What searches cost, counted rather than timed. One engine call sees at most a window of text and
// each of its attempts at most the match limit of backtracking, so its work is bounded by constants:
// calls and code units that grow with the length of the text alone mean linear time.
struct MatchWork {
    std::int64_t calls = 0;  // engine calls
    std::int64_t units = 0;  // code units of the windows handed to the engine
    int abandoned = 0;       // places skipped because an attempt needed more than the bounds
};

class BoundedExpression {
public:
    static constexpr int DEFAULT_WINDOW = 8192;
    // Backtracking steps allowed to one attempt; ordinary expressions need a few hundred.
    static constexpr std::uint32_t MATCH_LIMIT = 100000;

    struct Options {
        bool caseless = false;
        bool dialect = true;  // read in the object-expression dialect (see normalize_expression)
        int window = DEFAULT_WINDOW;
    };

    // Compiles with Unicode properties on. Throws ExpressionError when it does not compile.
    explicit BoundedExpression(const QString& expression, Options options);
    explicit BoundedExpression(const QString& expression, int window = DEFAULT_WINDOW)
        : BoundedExpression(expression, Options{false, true, window}) {}
    ~BoundedExpression();
    BoundedExpression(const BoundedExpression&) = delete;
    BoundedExpression& operator=(const BoundedExpression&) = delete;

    int capture_count() const { return m_captures; }
    const QString& text() const { return m_text; }

    // Every non-overlapping match, left to right (an empty match is followed by a non-empty one at
    // the same place when there is one, else the search moves one character on); the first `most`
    // of them when that is not 0. Safe to call from several threads at once.
    std::vector<MatchValue> find_all(const QString& text, MatchWork* work = nullptr, std::size_t most = 0) const;

private:
    QString m_text;
    pcre2_real_code_16* m_code = nullptr;
    int m_captures = 0;
    int m_window;
};

// The compiled expression, made once per thread and expression text.
std::shared_ptr<const BoundedExpression> bounded_expression(const QString& expression);

}  // namespace korval
