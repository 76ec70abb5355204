// The folder walk over what a Linux folder can hold: links that lead back up, devices, FIFOs, and
// names that are not text or hold a backslash.

#include "documents/file_name_aliases.h"
#include "search/folder_walk.h"

#include "search_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace korval;
using namespace korval::test;

namespace {

void link(const QString& target, const QString& at) {
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(at).constData()), 0) << at.toStdString();
}

// A file whose name is given as bytes: Qt could not make it.
void write_native(const QString& folder, const QByteArray& name, const QByteArray& content) {
    const QByteArray path = QFile::encodeName(folder) + '/' + name;
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0) << path.toStdString();
    ASSERT_EQ(::write(fd, content.constData(), content.size()), content.size());
    ::close(fd);
}

// Removes what Qt cannot name, so that the scratch folder can go.
struct NativeNames {
    std::vector<QByteArray> files, folders;
    ~NativeNames() {
        for (const QByteArray& file : files) ::unlink(file.constData());
        for (const QByteArray& folder : folders) ::rmdir(folder.constData());
    }
};

QStringList relative(const QStringList& paths, const QString& root) {
    QStringList out;
    for (const QString& path : paths) out << QDir(root).relativeFilePath(path);
    out.sort();
    return out;
}

nlohmann::ordered_json all_formats() { return {{"Прочие текстовые форматы", true}}; }

}  // namespace

TEST(FolderWalk, EachRealFolderIsReadOnceWhateverLinksLeadToIt) {
    SearchFixture f;
    f.document("a.txt", "x");
    f.document("sub/b.txt", "x");
    f.document("sub/deeper/c.txt", "x");
    write_file(f.dir.file("outside/d.txt"), "x");
    link("..", f.dir.file("docs/sub/up"));              // back to the top: a loop
    link(f.docs(), f.dir.file("docs/sub/deeper/home"));  // the top again, by its absolute path
    link(".", f.dir.file("docs/self"));
    link("sub/deeper", f.dir.file("docs/shortcut"));    // a folder the walk reads anyway
    link("../outside", f.dir.file("docs/outside"));     // a folder of its own, read through the link
    const FolderListing listing = walk_folder(f.docs(), all_formats(), true);
    EXPECT_EQ(relative(listing.paths, f.docs()),
              (QStringList{"a.txt", "outside/d.txt", "sub/b.txt", "sub/deeper/c.txt"}));
    EXPECT_TRUE(listing.failed.empty());
    // Without subfolders no link is followed either.
    EXPECT_EQ(relative(walk_folder(f.docs(), all_formats(), false).paths, f.docs()), QStringList{"a.txt"});
}

TEST(FolderWalk, DevicesAndFifosAreSkippedAndCountedNeverRead) {
    SearchFixture f;
    f.document("a.txt", "ИНН 7707083893\n");
    f.document("b.txt", "ИНН 7707083893\n");
    link("/dev/zero", f.dir.file("docs/zero.txt"));
    link("/dev/urandom", f.dir.file("docs/random.txt"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(f.dir.file("docs/pipe.txt")).constData(), 0600), 0);
    link("missing.txt", f.dir.file("docs/dangling.txt"));
    auto parser = f.run({.documents_directory_path = f.docs()});
    EXPECT_EQ(parser->data().keys(), (std::vector<QString>{"a.txt", "b.txt"}));
    QStringList skipped;
    for (const FailedDocument& entry : parser->skipped_files()) skipped << QFileInfo(entry.path).fileName() + ": " + entry.reason;
    skipped.sort();
    EXPECT_EQ(skipped, (QStringList{"pipe.txt: a FIFO, not a regular file", "random.txt: a device, not a regular file",
                                    "zero.txt: a device, not a regular file"}));
    ASSERT_EQ(parser->failed_documents().size(), 1u);
    EXPECT_TRUE(parser->failed_documents()[0].path.endsWith("/dangling.txt"));

    // Given as a document of its own, a FIFO or a device is a failure of that document, not a hang.
    auto direct = f.run({.isolated_documents = {f.dir.file("docs/pipe.txt"), f.dir.file("docs/zero.txt"),
                                                f.dir.file("docs/a.txt")}});
    EXPECT_EQ(direct->data().size(), 3u);
    ASSERT_EQ(direct->failed_documents().size(), 2u);
    EXPECT_TRUE(direct->failed_documents()[0].reason.contains("FIFO")) << direct->failed_documents()[0].reason.toStdString();
}

TEST(FolderWalk, NamesAreReadAndReportedAsTheFileSystemHoldsThem) {
    SearchFixture f;
    f.document("a.txt", "ИНН 7707083893\n");
    write_native(f.docs(), "caf\xE9.txt", "ИНН 7707083893\n");      // Latin-1 bytes: not UTF-8
    write_native(f.docs(), "back\\slash.txt", "ИНН 7707083893\n");  // one name on Linux
    const QByteArray folder = "\xCF\xE0\xEF\xEA\xE0";                  // "Папка" in Windows-1251
    const QByteArray docs = QFile::encodeName(f.docs());
    NativeNames cleanup{{docs + "/caf\xE9.txt", docs + '/' + folder + "/inner.txt"}, {docs + '/' + folder}};
    ASSERT_EQ(::mkdir((docs + '/' + folder).constData(), 0755), 0);
    write_native(f.docs(), folder + "/inner.txt", "ИНН 7707083893\n");
    auto parser = f.run({.documents_directory_path = f.docs()});
    const MatchTable& table = parser->tables().at("ИНН ЮЛ");
    QStringList documents = table.columns.mid(2);
    documents.sort();
    EXPECT_EQ(documents, (QStringList{"a.txt", "back\\slash.txt", "caf\\xE9.txt", "inner.txt"}));
    EXPECT_EQ(table_rows(table).value(0), "7707083893|1|1|1|1|1");
    EXPECT_TRUE(parser->failed_documents().empty());
    // Wherever a path is shown, the folder's real name is in it.
    const QString* inner = parser->names_with_paths().find("inner.txt");
    ASSERT_TRUE(inner);
    EXPECT_EQ(shown_path(*inner), f.docs() + "/\\xCF\\xE0\\xEF\\xEA\\xE0/inner.txt");
}
