/*
 * Runs full searches over scratch folders through SearchFixture and checks the match tables,
 * per-document data and side effects. The tests cover values shared across documents,
 * single-document runs, personal lists, a main document, same-named files, the format filter,
 * global frequencies from stored history, .doc conversion, cancellation and skipped objects.
 * Threaded and sequential runs are compared table by table and column by column, so any difference
 * in order between them fails the test.
 */
#include "search_fixture.h"

#include "documents/doc_conversion.h"
#include "search/search_launch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <mutex>

using namespace korval;
using namespace korval::test;

// Both documents share the tax number, so it becomes one row. The account number appears only in
// a.txt, and no table is expected for it.
TEST(SearchRun, TwoDocumentsShareOneTaxNumber) {
    SearchFixture f;
    f.document("a.txt", "поставщик ИНН 1234567894, счет 40702810938000012345\n");
    f.document("b.txt", "покупатель ИНН 1234567894 и 7707083893\n");
    auto parser = f.run({.documents_directory_path = f.docs()});
    // The region comes from the tax numbers: "12" in both documents.
    ASSERT_EQ(parser->tables().keys(), (std::vector<QString>{"ИНН ЮЛ", "Регион"}));
    EXPECT_EQ(table_rows(parser->tables().at("Регион")).size(), 1);
    const MatchTable& table = parser->tables().at("ИНН ЮЛ");
    EXPECT_EQ(table.columns.mid(0, 2), (QStringList{"Значение", "ТЧ"}));
    EXPECT_EQ(QSet<QString>(table.columns.begin() + 2, table.columns.end()), (QSet<QString>{"a.txt", "b.txt"}));
    // The row "1234567894|1|1|1" holds the value, a ТЧ of 1 because both documents hold it, then a
    // 1 in each document's column.
    EXPECT_EQ(table_rows(table), QStringList{"1234567894|1|1|1"});
}

TEST(SearchRun, SingleDocumentListsEveryValue) {
    SearchFixture f;
    f.document("a.txt", "ИНН 1234567894, почта office@romashka.ru\n");
    // With an isolated single document, each value found is listed, not just the values shared
    // with other documents.
    auto parser = f.run({.isolated_documents = {f.dir.file("docs/a.txt")}});
    EXPECT_EQ(table_rows(parser->tables().at("ИНН ЮЛ")), QStringList{"1234567894|1|1"});
    EXPECT_EQ(table_rows(parser->tables().at("E-mail")), QStringList{"office@romashka.ru|1|1"});
}

TEST(SearchRun, PersonalListsAddSingleDocumentValues) {
    SearchFixture f;
    f.document("a.txt", "ИНН 1234567894\n");
    f.document("b.txt", "ИНН 7707083893\n");
    // The list file has a header line, a tax number line with an extra context column, and a name
    // line. Lines are counted from 0, so the name is on row 2.
    write_file(f.dir.file("lists/watch.csv"), "Тип;Значение\nИНН ЮЛ;7707083893;контекст\nФИО;иванов иван иванович\n");
    ParserOptions options{.documents_directory_path = f.docs(), .special_dictionaries_path = f.dir.file("lists")};
    options.use_dicts = true;
    auto with_lists = f.run(options);
    const MatchTable& table = with_lists->tables().at("ИНН ЮЛ");
    EXPECT_TRUE(table.columns.contains("watch.csv"));
    // Only 7707083893 remains, because it is found in b.txt and in the list. Its ТЧ of 0.5 means
    // one of the two documents holds it. The number in a.txt has no second source and is dropped.
    EXPECT_EQ(table_rows(table), QStringList{"7707083893|0.5|1|1"});
    // The name from the list is looked up in upper case, and its row index counts the header as
    // row 0.
    EXPECT_EQ(with_lists->objects_rows_indexes().of("watch.csv").find("ИВАНОВ ИВАН ИВАНОВИЧ")->front().row, 2);

    options.use_dicts = false;
    // Without use_dicts the list is ignored; the two documents then share nothing, so no table is
    // built at all.
    EXPECT_TRUE(f.run(options)->tables().empty());
}

TEST(SearchRun, MainDocumentRules) {
    SearchFixture f;
    f.document("a.txt", "ИНН 1234567894 и 7707083893\n");
    f.document("b.txt", "ИНН 7707083893 и 500100732259\n");
    f.document("c.txt", "ИНН 500100732259\n");
    write_file(f.dir.file("main.txt"), "ИНН 1234567894 и 7707083893\n");
    // main.txt lies outside the docs folder and is given only as the target document.
    auto parser = f.run({.documents_directory_path = f.docs(), .target_document_path = f.dir.file("main.txt")});
    ASSERT_TRUE(parser->target_file_name());
    EXPECT_EQ(*parser->target_file_name(), "main.txt");
    // Only values of the main document that another document holds too.
    const MatchTable& table = parser->tables().at("ИНН ЮЛ");
    // The main document takes the first document column, right after Значение and ТЧ.
    EXPECT_EQ(table.columns.at(2), "main.txt");
    QStringList values;
    for (const MatchRow& row : table.rows) values << row.value;
    // 500100732259 is shared by b.txt and c.txt but is absent from main.txt, so it is left out.
    EXPECT_EQ(values, (QStringList{"1234567894", "7707083893"}));
}

TEST(SearchRun, SameNamedDocumentsAreOneAndThreadsGiveTheSameResult) {
    SearchFixture f;
    // Two files named x.txt in different subfolders count as one document in data().
    f.document("one/x.txt", "ИНН 1234567894\n");
    f.document("two/x.txt", "ИНН 1234567894\n");
    for (int i = 0; i < 12; ++i)
        f.document(QString("d%1.txt").arg(i), QString("ИНН 7707083893 тел +7916123456%1 ").arg(i % 3).toUtf8());
    f.document("broken.pdf", "%PDF-1.4 not really");
    auto sequential = f.run({.documents_directory_path = f.docs()});
    EXPECT_EQ(sequential->data().size(), 14u);  // x.txt once, d0..d11, broken.pdf
    // Same input with document multiprocessing on. data() and each table, including column order,
    // must equal the sequential run.
    f.settings.settings()["Мультипроцессинг документов"] = true;
    auto threaded = f.run({.documents_directory_path = f.docs()});
    EXPECT_TRUE(threaded->data() == sequential->data());
    ASSERT_EQ(threaded->tables().keys(), sequential->tables().keys());
    for (const auto& [type, table] : sequential->tables()) {
        EXPECT_EQ(threaded->tables().at(type).columns, table.columns) << type.toStdString();
        EXPECT_EQ(table_rows(threaded->tables().at(type)), table_rows(table)) << type.toStdString();
    }
}

TEST(SearchRun, FolderWalkFollowsTheFormatFilter) {
    SearchFixture f;
    f.document("a.txt", "x");
    f.document("b.log", "x");
    f.document("c.docx", "x");
    f.document("noext", "x");
    f.document("scan.TIF", "x");   // another spelling of ".tiff"
    f.document("photo.jpeg", "x");  // of ".jpg"
    // With .docx and .jpg off and .tiff on, only a.txt and scan.TIF pass. b.log depends on "Прочие
    // текстовые форматы", and noext has no extension.
    f.settings.formats()[".docx"] = false;
    f.settings.formats()[".tiff"] = true;
    f.settings.formats()[".jpg"] = false;
    f.settings.formats()["Прочие текстовые форматы"] = false;
    auto parser = f.run({.minimal_init = true});
    // The same parser is reused: each call to names() walks the folder again, and the test expects
    // later changes to f.settings to take effect without building a new parser.
    auto names = [&] {
        QStringList found;
        for (const QString& p : parser->get_paths_from_directory(f.docs())) found << p.section('/', -1);
        found.sort();
        return found;
    };
    EXPECT_EQ(names(), (QStringList{"a.txt", "scan.TIF"}));
    f.settings.formats()["Прочие текстовые форматы"] = true;
    // noext stays out even when other text formats are allowed.
    EXPECT_EQ(names(), (QStringList{"a.txt", "b.log", "scan.TIF"}));
}

TEST(SearchRun, CompanyHistoryGivesTheGlobalFrequency) {
    SearchFixture f;
    // History logging is on, so each run adds to the stored history that a later run reads for the
    // global frequency.
    f.settings.settings()["Запись истории объектов в .json файл (логирование)"] = true;
    f.settings.update_frequencies();
    f.document("one/a.txt", "Ромашка ООО\n");
    f.document("one/b.txt", "Ромашка ООО\n");
    // The first run is used only for the history it leaves behind.
    f.run({.documents_directory_path = f.dir.file("docs/one")});
    f.document("two/c.txt", "Ромашка ООО\n");
    f.document("two/d.txt", "Ромашка ООО\n");
    f.document("two/e.txt", "ничего\n");
    auto second = f.run({.documents_directory_path = f.dir.file("docs/two")});
    // Five documents ever processed, four of them hold the company.
    EXPECT_EQ(table_rows(second->tables().at("Компания")).value(0).section('|', 0, 2), "РОМАШКА|0.6666666666666666|0.8");
    // global_matches lists the company once for each of the four documents that hold it.
    EXPECT_EQ(second->global_matches()["objects"]["РОМАШКА"].size(), 4u);
}

TEST(SearchRun, ListsReadInParallelGiveTheSameResult) {
    SearchFixture f;
    f.document("a.txt", "ИНН 1234567894\n");
    f.document("b.txt", "ИНН 7707083893\n");
    write_file(f.dir.file("lists/one.csv"), "ИНН ЮЛ;1234567894\n");
    // two.csv has 1234567894 on its second line, which is row 1 when the first line is row 0.
    write_file(f.dir.file("lists/two.csv"), "ИНН ЮЛ;7707083893\nИНН ЮЛ;1234567894\n");
    ParserOptions options{.documents_directory_path = f.docs(), .special_dictionaries_path = f.dir.file("lists")};
    options.use_dicts = true;
    auto sequential = f.run(options);
    // List and document multiprocessing are both on; keys, table rows and list row indexes must
    // match the sequential run.
    f.settings.settings()["Мультипроцессинг списков"] = true;
    f.settings.settings()["Мультипроцессинг документов"] = true;
    auto parallel = f.run(options);
    EXPECT_EQ(parallel->special_dictionaries_data().keys(), sequential->special_dictionaries_data().keys());
    EXPECT_EQ(table_rows(parallel->tables().at("ИНН ЮЛ")), table_rows(sequential->tables().at("ИНН ЮЛ")));
    EXPECT_EQ(parallel->objects_rows_indexes().of("two.csv").at("1234567894").front().row, 1);
}

namespace {

// Writes "<name> (copy).docx" into the folder it is given, or says it cannot run.
class RecordingConverter final : public DocConverter {
public:
    // The flag fixes whether the converter reports itself usable.
    explicit RecordingConverter(bool available) : m_available(available) {}
    // When conversion is not possible, the reason text is written only if a pointer was passed.
    bool available(QString* reason) const override {
        if (!m_available && reason) *reason = "no converter here";
        return m_available;
    }
    // Writes a stub file named by doc_copy_name into the given folder for each document. It
    // records that folder once per document, so the test can check where copies were placed.
    std::vector<DocCopy> convert(const QStringList& documents, const QString& folder) override {
        std::vector<DocCopy> copies;
        for (const QString& document : documents) {
            folders << folder;
            const QString copy = QDir(folder).filePath(QFileInfo(doc_copy_name(document)).fileName());
            write_file(copy, "docx");
            copies.push_back({copy, false});
        }
        return copies;
    }
    QStringList folders;

private:
    bool m_available;
};

}  // namespace

TEST(SearchRun, DocAnswerSavesCopiesBesideTheDocumentsAndReadsTheOriginals) {
    // Runs once with a working converter and once with one that is not available. In the second
    // case no copy is written and convert is never called, so folders stays empty.
    for (const bool available : {true, false}) {
        SearchFixture f;
        f.document("a.txt", "ИНН 1234567894\n");
        f.document("legacy.doc", "not really a Word document");
        RecordingConverter converter(available);
        auto parser = f.run({.documents_directory_path = f.docs(), .convert_doc = true, .doc_converter = &converter});
        const QString copy = f.dir.file("docs/legacy (copy).docx");
        EXPECT_EQ(QFileInfo::exists(copy), available);
        // Copies go into the absolute folder of the .doc file itself.
        EXPECT_EQ(converter.folders, available ? QStringList{QFileInfo(f.dir.file("docs/legacy.doc")).absolutePath()}
                                               : QStringList{});
        // The run reads what it collected before the copies were made.
        EXPECT_FALSE(parser->data().contains("legacy (copy).docx"));
    }
}

TEST(SearchRun, StopRequestEndsTheRunBeforeAnythingIsWritten) {
    SearchFixture f;
    // History logging is on so the test can check that a cancelled run leaves the settings file
    // byte for byte as it was.
    f.settings.settings()["Запись истории объектов в .json файл (логирование)"] = true;
    f.settings.update_frequencies();
    const QByteArray history_before = read_file(f.settings.settings_path());
    for (int i = 0; i < 6; ++i) f.document(QString("d%1.txt").arg(i), "ИНН 7707083893\n");
    // Covers all four combinations of sequential or threaded reading, each with and without a
    // workbook to save.
    for (const bool threaded : {false, true}) {
        for (const bool to_workbook : {false, true}) {
            SCOPED_TRACE(std::to_string(threaded) + " " + std::to_string(to_workbook));
            f.settings.settings()["Мультипроцессинг документов"] = threaded;
            ParserOptions options{.documents_directory_path = f.docs()};
            if (to_workbook) options.save_file_path = f.dir.file("all.xlsx");
            options.minimal_init = true;
            DocumentsMatchesParser parser(SearchSettings::of(f.settings), options);
            std::vector<int> reported;
            std::mutex mutex;
            // The progress callback may run on worker threads, so the recording is guarded by a
            // mutex. Once the second document reports done, it asks the run to cancel.
            parser.control().set_progress([&](int done, int total, const QString&) {
                std::lock_guard lock(mutex);
                reported.push_back(done);
                EXPECT_EQ(total, 6);
                if (done == 2) parser.control().cancel();
            });
            // Cancellation comes out of run_search as a RunCancelled exception, not as an empty
            // result.
            EXPECT_THROW(parser.run_search(), RunCancelled);
            // Documents already being read finish; no other one is started.
            EXPECT_LE(reported.size(), threaded ? 6u : 2u);
            EXPECT_TRUE(parser.tables().empty());
            EXPECT_FALSE(QFile::exists(f.dir.file("all.xlsx")));
            EXPECT_EQ(read_file(f.settings.settings_path()), history_before);
        }
    }
}

TEST(SearchRun, UnreadableFoldersAndDocumentsAreCountedAsSkipped) {
    SearchFixture f;
    f.document("a.txt", "ИНН 7707083893\n");
    f.document("broken.pdf", "%PDF-1.4 not really");
    f.settings.formats()[".pdf"] = true;
    auto parser = f.run({.documents_directory_path = f.docs()});
    // The fake PDF cannot be read and counts as one skipped object.
    EXPECT_EQ(skipped_objects(*parser), 1);
    auto missing = f.run({.documents_directory_path = f.dir.file("gone")});
    // A folder that does not exist also counts as one skipped object.
    EXPECT_EQ(skipped_objects(*missing), 1);
}
