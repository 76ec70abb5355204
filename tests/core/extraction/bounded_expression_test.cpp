// Expressions searched in windows with bounded attempts: the same results as one search over the
// whole text wherever no attempt nears the bounds, and linear work on text made to defeat them.

#include "app_shell/logger.h"
#include "common/object_types.h"
#include "extraction/bounded_expression.h"
#include "common/default_expressions.h"
#include "extraction/text_extraction.h"

#include "fake_tagger.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <random>

using namespace korval;

namespace {

// Short lines full of objects, with the odd emoji (a character of two code units) and blank line.
QString ordinary_text(int lines, unsigned seed) {
    const QStringList samples = {
        "Ромашка ООО (ИНН 7707083893, ОГРН 1027700132195)",
        "в лице Иванова Ивана Ивановича и Сидоровой Анны",
        "заключили договор с ООО «Лютик». Подписал Петров П.П.",
        "Телефон 8 (495) 123-4567, факс +79161234567 ;",
        "почта office@romashka.ru, сайт www.romashka.ru",
        "Адрес: г. Москва, ул. Ленина, д. 5. 😀 Счет",
        "40702810938000012345, карта 4111111111111111.",
        "Паспорт 4505 123456 выдан 01.02.2005, ИНН 500100732259.",
        "Договор \"Поставка-15\" от 1999.12.31 и 12/05/99",
        "",
        "И. И. Петров, Кузнецов К.К., abc.def.example.org/x",
    };
    std::mt19937 random(seed);
    QString text;
    for (int i = 0; i < lines; ++i) {
        text += samples[int(random() % unsigned(samples.size()))];
        if (random() % 3 == 0) text += QString(" слово%1").arg(random() % 1000);
        text += '\n';
    }
    return text;
}

std::vector<MatchValue> reference(const QString& expression, const QString& text) {
    return find_all(compiled_expression(expression), text);
}

struct LogCapture {
    LogCapture() {
        output = std::make_shared<CallbackLogOutput>(
            [this](const LogRecord&, const std::string& formatted) { lines << QString::fromStdString(formatted); });
        log().add_output(output);
    }
    ~LogCapture() { log().remove_output(output); }
    std::shared_ptr<CallbackLogOutput> output;
    QStringList lines;
};

}  // namespace

TEST(BoundedExpression, SameResultsAsOneSearchOverOrdinaryText) {
    QStringList expressions;
    for (const auto& [type, list] : default_regular_expressions()) expressions += list;
    // Expressions users write: empty matches, look-behind, \K, inline flags, the dot over emoji.
    expressions += QStringList{"\\d*", "x*", "\\b", "(?<=ИНН )\\d{10}", "ИНН \\K\\d+", "(?i)ооо", "(?m)^\\S+",
                               "(?m)\\S+$", "\\b\\w+\\b", ".😀.", "(\\d)(\\d)?(x)?"};
    const QString text = ordinary_text(400, 1);
    for (const int window : {128, 200, 333}) {
        for (const QString& expression : expressions) {
            MatchWork work;
            const auto found = BoundedExpression(expression, window).find_all(text, &work);
            EXPECT_EQ(found, reference(expression, text)) << expression.toStdString() << " window " << window;
            EXPECT_EQ(work.abandoned, 0) << expression.toStdString();
        }
    }
    EXPECT_THROW(BoundedExpression("(unclosed"), ExpressionError);
    EXPECT_EQ(BoundedExpression("(a)(b)?").capture_count(), 2);
}

TEST(BoundedExpression, LongRunOfOneLetterTakesLinearWork) {
    test::install_fake_names();
    log().set_level(LogLevel::Warning);
    LogCapture captured;
    ExtractionSettings settings;
    settings.regular_expressions = default_regular_expressions();
    for (const QString& type : fields_names()) settings.default_filter[type] = true;
    const QString tail = " почта office@romashka.ru, ИНН 7707083893\n";

    // Once a search has met the end of the run, what is left is the same at every length: the engine
    // calls and the text handed to them grow with the length of the run alone.
    MatchWork one, four;
    const DocumentData data = get_data_from_text(QString(1 << 20, QChar(u'а')) + tail, settings, nullptr, nullptr, &one);
    get_data_from_text(QString(4 << 20, QChar(u'а')) + tail, settings, nullptr, nullptr, &four);
    log().set_level(LogLevel::Info);
    const std::int64_t added = (4 << 20) - (1 << 20);
    const std::int64_t expressions = 20;  // the default ones, about
    EXPECT_LE(four.units - one.units, 3 * added * expressions);
    EXPECT_LE(four.calls - one.calls, 3 * added / BoundedExpression::DEFAULT_WINDOW * expressions);
    EXPECT_GT(one.abandoned, 0);
    // The text after the run is still searched.
    EXPECT_EQ(data.at("E-mail"), QStringList{"office@romashka.ru"});
    EXPECT_EQ(data.at("Домен сайта"), QStringList{"romashka.ru"});
    EXPECT_EQ(data.at("ИНН ЮЛ"), QStringList{"7707083893"});
    EXPECT_TRUE(captured.lines.filter("looked too far ahead").size() > 0) << captured.lines.join('\n').toStdString();
}

TEST(BoundedExpression, BacktrackingBlowUpIsSkippedAndTheRestFound) {
    LogCapture captured;
    // Runs of forty letters make "(a+)+b" try 2^40 ways each; a long run, seen from a window, is one
    // more such place once its end comes into view.
    QString text;
    for (int i = 0; i < 3; ++i) text += QString(40, 'a') + " ";
    text += QString(10000, ' ') + "ab " + QString(30000, 'a') + " aab";
    MatchWork work;
    const auto found = BoundedExpression("(a+)+b").find_all(text, &work);
    EXPECT_EQ(found, (std::vector<MatchValue>{{"a"}, {"aa"}}));
    EXPECT_GT(work.abandoned, 1);
    EXPECT_LT(work.calls, 200);
    ASSERT_FALSE(captured.lines.isEmpty());
    EXPECT_TRUE(captured.lines.front().contains("exceeded the backtracking limit at 0")) << captured.lines.front().toStdString();
}

TEST(BoundedExpression, LoneSurrogatesAreReadAsReplacementCharacters) {
    QString text = "ИНН 7707083893 ";
    text += QChar(0xD800);
    text += " 1234567894";
    const auto found = BoundedExpression("\\d{10}").find_all(text);
    EXPECT_EQ(found, (std::vector<MatchValue>{{"7707083893"}, {"1234567894"}}));
}
