#include "app_shell/start_paths.h"

#include "support/test_support.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace korval;
using korval::test::ScratchDir;
using korval::test::write_file;

TEST(StartPaths, ReadsConfigAndExpandsHome) {
    ScratchDir dir;
    write_file(dir.file("config.ini"), "[PATH]\nlogs = ~/k/log.txt\nTemp=C:\\Users\\a\\korval-temp\nUsettings: " +
                                           dir.file("u.json").toUtf8() + "\n");
    const StartPaths paths = read_start_paths(dir.path());
    EXPECT_EQ(paths.logs, QDir::homePath() + "/k/log.txt");
    EXPECT_EQ(paths.temp, "C:/Users/a/korval-temp");  // backslashes are separators, not escapes
    EXPECT_EQ(paths.usettings, dir.file("u.json"));
    EXPECT_FALSE(paths.installation.isEmpty());
}

TEST(StartPaths, MissingPiecesNameTheFileAndEntry) {
    ScratchDir dir;
    auto message = [&] {
        try {
            read_start_paths(dir.path());
        } catch (const StartupError& e) {
            return std::string(e.what());
        }
        return std::string("no error");
    };
    EXPECT_NE(message().find("config.ini"), std::string::npos);
    write_file(dir.file("config.ini"), "[OTHER]\nLogs=a\n");
    EXPECT_NE(message().find("[PATH]"), std::string::npos);
    write_file(dir.file("config.ini"), "[PATH]\nLogs=a\nTemp=" + dir.file("t").toUtf8() + "\n");
    EXPECT_NE(message().find("\"Usettings\""), std::string::npos);
    write_file(dir.file("config.ini"), "[PATH]\nLogs=a\nTemp=~\nUsettings=u\n");
    EXPECT_NE(message().find("\"Temp\""), std::string::npos);
}

TEST(StartPaths, ProtectedFolders) {
    const QString program = "/opt/korval/bin";
    const std::pair<QString, bool> cases[] = {
        {"/", true},
        {QDir::homePath(), true},
        {"~", true},
        {"/opt/korval/bin", true},
        {"/opt/korval", true},
        {"/opt/korval/bin/temp", false},
        {QDir::homePath() + "/Korval/temp", false},
        {"/tmp/korval", false},
    };
    for (const auto& [folder, protected_] : cases)
        EXPECT_EQ(is_protected_folder(expand_home(folder), program), protected_) << folder.toStdString();
}

TEST(StartPaths, EmptyFolderRemovesEntriesAndKeepsFolder) {
    ScratchDir dir;
    write_file(dir.file("temp/a.txt"), "a");
    write_file(dir.file("temp/sub/b.txt"), "b");
    write_file(dir.file("temp/.hidden"), "c");
    empty_folder(dir.file("temp"));
    EXPECT_TRUE(QDir(dir.file("temp")).exists());
    EXPECT_TRUE(QDir(dir.file("temp")).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    empty_folder(dir.file("missing"));  // nothing to do, no failure
}
