/*
 * Tests the SQLCipher-backed worker against a small plain database that SetUp builds. The cases
 * cover encrypting that database into a new file, reopening it with the right key or a wrong one,
 * decrypting it back, backing it up through a factory-made worker, and refusing quoted paths or an
 * empty password. Each result is checked through the program's workers and also through the
 * external sqlite3 shell, which can only report an encrypted file as unreadable. The key holds a
 * single quote and non-ASCII letters, so the tests also exercise how the password is quoted and
 * kept out of the log.
 */
#include "sources/db_worker_factory.h"
#include "sources/sqlite_cipher_worker.h"
#include "log_capture.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>

namespace korval {
namespace {

using Json = nlohmann::ordered_json;

// Settings that turn encryption on with the given password; every cipher worker below is built
// from one of these.
SQLiteSettings cipher_settings(const QString& path, const std::string& password) {
    SQLiteSettings settings;
    settings.db_path = path.toStdString();
    settings.use_encryption = true;
    settings.password = password;
    return settings;
}

SQLiteSettings plain_settings(const QString& path) {
    SQLiteSettings settings;
    settings.db_path = path.toStdString();
    return settings;
}

// What the plain sqlite3 shell makes of a file: its output, or its error text.
QString plain_shell(const QString& path, const QString& statement) {
    // Output and errors are merged, so a refusal such as "file is not a database" comes back in
    // the same string that normal output would. If the shell does not finish within 30 seconds,
    // whatever it printed so far is still returned.
    QProcess shell;
    shell.setProcessChannelMode(QProcess::MergedChannels);
    shell.start("sqlite3", {path, statement});
    shell.waitForFinished(30000);
    return QString::fromUtf8(shell.readAll()).trimmed();
}

// Joins every name in people in sorted order, each followed by ';', so the two seeded rows give
// "Анна;Борис;". row.front() is the only selected column.
std::string names(SQLiteWorker& worker) {
    std::string joined;
    for (const DbRow& row : worker.run_query("select name from people order by name"))
        joined += db_value_text(row.front().second) + ";";
    return joined;
}

class SQLiteCipherWorkerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Skips the test where the cipher library cannot be loaded at all. Where it should load, a
        // missing library fails the test and carries the worker's own reason.
        if (!test::CIPHER_LOADABLE) GTEST_SKIP() << "SQLCipher is not loaded in a sanitizer build";
        std::string why;
        if (!SQLiteCipherWorker::available(&why)) GTEST_FAIL() << why;
        // Builds the plain source database that every test encrypts. Its two rows are inserted by
        // one executemany inside a single DbScope.
        SQLiteWorker plain(plain_settings(m_dir.file("plain.db")), 5);
        DbScope scope(plain);
        plain.execute("create table people (name)");
        plain.executemany("insert into people values ({n})", {Json{{"n", "Анна"}}, Json{{"n", "Борис"}}});
    }

    test::ScratchDir m_dir;
    // A key with a quote and non-ASCII words; the first test searches the log for its last word to
    // check that the password is never logged.
    const std::string m_key = "ключ с 'кавычкой'";
};

TEST_F(SQLiteCipherWorkerTest, EncryptedCopyNeedsTheKeyAndDecryptsBack) {
    test::LogCapture logged;
    const QString encrypted = m_dir.file("enc.db");
    SQLiteCipherWorker source(cipher_settings(m_dir.file("plain.db"), m_key), 5);
    ASSERT_TRUE(source.encrypt(encrypted.toStdString()));
    // A successful encrypt leaves no ".part" file beside its target.
    EXPECT_FALSE(QFile::exists(encrypted + ".part"));

    EXPECT_TRUE(plain_shell(encrypted, "select count(*) from people;").contains("file is not a database"));
    SQLiteWorker plain(plain_settings(encrypted), 5);
    // Opening the encrypted file without a key must fail already in the DbScope constructor, which
    // opens the connection.
    EXPECT_THROW(DbScope scope(plain), DbConnectionError);
    SQLiteCipherWorker wrong(cipher_settings(encrypted, "другой"), 5);
    try {
        DbScope scope(wrong);
        ADD_FAILURE() << "a wrong key opened the database";
    } catch (const DbConnectionError& error) {
        // With the wrong key the message must be exactly the fixed prefix followed by the worker's
        // URI.
        EXPECT_EQ(std::string(error.what()), "Failed to open database: " + wrong.uri());
    }

    SQLiteCipherWorker keyed(cipher_settings(encrypted, m_key), 5);
    {
        DbScope scope(keyed);
        EXPECT_EQ(names(keyed), "Анна;Борис;");
        // The program's functions run on the encrypted engine too.
        EXPECT_EQ(db_value_text(keyed.run_query("select regexp('\\d+', 'a1 b22') as r").front().front().second), "1 22");
        // Decrypting inside the open scope writes a plain copy; the shell can then read it and
        // counts its two rows.
        keyed.decrypt(m_dir.file("back.db").toStdString());
    }
    EXPECT_EQ(plain_shell(m_dir.file("back.db"), "select count(*) from people;"), "2");
    EXPECT_NE(logged.text().find("Encryption database complete"), std::string::npos);
    EXPECT_EQ(logged.text().find("кавычкой"), std::string::npos) << logged.text();
}

TEST_F(SQLiteCipherWorkerTest, BackupOfEncryptedDatabaseKeepsItsKey) {
    const QString encrypted = m_dir.file("enc.db");
    ASSERT_TRUE(SQLiteCipherWorker(cipher_settings(m_dir.file("plain.db"), m_key), 5).encrypt(encrypted.toStdString()));
    // The factory is given cipher settings, so the backup it makes must stay encrypted: the shell
    // cannot read the copy, but a keyed reader can.
    auto worker = SQLiteFactory::create_worker(cipher_settings(encrypted, m_key), 5);
    const QString copy = m_dir.file("copy.db");
    {
        DbScope scope(*worker);
        worker->backup(copy.toStdString());
    }
    EXPECT_TRUE(plain_shell(copy, "select count(*) from people;").contains("file is not a database"));
    SQLiteCipherWorker reader(cipher_settings(copy, m_key), 5);
    DbScope scope(reader);
    EXPECT_EQ(names(reader), "Анна;Борис;");
}

TEST_F(SQLiteCipherWorkerTest, RefusesQuotedPathsAndEmptyPassword) {
    const std::string quoted = m_dir.file("o'clock.db").toStdString();
    SQLiteCipherWorker worker(cipher_settings(m_dir.file("plain.db"), m_key), 5);
    try {
        worker.encrypt(quoted);
        ADD_FAILURE() << "a quoted path was accepted";
    } catch (const DbError& error) {
        // The refusal comes with this exact message, wording included.
        EXPECT_STREQ(error.what(), "Path must not contains \"'\".");
    }
    EXPECT_THROW(worker.decrypt(quoted), DbError);
    // An empty password is refused as well, and the check below shows that neither refusal creates
    // its target file.
    EXPECT_THROW(SQLiteCipherWorker(cipher_settings(m_dir.file("plain.db"), ""), 5).encrypt(m_dir.file("e.db").toStdString()),
                 DbError);
    EXPECT_FALSE(QFile::exists(m_dir.file("e.db")));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(quoted)));
}

}  // namespace
}  // namespace korval
