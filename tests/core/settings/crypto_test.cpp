/*
 * Tests the Fernet token wrapper and the password hash helpers. A fixed key, time and counting IV
 * must give one exact token, and fresh keys with random IVs must round trip. Altered, foreign and
 * malformed tokens must decrypt to nullopt, and keys that are not 32 bytes must throw. Hashes must
 * have the form pbkdf2:sha256:iterations$salt$digest, and only the right password may pass the
 * check.
 */
#include "app_shell/crypto.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace korval {
namespace {

constexpr const char* SPEC_KEY = "cw_0x689RpI-jtRR7oE8h_eQsKImvJapLeSbXpwF4e4=";
constexpr const char* SPEC_TOKEN =
    "gAAAAAAdwJ6wAAECAwQFBgcICQoLDA0ODy021cpGVWKZ_eEwCGM4BLLF_5CV9dOPmrhuVUPgJobwOz7JcbmrR64jVmpU4IwqDA==";

// Fills the IV with bytes 0, 1, 2 and so on, making encryption repeatable for the fixed-token
// comparison.
Fernet::Iv counting_iv() {
    Fernet::Iv iv;
    for (std::size_t i = 0; i < iv.size(); ++i) iv[i] = static_cast<std::uint8_t>(i);
    return iv;
}

TEST(Fernet, PublishedVectorEncryptsAndDecrypts) {
    const Fernet fernet(SPEC_KEY);
    // encrypt_at takes the time and the IV explicitly, so its output can be compared character for
    // character.
    EXPECT_EQ(fernet.encrypt_at("hello", 499162800, counting_iv()), SPEC_TOKEN);
    EXPECT_EQ(fernet.decrypt(SPEC_TOKEN), std::optional<std::string>("hello"));
}

TEST(Fernet, RoundTripWithFreshKeyAndRandomIv) {
    const std::string key = Fernet::generate_key();
    // 44 characters is a 32-byte key written in base64 with padding.
    ASSERT_EQ(key.size(), 44u);
    const Fernet fernet(key);
    for (const std::string& plain : {std::string(), std::string("пароль с пробелом"), std::string(100, 'x')}) {
        const std::string a = fernet.encrypt(plain);
        const std::string b = fernet.encrypt(plain);
        EXPECT_NE(a, b) << "every token has its own IV";
        EXPECT_EQ(fernet.decrypt(a), plain);
        EXPECT_EQ(fernet.decrypt(b), plain);
    }
    EXPECT_NE(Fernet::generate_key(), key);
}

TEST(Fernet, RejectsTamperedForeignAndMalformedTokens) {
    const Fernet fernet(SPEC_KEY);
    std::string flipped_body = SPEC_TOKEN;
    // Changes one character inside the token body, so the token no longer authenticates.
    flipped_body[40] = flipped_body[40] == 'A' ? 'B' : 'A';
    std::string other_version = *base64url_decode(SPEC_TOKEN);
    // Changes the first decoded byte, which the test treats as the version byte.
    other_version[0] = char(0x81);
    const std::string cases[] = {
        flipped_body,
        base64url_encode(other_version),
        Fernet(Fernet::generate_key()).encrypt("hello"),  // another key
        "",
        "plain password",
        "gAAAAA",
        std::string(SPEC_TOKEN).substr(0, 80),
        std::string(SPEC_TOKEN) + "AAAA",
    };
    for (const auto& token : cases) EXPECT_EQ(fernet.decrypt(token), std::nullopt) << token;
}

TEST(Fernet, RefusesKeysThatAreNot32Bytes) {
    // The cases are an empty key, a short key, a key without its padding, and a key using + and /
    // in place of - and _. All must be refused.
    for (const char* key : {"", "short", "cw_0x689RpI-jtRR7oE8h_eQsKImvJapLeSbXpwF4e4", "cw_0x689RpI+jtRR7oE8h/eQsKImvJapLeSbXpwF4e4="})
        EXPECT_THROW(Fernet{key}, std::invalid_argument) << key;
}

TEST(PasswordHash, RoundTripAndForm) {
    const std::string hash = hash_password("секрет");
    const std::string prefix = "pbkdf2:sha256:600000$";
    ASSERT_EQ(hash.substr(0, prefix.size()), prefix);
    // The salt is the 16 characters after the prefix. It is followed by '$' and a 64-character
    // digest.
    const std::string salt = hash.substr(prefix.size(), 16);
    EXPECT_EQ(hash[prefix.size() + 16], '$');
    for (char c : salt) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << salt;
    EXPECT_EQ(hash.size(), prefix.size() + 16 + 1 + 64);

    EXPECT_TRUE(check_password_hash(hash, "секрет"));
    // Changing one letter's case must fail, so the comparison is exact.
    EXPECT_FALSE(check_password_hash(hash, "секреТ"));
    EXPECT_FALSE(check_password_hash(hash, ""));
    EXPECT_NE(hash_password("секрет"), hash) << "salted";
}

TEST(PasswordHash, ReadsIterationsFromMethodAndRefusesMalformed) {
    // PBKDF2-HMAC-SHA256 of "password" with salt "salt" and one iteration, a published test vector.
    const std::string one = "pbkdf2:sha256:1$salt$120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b";
    EXPECT_TRUE(check_password_hash(one, "password"));
    EXPECT_FALSE(check_password_hash(one, "passwore"));
    // Refused inputs include a missing iteration count, a non-numeric or zero count, an unknown
    // digest, another method, an extra field, and an uppercase digest one character short.
    for (const char* bad : {"", "$$", "pbkdf2:sha256$salt$120fb6", "pbkdf2:sha256:x$salt$12", "pbkdf2:sha256:0$salt$12",
                            "pbkdf2:nosuchdigest:1$salt$12", "md5$salt$12", "pbkdf2:sha256:1$salt$120fb6$extra",
                            "pbkdf2:sha256:1$salt$120FB6CFFCF8B32C43E7225256C4F837A86548C92CCC35480805987CB70BE17"})
        EXPECT_FALSE(check_password_hash(bad, "password")) << bad;
}

}  // namespace
}  // namespace korval
