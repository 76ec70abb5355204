/*
 * Implements Fernet tokens and password hashes on top of OpenSSL. Fernet splits a 44-character
 * URL-safe Base64 key into a 16-byte signing key and a 16-byte AES key. encrypt_at lays out a
 * version byte, an 8-byte big-endian timestamp, a 16-byte IV, the AES-128-CBC ciphertext and an
 * HMAC-SHA256 over all of these. decrypt checks that layout and the HMAC before decrypting, and
 * does not check the timestamp's age. hash_password writes method$salt$hex strings, and
 * check_password_hash parses them back, taking the digest and the iteration count from the stored
 * text.
 */
#include "app_shell/crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <charconv>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <vector>

namespace korval {

namespace {

constexpr char BASE64URL[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
constexpr std::uint8_t FERNET_VERSION = 0x80;
// Version byte 1 + timestamp 8 + IV 16 = 25 bytes, the offset of the ciphertext.
constexpr std::size_t HEADER_SIZE = 1 + 8 + 16;
constexpr std::size_t HMAC_SIZE = 32;
// An iteration count read from a stored hash is bounded, so a crafted file cannot stall the program.
constexpr long MAX_PBKDF2_ITERATIONS = 50'000'000;

// Inverse of BASE64URL. Any other character, including '=' and the standard alphabet's '+' and
// '/', gives -1.
int base64url_value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '-') return 62;
    if (c == '_') return 63;
    return -1;
}

void random_bytes(unsigned char* out, std::size_t size) {
    // RAND_bytes returns 1 only on success. On failure this throws, so no caller goes on with
    // unfilled bytes.
    if (RAND_bytes(out, static_cast<int>(size)) != 1) throw std::runtime_error("The random generator failed");
}

std::string hmac_sha256(std::string_view key, std::string_view data) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
              reinterpret_cast<const unsigned char*>(data.data()), data.size(), digest, &length))
        throw std::runtime_error("HMAC-SHA256 failed");
    return std::string(reinterpret_cast<const char*>(digest), length);
}

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// AES-128-CBC with PKCS#7 padding; nullopt when decryption meets bad padding.
std::optional<std::string> aes_cbc(bool encrypt, std::string_view key, const unsigned char* iv,
                                   std::string_view input) {
    // The unique_ptr frees the context on every path, including the early returns and the throws
    // below.
    CipherContext context(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!context) throw std::runtime_error("Cannot create a cipher context");
    if (EVP_CipherInit_ex(context.get(), EVP_aes_128_cbc(), nullptr,
                          reinterpret_cast<const unsigned char*>(key.data()), iv, encrypt ? 1 : 0) != 1)
        throw std::runtime_error("Cannot initialise AES-128-CBC");
    // CBC padding adds at most one 16-byte block (20 bytes in give 32 out), so input size + 16
    // always has room.
    std::string output(input.size() + 16, '\0');
    int written = 0;
    int last = 0;
    auto* out = reinterpret_cast<unsigned char*>(output.data());
    if (EVP_CipherUpdate(context.get(), out, &written, reinterpret_cast<const unsigned char*>(input.data()),
                         static_cast<int>(input.size())) != 1)
        return std::nullopt;
    // On decryption a wrong padding makes Final fail, and this is returned as nullopt rather than
    // thrown.
    if (EVP_CipherFinal_ex(context.get(), out + written, &last) != 1) return std::nullopt;
    output.resize(static_cast<std::size_t>(written + last));
    return output;
}

std::string to_hex(const unsigned char* data, std::size_t size) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(size * 2);
    for (std::size_t i = 0; i < size; ++i) {
        text.push_back(digits[data[i] >> 4]);
        text.push_back(digits[data[i] & 0x0F]);
    }
    return text;
}

std::optional<std::string> pbkdf2_hex(const EVP_MD* digest, long iterations, std::string_view salt,
                                      std::string_view password) {
    // The derived key is as long as the digest output: SHA-256 gives 32 bytes, which is 64 hex
    // characters.
    std::vector<unsigned char> key(static_cast<std::size_t>(EVP_MD_get_size(digest)));
    if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                          reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()),
                          static_cast<int>(iterations), digest, static_cast<int>(key.size()), key.data()) != 1)
        return std::nullopt;
    return to_hex(key.data(), key.size());
}

}  // namespace

// Each three bytes become four characters. 32 bytes make ten full groups plus a 2-byte rest that
// is written with one '=', 44 characters in all: the Fernet key length.
std::string base64url_encode(std::string_view bytes) {
    std::string text;
    text.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        const auto n = (std::uint32_t(std::uint8_t(bytes[i])) << 16) | (std::uint32_t(std::uint8_t(bytes[i + 1])) << 8) |
                       std::uint8_t(bytes[i + 2]);
        text += {BASE64URL[(n >> 18) & 63], BASE64URL[(n >> 12) & 63], BASE64URL[(n >> 6) & 63], BASE64URL[n & 63]};
    }
    const std::size_t rest = bytes.size() - i;
    if (rest == 1) {
        const auto n = std::uint32_t(std::uint8_t(bytes[i])) << 16;
        text += {BASE64URL[(n >> 18) & 63], BASE64URL[(n >> 12) & 63], '=', '='};
    } else if (rest == 2) {
        const auto n = (std::uint32_t(std::uint8_t(bytes[i])) << 16) | (std::uint32_t(std::uint8_t(bytes[i + 1])) << 8);
        text += {BASE64URL[(n >> 18) & 63], BASE64URL[(n >> 12) & 63], BASE64URL[(n >> 6) & 63], '='};
    }
    return text;
}

std::optional<std::string> base64url_decode(std::string_view text) {
    // Padding is required. A length that is not a multiple of four, as in unpadded text, is
    // refused.
    if (text.size() % 4 != 0) return std::nullopt;
    std::string bytes;
    bytes.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        int values[4];
        int padding = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = text[i + k];
            // '=' counts as padding only in the third or fourth place of the last group. Elsewhere
            // it fails base64url_value, and a data character after it, as in ab=c, is refused.
            if (c == '=' && last && k >= 2) {
                ++padding;
                values[k] = 0;
                continue;
            }
            if (padding > 0) return std::nullopt;  // a character after padding
            values[k] = base64url_value(c);
            if (values[k] < 0) return std::nullopt;
        }
        const std::uint32_t n = (std::uint32_t(values[0]) << 18) | (std::uint32_t(values[1]) << 12) |
                                (std::uint32_t(values[2]) << 6) | std::uint32_t(values[3]);
        bytes.push_back(char((n >> 16) & 0xFF));
        // One '=' drops the last byte and two drop the last two: "QQ==" gives n = 0x410000 and the
        // single byte 0x41.
        if (padding < 2) bytes.push_back(char((n >> 8) & 0xFF));
        if (padding < 1) bytes.push_back(char(n & 0xFF));
    }
    return bytes;
}

Fernet::Fernet(std::string_view key) {
    // Only 44-character keys are decoded, and the result must be exactly 32 bytes: the first 16
    // sign, the last 16 encrypt.
    const auto bytes = key.size() == 44 ? base64url_decode(key) : std::nullopt;
    if (!bytes || bytes->size() != 32)
        throw std::invalid_argument("A Fernet key must be 32 bytes written as 44 characters of URL-safe Base64");
    m_signing_key = bytes->substr(0, 16);
    m_encryption_key = bytes->substr(16, 16);
}

std::string Fernet::generate_key() {
    unsigned char key[32];
    random_bytes(key, sizeof key);
    return base64url_encode(std::string_view(reinterpret_cast<const char*>(key), sizeof key));
}

std::string Fernet::encrypt(std::string_view plaintext) const {
    // Fresh random IV and the current Unix time in seconds. encrypt_at takes both as arguments, so
    // a given time and IV always give the same token.
    Iv iv;
    random_bytes(iv.data(), iv.size());
    const auto now = std::chrono::duration_cast<std::chrono::seconds>(
        std::chrono::system_clock::now().time_since_epoch());
    return encrypt_at(plaintext, static_cast<std::uint64_t>(now.count()), iv);
}

std::string Fernet::encrypt_at(std::string_view plaintext, std::uint64_t timestamp, const Iv& iv) const {
    std::string token;
    token.push_back(char(FERNET_VERSION));
    // Big-endian, shifting from 56 down to 0: a timestamp of 1 gives seven zero bytes and then
    // 0x01.
    for (int shift = 56; shift >= 0; shift -= 8) token.push_back(char((timestamp >> shift) & 0xFF));
    token.append(reinterpret_cast<const char*>(iv.data()), iv.size());
    const auto ciphertext = aes_cbc(true, m_encryption_key, iv.data(), plaintext);
    if (!ciphertext) throw std::runtime_error("AES-128-CBC encryption failed");
    token += *ciphertext;
    // The HMAC covers everything before it: version, timestamp, IV and ciphertext. It is appended
    // raw, and then the whole token is encoded.
    token += hmac_sha256(m_signing_key, token);
    return base64url_encode(token);
}

std::optional<std::string> Fernet::decrypt(std::string_view token) const {
    const auto data = base64url_decode(token);
    // The smallest token is 25 header bytes + one 16-byte block + 32 HMAC bytes = 73 bytes, and
    // the ciphertext must be whole blocks.
    if (!data || data->size() < HEADER_SIZE + 16 + HMAC_SIZE) return std::nullopt;
    if ((data->size() - HEADER_SIZE - HMAC_SIZE) % 16 != 0) return std::nullopt;
    if (std::uint8_t((*data)[0]) != FERNET_VERSION) return std::nullopt;
    const std::string_view signed_part(data->data(), data->size() - HMAC_SIZE);
    const std::string expected = hmac_sha256(m_signing_key, signed_part);
    // The HMAC is compared in constant time and checked before any decryption; a mismatch gives
    // nullopt, as a bad padding does.
    if (CRYPTO_memcmp(expected.data(), data->data() + signed_part.size(), HMAC_SIZE) != 0) return std::nullopt;
    // The IV follows the version byte and the 8-byte timestamp, at offset 9.
    const auto* iv = reinterpret_cast<const unsigned char*>(data->data() + 9);
    return aes_cbc(false, m_encryption_key, iv, signed_part.substr(HEADER_SIZE));
}

std::string hash_password(std::string_view password) {
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string salt;
    while (salt.size() < 16) {
        unsigned char byte = 0;
        random_bytes(&byte, 1);
        if (byte < 248) salt.push_back(alphabet[byte % 62]);  // 248 = 4 × 62: no bias
    }
    const auto digest = pbkdf2_hex(EVP_sha256(), PASSWORD_HASH_ITERATIONS, salt, password);
    if (!digest) throw std::runtime_error("PBKDF2-SHA256 failed");
    // The result has the form pbkdf2:sha256:<iterations>$<16-character salt>$<64 hex characters>.
    // The salt is used as text and is not decoded.
    return "pbkdf2:sha256:" + std::to_string(PASSWORD_HASH_ITERATIONS) + "$" + salt + "$" + *digest;
}

bool check_password_hash(std::string_view stored, std::string_view password) {
    // Exactly two '$' split the method, salt and hash; a third '$' anywhere refuses the string.
    const auto first = stored.find('$');
    if (first == std::string_view::npos) return false;
    const auto second = stored.find('$', first + 1);
    if (second == std::string_view::npos || stored.find('$', second + 1) != std::string_view::npos) return false;
    const std::string_view method = stored.substr(0, first);
    const std::string_view salt = stored.substr(first + 1, second - first - 1);
    const std::string_view hash = stored.substr(second + 1);

    // "pbkdf2:<digest>:<iterations>"
    if (!method.starts_with("pbkdf2:")) return false;
    // Skips the 7 characters of "pbkdf2:".
    const std::string_view rest = method.substr(7);
    const auto colon = rest.find(':');
    if (colon == std::string_view::npos) return false;
    const std::string digest_name(rest.substr(0, colon));
    const std::string_view count = rest.substr(colon + 1);
    long iterations = 0;
    // from_chars must use up the whole count: "1000x" stops early and is refused, and so are 0,
    // negatives and counts above MAX_PBKDF2_ITERATIONS.
    const auto [end, error] = std::from_chars(count.data(), count.data() + count.size(), iterations);
    if (error != std::errc() || end != count.data() + count.size() || iterations < 1 ||
        iterations > MAX_PBKDF2_ITERATIONS)
        return false;
    // The digest is looked up by its OpenSSL name, so a stored hash may name any digest OpenSSL
    // knows, sha512 for one; an unknown name is refused.
    const EVP_MD* digest = EVP_get_digestbyname(digest_name.c_str());
    if (!digest) return false;

    const auto computed = pbkdf2_hex(digest, iterations, salt, password);
    // A length mismatch is refused before the constant-time compare, which needs both sides to
    // have equal size.
    if (!computed || computed->size() != hash.size()) return false;
    return CRYPTO_memcmp(computed->data(), hash.data(), hash.size()) == 0;
}

}  // namespace korval
