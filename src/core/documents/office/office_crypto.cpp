/*
 * Primitives shared by Office decryption: password encoding, an RC4 stream cipher that can skip
 * keystream, OpenSSL digests by name and little-endian integer encoding. Rc4 keeps its state
 * between apply calls, so data must be passed in stream order.
 */
#include "documents/office/office_crypto.h"

#include "documents/document_error.h"

#include <openssl/evp.h>

#include <memory>
#include <utility>

namespace korval {

// UTF-16LE: each code unit as its low byte, then its high byte, so "ab" gives 61 00 62 00.
QByteArray password_bytes(const QString& password) {
    QByteArray bytes;
    bytes.reserve(password.size() * 2);
    for (const QChar c : password) {
        bytes += static_cast<char>(c.unicode() & 0xFF);
        bytes += static_cast<char>(c.unicode() >> 8);
    }
    return bytes;
}

// RC4 key schedule. An empty key returns early with the identity permutation, since i % key.size()
// would divide by zero.
Rc4::Rc4(const QByteArray& key) {
    for (int i = 0; i < 256; ++i) m_state[i] = static_cast<std::uint8_t>(i);
    if (key.isEmpty()) return;
    std::uint8_t j = 0;
    for (int i = 0; i < 256; ++i) {
        j = static_cast<std::uint8_t>(j + m_state[i] + static_cast<std::uint8_t>(key.at(i % key.size())));
        std::swap(m_state[i], m_state[j]);
    }
}

// XORs the keystream into data in place, so the same call encrypts and decrypts.
void Rc4::apply(char* data, qsizetype size) {
    for (qsizetype n = 0; n < size; ++n) {
        m_i = static_cast<std::uint8_t>(m_i + 1);
        m_j = static_cast<std::uint8_t>(m_j + m_state[m_i]);
        std::swap(m_state[m_i], m_state[m_j]);
        data[n] = static_cast<char>(static_cast<std::uint8_t>(data[n]) ^
                                    m_state[static_cast<std::uint8_t>(m_state[m_i] + m_state[m_j])]);
    }
}

// Advances the keystream by size bytes, 256 at a time, by applying it to a scratch buffer whose
// contents are discarded. A later apply then continues at that offset.
void Rc4::skip(qsizetype size) {
    char scratch[256];
    while (size > 0) {
        const qsizetype step = std::min<qsizetype>(size, sizeof scratch);
        apply(scratch, step);
        size -= step;
    }
}

// Looks the algorithm up by OpenSSL name, such as "SHA1" or "SHA512"; an unknown name throws. The
// result has the digest's length, 20 bytes for SHA-1.
QByteArray digest(const char* algorithm, const QByteArray& data) {
    const EVP_MD* md = EVP_get_digestbyname(algorithm);
    if (!md) throw DocumentError(std::string("unsupported hash algorithm ") + algorithm);
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    if (EVP_Digest(data.constData(), static_cast<size_t>(data.size()), out, &size, md, nullptr) != 1)
        throw DocumentError("hash computation failed");
    return QByteArray(reinterpret_cast<const char*>(out), static_cast<qsizetype>(size));
}

// Little-endian: 1 gives 01 00 00 00.
QByteArray le32(std::uint32_t value) {
    QByteArray bytes(4, '\0');
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    return bytes;
}

}  // namespace korval
