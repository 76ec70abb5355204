/*
 * Drives the results window end to end over documents written into a scratch folder. It covers the
 * frequency and title texts, the tables with their percentage and "+" columns, and the button row.
 * It also covers what each button does to the tables, saved and written workbooks, the lists
 * folder, the graph window and a database source served over a loopback HTTP server. Each test
 * builds a fresh fixture, writes documents, opens a window and clicks buttons or selects cells. It
 * then reads back cell texts, the prompter's records, the URLs the window asked to open and
 * captured standard output. contexts_extractions() shows that contexts are extracted once and then
 * reused when shown, hidden, compared or saved.
 */
#include "results_fixture.h"

#include "app/screen_fit.h"
#include "support/loopback_http_server.h"
#include "search/result_workbook.h"
#include "graph_window/graph_visualization.h"
#include "search/results_texts.h"
#include "tables/qtable_with_copy.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QScreen>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QMainWindow>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTabWidget>
#include <QThread>

#include <gtest/gtest.h>

using namespace korval;
using namespace korval::test;
namespace texts = korval::results_texts;

namespace {

// Returns -1 when no header has that text, which the database test checks with ASSERT_GE before
// using the index.
int column_of(QTableWidget* table, const QString& header) {
    for (int c = 0; c < table->columnCount(); ++c)
        if (table->horizontalHeaderItem(c)->text() == header) return c;
    return -1;
}

// Reads one column top to bottom, so the list reflects the row order after the table's sorting.
QStringList column_texts(QTableWidget* table, int column) {
    QStringList texts;
    for (int r = 0; r < table->rowCount(); ++r) texts << table->item(r, column)->text();
    return texts;
}

// The translucent green that comparison paints behind cells whose contexts share a word; tests
// compare cell backgrounds with it.
const QColor HIGHLIGHT(0, 255, 0, 80);

}  // namespace

TEST(ResultsTexts, FrequencyPercentages) {
    // At most two decimals, with trailing zeros dropped: 2/3 gives 66.67%, 0.5 gives 50%, and a
    // missing fraction gives an empty text.
    const std::pair<std::optional<double>, QString> cases[] = {
        {2.0 / 3, "66.67%"}, {0.5, "50%"}, {1.0, "100%"}, {1.0 / 3, "33.33%"}, {0.29, "29%"}, {std::nullopt, ""}};
    for (const auto& [fraction, text] : cases) EXPECT_EQ(frequency_text(fraction), text);
}

TEST(ResultsTexts, TitleRules) {
    const std::pair<ResultsTitleInput, QString> cases[] = {
        {{.all_objects_folder = true, .documents_folder = true}, "Все объекты документов папки "},
        {{.documents_folder = true, .main_document = true, .lists_folder = true},
         "Пересечения в документах с учетом объектов в основном документе с учетом объектов в моих списках "},
        {{.main_document = true}, "Уникальные объекты в основном документе "},
        {{.saved_report = true}, "Открыт отчет Корвал "},
        {{}, "Обработка успешно завершена "},
    };
    // input is a copy, so each case gets processed_files = 7 without touching the table, and every
    // title ends with the same bracketed count.
    for (auto [input, start] : cases) {
        input.processed_files = 7;
        EXPECT_EQ(results_title(input), start + "(обработано файлов за всю историю: 7)");
    }
}

TEST(ResultsWindow, TablesShowPercentagesAndPlusMarks) {
    ResultsFixture f;
    // One value is in all three documents and the other only in a.txt and b.txt. The rows
    // therefore read 100% (3 of 3), then 66.67% (2 of 3), most frequent first.
    f.document("a.txt", "почта office@romashka.ru и info@lilia.ru\n");
    f.document("b.txt", "почта office@romashka.ru и info@lilia.ru\n");
    f.document("c.txt", "только info@lilia.ru\n");
    auto window = f.window();
    EXPECT_EQ(window->objectName(), "search_window");
    // The plain intersection wording is used since no main document, lists or saved report take
    // part, followed by the count of the three processed files.
    EXPECT_EQ(window->windowTitle(), "Пересечения в документах (обработано файлов за всю историю: 3)");
    QTableWithCopy* table = window->interface_table("E-mail");
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(window->tabs()->tabText(0), window->tables().keys().front());
    EXPECT_EQ(window->tabs()->currentIndex(), 0);
    EXPECT_TRUE(table->isSortingEnabled());
    EXPECT_EQ(table->horizontalHeaderItem(1)->text(), "ТЧ");
    EXPECT_EQ(column_texts(table, 0), (QStringList{"info@lilia.ru", "office@romashka.ru"}));
    EXPECT_EQ(column_texts(table, 1), (QStringList{"100%", "66.67%"}));
    // A "+" marks a value found in that document; c.txt holds only the first row's value, so its
    // second cell stays empty.
    EXPECT_EQ(column_texts(table, column_of(table, "c.txt")), (QStringList{"+", ""}));
    EXPECT_EQ(column_texts(table, column_of(table, "a.txt")), (QStringList{"+", "+"}));
    EXPECT_EQ(table->item(0, 1)->textAlignment(), int(Qt::AlignCenter));
    // 225 is the default cap on column width, which the expand test multiplies.
    EXPECT_EQ(table->horizontalHeader()->maximumSectionSize(), 225);

    // The button row in on-screen order; later tests reach the context toggle as buttons()[2].
    const QStringList labels{"Сохранить", "Добавить обьекты в Списки", "Контекст из документов (все типы)",
                             "Контекст из документов", "Контекст СУБД", "Сравнить контекст", "Расширить колонки",
                             "Открыть документ", "Записать данные в документ", "Схема"};
    QStringList shown;
    for (QPushButton* button : window->buttons()) shown << button->text();
    EXPECT_EQ(shown, labels);
    EXPECT_TRUE(window->button("Контекст СУБД")->isEnabled());
    EXPECT_TRUE(window->button("Схема")->isEnabled());
    EXPECT_EQ(window->button("Сохранить")->shortcut(), QKeySequence("Ctrl+S"));
}

TEST(ResultsWindow, NoResultsMessage) {
    // Documents that hold objects but share none give NO_MATCHES, while documents with no objects
    // at all give NO_OBJECTS. Either way no table is made and the notice takes the place of the
    // tabs and buttons.
    const struct {
        std::vector<std::pair<QString, QByteArray>> documents;
        QString message;
    } cases[] = {
        {{{"a.txt", "почта office@romashka.ru\n"}, {"b.txt", "почта info@lilia.ru\n"}}, texts::NO_MATCHES},
        {{{"a.txt", "ничего нет\n"}}, texts::NO_OBJECTS},
    };
    for (const auto& c : cases) {
        ResultsFixture f;
        for (const auto& [name, text] : c.documents) f.document(name, text);
        auto window = f.window();
        ASSERT_TRUE(window->tables().empty());
        ASSERT_NE(window->no_results_label(), nullptr);
        const QString text = window->no_results_label()->text();
        // Only the start is compared, because the label goes on with a note about names written in
        // upper case.
        EXPECT_TRUE(text.startsWith(c.message)) << text.toStdString();
        EXPECT_TRUE(text.contains("Примечание: <i>Если в документах присутствует ФИО в верхнем регистре - \"ИВАНОВ ИВАН ИВАНОВИЧ\""));
        EXPECT_TRUE(text.contains("Смену регистра можно сизвести в \"Microsoft Word\""));
        EXPECT_TRUE(window->tabs()->isHidden());
        for (QPushButton* button : window->buttons()) EXPECT_TRUE(button->isHidden());
    }
}

TEST(ResultsWindow, AllTypesContextButtonTogglesAndExtractsOnce) {
    ResultsFixture f;
    // The first line of a.txt lacks the value, so the extracted context is just the line that
    // holds it.
    f.document("a.txt", "шапка\nписьмо на office@romashka.ru пришло\n");
    f.document("b.txt", "ответ с office@romashka.ru отправлен\n");
    auto window = f.window();
    QTableWithCopy* table = window->interface_table("E-mail");
    ASSERT_NE(table, nullptr);
    const int a = column_of(table, "a.txt");
    QPushButton* button = window->button(texts::ALL_TYPES_CONTEXTS);

    button->click();
    EXPECT_EQ(button->text(), texts::HIDE_CONTEXTS);
    EXPECT_TRUE(window->documents_contexts_are_shown());
    // The context replaces the "+" in the document's cell and is aligned to the top.
    EXPECT_EQ(table->item(0, a)->text(), "письмо на office@romashka.ru пришло");
    EXPECT_EQ(table->item(0, a)->textAlignment(), int(Qt::AlignHCenter | Qt::AlignTop));
    EXPECT_EQ(window->contexts_extractions(), 1);

    button->click();
    EXPECT_EQ(button->text(), texts::ALL_TYPES_CONTEXTS);
    EXPECT_FALSE(window->documents_contexts_are_shown());
    EXPECT_EQ(table->item(0, a)->text(), "+");
    // Hiding brings the "+" marks back without a new extraction, so the count stays at one.
    EXPECT_EQ(window->contexts_extractions(), 1);

    // Shown again from the contexts table, even with the documents gone.
    QDir(f.docs()).removeRecursively();
    button->click();
    EXPECT_EQ(table->item(0, a)->text(), "письмо на office@romashka.ru пришло");
    EXPECT_EQ(window->contexts_extractions(), 1);
}

TEST(ResultsWindow, AutomaticContextsAndTheSingleTypeButton) {
    ResultsFixture f;
    // With automatic extraction and sorting on, contexts are extracted and compared while the
    // window is built, before any click.
    f.set("Автоматическое извлечение контекстов из документов", true);
    f.set("Автоматическая сортировка контекстов", true);
    f.document("a.txt", "первая aaa@zzz.ru\nписьмо office@romashka.ru по поводу договора\n");
    f.document("b.txt", "вторая aaa@zzz.ru\nответ office@romashka.ru насчет договора\n");
    auto window = f.window();
    QTableWithCopy* table = window->interface_table("E-mail");
    ASSERT_NE(table, nullptr);
    // Shown and compared while the window was built.
    EXPECT_EQ(window->button(texts::HIDE_CONTEXTS), window->buttons()[2]);
    EXPECT_EQ(window->contexts_extractions(), 1);
    // The row whose contexts share "договора" in both documents is moved above the other, and the
    // shared word is wrapped in <b>.
    EXPECT_EQ(column_texts(table, 0), (QStringList{"office@romashka.ru", "aaa@zzz.ru"}));
    EXPECT_EQ(table->item(0, column_of(table, "a.txt"))->text(), "письмо office@romashka.ru по поводу <b>договора</b>");

    // The current type's button always shows, and extracts nothing already extracted.
    window->tabs()->setCurrentWidget(table);
    // TYPE_CONTEXTS acts on the current tab, which was just set. Row 1 shows its b.txt context
    // while the extraction count stays at one.
    window->button(texts::TYPE_CONTEXTS)->click();
    EXPECT_EQ(table->item(1, column_of(table, "b.txt"))->text(), "вторая aaa@zzz.ru");
    EXPECT_EQ(window->contexts_extractions(), 1);
}

TEST(ResultsWindow, ComparisonMarksSharedWordsAndMovesRowUp) {
    // The shared word "договора"/"Договора" has 8 letters. A minimum length of 4 lets it count,
    // while a minimum of 10 leaves no shared word, so nothing is marked or moved.
    for (const auto& [min_length, compared] : {std::pair{4, true}, std::pair{10, false}}) {
        ResultsFixture f;
        f.set("Минимальная длина слова при сравнении контекстов", min_length);
        f.document("a.txt", "первая строчка aaa@zzz.ru\nоплата по office@romashka.ru согласно условиям договора поставки\n");
        f.document("b.txt", "вторая запись aaa@zzz.ru\nпочта office@romashka.ru указана в приложении Договора аренды\n");
        auto window = f.window();
        QTableWithCopy* table = window->interface_table("E-mail");
        ASSERT_NE(table, nullptr);
        const int a = column_of(table, "a.txt"), b = column_of(table, "b.txt");
        QPushButton* all_types = window->button(texts::ALL_TYPES_CONTEXTS);
        all_types->click();
        // Before comparing, the row with the shared word is still second.
        ASSERT_EQ(column_texts(table, 0), (QStringList{"aaa@zzz.ru", "office@romashka.ru"}));

        window->button(texts::COMPARE_CONTEXTS)->click();
        if (!compared) {
            EXPECT_EQ(column_texts(table, 0), (QStringList{"aaa@zzz.ru", "office@romashka.ru"}));
            EXPECT_FALSE(table->item(1, a)->text().contains("<b>"));
            EXPECT_NE(table->item(1, a)->background().color(), HIGHLIGHT);
            continue;
        }
        // Comparison lifts the row with a shared word to the top and marks the word in both cells
        // whatever its case.
        EXPECT_EQ(column_texts(table, 0), (QStringList{"office@romashka.ru", "aaa@zzz.ru"}));
        EXPECT_EQ(table->item(0, a)->text(), "оплата по office@romashka.ru согласно условиям <b>договора</b> поставки");
        EXPECT_EQ(table->item(0, b)->text(), "почта office@romashka.ru указана в приложении <b>Договора</b> аренды");
        EXPECT_EQ(table->item(0, a)->background().color(), HIGHLIGHT);
        EXPECT_EQ(table->item(0, b)->background().color(), HIGHLIGHT);
        EXPECT_NE(table->item(1, a)->background().color(), HIGHLIGHT);
        // The marked text is also stored in the contexts table, which later showing and saving
        // read from.
        EXPECT_EQ(window->contexts_table().get("office@romashka.ru", "b.txt"), table->item(0, b)->text());
        // The marks are not doubled by a second comparison.
        window->button(texts::COMPARE_CONTEXTS)->click();
        EXPECT_EQ(table->item(0, a)->text(), "оплата по office@romashka.ru согласно условиям <b>договора</b> поставки");
        // Hidden and shown again: the highlight comes back with the contexts.
        all_types->click();
        EXPECT_EQ(table->item(0, a)->text(), "+");
        // A "+" cell gets the ordinary background back, since the highlight belongs to the shown
        // contexts.
        EXPECT_NE(table->item(0, a)->background().color(), HIGHLIGHT);
        all_types->click();
        EXPECT_EQ(table->item(0, a)->background().color(), HIGHLIGHT);
    }
}

TEST(ResultsWindow, ExpandColumnsUsesCoefficient) {
    ResultsFixture f;
    f.set("Коэффициент увеличения ширины колонок отчета", 1.5);
    f.document("a.txt", "office@romashka.ru\n");
    f.document("b.txt", "office@romashka.ru\n");
    auto window = f.window();
    QTableWithCopy* table = window->interface_table("E-mail");
    QPushButton* button = window->button(texts::EXPAND_COLUMNS);
    button->click();
    // 225 × 1.5 = 337.5, and the cap becomes 337 with the fraction dropped; the second click
    // restores the plain 225.
    EXPECT_EQ(table->horizontalHeader()->maximumSectionSize(), 337);
    EXPECT_EQ(button->text(), texts::NARROW_COLUMNS);
    button->click();
    EXPECT_EQ(table->horizontalHeader()->maximumSectionSize(), 225);
    EXPECT_EQ(button->text(), texts::EXPAND_COLUMNS);
}

TEST(ResultsWindow, OpensSelectedDocumentsByFileAddress) {
    ResultsFixture f;
    f.document("a.txt", "office@romashka.ru\n");
    // ba.txt ends with the same name as a.txt. A match on the name's ending would show up below as
    // a second URL.
    f.document("ba.txt", "office@romashka.ru\n");
    auto window = f.window();
    window->tabs()->setCurrentWidget(window->interface_table("E-mail"));
    QTableWithCopy* table = window->interface_table("E-mail");
    table->clearSelection();
    table->selectionModel()->select(table->model()->index(0, column_of(table, "a.txt")), QItemSelectionModel::Select);
    // The value cell is selected too and adds no URL; only the document cell leads to a file.
    table->selectionModel()->select(table->model()->index(0, 0), QItemSelectionModel::Select);
    window->button(texts::OPEN_DOCUMENT)->click();
    ASSERT_EQ(f.opened.size(), 1u);
    EXPECT_EQ(f.opened[0], QUrl::fromLocalFile(f.dir.file("docs/a.txt")));
    EXPECT_TRUE(f.prompter.messages.empty());

    // The system refuses at once, or its opener (not even on the search path here) fails later: an
    // error box names the document either way.
    const QString refused = "Не удалось открыть документ: " + f.dir.file("docs/a.txt");
    // A function that refuses at once exercises the immediate-failure path.
    window->open_url = [](const QUrl&) { return false; };
    window->button(texts::OPEN_DOCUMENT)->click();
    ASSERT_EQ(f.prompter.messages.size(), 1u);
    EXPECT_EQ(f.prompter.messages[0].kind, MessageKind::Critical);
    EXPECT_EQ(f.prompter.messages[0].text, refused);

    // The window's own way of handing documents to the system.
    auto real = std::make_unique<Ui_MainWindow>(f.inputs(), &f.prompter);
    real->tabs()->setCurrentWidget(real->interface_table("E-mail"));
    QTableWithCopy* real_table = real->interface_table("E-mail");
    real_table->clearSelection();
    real_table->selectionModel()->select(real_table->model()->index(0, column_of(real_table, "a.txt")),
                                         QItemSelectionModel::Select);
    const QByteArray search_path = qgetenv("PATH");
    // Pointing PATH at a folder that does not exist leaves the system opener with nothing to run.
    // PATH is restored right after the click.
    qputenv("PATH", f.dir.file("no-programs").toLocal8Bit());
    real->button(texts::OPEN_DOCUMENT)->click();
    qputenv("PATH", search_path);
    // This failure is reported later through the event loop, so events are processed for up to ten
    // seconds until the second message arrives.
    const QDeadlineTimer deadline(10000);
    while (f.prompter.messages.size() < 2 && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    ASSERT_EQ(f.prompter.messages.size(), 2u);
    EXPECT_EQ(f.prompter.messages[1].text, refused);
    // The later failure also carries detail text in informative.
    EXPECT_FALSE(f.prompter.messages[1].informative.isEmpty());
}

TEST(ResultsWindow, StaysInsideTheAvailableScreenWithEveryButtonWhole) {
    ResultsFixture f;
    // Long document names give wide headers that push the window to grow.
    f.document("Договор поставки оборудования номер 15.txt", "office@romashka.ru, ИНН 7707083893\n");
    f.document("Акт сверки взаимных расчетов за 2023 год.txt", "office@romashka.ru, ИНН 7707083893\n");
    auto window = f.window();
    // On the screen it opens on (offscreen here) the window lies inside the available area.
    EXPECT_TRUE(window->screen()->availableGeometry().contains(window->frameGeometry()))
        << window->frameGeometry().width() << "x" << window->frameGeometry().height();

    // On a 1600x900 screen it keeps its planned 1350x680, and its buttons are whole and inside it.
    const QRect screen(0, 0, 1600, 900);
    window->resize(1350, 680);
    // The screen rectangle is passed in, so the check does not depend on the test machine's real
    // screen.
    keep_inside_screen(window.get(), screen);
    window->show();
    QApplication::processEvents();
    EXPECT_EQ(window->size(), QSize(1350, 680));
    EXPECT_TRUE(screen.contains(window->frameGeometry()));
    for (QPushButton* button : window->buttons()) {
        const QRect place(button->mapTo(window.get(), QPoint(0, 0)), button->size());
        EXPECT_TRUE(window->rect().contains(place)) << button->text().toStdString();
        // A button narrower than its size hint would show its text cut short.
        EXPECT_GE(button->width(), button->sizeHint().width()) << button->text().toStdString();
    }
    window->close();
}

TEST(ResultsWindow, SavesReportThroughTheDialog) {
    ResultsFixture f;
    f.document("a.txt", "письмо office@romashka.ru\n");
    f.document("b.txt", "ответ office@romashka.ru\n");
    auto window = f.window();

    // No answer is queued, so the dialog counts as cancelled and nothing is saved or opened. Its
    // title shows that contexts were not shown yet.
    window->button(texts::SAVE)->click();  // cancelled
    EXPECT_EQ(f.prompter.save_titles, std::vector<QString>{texts::SAVE_WITHOUT_CONTEXTS});
    EXPECT_TRUE(f.opened.empty());

    // With contexts shown, the next save uses the with-contexts title and writes a context column.
    window->button(texts::ALL_TYPES_CONTEXTS)->click();
    const QString path = f.dir.file("report.xlsx");
    f.prompter.save_answers.push_back(path);
    testing::internal::CaptureStdout();
    window->button(texts::SAVE)->click();
    // The window reports the save on standard output; capturing it keeps the log quiet and lets
    // the text be checked.
    EXPECT_TRUE(testing::internal::GetCapturedStdout().find("Data WITH contexts saved in") != std::string::npos);
    EXPECT_EQ(f.prompter.save_titles.back(), texts::SAVE_WITH_CONTEXTS);
    const QStringList rows = sheet_rows(path);
    ASSERT_FALSE(rows.isEmpty());
    EXPECT_TRUE(rows[0].startsWith("Тип|Значение|ТЧ|ГЧ|Контекст|")) << rows[0].toStdString();
    EXPECT_TRUE(rows.join("\n").contains("a.txt: письмо office@romashka.ru"));
    ASSERT_EQ(f.opened.size(), 1u);
    // A successful save opens the new workbook through open_url.
    EXPECT_EQ(f.opened[0], QUrl::fromLocalFile(path));

    // A .csv name is refused with a critical message and no file is created.
    f.prompter.save_answers.push_back(f.dir.file("report.csv"));
    window->button(texts::SAVE)->click();
    EXPECT_FALSE(QFile::exists(f.dir.file("report.csv")));
    ASSERT_FALSE(f.prompter.messages.empty());
    EXPECT_EQ(f.prompter.messages.back().kind, MessageKind::Critical);

    // A name typed without an ending is saved as ".xlsx"; a file of that name that the dialog did not
    // ask about is replaced only when the user agrees (the fixture answers no).
    f.prompter.save_answers.push_back(f.dir.file("second"));
    window->button(texts::SAVE)->click();
    EXPECT_TRUE(sheet_rows(f.dir.file("second.xlsx")).value(0).startsWith("Тип|Значение|"));
    EXPECT_FALSE(QFile::exists(f.dir.file("second")));
    // third.xlsx already exists and the prompter answers no to replacing it, so its content stays
    // "mine".
    write_file(f.dir.file("third.xlsx"), "mine");
    f.prompter.save_answers.push_back(f.dir.file("third"));
    window->button(texts::SAVE)->click();
    EXPECT_EQ(read_file(f.dir.file("third.xlsx")), "mine");
}

TEST(ResultsWindow, WritesContextsIntoTheSelectedWorkbook) {
    ResultsFixture f;
    f.document("a.txt", "письмо office@romashka.ru пришло\n");
    RunData data;
    data["реестр"]["E-mail"] = QStringList{"office@romashka.ru"};
    // The workbook is saved in the documents folder, so it is read as a document too and gets its
    // own column in the table.
    save_data_to_file(data, f.dir.file("docs/book.xlsx"));
    auto window = f.window();
    QTableWithCopy* table = window->interface_table("E-mail");
    ASSERT_NE(table, nullptr);
    window->tabs()->setCurrentWidget(table);
    QPushButton* write = window->button(texts::WRITE_TO_DOCUMENT);
    ASSERT_TRUE(write->isEnabled());

    // No workbook column selected: the user is told what to select, nothing is written.
    table->clearSelection();
    // Only the value cell is selected, with no workbook column.
    table->selectionModel()->select(table->model()->index(0, 0), QItemSelectionModel::Select);
    write->click();
    ASSERT_EQ(f.prompter.messages.size(), 1u);
    EXPECT_EQ(f.prompter.messages.back().text, texts::WRITE_NOTHING_SELECTED);
    // Row 1 still reads as it was saved, so nothing was written.
    EXPECT_EQ(sheet_rows(f.dir.file("docs/book.xlsx"))[1], "E-mail|office@romashka.ru|реестр");

    // Contexts extracted, then hidden again: the workbook still gets the contexts, not the "+" marks.
    QPushButton* contexts = window->button(texts::ALL_TYPES_CONTEXTS);
    contexts->click();
    // Two clicks show and then hide contexts, leaving "+" in the cells while the contexts table
    // stays filled.
    contexts->click();
    ASSERT_EQ(table->item(0, column_of(table, "a.txt"))->text(), "+");
    // This adds to the selection without clearing it, so the value cell and the workbook column
    // are both selected now.
    table->selectionModel()->select(table->model()->index(0, column_of(table, "book.xlsx")), QItemSelectionModel::Select);
    write->click();
    EXPECT_EQ(f.prompter.messages.back().kind, MessageKind::Information) << f.prompter.messages.back().text.toStdString();
    EXPECT_EQ(sheet_rows(f.dir.file("docs/book.xlsx")),
              (QStringList{"Тип|Значение|Документ|",
                           "E-mail|office@romashka.ru|реестр|------>(a.txt): письмо office@romashka.ru пришло\n"}));
}

TEST(ResultsWindow, AddsValuesToGeneralListAndReportsUnwritable) {
    ResultsFixture f;
    // The organisation name and the two entries with ü sit in a.txt and c.txt, so they are matches
    // alongside the value shared by a.txt and b.txt.
    f.document("a.txt", "office@romashka.ru, ООО \"Ωмега\", jürgen@mail.ru, www.müller.de\n");
    f.document("c.txt", "ООО \"Ωмега\", jürgen@mail.ru, www.müller.de\n");
    f.document("b.txt", "office@romashka.ru\n");
    ResultsInputs in = f.inputs();
    // The list is written only with use_my_lists on, here into a scratch subfolder.
    in.special_dictionaries_path = f.dir.file("lists");
    in.use_my_lists = true;
    auto window = f.window(in);
    testing::internal::CaptureStdout();
    window->button(texts::ADD_TO_LISTS)->click();
    // The captured output is read only to end the capture.
    testing::internal::GetCapturedStdout();
    const QString list = f.dir.file("lists/Общий Список.csv");
    ASSERT_TRUE(QFile::exists(list));
    EXPECT_TRUE(read_file(list).contains("office@romashka.ru"));
    // A value the list cannot store is left out whole rather than written with a replacement
    // character.
    EXPECT_FALSE(read_file(list).contains("j?rgen"));
    ASSERT_FALSE(f.prompter.messages.empty());
    EXPECT_EQ(f.prompter.messages.back().title, texts::LIST_DONE_TITLE);
    EXPECT_EQ(f.prompter.messages.back().text, texts::LIST_DONE + "\n" + list);
    // Values the list's encoding cannot hold are named to the user, not written mangled.
    const QString informative = f.prompter.messages.back().informative;
    // The informative text names values as the window shows them, with the organisation in upper
    // case.
    EXPECT_TRUE(informative.contains("ΩМЕГА")) << informative.toStdString();
    EXPECT_TRUE(informative.contains("jürgen@mail.ru"));
    EXPECT_FALSE(informative.contains("office@romashka.ru"));
}

TEST(ResultsWindow, MissingListsFolderSwitchesListsOff) {
    ResultsFixture f;
    f.document("a.txt", "office@romashka.ru\n");
    // A plain file named blocker stands where the lists folder's parent should be, so that folder
    // cannot exist or be made.
    write_file(f.dir.file("blocker"), "a file where the folder should be");
    ResultsInputs in = f.inputs();
    in.special_dictionaries_path = f.dir.file("blocker/Мои списки");
    in.use_my_lists = true;
    bool told = false;
    in.lists_switched_off = [&] { told = true; };
    auto window = f.window(in);
    // While the window is built, the callback runs and the window's own inputs switch lists off,
    // with a single message to the user.
    EXPECT_TRUE(told);
    EXPECT_FALSE(window->inputs().use_my_lists);
    ASSERT_EQ(f.prompter.messages.size(), 1u);
    EXPECT_EQ(f.prompter.messages[0].title, texts::LISTS_TITLE);
    EXPECT_EQ(f.prompter.messages[0].text, texts::LISTS_MISSING);
}

TEST(ResultsWindow, ClosingEndsTheSessionOnce) {
    ResultsFixture f;
    f.document("a.txt", "office@romashka.ru\n");
    auto window = f.window();
    window->show();
    QSignalSpy ended(window.get(), &Ui_MainWindow::session_ended);
    testing::internal::CaptureStdout();
    // close ends the session, and the following start_new_session must not end it again: the
    // output holds the line once and the signal fires once.
    window->close();
    window->start_new_session();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "End of session\n");
    EXPECT_EQ(ended.count(), 1);
    EXPECT_FALSE(window->isVisible());
}

TEST(ResultsWindow, GraphButtonOpensAGraphWindowOnTheLiveSettings) {
    ResultsFixture f;
    f.document("a.txt", "office@romashka.ru\n");
    f.document("b.txt", "office@romashka.ru\n");
    auto window = f.window();
    // Without a dialogue to keep it, the results window keeps the graph window itself.
    GraphVisualization* graph = window->draw_matches_graph();
    ASSERT_TRUE(graph);
    EXPECT_TRUE(graph->root_window()->isVisible());
    // The addresses match, so the graph window works on the fixture's live settings object rather
    // than a copy.
    EXPECT_EQ(&graph->settings().settings(), &f.settings.settings());
    EXPECT_TRUE(window->statusBar()->currentMessage().isEmpty());
    // The matches are laid out at once: both documents, the shared value linked to each.
    for (const char* name : {"a.txt", "b.txt", "office@romashka.ru"}) EXPECT_TRUE(graph->get_node(name)) << name;
    EXPECT_TRUE(graph->graph().has_edge("a.txt", "office@romashka.ru"));
    EXPECT_TRUE(graph->graph().has_edge("b.txt", "office@romashka.ru"));

    // With a keeper (the main dialogue), the window goes there, made from the keeper's inputs.
    ResultsInputs in = f.inputs();
    std::vector<std::unique_ptr<GraphVisualization>> kept;
    int made = 0;
    // The factory counts its calls, so one graph click must build exactly one set of inputs.
    in.make_graph_window = [&] {
        ++made;
        return GraphWindowInputs(GraphSettings(f.settings), SearchSettings::of(f.settings));
    };
    // The keeper takes ownership and hands back a pointer to the window it now holds.
    in.keep_graph_window = [&](std::unique_ptr<GraphVisualization> w) {
        kept.push_back(std::move(w));
        return kept.back().get();
    };
    auto second = f.window(std::move(in));
    second->button(texts::GRAPH)->click();
    EXPECT_EQ(made, 1);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_TRUE(kept.front()->root_window()->isVisible());
}

TEST(ResultsWindow, DbmsContextsButtonFillsTheSourceCells) {
    // This server gives every request the same reply with two records, whatever query it carries.
    LoopbackHttpServer server(200, R"({"result": [{"@class": "Письмо", "from": "Анна"}, {"@class": "Письмо", "from": "Олег"}]})");
    ResultsFixture f;
    f.document("a.txt", "письмо на office@romashka.ru пришло\n");
    f.document("b.txt", "ответ с office@romashka.ru отправлен\n");
    // The source points at the loopback server and gives one query for the E-mail type, with
    // &e-mail& standing for the value being looked up.
    SearchSettings::of(f.settings).sources["OrientDB"] = {
        {"Адрес сервера", "127.0.0.1:" + std::to_string(server.port())},
        {"Название БД", "mail"},
        {"Имя пользователя", "reader"},
        {"Пароль", "secret"},
        {"HTTP-соединение", true},
        {"SQL", {{"E-mail", {{"Письма", {"select from Letter where address = '&e-mail&'", "E-mail", {}, "", ""}}}}}}};
    auto window = f.window();
    QTableWithCopy* table = window->interface_table("E-mail");
    ASSERT_NE(table, nullptr);
    const int source = column_of(table, "OrientDB");
    ASSERT_GE(source, 0);
    // The source's column starts empty, unlike the document columns with their "+".
    EXPECT_EQ(table->item(0, source)->text(), "");
    window->tabs()->setCurrentWidget(table);
    QPushButton* button = window->button(texts::DBMS_CONTEXTS);
    ASSERT_TRUE(button->isEnabled());

    button->click();
    // Records are numbered from 1 and joined by "<br>" and a newline, each showing its class and
    // then its field's value.
    EXPECT_EQ(table->item(0, source)->text(), "[1] Письмо Анна<br>\n[2] Письмо Олег");
    EXPECT_EQ(table->item(0, column_of(table, "a.txt"))->text(), "+");
    EXPECT_TRUE(window->dbms_contexts_are_shown());
    EXPECT_EQ(window->buttons()[2]->text(), texts::HIDE_CONTEXTS);
    // The filled source cell now counts as true, which puts a "+" there once the contexts are
    // hidden.
    EXPECT_TRUE(window->tables().find("E-mail")->is_true(0, source));
    ASSERT_EQ(server.requests().size(), 2u);
    // The value reaches the server percent-encoded, with @ sent as %40.
    EXPECT_NE(server.requests()[1].target.find("office%40romashka.ru"), std::string::npos);
    // A picture of the filled window for a person to look at, when asked for.
    if (const QString shot = qEnvironmentVariable("KORVAL_RESULTS_SHOT"); !shot.isEmpty()) {
        window->show();
        QApplication::processEvents();
        EXPECT_TRUE(window->grab().save(shot, "PNG"));
    }

    // Queried once per type; the all-types button hides what is shown.
    button->click();
    // A second click sends no further request, so the count stays at two.
    EXPECT_EQ(server.requests().size(), 2u);
    window->buttons()[2]->click();
    // The all-types button, now labelled HIDE_CONTEXTS, also hides the database contexts and
    // leaves "+" in the source cell.
    EXPECT_EQ(table->item(0, source)->text(), "+");
    EXPECT_FALSE(window->dbms_contexts_are_shown());
}
