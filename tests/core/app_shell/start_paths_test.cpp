#include "app_shell/start_paths.h"
#include "app_shell/temp_session.h"

#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifndef _WIN32
#include <pwd.h>
#endif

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
    // Backslashes are separators, not escapes (on Linux the drive path is relative to the program folder).
    EXPECT_TRUE(paths.temp.endsWith("C:/Users/a/korval-temp")) << paths.temp.toStdString();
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

TEST(StartPaths, RelativePathsAreTakenFromTheProgramFolder) {
    ScratchDir dir;
    write_file(dir.file("config.ini"), "[PATH]\nLogs = logs/k.log\nTemp = work/temp\nUsettings = u.json\n");
    const StartPaths paths = read_start_paths(dir.path());
    EXPECT_EQ(paths.logs, dir.file("logs/k.log"));
    EXPECT_EQ(paths.temp, dir.file("work/temp"));
    EXPECT_EQ(paths.usettings, dir.file("u.json"));
}

#ifndef _WIN32
// A link is judged by the folder it leads to: the rule compared the written path, so a link to the
// home folder was accepted and the home folder emptied at the end of the run.
TEST(StartPaths, LinksToProtectedFoldersAreRefused) {
    ScratchDir dir;
    const QString program = dir.file("bin");
    QDir().mkpath(program + "/links");
    QDir().mkpath(dir.file("plain"));
    ASSERT_TRUE(QFile::link(QDir::homePath(), program + "/links/homelink"));
    ASSERT_TRUE(QFile::link("/", program + "/links/rootlink"));
    ASSERT_TRUE(QFile::link(program, dir.file("programlink")));
    ASSERT_TRUE(QFile::link(dir.file("plain"), dir.file("plainlink")));
    EXPECT_TRUE(is_protected_folder(program + "/links/homelink", program));
    EXPECT_TRUE(is_protected_folder(program + "/links/rootlink", program));
    EXPECT_TRUE(is_protected_folder(dir.file("programlink"), program));
    EXPECT_FALSE(is_protected_folder(dir.file("plainlink"), program));
    EXPECT_FALSE(is_protected_folder(dir.file("plainlink/not-yet/made"), program));
    EXPECT_EQ(resolved_path(dir.file("plainlink/not-yet")), QDir(dir.file("plain")).canonicalPath() + "/not-yet");

    // Written relative to the program folder, as in config.ini: refused when the configuration is read.
    write_file(program + "/config.ini", "[PATH]\nLogs = k.log\nTemp = links/homelink\nUsettings = u.json\n");
    EXPECT_THROW(read_start_paths(program), StartupError);
}

// Any account's home is protected, and so is every folder that holds one.
TEST(StartPaths, EveryUsersHomeIsProtected) {
    QStringList homes;
    setpwent();
    while (const passwd* entry = getpwent()) homes << QString::fromLocal8Bit(entry->pw_dir);
    endpwent();
    int checked = 0;
    for (const QString& home : homes) {
        if (home.isEmpty() || home == "/" || !QFileInfo(home).isDir()) continue;
        EXPECT_TRUE(is_protected_folder(home, "/opt/korval/bin")) << home.toStdString();
        EXPECT_TRUE(is_protected_folder(QFileInfo(home).absolutePath(), "/opt/korval/bin")) << home.toStdString();
        ++checked;
    }
    EXPECT_GT(checked, 0);
}
#endif

// The program works in a marked subfolder of the configured folder and removes only that.
TEST(TempSessionTest, OnlyTheProgramsOwnSubfolderIsRemoved) {
    ScratchDir dir;
    const QString configured = dir.file("temp");
    QDir().mkpath(configured);
    write_file(configured + "/someone-elses.txt", "keep");
    write_file(dir.file("outside/keep.txt"), "keep");

    auto session = TempSession::open(configured);
    const QString folder = session->folder();
    EXPECT_EQ(QFileInfo(folder).absolutePath(), QFileInfo(configured).absoluteFilePath());
    EXPECT_TRUE(is_temp_session_folder(folder));
    write_file(folder + "/converted.docx", "x");
    write_file(folder + "/sub/a.txt", "x");
#ifndef _WIN32
    ASSERT_TRUE(QFile::link(dir.file("outside"), folder + "/link-out"));
#endif
    session->close();
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_TRUE(QFileInfo::exists(configured + "/someone-elses.txt"));
    EXPECT_TRUE(QFileInfo::exists(dir.file("outside/keep.txt")));
    session->close();  // twice is harmless
}

TEST(TempSessionTest, LeftoversOfEndedRunsGoLiveRunsStay) {
    ScratchDir dir;
    const QString configured = dir.file("temp");
    // A run that was killed: its marked folder, with nobody holding the marker.
    write_file(configured + "/korval-dead01/" + TEMP_SESSION_MARKER, "");
    write_file(configured + "/korval-dead01/temp_1.json", "{}");
    // Not marked: not the program's, whatever its name.
    write_file(configured + "/korval-unmarked/file.txt", "keep");
    auto live = TempSession::open(configured);
    EXPECT_FALSE(QFileInfo::exists(configured + "/korval-dead01"));
    EXPECT_TRUE(QFileInfo::exists(configured + "/korval-unmarked/file.txt"));

    auto second = TempSession::open(configured);  // a second run beside the first
    EXPECT_TRUE(QFileInfo::exists(live->folder()));
    EXPECT_NE(second->folder(), live->folder());
    second->close();
    EXPECT_TRUE(QFileInfo::exists(live->folder()));
}
