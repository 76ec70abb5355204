#pragma once
// The expression dialect of object types: Perl-style expressions with Unicode classes, where a
// quantifier with an empty lower bound ("{,n}") means zero up to n. Expressions are compiled once and
// cached by their text, one cache per thread (see compiled_expression).

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <stdexcept>
#include <vector>

namespace korval {

class ExpressionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Rewrites "{,n}" to "{0,n}" (and "{,}" to "{0,}") outside escapes and character classes, and "\Z" to
// "\z": the engine would otherwise read them as literal text or as "end or before a final line feed".
QString normalize_expression(const QString& expression);

// The compiled expression (Unicode properties on); throws ExpressionError when it does not compile.
QRegularExpression compiled_expression(const QString& expression);

// One result of an expression: the whole match (no group), the group's text (one group), or every
// group's text, empty for a group that took no part (several groups).
using MatchValue = QStringList;

// Every non-overlapping match, left to right.
std::vector<MatchValue> find_all(const QRegularExpression& expression, const QString& text);

// A result as one text: the group texts joined with blanks and trimmed.
QString joined_match(const MatchValue& value);

}  // namespace korval
