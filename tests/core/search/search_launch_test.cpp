/*
 * Checks plan_search, which turns the chosen paths into search options and asks the user through a
 * Prompter. A scripted prompter returns fixed answers and records each text it shows, so a test
 * can assert both the options returned and the exact questions in their order. An empty choice
 * gives no options and one message. Many objects lead to the save-all offer. A .doc file among the
 * documents leads to a closing conversion question.
 */
#include "search/search_launch.h"

#include "search_fixture.h"

#include <gtest/gtest.h>

using namespace korval;
using namespace korval::test;

namespace {

// Answers questions from a script and records every title and text it was shown.
class ScriptPrompter : public Prompter {
public:
    // Answer returned by every yes/no question; a test sets it before calling plan_search.
    bool yes = true;
    // Path handed back by the save dialog; it stays empty unless a test sets it.
    std::optional<QString> save_path;
    QStringList shown;
    void show_message(MessageKind, const QString&, const QString& text, const QString&) override { shown << text; }
    bool ask_yes_no(const QString&, const QString& text) override {
        shown << text;
        return yes;
    }
    std::optional<QString> ask_multiline_text(const QString&, const QString&) override { return std::nullopt; }
    bool show_fatal_error(const QString&) override { return false; }
    // Records title and filter joined by a space, which is why the expected list holds "Выберите
    // файл сохранения всех объектов Excel Workbook (*.xlsx)" as one entry.
    std::optional<QString> ask_save_file(const QString& title, const QString& filter) override {
        shown << title + " " + filter;
        return save_path;
    }
};

const QString SAVE_QUESTION =
    "Желаете ли вы отключить поиск пересечений и при начале работы перейти к сохранению всех объектов в Excel?";

}  // namespace

TEST(SearchLaunch, NothingChosen) {
    SearchFixture f;
    ScriptPrompter prompter;
    EXPECT_FALSE(plan_search({}, SearchSettings::of(f.settings), prompter));
    EXPECT_EQ(prompter.shown, QStringList{"Не выбраны объекты исследования!"});
}

TEST(SearchLaunch, ManyFilesOfferSavingAllObjects) {
    SearchFixture f;
    // 101 small documents, enough for plan_search to offer saving all objects, as the expected
    // question list shows.
    for (int i = 0; i < 101; ++i) f.document(QString("f%1.txt").arg(i), "x");
    ScriptPrompter prompter;
    prompter.save_path = f.dir.file("all.xlsx");
    const auto options = plan_search({.all_objects_directory_path = f.docs()}, SearchSettings::of(f.settings), prompter);
    ASSERT_TRUE(options);
    EXPECT_TRUE(options->all_objects);
    EXPECT_EQ(options->save_file_path, f.dir.file("all.xlsx"));
    EXPECT_TRUE(options->with_contexts);
    // Order matters: the save question comes first, then the file dialog, then the question about
    // contexts.
    EXPECT_EQ(prompter.shown, (QStringList{SAVE_QUESTION, "Выберите файл сохранения всех объектов Excel Workbook (*.xlsx)",
                                           "Нужно ли извлечь и записать контексты при сохранении?"}));

    prompter.shown.clear();
    // A .csv path is refused: no save path is set and the unsupported format message is shown
    // instead.
    prompter.save_path = f.dir.file("all.csv");
    const auto refused = plan_search({.all_objects_directory_path = f.docs()}, SearchSettings::of(f.settings), prompter);
    EXPECT_FALSE(refused->save_file_path);
    EXPECT_TRUE(prompter.shown.contains("Выбран файл неподдерживаемого формата!"));
}

TEST(SearchLaunch, PrescanCountsObjectsAndDocQuestion) {
    SearchFixture f;
    QByteArray many;
    // One file holding 1000 distinct addresses. There are few documents, but the pre-scan counts
    // objects, so the save question still appears.
    for (int i = 0; i < 1000; ++i) many += QString("user%1@mail.ru\n").arg(i).toUtf8();
    f.document("big.txt", many);
    f.document("old.doc", "not really a doc");
    ScriptPrompter prompter;
    // Answering no declines both the save offer and the later .doc conversion question.
    prompter.yes = false;
    const auto options = plan_search({.all_objects_directory_path = f.docs()}, SearchSettings::of(f.settings), prompter);
    ASSERT_TRUE(options);
    EXPECT_TRUE(prompter.shown.contains(SAVE_QUESTION));  // 1000 objects found by the pre-scan
    EXPECT_FALSE(options->save_file_path);
    EXPECT_TRUE(prompter.shown.last().startsWith("Среди выбранных документов присутствуют файлы"));
    EXPECT_FALSE(options->convert_doc);

    // A small folder without ".doc" files asks nothing, unless the setting says always.
    SearchFixture g;
    g.document("a.txt", "ИНН 1234567894");
    ScriptPrompter quiet;
    EXPECT_TRUE(plan_search({.documents_directory_path = g.docs()}, SearchSettings::of(g.settings), quiet));
    EXPECT_TRUE(quiet.shown.isEmpty());
    // This setting forces the save question even for a single small document with one object.
    g.settings.settings()["Всегда спрашивать о переходе к сохранению"] = true;
    plan_search({.documents_directory_path = g.docs()}, SearchSettings::of(g.settings), quiet);
    EXPECT_EQ(quiet.shown.value(0), SAVE_QUESTION);
}
