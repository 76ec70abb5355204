#include "extraction/bounded_expression.h"

#include "app_shell/logger.h"

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <QHash>

#include <algorithm>

namespace korval {

namespace {

// Where a window that would end inside a surrogate pair ends instead.
int whole_characters(const QString& text, int end) {
    if (end > 0 && end < text.size() && text[end - 1].isHighSurrogate() && text[end].isLowSurrogate()) return end - 1;
    return end;
}

// A lone surrogate makes the text invalid for the engine; such a unit is read as U+FFFD.
QString valid_utf16(const QString& text) {
    QString out;
    const int n = text.size();
    for (int i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (!c.isSurrogate()) continue;
        if (c.isHighSurrogate() && i + 1 < n && text[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        if (out.isNull()) out = text;
        out[i] = QChar::ReplacementCharacter;
    }
    return out.isNull() ? text : out;
}

// Per thread: the engine's match context with a stack for compiled code that grows as needed.
struct MatchResources {
    pcre2_match_context* context = nullptr;
    pcre2_jit_stack* stack = nullptr;
    MatchResources() {
        context = pcre2_match_context_create(nullptr);
        stack = pcre2_jit_stack_create(32 * 1024, 1024 * 1024, nullptr);
        pcre2_jit_stack_assign(context, nullptr, stack);
        pcre2_set_match_limit(context, BoundedExpression::MATCH_LIMIT);
        // For the interpreter (an expression the compiler cannot handle): the same bound on nesting.
        pcre2_set_depth_limit(context, BoundedExpression::MATCH_LIMIT);
    }
    ~MatchResources() {
        pcre2_jit_stack_free(stack);
        pcre2_match_context_free(context);
    }
};

MatchResources& match_resources() {
    thread_local MatchResources resources;
    return resources;
}

QString error_text(int code) {
    PCRE2_UCHAR buffer[256];
    const int length = pcre2_get_error_message(code, buffer, 256);
    return length > 0 ? QString::fromUtf16(reinterpret_cast<const char16_t*>(buffer), length) : QString::number(code);
}

bool is_resource_limit(int rc) {
    return rc == PCRE2_ERROR_MATCHLIMIT || rc == PCRE2_ERROR_DEPTHLIMIT || rc == PCRE2_ERROR_HEAPLIMIT ||
           rc == PCRE2_ERROR_JIT_STACKLIMIT || rc == PCRE2_ERROR_NOMEMORY;
}

// Reports the places skipped in one search: the first, and how many in all.
class SkipLog {
public:
    SkipLog(const QString& expression, MatchWork& work) : m_expression(expression), m_work(work) {}
    ~SkipLog() {
        if (m_count > 1)
            log().warning(QString("Expression \"%1\": %2 places skipped in all").arg(m_expression).arg(m_count).toStdString());
    }
    void skipped(int from, int to, const char* why) {
        ++m_work.abandoned;
        if (++m_count == 1)
            log().warning(QString("Expression \"%1\" %2 at %3; the text up to %4 is skipped")
                              .arg(m_expression, QString::fromLatin1(why))
                              .arg(from)
                              .arg(to)
                              .toStdString());
    }

private:
    const QString& m_expression;
    MatchWork& m_work;
    int m_count = 0;
};

}  // namespace

BoundedExpression::BoundedExpression(const QString& expression, Options options)
    : m_text(expression), m_window(std::max(options.window, 16)) {
    const QString pattern = options.dialect ? normalize_expression(expression) : expression;
    int error = 0;
    PCRE2_SIZE offset = 0;
    m_code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.utf16()), PCRE2_SIZE(pattern.size()),
                           PCRE2_UTF | PCRE2_UCP | (options.caseless ? PCRE2_CASELESS : 0), &error, &offset, nullptr);
    if (!m_code)
        throw ExpressionError("Ошибка в регулярном выражении \"" + expression.toStdString() +
                              "\": " + error_text(error).toStdString() + " (позиция " + std::to_string(offset) + ")");
    // Without the compiled code the interpreter runs (7x slower), so a failure here costs only time.
    pcre2_jit_compile(m_code, PCRE2_JIT_COMPLETE | PCRE2_JIT_PARTIAL_HARD);
    uint32_t captures = 0;
    pcre2_pattern_info(m_code, PCRE2_INFO_CAPTURECOUNT, &captures);
    m_captures = int(captures);
}

BoundedExpression::~BoundedExpression() { pcre2_code_free(m_code); }

std::vector<MatchValue> BoundedExpression::find_all(const QString& source, MatchWork* counted, std::size_t most) const {
    std::vector<MatchValue> results;
    MatchWork own;
    MatchWork& work = counted ? *counted : own;
    SkipLog skips(m_text, work);
    const QString text = valid_utf16(source);
    const auto* subject = reinterpret_cast<PCRE2_SPTR>(text.utf16());
    const int n = text.size();
    MatchResources& resources = match_resources();
    std::unique_ptr<pcre2_match_data, decltype(&pcre2_match_data_free)> data(
        pcre2_match_data_create_from_pattern(m_code, nullptr), &pcre2_match_data_free);
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data.get());
    const int window = m_window;
    // A window narrowed to find where the backtracking blew up stays this small at least.
    constexpr int SMALLEST = 16;

    const auto next_character = [&](int at) {
        return at + ((at + 1 < n && text[at].isHighSurrogate() && text[at + 1].isLowSurrogate()) ? 2 : 1);
    };
    struct Call {
        int rc;
        int end;
    };
    // One engine call from `from` over at most `length` code units; partial unless the window
    // reaches the end of the text.
    const auto call = [&](int from, int length, uint32_t options) {
        const int end = whole_characters(text, std::min(n, from + length));
        options |= PCRE2_NO_UTF_CHECK | (end == n ? 0 : PCRE2_PARTIAL_HARD);
        const int rc = pcre2_match(m_code, subject, PCRE2_SIZE(end), PCRE2_SIZE(from), options, data.get(),
                                   resources.context);
        ++work.calls;
        work.units += end - from;
        return Call{rc, end};
    };
    const auto blows_up = [&](int at) { return is_resource_limit(call(at, window, PCRE2_ANCHORED).rc); };

    int pos = 0;
    int length = window;   // shorter while a backtracking blow-up is being narrowed down
    int narrow_until = 0;  // the end of the window where it happened
    int calm_from = 0;     // a blow-up before this place was skipped just now
    bool after_empty = false;    // the previous match was empty and ended at pos

    const auto skip = [&](int to, const char* why) {
        to = whole_characters(text, std::min(to, n + 1));
        skips.skipped(pos, std::min(to, n), why);
        pos = std::max(to, pos + 1);
        length = window;
        narrow_until = 0;
        after_empty = false;
    };
    // The attempt at `culprit` exceeds the backtracking limit. So do the next ones as a rule (the same
    // long run seen from a little further on): skip to the first that stays within it, at most a
    // window on. Blow-ups that follow one another closely are skipped half a window at a time.
    const auto skip_blow_up = [&](int culprit) {
        pos = culprit;
        if (culprit < calm_from) {
            skip(culprit + window / 2, "exceeded the backtracking limit");
        } else {
            int low = culprit, high = whole_characters(text, std::min(n, culprit + window));
            if (!blows_up(high)) {
                while (high - low > 1) {
                    int middle = low + (high - low) / 2;
                    if (text[middle].isLowSurrogate() && text[middle - 1].isHighSurrogate()) ++middle;
                    if (middle >= high) break;
                    (blows_up(middle) ? low : high) = middle;
                }
            }
            skip(high, "exceeded the backtracking limit");
        }
        calm_from = pos + window;
    };
    const auto take = [&]() {
        const auto start = int(ovector[0]), stop = int(ovector[1]);
        MatchValue value;
        const auto group = [&](int g) {
            const PCRE2_SIZE from = ovector[2 * g], to = ovector[2 * g + 1];
            return from == PCRE2_UNSET ? QString() : text.mid(int(from), int(to - from));
        };
        if (m_captures == 0) {
            value.push_back(group(0));
        } else {
            for (int g = 1; g <= m_captures; ++g) value.push_back(group(g));
        }
        results.push_back(std::move(value));
        after_empty = stop == start;
        // \K can put the reported end before the place the search started from.
        pos = std::max(stop, pos);
    };
    // No other match where the empty one was: one character on, as any global search does.
    const auto past_empty = [&]() {
        after_empty = false;
        pos = next_character(pos);
    };

    // Anything else (the engine out of memory for its own data, say) ends the search of this text.
    const auto failed = [&](int rc) {
        log().error(QString("Expression \"%1\" failed at %2: %3").arg(m_text).arg(pos).arg(error_text(rc)).toStdString());
    };

    while (pos <= n && (most == 0 || results.size() < most)) {
        if (narrow_until && pos >= narrow_until) length = window, narrow_until = 0;
        const uint32_t empty_options = after_empty ? PCRE2_NOTEMPTY_ATSTART | PCRE2_ANCHORED : 0;
        const Call c = call(pos, length, empty_options);
        if (c.rc >= 0) {
            take();
            continue;
        }
        if (c.rc == PCRE2_ERROR_NOMATCH) {
            if (after_empty) {
                past_empty();
            } else if (c.end == n) {
                break;
            } else {
                pos = c.end;  // `end` itself is tried again in the next window, where it sees further
            }
            continue;
        }
        if (c.rc == PCRE2_ERROR_PARTIAL) {
            const int start = std::clamp(int(ovector[0]), pos, c.end);
            if (start > pos && !after_empty) {
                pos = start;  // nothing before it; its attempt gets a window of its own
                continue;
            }
            if (length < window) {
                // Narrowed: the attempt at pos needs more room than it had; it alone gets a full window.
                const Call alone = call(pos, window, PCRE2_ANCHORED | empty_options);
                if (alone.rc >= 0) {
                    take();
                } else if (alone.rc == PCRE2_ERROR_NOMATCH) {
                    if (after_empty) past_empty();
                    else pos = next_character(pos);
                } else if (is_resource_limit(alone.rc)) {
                    skip_blow_up(pos);
                } else if (alone.rc == PCRE2_ERROR_PARTIAL) {
                    skip(pos + window / 2, "looked too far ahead");
                } else {
                    failed(alone.rc);
                    break;
                }
                continue;
            }
            // The attempt at pos reaches past a full window: a long run it scans from every place.
            skip(pos + window / 2, "looked too far ahead");
            continue;
        }
        if (is_resource_limit(c.rc)) {
            if (after_empty) {
                skip_blow_up(pos);
            } else if (c.end - pos > SMALLEST) {
                // Some attempt in [pos, end) blew up: halve the window until it is found.
                if (!narrow_until) narrow_until = c.end;
                length = (c.end - pos) / 2;
            } else {
                int culprit = pos;
                while (culprit < c.end && !blows_up(culprit)) culprit = next_character(culprit);
                if (culprit < c.end) skip_blow_up(culprit);
                else skip(c.end, "exceeded the backtracking limit");
            }
            continue;
        }
        failed(c.rc);
        break;
    }
    return results;
}

std::shared_ptr<const BoundedExpression> bounded_expression(const QString& expression) {
    thread_local QHash<QString, std::shared_ptr<const BoundedExpression>> cache;
    auto& slot = cache[expression];
    if (!slot) {
        try {
            slot = std::make_shared<const BoundedExpression>(expression);
        } catch (...) {
            cache.remove(expression);
            throw;
        }
    }
    return slot;
}

}  // namespace korval
