#pragma once
// Fernet tokens (AES-128-CBC + HMAC-SHA256, URL-safe Base64) for the passwords kept in the settings
// file, and salted PBKDF2-SHA256 hashes in the "method$salt$hash" form for the settings password.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace korval {

std::string base64url_encode(std::string_view bytes);
// Strict URL-safe Base64 with padding; nullopt on any foreign character or bad length.
std::optional<std::string> base64url_decode(std::string_view text);

class Fernet {
public:
    using Iv = std::array<std::uint8_t, 16>;

    // `key`: 44 characters of URL-safe Base64 (32 bytes: signing key, then encryption key).
    // Throws std::invalid_argument for anything else.
    explicit Fernet(std::string_view key);

    static std::string generate_key();

    // A token with a random IV and the current time.
    std::string encrypt(std::string_view plaintext) const;
    // A token with the given time (seconds since the epoch) and IV: reproducible, for known vectors.
    std::string encrypt_at(std::string_view plaintext, std::uint64_t timestamp, const Iv& iv) const;
    // The plaintext, or nullopt when the token is malformed, of another version, or fails the HMAC.
    std::optional<std::string> decrypt(std::string_view token) const;

private:
    std::string m_signing_key;
    std::string m_encryption_key;
};

inline constexpr int PASSWORD_HASH_ITERATIONS = 600000;

// "pbkdf2:sha256:600000$<16 random letters and digits>$<hex digest>".
std::string hash_password(std::string_view password);
// True when `password` gives `stored`; the iteration count and digest come from the method part.
bool check_password_hash(std::string_view stored, std::string_view password);

}  // namespace korval
