/*
 * Checks the expression dialect layer. normalize_expression rewrites an empty lower bound such as
 * {,n} to {0,n}, but only where the brace is a quantifier, and it turns \Z into \z.
 * compiled_expression followed by find_all gives one value per match, and the shape of each value
 * follows the capture groups. Every default expression must compile, and the initials expression
 * must find initials both after and before a surname.
 */
#include "common/default_expressions.h"
#include "extraction/regex_dialect.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

using namespace korval;

TEST(RegexDialect, EmptyLowerBoundIsRewrittenOnlyWhereItIsAQuantifier) {
    // Class scanning decides each case. A "]" right after "[" or "[^" is a member of the class, so
    // in "[]{,2}]x{,2}" only the second brace, which is outside the class, gains its 0.
    const std::pair<QString, QString> cases[] = {
        {"a{,1}", "a{0,1}"},
        {"(?:[ ]{,1})", "(?:[ ]{0,1})"},
        {"x{,}", "x{0,}"},
        {"[{,1}]", "[{,1}]"},          // inside a class
        {"\\{,1}", "\\{,1}"},          // escaped brace
        {"[]{,2}]x{,2}", "[]{,2}]x{0,2}"},  // "]" first in a class is a member
        {"[^]{,2}]", "[^]{,2}]"},
        {"a{,x}", "a{,x}"},            // not a quantifier
        {"end\\Z", "end\\z"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(normalize_expression(in), out) << in.toStdString();
}

TEST(RegexDialect, ResultsFollowTheGroups) {
    const QString text = "ab12 cd34";
    EXPECT_EQ(find_all(compiled_expression("[a-z]+\\d+"), text), (std::vector<MatchValue>{{"ab12"}, {"cd34"}}));
    EXPECT_EQ(find_all(compiled_expression("[a-z]+(\\d+)"), text), (std::vector<MatchValue>{{"12"}, {"34"}}));
    // With groups, a match gives every group in order, and a group that did not take part comes
    // back as an empty string. The second alternative therefore yields {"", "", "cd"}.
    EXPECT_EQ(find_all(compiled_expression("(ab)(\\d+)|(cd)\\d+"), text),
              (std::vector<MatchValue>{{"ab", "12", ""}, {"", "", "cd"}}));
    // Unicode classes: \w and \b see Cyrillic letters.
    EXPECT_EQ(find_all(compiled_expression("\\b\\w+\\b"), "Привет, мир"), (std::vector<MatchValue>{{"Привет"}, {"мир"}}));
    EXPECT_THROW(compiled_expression("(unclosed"), ExpressionError);
}

TEST(RegexDialect, DefaultExpressionsCompileAndInitialsFindBothForms) {
    for (const auto& [type, expressions] : default_regular_expressions())
        for (const QString& expression : expressions)
            EXPECT_NO_THROW(compiled_expression(expression)) << type.toStdString();
    const QString initials = default_regular_expressions().at("Инициалы").front();
    const auto found = find_all(compiled_expression(initials), "Подписал Иванов И.И. и И. И. Петров.");
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(joined_match(found[0]), "Иванов И.И.");
    EXPECT_EQ(joined_match(found[1]), "И. И. Петров");
}
