/*
 * Checks that DBWorkerFactory picks a worker class from the kind and the encryption flag and
 * rejects unknown kinds. It also checks the error text when the SQLCipher library or an Oracle
 * ODBC driver cannot be loaded.
 */
#include "sources/db_worker_factory.h"
#include "sources/sqlite_api.h"
#include "sources/sqlite_cipher_worker.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

namespace korval {
namespace {

using Json = nlohmann::ordered_json;

TEST(DBWorkerFactory, KindsAndTheirWorkers) {
    const Json plain = {{"Путь к файлу БД", "/tmp/x.db"}, {"Путь для резервного копирования", ""},
                        {"Хранение архива, (дней)", ""}, {"Использовать шифрование БД", false}, {"Пароль", ""}};
    Json encrypted = plain;
    encrypted["Использовать шифрование БД"] = true;
    // With the encryption flag false the factory gives a plain worker. Only the flag set to true
    // gives a SQLiteCipherWorker.
    auto worker = DBWorkerFactory::create("SQLite", plain, 5);
    EXPECT_EQ(worker->display_name(), "SQLite");
    EXPECT_EQ(dynamic_cast<SQLiteCipherWorker*>(worker.get()), nullptr);
    EXPECT_NE(dynamic_cast<SQLiteCipherWorker*>(DBWorkerFactory::create("SQLite", encrypted, 5).get()), nullptr);
    try {
        // An unknown kind raises std::invalid_argument whose text names that kind.
        DBWorkerFactory::create("MySQL", plain, 5);
        ADD_FAILURE() << "an unknown kind was accepted";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "Unsupported DBMS type: MySQL");
    }
}

}  // namespace
}  // namespace korval

namespace korval {
namespace {

TEST(DBWorkerFactory, MissingClientsAreNamed) {
    std::string why;
    // load returns null and writes its reason to why. The wording depends on whether the system
    // SQLCipher can be loaded, as test::CIPHER_LOADABLE records.
    EXPECT_EQ(SqliteApi::load("libsqlcipher-absent.so.0", &why), nullptr);
    EXPECT_NE(why.find(test::CIPHER_LOADABLE ? "SQLCipher library is not installed" : "SQLCipher is not loaded"),
              std::string::npos)
        << why;
    if (test::CIPHER_LOADABLE) {
        EXPECT_NE(SqliteApi::cipher(), nullptr);
    }

    const nlohmann::ordered_json oracle = {{"Адрес сервера", "db:1521"}, {"Название БД", "orcl"},
                                           {"Имя пользователя", "u"}, {"Пароль", "p"},
                                           {"ODBC-драйвер", "/nonexistent/libsqora.so"}};
    // Creating the Oracle worker with a missing driver path succeeds. The missing module is only
    // reported when DbScope opens the worker.
    auto worker = DBWorkerFactory::create("Oracle", oracle, 5);
    EXPECT_THROW(DbScope scope(*worker), DbModuleMissingError);
}

}  // namespace
}  // namespace korval
