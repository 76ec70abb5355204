/*
 * Translates the object-type expression dialect into what QRegularExpression accepts, compiles and
 * caches it per thread, and runs it. normalize_expression is a single left-to-right scan that
 * tracks escapes and character classes. compiled_expression depends on it and keys its cache by
 * the unnormalised text. find_all and joined_match turn the matches into MatchValue lists and
 * single texts.
 */
#include "extraction/regex_dialect.h"

#include <QHash>

namespace korval {

QString normalize_expression(const QString& expression) {
    QString out;
    out.reserve(expression.size() + 8);
    const int n = expression.size();
    bool in_class = false;
    for (int i = 0; i < n; ++i) {
        const QChar c = expression[i];
        // An escape is copied as a pair and skipped, so "\{,3}" stays literal and an escaped "["
        // does not open a class. A trailing lone backslash falls through and is copied as-is.
        if (c == '\\' && i + 1 < n) {
            // "\Z" inside a class is left unchanged; only outside a class does it become "\z".
            if (!in_class && expression[i + 1] == 'Z') {
                out += "\\z";
            } else {
                out += c;
                out += expression[i + 1];
            }
            ++i;
            continue;
        }
        if (in_class) {
            out += c;
            if (c == ']') in_class = false;
            continue;
        }
        if (c == '[') {
            in_class = true;
            out += c;
            // A "]" right after "[" or "[^" is a member, not the end of the class.
            if (i + 1 < n && expression[i + 1] == '^') out += expression[++i];
            if (i + 1 < n && expression[i + 1] == ']') out += expression[++i];
            continue;
        }
        // For "a{,3}" the scan stops at "}" with j pointing there, and it emits "{0" followed by
        // ",3}", giving "a{0,3}". Only ASCII digits are accepted, and "{,x}" is copied unchanged.
        if (c == '{' && i + 1 < n && expression[i + 1] == ',') {
            int j = i + 2;
            while (j < n && expression[j].isDigit() && expression[j].unicode() < 128) ++j;
            if (j < n && expression[j] == '}') {
                out += "{0";
                out += expression.mid(i + 1, j - i);
                i = j;
                continue;
            }
        }
        out += c;
    }
    return out;
}

QRegularExpression compiled_expression(const QString& expression) {
    // One cache per thread: copies of a QRegularExpression share its private data, and every match
    // takes that data's mutex, so workers sharing one compiled expression queue up behind each other.
    thread_local QHash<QString, QRegularExpression> cache;
    // The cache key is the text as written, so two spellings of the same pattern compile
    // separately.
    const auto found = cache.constFind(expression);
    if (found != cache.constEnd()) return *found;
    QRegularExpression compiled(normalize_expression(expression), QRegularExpression::UseUnicodePropertiesOption);
    // The message shows the expression as the user wrote it, while the offset refers to the
    // normalised pattern.
    if (!compiled.isValid())
        throw ExpressionError("Ошибка в регулярном выражении \"" + expression.toStdString() +
                              "\": " + compiled.errorString().toStdString() + " (позиция " +
                              std::to_string(compiled.patternErrorOffset()) + ")");
    compiled.optimize();
    cache.insert(expression, compiled);
    return compiled;
}

std::vector<MatchValue> find_all(const QRegularExpression& expression, const QString& text) {
    std::vector<MatchValue> results;
    const int groups = expression.captureCount();
    auto it = expression.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        MatchValue value;
        // With no groups the whole match is the value. With groups, every group is kept in order,
        // and a group that took no part gives an empty text.
        if (groups == 0) {
            value.push_back(match.captured(0));
        } else {
            for (int g = 1; g <= groups; ++g) value.push_back(match.captured(g));
        }
        results.push_back(std::move(value));
    }
    return results;
}

QString joined_match(const MatchValue& value) {
    // A single text is returned untrimmed. Several are joined and trimmed, so {"ООО", "",
    // "Ромашка"} becomes "ООО  Ромашка", keeping the double blank.
    if (value.size() == 1) return value.front();
    return value.join(' ').trimmed();
}

}  // namespace korval
