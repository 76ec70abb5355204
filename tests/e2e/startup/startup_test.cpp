// Drives the real executable: a copy of it in a scratch folder, with its own config.ini.

#include "support/test_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <unistd.h>

#include <functional>

using namespace korval::test;

namespace {

// The executable and the name lists the build puts beside it; the dictionary folder beside it is
// linked, not copied (a copy looks for its data beside itself only).
QString install_copy(const ScratchDir& dir) {
    // The copy lives in bin/ of the scratch folder. The tests put config.ini there and look there
    // for the backups of old settings files.
    const QString exe = dir.file("bin/korval");
    QDir().mkpath(dir.file("bin/data"));
    QFile::copy(KORVAL_EXECUTABLE, exe);
    QFile::copy(QFileInfo(KORVAL_EXECUTABLE).dir().filePath("surnames.json"), dir.file("bin/surnames.json"));
    QFile::link(QFileInfo(KORVAL_EXECUTABLE).dir().filePath("data/morph"), dir.file("bin/data/morph"));
    return exe;
}

// Every path starts with ~, which the tests find under HOME, the scratch home folder; for example
// Logs = ~/k.log becomes home/k.log.
const char* const MINIMAL_CONFIG = "[PATH]\nLogs = ~/k.log\nTemp = ~/temp\nUsettings = ~/u.json\n"
                                   "Installation = ~/installation.json\n";

// Polls condition every 50 ms and returns true at the first success. Past the limit it checks once
// more, so with the default 20000 ms condition runs up to 401 times. Time spent inside condition
// is not counted, so the real wait can be longer.
bool wait_until(const std::function<bool()>& condition, int milliseconds = 20000) {
    for (int waited = 0; waited < milliseconds; waited += 50) {
        if (condition()) return true;
        QThread::msleep(50);
    }
    return condition();
}

// The offscreen platform lets the windowed start run without a display. HOME in the scratch folder
// takes every ~ path of the config there.
QProcessEnvironment offscreen_environment(const ScratchDir& dir) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("HOME", dir.file("home"));
    return env;
}

}  // namespace

TEST(Startup, MissingConfigEndsWithMessageAndCode2) {
    ScratchDir dir;
    QProcess process;
    process.setProcessEnvironment(offscreen_environment(dir));
    process.start(install_copy(dir), {});
    ASSERT_TRUE(process.waitForFinished(20000));
    EXPECT_EQ(process.exitCode(), 2);
    const QString err = QString::fromUtf8(process.readAllStandardError());
    EXPECT_TRUE(err.contains("config.ini")) << err.toStdString();
}

TEST(Startup, NormalStartCreatesLogFileAndEndsCleanlyOnTerminate) {
    ScratchDir dir;
    const QString exe = install_copy(dir);
    // Unlike MINIMAL_CONFIG, every path lies under ~/Korval. The log folder does not exist before
    // the start, so the start must create it.
    write_file(dir.file("bin/config.ini"), "[PATH]\nLogs = ~/Korval/log/korval.log\nTemp = ~/Korval/temp\n"
                                           "Usettings = ~/Korval/usettings.json\n"
                                           "Installation = ~/Korval/installation.json\n");
    // The temp folder already holds a file the program did not make and a folder carrying the
    // .korval-temp-session marker. Only the marked folder may be removed at the end.
    write_file(dir.file("home/Korval/temp/someone-elses.txt"), "x");
    write_file(dir.file("home/Korval/temp/korval-killed/.korval-temp-session"), "");  // a killed run's folder
    // A settings file two versions old is migrated before any window opens.
    write_file(dir.file("home/Korval/usettings.json"), R"({"version": "1.28", "settings": {"Уровень логирования": "INFO"}})");
    QProcess process;
    process.setProcessEnvironment(offscreen_environment(dir));
    process.start(exe, {});
    ASSERT_TRUE(process.waitForStarted());
    EXPECT_TRUE(wait_until([&] { return QFileInfo::exists(dir.file("home/Korval/log/korval.log")); }));
    // Migration goes from 1.28 to 1.29 to 1.30, backing up each old version into
    // bin/usettings_old_version. The 1_28 backup is checked without waiting because it must exist
    // once the file has reached 1.30.
    EXPECT_TRUE(wait_until([&] { return QFileInfo::exists(dir.file("bin/usettings_old_version/usettings_1_29.json")); }));
    EXPECT_TRUE(wait_until([&] { return read_file(dir.file("home/Korval/usettings.json")).contains("\"1.30\""); }));
    EXPECT_TRUE(QFileInfo::exists(dir.file("bin/usettings_old_version/usettings_1_28.json")));
    // The start is complete once the start mode is logged; only then is a termination request a normal end.
    QByteArray out;
    EXPECT_TRUE(wait_until([&] {
        process.waitForReadyRead(50);
        out += process.readAllStandardOutput();
        return out.contains("Start mode PROCESS");
    }));
    // terminate() sends SIGTERM on Unix. The program must answer it with a normal exit and code 0.
    process.terminate();
    ASSERT_TRUE(process.waitForFinished(20000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
    // The program's own temporary files are gone when the event loop ends, with those of the killed
    // run; nothing else in the folder is touched.
    EXPECT_TRUE(QFileInfo::exists(dir.file("home/Korval/temp/someone-elses.txt")));
    // QDir::Hidden lets dot-file markers count, so a leftover session marker would show up here.
    EXPECT_EQ(QDir(dir.file("home/Korval/temp")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{"someone-elses.txt"});
}

TEST(Startup, UnsupportedSettingsVersionStopsTheStart) {
    ScratchDir dir;
    const QString exe = install_copy(dir);
    write_file(dir.file("bin/config.ini"), MINIMAL_CONFIG);
    // 1.31 is above the 1.30 the start migrates to. The run ends with 3, and the file must stay
    // byte for byte as written.
    write_file(dir.file("home/u.json"), R"({"version": "1.31"})");
    QProcess process;
    process.setProcessEnvironment(offscreen_environment(dir));
    process.start(exe, {});
    ASSERT_TRUE(process.waitForFinished(20000));
    EXPECT_EQ(process.exitCode(), 3);
    EXPECT_TRUE(process.readAllStandardError().contains("Usetting version not supported"));
    EXPECT_EQ(read_file(dir.file("home/u.json")), R"({"version": "1.31"})");
}

TEST(Startup, TextExportCodeWritesTextBesideEachFileAndEnds) {
    ScratchDir dir;
    const QString exe = install_copy(dir);
    write_file(dir.file("bin/config.ini"), "[PATH]\nLogs = ~/k.log\nTemp = ~/temp\nUsettings = ~/u.json\n"
                                           "Installation = ~/installation.json\n");
    write_file(dir.file("docs/a.txt"), "Иванов Иван Иванович");
    write_file(dir.file("docs/b.rtf"), R"({\rtf1\ansi\ansicpg1251 \'cf\'f0\'e8\'e2\'e5\'f2\par})");
    write_file(dir.file("temp-marker"), "");
    QProcess process;
    process.setProcessEnvironment(offscreen_environment(dir));
    process.setWorkingDirectory(dir.path());
    // "3" as the first argument starts the text export, and each output goes beside its source.
    // a.txt gets .txt appended, while b.rtf has its ending replaced. A missing file yields nothing
    // and the code stays 0. Each text ends with a newline and a single space.
    process.start(exe, {"3", dir.file("docs/a.txt"), dir.file("docs/b.rtf"), dir.file("docs/missing.txt")});
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_EQ(QString::fromUtf8(read_file(dir.file("docs/a.txt.txt"))), "Иванов Иван Иванович\n ");
    EXPECT_EQ(QString::fromUtf8(read_file(dir.file("docs/b.txt"))), "Привет\n\n ");
    EXPECT_FALSE(QFileInfo::exists(dir.file("docs/missing.txt.txt")));

    // A name that is not UTF-8, passed as a file manager passes it: the text goes beside the file,
    // named with the undecodable byte shown.
    const QByteArray odd = QFile::encodeName(dir.file("docs")) + "/caf\xE9.txt";
    QFile file;
    // QFile wraps the FILE* that fopen made from the raw bytes, and AutoCloseHandle makes close()
    // close it too. A QString name would be encoded and could not produce this byte.
    ASSERT_TRUE(file.open(::fopen(odd.constData(), "wb"), QIODevice::WriteOnly, QFileDevice::AutoCloseHandle));
    file.write("Текст");
    file.close();
    QProcess shell;
    shell.setProcessEnvironment(offscreen_environment(dir));
    shell.setWorkingDirectory(dir.path());
    // sh -c takes exe as $0, and printf turns octal 351 into the byte 0xE9. So the program gets
    // the raw byte in its arguments, as a path relative to the working directory set above.
    shell.start("/bin/sh", {"-c", "exec \"$0\" 3 \"$(printf 'docs/caf\\351.txt')\"", exe});
    ASSERT_TRUE(shell.waitForFinished(60000));
    ::unlink(odd.constData());
    EXPECT_EQ(shell.exitCode(), 0) << shell.readAllStandardError().toStdString();
    // The output name shows the byte as the four characters \xE9; the doubled backslash in the
    // literal stands for one.
    EXPECT_EQ(QString::fromUtf8(read_file(dir.file("docs/caf\\xE9.txt.txt"))), "Текст\n ");
}

TEST(Startup, TextExportWithoutDisplayNamesUnreadDocumentsAndLogsThem) {
    ScratchDir dir;
    const QString exe = install_copy(dir);
    write_file(dir.file("bin/config.ini"), MINIMAL_CONFIG);
    write_file(dir.file("docs/a.txt"), "Иванов Иван Иванович");
    // A ZIP archive by its signature, damaged after it.
    write_file(dir.file("docs/broken.docx"), QByteArray("PK\x03\x04\x14\0\0\0\x08\0", 10));
    // This environment is built by hand rather than with offscreen_environment. DISPLAY,
    // WAYLAND_DISPLAY and QT_QPA_PLATFORM are all removed, so the export must run with no platform
    // for windows at all.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(name);
    env.insert("HOME", dir.file("home"));
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(exe, {"3", dir.file("docs/a.txt"), dir.file("docs/broken.docx")});
    ASSERT_TRUE(process.waitForFinished(60000));
    const QString err = QString::fromUtf8(process.readAllStandardError());
    // Code 1 means the export ran but one document could not be read. The readable one is still
    // written, and the failure goes to standard error and, at ERROR level, to ~/k.log.
    EXPECT_EQ(process.exitCode(), 1) << err.toStdString();
    EXPECT_TRUE(err.contains("Не удалось извлечь текст из документов: 1\n  " + dir.file("docs/broken.docx")))
        << err.toStdString();
    EXPECT_EQ(QString::fromUtf8(read_file(dir.file("docs/a.txt.txt"))), "Иванов Иван Иванович\n ");
    EXPECT_FALSE(QFileInfo::exists(dir.file("docs/broken.txt")));  // no export passing for an empty document
    const QString log_file = QString::fromUtf8(read_file(dir.file("home/k.log")));
    EXPECT_TRUE(log_file.contains("ERROR - Error extracting text from " + dir.file("docs/broken.docx")))
        << log_file.toStdString();
}

TEST(Startup, MissingNameDataStopsTheStartNamingTheFile) {
    struct Case {
        const char* name;
        bool remove_name_lists;
        bool empty_dictionary_folder;
        const char* named_path;  // part of the path the message must name
    };
    // Each case takes away one kind of name data: either the name lists beside the copy, or the
    // dictionary, by pointing KORVAL_MORPH_DATA at an empty folder. Both must stop the start with
    // code 3 and a message naming the missing path.
    const Case cases[] = {
        {"name lists", true, false, "surnames.json"},
        {"dictionary", false, true, "no-dictionary/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        const QString exe = install_copy(dir);
        // This guards against a build without the name lists, where removing the file would test
        // nothing.
        ASSERT_TRUE(QFileInfo::exists(dir.file("bin/surnames.json"))) << "the build puts surnames.json beside korval";
        write_file(dir.file("bin/config.ini"), MINIMAL_CONFIG);
        if (c.remove_name_lists) QFile::remove(dir.file("bin/surnames.json"));
        QProcessEnvironment env = offscreen_environment(dir);
        if (c.empty_dictionary_folder) {
            QDir().mkpath(dir.file("no-dictionary"));
            env.insert("KORVAL_MORPH_DATA", dir.file("no-dictionary"));
        }
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(exe, {});
        ASSERT_TRUE(process.waitForFinished(20000));
        EXPECT_EQ(process.exitCode(), 3);
        const QString err = QString::fromUtf8(process.readAllStandardError());
        EXPECT_TRUE(err.contains(c.named_path)) << err.toStdString();
    }
}

TEST(Startup, StartCodeOnAFolderRunsTheSearchBeforeTheEventLoop) {
    ScratchDir dir;
    const QString exe = install_copy(dir);
    write_file(dir.file("bin/config.ini"), MINIMAL_CONFIG);
    // The local database is in place, so the first graph window has nothing to tell the user.
    write_file(dir.file("home/local.db"), "");
    const QByteArray sqlite = R"("SQLite": {"Путь к файлу БД": ")" + dir.file("home/local.db").toUtf8() +
                              R"(", "Путь для резервного копирования": ")" + dir.file("home").toUtf8() + R"("})";
    // The settings are written at version 1.30, the one the start migrates to. They name the
    // database file and the backup folder inside the scratch home.
    write_file(dir.file("home/u.json"),
               R"({"version": "1.30", "settings": {"Уровень логирования": "INFO"}, )" + sqlite + "}");
    write_file(dir.file("docs/a.txt"), "ООО \"Ромашка\", ИНН 7707083893, почта info@romashka.ru\n");
    write_file(dir.file("docs/b.txt"), "Поставщик: ИНН 7707083893\n");
    QProcess process;
    process.setProcessEnvironment(offscreen_environment(dir));
    // The code after the path: codes are found by value wherever they stand.
    process.start(exe, {dir.file("docs"), "2"});
    ASSERT_TRUE(process.waitForStarted());
    QByteArray out;
    // The search runs before the event loop, so its table count shows up on standard output while
    // the process is still running. The count must not be 0.
    EXPECT_TRUE(wait_until([&] {
        process.waitForReadyRead(50);
        out += process.readAllStandardOutput();
        return out.contains("Number of tables:");
    })) << out.toStdString();
    EXPECT_TRUE(out.contains("Start mode PROCESS_ALL_OBJECTS"));
    EXPECT_FALSE(out.contains("Number of tables: 0"));
    // After the search, terminate() must still give a normal exit with code 0.
    process.terminate();
    ASSERT_TRUE(process.waitForFinished(20000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0);
}

TEST(Startup, HelpPrintsHowToStartAndUnknownOptionsEndWithCode2) {
    ScratchDir dir;
    // No config.ini: a terminal user gets the help whatever state the installation is in.
    const QString exe = install_copy(dir);
    // Both spellings print the help on standard output with code 0. The fragments cover the start
    // forms and each of the start codes 0 to 5.
    for (const char* flag : {"--help", "-h"}) {
        SCOPED_TRACE(flag);
        QProcess process;
        process.setProcessEnvironment(offscreen_environment(dir));
        process.start(exe, {flag});
        ASSERT_TRUE(process.waitForFinished(20000));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 0);
        const QString out = QString::fromUtf8(process.readAllStandardOutput());
        for (const char* part : {"korval --batch", "korval --batch --finance", "korval --shell", "--output",
                                 "--documents", "register ПУТЬ",
                                 "0  Поиск пересечений со словарями", "1  Поиск пересечений в документах",
                                 "2  Извлечь только объекты и реквизиты", "3  Извлечь текст из документов",
                                 "4  Открыть пустую схему", "5  Первая проверка по объектам и реквизитам"})
            EXPECT_TRUE(out.contains(QString::fromUtf8(part))) << part << "\n" << out.toStdString();
    }
    QProcess process;
    process.setProcessEnvironment(offscreen_environment(dir));
    // An unknown option is refused even when it follows a path: code 2, its name in the message,
    // and nothing on standard output.
    process.start(exe, {dir.file("docs"), "--frobnicate"});
    ASSERT_TRUE(process.waitForFinished(20000));
    EXPECT_EQ(process.exitCode(), 2);
    EXPECT_TRUE(QString::fromUtf8(process.readAllStandardError()).contains("неизвестный параметр --frobnicate"));
    EXPECT_TRUE(process.readAllStandardOutput().isEmpty());
}

#ifndef _WIN32
// A "Temp" that leads to the home folder through a link is refused, and the home keeps its files.
TEST(Startup, TemporaryFolderLinkedToHomeIsRefusedAndNothingIsDeleted) {
    ScratchDir dir;
    const QString exe = install_copy(dir);
    write_file(dir.file("home/marker.txt"), "mine");
    QDir().mkpath(dir.file("bin/links"));
    ASSERT_TRUE(QFile::link(dir.file("home"), dir.file("bin/links/homelink")));
    const QString outside = dir.file("elsewhere");
    QDir().mkpath(outside);
    // Temp is tried as links/homelink, relative to bin/ where the link exists, and in its absolute
    // form. The working directory is set elsewhere, where there is no links folder. The other
    // paths point outside the home so that only Temp leads there.
    for (const QString& temp : {QString("links/homelink"), dir.file("bin/links/homelink")}) {
        SCOPED_TRACE(temp.toStdString());
        write_file(dir.file("bin/config.ini"), "[PATH]\nLogs = " + outside.toUtf8() + "/k.log\nTemp = " +
                                                   temp.toUtf8() + "\nUsettings = " + outside.toUtf8() +
                                                   "/u.json\nInstallation = " + outside.toUtf8() + "/i.json\n");
        QProcess process;
        process.setProcessEnvironment(offscreen_environment(dir));
        process.setWorkingDirectory(outside);
        // --batch --help otherwise ends with 0, so code 2 here shows the Temp check runs before
        // the help is printed. marker.txt must survive each round.
        process.start(exe, {"--batch", "--help"});
        ASSERT_TRUE(process.waitForFinished(20000));
        EXPECT_EQ(process.exitCode(), 2);
        EXPECT_TRUE(process.readAllStandardError().contains("Temp"));
        EXPECT_EQ(read_file(dir.file("home/marker.txt")), "mine");
    }
}
#endif

// Without windows nobody could answer a box: a damaged settings file is reported on standard error
// and the text export or the batch run goes on.
TEST(Startup, ModesWithoutWindowsNeverWaitForABox) {
    ScratchDir dir;
    const QString exe = install_copy(dir);
    write_file(dir.file("bin/config.ini"), MINIMAL_CONFIG);
    write_file(dir.file("docs/a.txt"), "ИНН 7707083893");
    // There is one run for each mode without windows: the text export with code 3, and the batch
    // search over all objects.
    const QStringList runs[] = {
        {"3", dir.file("docs/a.txt")},
        {"--batch", "--all-objects", dir.file("docs"), "--output", dir.file("out.xlsx")},
    };
    for (const QStringList& arguments : runs) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        // The settings file breaks off inside an object, so it cannot be parsed. It is written
        // again before each run so both runs start from the same damaged file.
        write_file(dir.file("home/u.json"), "{\"version\": \"1.30\", \"settings\": {");
        QProcess process;
        process.setProcessEnvironment(offscreen_environment(dir));
        process.start(exe, arguments);
        ASSERT_TRUE(process.waitForFinished(60000)) << "the run waits for a box nobody sees";
        EXPECT_EQ(process.exitCode(), 0);
        EXPECT_TRUE(QString::fromUtf8(process.readAllStandardError()).contains("Файл настроек поврежден"));
    }
    // Both runs must have done their work, not only ended: the exported text and the report must
    // exist.
    EXPECT_TRUE(QFileInfo::exists(dir.file("docs/a.txt.txt")));
    EXPECT_TRUE(QFileInfo::exists(dir.file("out.xlsx")));
}

// A stored record that does not fit its kind is named in the log at start, section and record, and the
// settings file keeps it as it was.
TEST(Startup, MisfitStoredRecordsAreNamedAndKept) {
    ScratchDir dir;
    const QString exe = install_copy(dir);
    write_file(dir.file("bin/config.ini"), MINIMAL_CONFIG);
    // The register record has a type but no query field, and the template's path is a number. Both
    // must be refused with their section and record named, while the file keeps them.
    const QByteArray bad_register = R"({"Реестр": {"type": "SQLite"}})";
    write_file(dir.file("home/u.json"), R"({"version": "1.30", "settings": {"Уровень логирования": "INFO",
        "register": )" + bad_register + R"(, "templates": [{"name": "Отчет", "path": 5}]}})");
    QProcess process;
    process.setProcessEnvironment(offscreen_environment(dir));
    process.start(exe, {});
    ASSERT_TRUE(process.waitForStarted());
    QByteArray out;
    EXPECT_TRUE(wait_until([&] {
        process.waitForReadyRead(50);
        out += process.readAllStandardOutput();
        return out.contains("Start mode PROCESS");
    }));
    process.terminate();
    ASSERT_TRUE(process.waitForFinished(20000));
    // The log reaches standard output as well as ~/k.log. The first message is matched only up to
    // the field name.
    const QString log = QString::fromUtf8(out);
    EXPECT_TRUE(log.contains(R"(Stored record refused: Section "register", record "Реестр": the field "query")"))
        << log.toStdString();
    EXPECT_TRUE(log.contains(R"(Stored record refused: Section "templates", record "Отчет": "path" must be text)"))
        << log.toStdString();
    EXPECT_TRUE(read_file(dir.file("home/k.log")).contains(R"(Section "register", record "Реестр")"));
    // The register section is parsed back and compared with the original record, so refusing it
    // must neither rewrite it nor drop it from the file.
    const auto stored = nlohmann::ordered_json::parse(read_file(dir.file("home/u.json")).toStdString());
    EXPECT_EQ(stored["settings"]["register"], nlohmann::ordered_json::parse(bad_register.toStdString()));
}
