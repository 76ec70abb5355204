/*
 * Tests load_or_create_installation_secrets and the cached installation_secrets. The first call
 * writes a JSON file with a fresh settings key and an empty initial password, and later calls read
 * that file back. Any malformed file raises InstallationError naming the file and is left exactly
 * as it was.
 */
#include "app_shell/crypto.h"
#include "app_shell/installation.h"
#include "settings_test_support.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace korval {
namespace {

using test::ScratchDir;

TEST(Installation, CreatedOwnerOnlyThenReused) {
    ScratchDir dir;
    // The nested folder does not exist yet; the call is expected to create it along with the file.
    const QString path = dir.file("nested/installation.json");
    const InstallationSecrets first = load_or_create_installation_secrets(path);
    ASSERT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(first.initial_settings_password, "");
    EXPECT_NO_THROW(Fernet{first.settings_key});
#ifndef _WIN32
    // On non-Windows systems the file must carry owner read and write only. The user bits are
    // masked out because Qt reports them next to the owner bits.
    EXPECT_EQ(QFile::permissions(path) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner)
        << "owner read/write only";
#endif
    const auto stored = test::read_json(path);
    // The key written to disk is the same one returned to the caller.
    EXPECT_EQ(stored["settings_key"], first.settings_key);
    EXPECT_EQ(stored["initial_settings_password"], "");

    const InstallationSecrets again = load_or_create_installation_secrets(path);
    EXPECT_EQ(again.settings_key, first.settings_key);
    // Only one file, hidden ones included, may remain after the write.
    EXPECT_EQ(QDir(dir.file("nested")).entryList(QDir::Files | QDir::Hidden).size(), 1) << "no temporary left";
}

TEST(Installation, KeepsAnInitialPasswordTheInstallationPutThere) {
    ScratchDir dir;
    const QString path = dir.file("installation.json");
    test::write_json(path, {{"settings_key", Fernet::generate_key()}, {"initial_settings_password", "начальный"}});
    EXPECT_EQ(load_or_create_installation_secrets(path).initial_settings_password, "начальный");
}

TEST(Installation, BadFileIsAnErrorAndIsNeverReplaced) {
    // Each case is broken in one way: syntax, top-level type, missing key, wrong key length, or
    // wrong password type.
    const std::pair<const char*, QByteArray> cases[] = {
        {"not json", "{settings_key"},
        {"not an object", "[]"},
        {"no key", R"({"initial_settings_password": ""})"},
        {"key too short", R"({"settings_key": "abc", "initial_settings_password": ""})"},
        {"password not text", R"({"settings_key": "cw_0x689RpI-jtRR7oE8h_eQsKImvJapLeSbXpwF4e4=", "initial_settings_password": 5})"},
    };
    for (const auto& [name, text] : cases) {
        ScratchDir dir;
        const QString path = dir.file("installation.json");
        test::write_file(path, text);
        try {
            load_or_create_installation_secrets(path);
            ADD_FAILURE() << name;
        } catch (const InstallationError& error) {
            // The error text must name the file, so the user knows which file to repair.
            EXPECT_NE(std::string(error.what()).find("installation.json"), std::string::npos) << error.what();
        }
        // A failed load leaves the bad file byte for byte as it was.
        EXPECT_EQ(test::read_file(path), text) << name;
    }
}

TEST(Installation, CachedPerPathFromTheEnvironment) {
    // use_scratch_installation points the environment at a scratch file. installation_secrets must
    // agree with a direct load of that path and give the same key on repeat calls.
    const QString path = test::use_scratch_installation();
    const InstallationSecrets first = installation_secrets();
    EXPECT_EQ(first.settings_key, load_or_create_installation_secrets(path).settings_key);
    EXPECT_EQ(installation_secrets().settings_key, first.settings_key);
    // The cached initial password hash must verify the empty initial password and stay the same
    // between calls.
    EXPECT_TRUE(check_password_hash(initial_settings_password_hash(), ""));
    EXPECT_EQ(initial_settings_password_hash(), initial_settings_password_hash());
}

}  // namespace
}  // namespace korval
