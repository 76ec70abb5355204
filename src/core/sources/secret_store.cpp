/*
 * Keeps secret values in memory under keys derived with HMAC-SHA256 from a random run key drawn
 * when the store is made. put derives the key outside the lock and then stores the value; every
 * access to the map holds the mutex.
 */
#include "sources/secret_store.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <stdexcept>

namespace korval {

namespace {
// 16 bytes of the keyed hash, as hex: short enough to read on a node card, far from colliding.
constexpr std::size_t KEY_BYTES = 16;
}  // namespace

SecretStore::SecretStore() {
    // When the random generator fails this throws, so no store exists without a drawn run key.
    if (RAND_bytes(m_run_key.data(), static_cast<int>(m_run_key.size())) != 1)
        throw std::runtime_error("The random generator failed");
}

std::string SecretStore::put(std::string_view value) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!HMAC(EVP_sha256(), m_run_key.data(), static_cast<int>(m_run_key.size()),
              reinterpret_cast<const unsigned char*>(value.data()), value.size(), digest, &length))
        throw std::runtime_error("HMAC-SHA256 failed");
    static constexpr char HEX[] = "0123456789abcdef";
    std::string key;
    key.reserve(KEY_BYTES * 2);
    // Only the first KEY_BYTES bytes of the digest are kept, each as two lowercase hex digits with
    // the high half first. A byte 0xa7 gives "a7", so a key has 32 characters.
    for (std::size_t i = 0; i < KEY_BYTES && i < length; ++i) {
        key += HEX[digest[i] >> 4];
        key += HEX[digest[i] & 0x0f];
    }
    OPENSSL_cleanse(digest, sizeof digest);
    const std::lock_guard lock(m_mutex);
    // Within one store the same value always gives the same key, so putting it again only
    // overwrites the entry with an equal value.
    m_values.insert_or_assign(key, std::string(value));
    return key;
}

std::optional<std::string> SecretStore::value(std::string_view key) const {
    const std::lock_guard lock(m_mutex);
    const auto found = m_values.find(key);
    if (found == m_values.end()) return std::nullopt;
    return found->second;
}

bool SecretStore::contains(std::string_view key) const {
    const std::lock_guard lock(m_mutex);
    return m_values.find(key) != m_values.end();
}

std::size_t SecretStore::size() const {
    const std::lock_guard lock(m_mutex);
    return m_values.size();
}

void SecretStore::clear() {
    const std::lock_guard lock(m_mutex);
    m_values.clear();
}

}  // namespace korval
