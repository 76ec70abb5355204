// The financial analysis window offscreen: statements dropped on it, figures corrected in the grid,
// the assessment in its own window.

#include "finance/finance_window.h"

#include "app_shell/default_regular_expressions.h"
#include "finance/company_expressions.h"
#include "finance/figure_field.h"
#include "gui/results/results_fixture.h"
#include "support/statement_workbooks.h"
#include "support/test_support.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

namespace korval {
namespace {

// Answers each ask_open_files call with whatever files holds and records every filter it was asked
// with, so a test checks both what the window received and what it offered the user.
class FilesPrompter : public test::RecordingPrompter {
public:
    QStringList files;
    QStringList ask_open_files(const QString&, const QString& filter) override {
        filters << filter;
        return files;
    }
    QStringList filters;
};

class FinanceWindowTest : public ::testing::Test {
protected:
    FinanceWindowTest() {
        // The two statements of one company, in the two formats; a keep folder shows them to the eye.
        const QString keep = qEnvironmentVariable("KORVAL_FINANCE_KEEP");
        folder = keep.isEmpty() ? dir.path() : keep;
        QDir().mkpath(folder);
        balance = folder + "/баланс.xlsx";
        income = folder + "/отчет о финансовых результатах.xls";
        test::write_statement(balance, test::balance_sheet());
        test::write_statement(income, test::income_statement());
        // The window keeps the prompter's address, so prompter must outlive it; members are
        // destroyed in reverse order of declaration, which removes window before prompter.
        window = std::make_unique<FinanceWindow>(company_expressions(default_regular_expressions_json()), &prompter);
        window->show();
    }

    // The enter event must be accepted or the window never gets the drop, so the assert stops
    // here; being inside a void helper, ASSERT only returns from the helper and the test body goes
    // on.
    void drop(const QStringList& paths) {
        QMimeData data;
        QList<QUrl> urls;
        for (const QString& path : paths) urls << QUrl::fromLocalFile(path);
        data.setUrls(urls);
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window.get(), &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent event(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(window.get(), &event);
    }

    // Clearing first makes the keys replace the figure rather than extend it; keyClicks goes
    // through the field's own input handling, so characters it refuses never reach the text.
    void type(FigureField* field, const QString& text) {
        field->clear();
        QTest::keyClicks(field, text);
    }

    // Pending events are processed so the grab shows the current layout; a null picture always
    // fails, but the file is written only when the keep variable is set.
    void save_picture(QWidget* widget, const QString& name) {
        QApplication::processEvents();
        const QImage shot = widget->grab().toImage();
        ASSERT_FALSE(shot.isNull());
        if (!qEnvironmentVariableIsEmpty("KORVAL_FINANCE_KEEP")) {
            EXPECT_TRUE(shot.save(folder + "/" + name, "PNG"));
        }
    }

    // Declared first so the scratch directory outlives every path and the window that point into
    // it.
    test::ScratchDir dir;
    QString folder;
    QString balance;
    QString income;
    FilesPrompter prompter;
    std::unique_ptr<FinanceWindow> window;
};

// The text file and the absent workbook are passed over without any message, and only the two
// statements feed the grid; a line with no figure in a workbook leaves its field empty, as 1550
// does here.
TEST_F(FinanceWindowTest, DroppedStatementsFillTheGridAndGiveTheAssessment) {
    test::write_file(dir.file("notes.txt"), "ООО \"Василек\"");
    drop({balance, income, dir.file("notes.txt"), dir.file("gone.xlsx")});
    EXPECT_TRUE(prompter.messages.empty());
    EXPECT_EQ(window->company_edit()->text(), "Ромашка");
    EXPECT_EQ(window->last_year_head()->text(), "Значение в последний год (2023)");
    EXPECT_EQ(window->previous_year_head()->text(), "Значение в предпоследний год (2022)");
    EXPECT_EQ(window->figure_field(2400, true)->text(), "-500");
    EXPECT_EQ(window->figure_field(1370, true)->text(), "-700");
    EXPECT_EQ(window->figure_field(1370, false)->text(), "-120");
    EXPECT_EQ(window->figure_field(2110, true)->text(), "12345.5");
    EXPECT_EQ(window->figure_field(1550, false)->text(), "");
    save_picture(window.get(), "finance_window.png");

    // The help button opens the results window; its text must equal the fixed two-year assessment
    // exactly and stay read-only.
    window->help_button()->click();
    QWidget* results = window->results_window();
    ASSERT_NE(results, nullptr);
    EXPECT_TRUE(results->isVisible());
    EXPECT_EQ(results->windowTitle(), "Результаты финансового анализа Ромашка");
    EXPECT_EQ(window->results_text()->toPlainText(), QString::fromUtf8(test::TWO_YEAR_ASSESSMENT));
    EXPECT_TRUE(window->results_text()->isReadOnly());
    save_picture(results, "finance_results.png");
}

TEST_F(FinanceWindowTest, EditedFiguresAreKeptAndAnyNumberIsAccepted) {
    drop({balance, income});
    // A comma is taken as the decimal point, so -800,5 ends as -800.5; with the x refused, -7x0
    // ends as -70.
    type(window->figure_field(2400, true), "-800,5");
    type(window->figure_field(1370, true), "-7x0");  // letters are refused as typed
    // An emptied field gives no value (nullopt) to the analyzer rather than zero, which the
    // assessment reports as lacking data.
    window->figure_field(1150, true)->clear();
    // The title keeps the padded name as typed, while the assessment text begins with it trimmed.
    window->company_edit()->setText("  АО Вектор ");
    // Building the assessment reads the current fields into the analyzer, which the checks below
    // then query for 2023.
    ASSERT_NE(window->get_financial_info(), nullptr);
    const FinanceYear& year = window->analyzer().data().at(2023);
    EXPECT_EQ(year.at(2400), -800.5);
    EXPECT_EQ(year.at(1370), -70.0);
    EXPECT_EQ(year.at(1150), std::nullopt);
    const QString text = window->results_text()->toPlainText();
    EXPECT_TRUE(text.contains("составляла - -800.5 рублей (нераспределенная прибыль - -70 рублей)")) << text.toStdString();
    EXPECT_TRUE(text.contains("остаточной стоимостью <недостаточно данных> рублей и занимали <недостаточно данных>"));
    EXPECT_TRUE(text.startsWith("Анализ бухгалтерской (финансовой) отчетности АО Вектор за 2023"));
    EXPECT_EQ(window->results_window()->windowTitle(), "Результаты финансового анализа   АО Вектор ");

    // Typed figures outlive another drop: they came first.
    type(window->figure_field(1100, false), "-1");
    // A second drop keeps typed figures and refills only empty fields, so 1150 goes back to the
    // workbook's 3300.
    drop({balance});
    EXPECT_EQ(window->figure_field(2400, true)->text(), "-800.5");
    EXPECT_EQ(window->figure_field(1100, false)->text(), "-1");
    EXPECT_EQ(window->figure_field(1150, true)->text(), "3300");  // an empty line takes the workbook's figure
}

TEST_F(FinanceWindowTest, ChosenFilesAndUnreadableOnes) {
    // Nothing read yet: no assessment, and the column of the year before has no year to keep figures in.
    EXPECT_EQ(window->get_financial_info(), nullptr);
    EXPECT_FALSE(window->figure_field(1100, true)->isEnabled());
    // Content that is opened and judged not to be a workbook gives exactly one warning naming it,
    // and the valid income statement chosen with it is still read.
    test::write_file(dir.file("broken.xls"), "not a workbook at all, but long enough to be looked at");
    prompter.files = QStringList{dir.file("broken.xls"), income};
    window->choose_button()->click();
    EXPECT_EQ(prompter.filters, QStringList{"Книги Excel (*.xls *.xlsx)"});
    ASSERT_EQ(prompter.messages.size(), 1u);
    EXPECT_EQ(prompter.messages[0].kind, MessageKind::Warning);
    EXPECT_TRUE(prompter.messages[0].text.contains(dir.file("broken.xls")));
    EXPECT_EQ(window->figure_field(2400, true)->text(), "-500");
    // The income statement alone leaves the company name empty.
    EXPECT_EQ(window->company_edit()->text(), "");

    // One workbook of one year: the other column is off.
    FinanceWindow single({}, &prompter);
    const QString one = dir.file("one.xlsx");
    // A header row naming 2024 and a single figure: with one year found, the previous-year head
    // carries no year in brackets.
    test::write_statement(one, {{"Код строки", 2024.0}, {2110.0, 10.0}});
    single.finance_drop_event({one});
    EXPECT_EQ(single.previous_year_head()->text(), "Значение в предпоследний год");
    EXPECT_FALSE(single.figure_field(2110, false)->isEnabled());
    EXPECT_TRUE(single.figure_field(2110, true)->isEnabled());
    EXPECT_NE(single.get_financial_info(), nullptr);
}

}  // namespace
}  // namespace korval
