#include "documents/office/xls_decryption.h"

#include "documents/document_error.h"
#include "documents/office/office_crypto.h"

#include <cstdint>
#include <functional>

namespace korval {

namespace {

constexpr qsizetype BLOCK = 1024;  // the keystream starts afresh every 1024 bytes of the stream

[[noreturn]] void protected_workbook() {
    throw DocumentError("workbook is protected by a password");
}

std::uint16_t u16_at(const QByteArray& data, qsizetype offset) {
    if (offset < 0 || offset + 2 > data.size()) protected_workbook();
    const auto* p = reinterpret_cast<const unsigned char*>(data.constData() + offset);
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t u32_at(const QByteArray& data, qsizetype offset) {
    return u16_at(data, offset) | (static_cast<std::uint32_t>(u16_at(data, offset + 2)) << 16);
}

// Office binary RC4: a 40-bit key from MD5 over the password and salt, re-keyed per block.
std::function<QByteArray(std::uint32_t)> rc4_keys(const QByteArray& salt) {
    const QByteArray h0 = digest("MD5", password_bytes(DEFAULT_OFFICE_PASSWORD)).left(5);
    const QByteArray intermediate = digest("MD5", (h0 + salt).repeated(16)).left(5);
    return [intermediate](std::uint32_t block) { return digest("MD5", intermediate + le32(block)); };
}

// CryptoAPI RC4: SHA-1 over salt and password; a 40-bit key is padded with zeros to 128 bits.
std::function<QByteArray(std::uint32_t)> cryptoapi_keys(const QByteArray& salt, std::uint32_t key_bits) {
    const QByteArray h0 = digest("SHA1", salt + password_bytes(DEFAULT_OFFICE_PASSWORD));
    const qsizetype key_size = key_bits == 0 ? 5 : key_bits / 8;
    if (key_size < 5 || key_size > 20) protected_workbook();
    return [h0, key_size](std::uint32_t block) {
        QByteArray key = digest("SHA1", h0 + le32(block)).left(key_size);
        if (key.size() == 5) key.append(QByteArray(11, '\0'));
        return key;
    };
}

bool verifies(const std::function<QByteArray(std::uint32_t)>& keys, QByteArray verifier, QByteArray hash,
              const char* algorithm) {
    Rc4 rc4(keys(0));
    rc4.apply(verifier.data(), verifier.size());
    rc4.apply(hash.data(), hash.size());
    const QByteArray expected = digest(algorithm, verifier);
    return hash.left(expected.size()) == expected;
}

bool stays_clear(std::uint16_t id) {
    switch (id) {
        case 0x0809:  // BOF
        case 0x002F:  // FILEPASS
        case 0x0194:  // USREXCL
        case 0x0195:  // FILELOCK
        case 0x00E1:  // INTERFACEHDR
        case 0x0196:  // RRDINFO
        case 0x0138:  // RRDHEAD
            return true;
        default: return false;
    }
}

}  // namespace

void decrypt_workbook_stream(QByteArray& stream, qsizetype records_from, const QByteArray& filepass) {
    if (u16_at(filepass, 0) != 1) protected_workbook();  // XOR obfuscation
    const std::uint16_t kind = u16_at(filepass, 2);  // the major version: 1 RC4, 2 to 4 CryptoAPI
    std::function<QByteArray(std::uint32_t)> keys;
    if (kind == 1) {
        // Version 1.1, salt, encrypted verifier and its encrypted MD5.
        if (filepass.size() < 6 + 48) protected_workbook();
        keys = rc4_keys(filepass.mid(6, 16));
        if (!verifies(keys, filepass.mid(22, 16), filepass.mid(38, 16), "MD5")) protected_workbook();
    } else if (kind >= 2 && kind <= 4) {
        // Version, flags, header size, the header (its key size at 16), then the verifier.
        const std::uint32_t header_size = u32_at(filepass, 10);
        const qsizetype header = 14;
        if (header_size < 32 || header_size > static_cast<std::uint32_t>(filepass.size())) protected_workbook();
        const std::uint32_t key_bits = u32_at(filepass, header + 16);
        const qsizetype verifier = header + static_cast<qsizetype>(header_size);
        const std::uint32_t salt_size = u32_at(filepass, verifier);
        if (salt_size != 16) protected_workbook();
        const std::uint32_t hash_size = u32_at(filepass, verifier + 4 + 16 + 16);
        if (hash_size != 20 || verifier + 4 + 16 + 16 + 4 + 20 > filepass.size()) protected_workbook();
        keys = cryptoapi_keys(filepass.mid(verifier + 4, 16), key_bits);
        if (!verifies(keys, filepass.mid(verifier + 20, 16), filepass.mid(verifier + 40, 20), "SHA1"))
            protected_workbook();
    } else {
        protected_workbook();
    }

    // Record headers stay clear; the keystream still runs over them, as over everything by position.
    qsizetype block = -1;
    QByteArray keystream;
    const auto decrypt = [&](qsizetype from, qsizetype to) {
        for (qsizetype at = from; at < to;) {
            if (at / BLOCK != block) {
                block = at / BLOCK;
                keystream = QByteArray(BLOCK, '\0');
                Rc4(keys(static_cast<std::uint32_t>(block))).apply(keystream.data(), BLOCK);
            }
            const qsizetype end = std::min(to, (block + 1) * BLOCK);
            char* data = stream.data();
            for (; at < end; ++at) data[at] = static_cast<char>(data[at] ^ keystream.at(at % BLOCK));
        }
    };
    qsizetype offset = records_from;
    while (offset + 4 <= stream.size()) {
        const std::uint16_t id = u16_at(stream, offset);
        const qsizetype start = offset + 4;
        const qsizetype end = std::min<qsizetype>(stream.size(), start + u16_at(stream, offset + 2));
        if (!stays_clear(id)) decrypt(id == 0x0085 ? std::min(end, start + 4) : start, end);
        offset = end;
    }
}

}  // namespace korval
