#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <stdexcept>

#include "app_shell/start_paths.h"
#include "documents/doc_conversion.h"
#include "log_capture.h"
#include "support/test_support.h"

using namespace korval;

namespace {

// Points KORVAL_TEMP_PATH at a folder while it lives.
class TempPathGuard {
public:
    explicit TempPathGuard(const QString& folder) : m_saved(qgetenv(ENV_TEMP_PATH)) { qputenv(ENV_TEMP_PATH, folder.toUtf8()); }
    ~TempPathGuard() { qputenv(ENV_TEMP_PATH, m_saved); }

private:
    QByteArray m_saved;
};

// Behaves like "soffice --convert-to docx --outdir DIR FILE...": writes DIR/<name>.docx for each file,
// except files named "broken"; records its arguments beside itself.
QString fake_soffice(const test::ScratchDir& dir)
{
    const QString path = dir.file("bin/soffice");
    test::write_file(path, R"(#!/bin/sh
printf '%s\n' "$@" >> "$0.args"
out=""
while [ $# -gt 0 ]; do
  case "$1" in
    --outdir) out="$2"; shift 2 ;;
    -*|docx) shift ;;
    *) name=$(basename "$1"); name="${name%.*}"
       [ "$name" = broken ] || printf 'docx of %s' "$1" > "$out/$name.docx"
       shift ;;
  esac
done
)");
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

class ThrowingConverter final : public DocConverter {
public:
    bool available(QString*) const override { return true; }
    std::vector<DocCopy> convert(const QStringList&, const QString&) override { throw std::runtime_error("no Word"); }
};

}  // namespace

TEST(DocConversion, CopiesReplaceDocumentsAndFailuresAreDropped)
{
    test::ScratchDir dir;
    const QString temp = dir.file("temp");
    TempPathGuard guard(temp);
    for (const QString name : {"a/report.doc", "b/report.DOC", "a/broken.doc", "a/notes.txt"})
        test::write_file(dir.file(name), "document");
    LibreOfficeConverter converter(fake_soffice(dir));
    test::LogCapture logs;

    const QStringList result = convert_doc_format(
        {dir.file("a/report.doc"), dir.file("a/notes.txt"), dir.file("b/report.DOC"), dir.file("a/broken.doc")},
        &converter);

    // Two documents of the same name keep their copy's name in separate places.
    const QString first = QDir(temp).filePath("report (copy).docx");
    const QString second = QDir(temp).filePath("2/report (copy).docx");
    EXPECT_EQ(result, (QStringList{first, dir.file("a/notes.txt"), second}));
    EXPECT_EQ(test::read_file(first), "docx of " + dir.file("a/report.doc").toUtf8());
    EXPECT_EQ(test::read_file(second), "docx of " + dir.file("b/report.DOC").toUtf8());
    // The documents' folders hold what they held; no working folder is left in the temporary one.
    EXPECT_EQ(QDir(dir.file("a")).entryList(QDir::Files), (QStringList{"broken.doc", "notes.txt", "report.doc"}));
    EXPECT_EQ(QDir(dir.file("b")).entryList(QDir::Files), QStringList{"report.DOC"});
    EXPECT_EQ(QDir(temp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), (QStringList{"2", "report (copy).docx"}));

    EXPECT_TRUE(logs.contains("Converting .doc files to .docx"));
    EXPECT_TRUE(logs.contains("Failed conversion on files:"));
    EXPECT_TRUE(logs.contains(dir.file("a/broken.doc").toStdString()));
    EXPECT_TRUE(logs.contains("Documents conversion done in "));

    // Each run gets a private LibreOffice profile given as a file URL.
    const QString arguments = QString::fromUtf8(test::read_file(converter.program() + ".args"));
    EXPECT_EQ(arguments.count("-env:UserInstallation=file:///"), 2) << arguments.toStdString();
    EXPECT_TRUE(arguments.contains("--headless\n"));
}

TEST(DocConversion, WithoutConverterPathsGoOnUnchanged)
{
    test::ScratchDir dir;
    TempPathGuard guard(dir.file("temp"));
    const QStringList paths{dir.file("a.doc"), dir.file("b.pdf")};
    test::LogCapture logs;

    LibreOfficeConverter missing(dir.file("no/soffice"));
    EXPECT_EQ(convert_doc_format(paths, &missing), paths);
    EXPECT_TRUE(logs.contains("is not available"));

    WordConverter word;
    EXPECT_FALSE(word.available());
    EXPECT_EQ(convert_doc_format(paths, &word), paths);

    // Nothing to convert: the converter is not asked.
    ThrowingConverter throwing;
    EXPECT_EQ(convert_doc_format({dir.file("b.pdf")}, &throwing), QStringList{dir.file("b.pdf")});

    // A converter that fails as a whole gives no documents at all.
    EXPECT_TRUE(convert_doc_format(paths, &throwing).isEmpty());
    EXPECT_TRUE(logs.contains("Error converting document: no Word"));
}

TEST(DocConversion, CopyNames)
{
    EXPECT_EQ(doc_copy_name("/d/Отчет.doc"), "Отчет (copy).docx");
#ifdef _WIN32
    EXPECT_EQ(doc_copy_name("C:\\d\\a.b.DOC"), "a.b (copy).docx");
#else
    // "\" is a character of the name here, not a separator.
    EXPECT_EQ(doc_copy_name("/d/back\\slash.b.DOC"), "back\\slash.b (copy).docx");
#endif
}

// The real converter when it is installed: the argument vector and the private profile work with it.
TEST(DocConversion, LibreOfficeConvertsALegacyDocument)
{
    LibreOfficeConverter converter;
    if (!converter.available())
        GTEST_SKIP() << "LibreOffice is not installed";
    test::ScratchDir dir;
    TempPathGuard guard(dir.file("temp"));
    QFile::copy(test::fixture("textformats/contract.doc"), dir.file("contract.doc"));
    const QStringList result = convert_doc_format({dir.file("contract.doc")}, &converter);
    ASSERT_EQ(result, QStringList{dir.file("temp/contract (copy).docx")});
    EXPECT_TRUE(test::read_file(result.first()).startsWith("PK"));  // a ZIP package
}
