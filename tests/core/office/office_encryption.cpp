#include "office_encryption.h"

#include "biff_builder.h"

#include <openssl/evp.h>
#include <openssl/provider.h>
#include <openssl/rand.h>

#include <memory>
#include <stdexcept>

namespace korval::test {

namespace {

QByteArray utf16le(const QString& text) {
    return utf16(text);
}

QByteArray hash(const char* name, const QByteArray& data) {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    // Throws on any failure, so a bad algorithm name stops the test instead of yielding an empty
    // digest.
    if (EVP_Digest(data.constData(), static_cast<size_t>(data.size()), out, &size, EVP_get_digestbyname(name), nullptr) != 1)
        throw std::runtime_error("digest");
    return QByteArray(reinterpret_cast<const char*>(out), static_cast<int>(size));
}

QByteArray random_bytes(int size) {
    QByteArray bytes(size, '\0');
    RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), size);
    return bytes;
}

// Encrypts only, with padding turned off. Block ciphers therefore need input whose length is a
// multiple of 16, which is what padded provides. The output buffer has 32 spare bytes and is
// trimmed to the bytes actually written.
QByteArray cipher(const EVP_CIPHER* algorithm, const QByteArray& key, const QByteArray& iv, const QByteArray& data) {
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    QByteArray out(data.size() + 32, '\0');
    int written = 0, last = 0;
    // The key length is set between the two init calls so that RC4 accepts the 16-byte keys from
    // block_key. An empty iv is passed as null, as ECB and RC4 need.
    if (EVP_EncryptInit_ex(context.get(), algorithm, nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_set_key_length(context.get(), key.size()) != 1 ||
        EVP_EncryptInit_ex(context.get(), nullptr, nullptr, reinterpret_cast<const unsigned char*>(key.constData()),
                           iv.isEmpty() ? nullptr : reinterpret_cast<const unsigned char*>(iv.constData())) != 1 ||
        EVP_CIPHER_CTX_set_padding(context.get(), 0) != 1 ||
        EVP_EncryptUpdate(context.get(), reinterpret_cast<unsigned char*>(out.data()), &written,
                          reinterpret_cast<const unsigned char*>(data.constData()), data.size()) != 1 ||
        EVP_EncryptFinal_ex(context.get(), reinterpret_cast<unsigned char*>(out.data()) + written, &last) != 1)
        throw std::runtime_error("cipher");
    out.truncate(written + last);
    return out;
}

const EVP_CIPHER* rc4() {
    // Loaded once: the legacy provider supplies RC4, and default is loaded as well, since loading
    // a provider explicitly turns off the automatic default. Each call throws if RC4 could not be
    // fetched.
    static const EVP_CIPHER* algorithm = [] {
        OSSL_PROVIDER_load(nullptr, "legacy");
        OSSL_PROVIDER_load(nullptr, "default");
        return EVP_CIPHER_fetch(nullptr, "RC4", nullptr);
    }();
    if (!algorithm) throw std::runtime_error("RC4 is not available");
    return algorithm;
}

QByteArray padded(QByteArray data) {
    // Zero-fills up to the next multiple of 16; for example, 20 bytes become 32 and 32 stay 32.
    if (data.size() % 16) data.append(QByteArray(16 - data.size() % 16, '\0'));
    return data;
}

// Each 1024-byte block has its own key: MD5 of base plus the block number for RC4, or the first 16
// bytes of the SHA-1 of the same for CryptoApi.
QByteArray block_key(const QByteArray& base, XlsEncryption kind, std::uint32_t block) {
    if (kind == XlsEncryption::Rc4) return hash("MD5", base + u32(block));
    return hash("SHA1", base + u32(block)).left(16);
}

}  // namespace

QByteArray filepass_placeholder(XlsEncryption kind) {
    // Worked size for RC4: three u16 fields, a 16-byte salt and 32 encrypted bytes (the verifier
    // and its MD5), which is 6 + 16 + 32 = 54.
    if (kind == XlsEncryption::Rc4) return QByteArray(54, '\0');
    const QByteArray csp = utf16le("Microsoft Enhanced Cryptographic Provider v1.0") + u16(0);
    // Must equal the size of the CryptoApi FILEPASS built in encrypt_workbook_stream: three u16
    // fields and two u32 fields (2 + 4 + 4 + 4), a 32-byte header plus the provider name, then the
    // salt, the verifier and the 20-byte verifier hash with their size fields.
    return QByteArray(2 + 4 + 4 + 4 + 32 + csp.size() + 4 + 16 + 16 + 4 + 20, '\0');
}

QByteArray encrypt_workbook_stream(QByteArray stream, XlsEncryption kind, const QString& password) {
    const QByteArray salt = random_bytes(16);
    const QByteArray verifier = random_bytes(16);
    QByteArray base;
    QByteArray filepass = u16(1);
    if (kind == XlsEncryption::Rc4) {
        // For RC4 the password key is cut to 5 bytes, mixed 16 times with the salt and cut to 5
        // bytes again.
        const QByteArray h0 = hash("MD5", utf16le(password)).left(5);
        base = hash("MD5", (h0 + salt).repeated(16)).left(5);
        // The verifier and its hash are encrypted in one RC4 run under block 0's key, so they
        // share one keystream.
        const QByteArray secret = cipher(rc4(), block_key(base, kind, 0), {}, verifier + hash("MD5", verifier));
        filepass += u16(1) + u16(1) + salt + secret;
    } else {
        base = hash("SHA1", salt + utf16le(password));
        const QByteArray csp = utf16le("Microsoft Enhanced Cryptographic Provider v1.0") + u16(0);
        const QByteArray header = u32(0x04) + u32(0) + u32(0x6801) + u32(0x8004) + u32(128) + u32(1) + u32(0) + u32(0) + csp;
        // 16 + 20 = 36 encrypted bytes, split below into the verifier (first 16) and its hash
        // (last 20).
        const QByteArray secret = cipher(rc4(), block_key(base, kind, 0), {}, verifier + hash("SHA1", verifier));
        filepass += u16(2) + u16(2) + u32(0x04) + u32(header.size()) + header + u32(16) + salt + secret.left(16) +
                    u32(20) + secret.mid(16);
    }

    // Find FILEPASS, fill it in, then encrypt every later record's payload by its stream position.
    int offset = 0;
    // Reads a little-endian u16 at the given offset. The loop hops record by record, 4 header
    // bytes plus the payload length, until it reaches id 0x002F.
    const auto id_at = [&](int at) { return static_cast<std::uint16_t>(static_cast<unsigned char>(stream[at]) | (static_cast<unsigned char>(stream[at + 1]) << 8)); };
    while (id_at(offset) != 0x002F) offset += 4 + id_at(offset + 2);
    // The record length cannot change without shifting every later offset, so a mismatch is an
    // error.
    if (id_at(offset + 2) != filepass.size()) throw std::runtime_error("FILEPASS placeholder of the wrong size");
    stream.replace(offset + 4, filepass.size(), filepass);
    offset += 4 + filepass.size();
    QByteArray keystream;
    // Builds one keystream byte per stream byte, block by block, by encrypting zeros under each
    // block's key. A payload byte at stream offset 2500 is therefore XORed with byte 452 of block
    // 2's keystream.
    for (std::uint32_t block = 0; block * 1024 < static_cast<std::uint32_t>(stream.size()); ++block)
        keystream += cipher(rc4(), block_key(base, kind, block), {}, QByteArray(1024, '\0'));
    while (offset + 4 <= stream.size()) {
        const std::uint16_t id = id_at(offset);
        const int size = id_at(offset + 2);
        int from = offset + 4;
        // The first 4 payload bytes of a 0x0085 record stay plain, so the offset they hold can
        // still be read.
        if (id == 0x0085) from += 4;  // a sheet's stream position stays readable
        // Records with id 0x0809 are left whole. Record headers are never changed, so lengths can
        // still be walked.
        if (id != 0x0809)
            for (int at = from; at < offset + 4 + size; ++at) stream[at] = static_cast<char>(stream[at] ^ keystream[at]);
        offset += 4 + size;
    }
    return stream;
}

QByteArray obfuscate_workbook_stream(QByteArray stream, bool biff8, bool default_password) {
    // Key, verifier and XOR array of "VelvetSweatshop", as they stand in workbooks Excel 95 wrote;
    // the other set is of some other password.
    const std::uint16_t key = default_password ? 0xB359 : 0x1234;
    // The alternative key and verifier match no real password, so a reader that tries only the
    // default password must fail on them.
    const std::uint16_t verifier = default_password ? 0x9A0A : 0x5678;
    const QByteArray array = QByteArray::fromHex(default_password ? "87a9cb7dc0d73143202c348702209edb"
                                                                  : "00112233445566778899aabbccddeeff");
    // BIFF8 has an extra u16 field in front, making the record 6 bytes; BIFF5 has 4.
    const QByteArray filepass = (biff8 ? u16(0) : QByteArray()) + u16(key) + u16(verifier);
    const auto id_at = [&](int at) { return static_cast<std::uint16_t>(static_cast<unsigned char>(stream[at]) | (static_cast<unsigned char>(stream[at + 1]) << 8)); };
    int offset = 0;
    while (id_at(offset) != 0x002F) offset += 4 + id_at(offset + 2);
    if (id_at(offset + 2) != filepass.size()) throw std::runtime_error("FILEPASS placeholder of the wrong size");
    stream.replace(offset + 4, filepass.size(), filepass);
    offset += 4 + filepass.size();
    while (offset + 4 <= stream.size()) {
        const std::uint16_t id = id_at(offset);
        const int size = id_at(offset + 2);
        if (id != 0x0809)
            for (int at = offset + 4 + (id == 0x0085 ? 4 : 0); at < offset + 4 + size; ++at) {
                const auto value = static_cast<unsigned char>(stream[at]);
                // Each byte is rotated right by 3 bits, then XORed with the array entry chosen by
                // its stream offset plus the record length. For example, offset 100 in a 20-byte
                // record uses entry (100 + 20) & 15 = 8.
                const auto rotated = static_cast<unsigned char>((value >> 3) | (value << 5));
                stream[at] = static_cast<char>(rotated ^ static_cast<unsigned char>(array[(at + size) & 15]));
            }
        offset += 4 + size;
    }
    return stream;
}

QByteArray encrypt_package(const QByteArray& zip, PackageEncryption kind, const QString& password) {
    // The plaintext length as two u32 values, the upper one zero; the reader uses it to cut the
    // padding off the decrypted package.
    const QByteArray size = u32(static_cast<std::uint32_t>(zip.size())) + u32(0);
    QByteArray info, package;
    if (kind == PackageEncryption::Agile) {
        const QByteArray key_salt = random_bytes(16), password_salt = random_bytes(16), key = random_bytes(32);
        const int spin = 1000;
        QByteArray h = hash("SHA512", password_salt + utf16le(password));
        // 1000 rounds, each hashing the round number in front of the previous hash.
        for (int i = 0; i < spin; ++i) h = hash("SHA512", u32(static_cast<std::uint32_t>(i)) + h);
        // Each encrypted value gets its own key: SHA-512 of the spun hash plus an 8-byte block
        // constant, cut to 32 bytes, with the password salt as the IV.
        const auto encrypt_with = [&](const char* block, const QByteArray& data) {
            return cipher(EVP_aes_256_cbc(), hash("SHA512", h + QByteArray(block, 8)).left(32), password_salt, padded(data));
        };
        const QByteArray input = random_bytes(16);
        const QByteArray attributes = "saltSize=\"16\" blockSize=\"16\" keyBits=\"256\" hashSize=\"64\" "
                                      "cipherAlgorithm=\"AES\" cipherChaining=\"ChainingModeCBC\" hashAlgorithm=\"SHA512\" ";
        info = u16(4) + u16(4) + u32(0x40) +
               "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
               "<encryption xmlns=\"http://schemas.microsoft.com/office/2006/encryption\" "
               "xmlns:p=\"http://schemas.microsoft.com/office/2006/keyEncryptor/password\">"
               "<keyData " + attributes + "saltValue=\"" + key_salt.toBase64() + "\"/>"
               "<keyEncryptors><keyEncryptor uri=\"http://schemas.microsoft.com/office/2006/keyEncryptor/password\">"
               "<p:encryptedKey spinCount=\"" + QByteArray::number(spin) + "\" " + attributes +
               "saltValue=\"" + password_salt.toBase64() + "\" encryptedVerifierHashInput=\"" +
               encrypt_with("\xfe\xa7\xd2\x76\x3b\x4b\x9e\x79", input).toBase64() + "\" encryptedVerifierHashValue=\"" +
               encrypt_with("\xd7\xaa\x0f\x6d\x30\x61\x34\x4e", hash("SHA512", input)).toBase64() +
               "\" encryptedKeyValue=\"" + encrypt_with("\x14\x6e\x0b\xe7\xab\xac\xd0\xd6", key).toBase64() +
               "\"/></keyEncryptor></keyEncryptors></encryption>";
        package = size;
        // The package is encrypted in 4096-byte segments. Each IV is the first 16 bytes of SHA-512
        // of the key salt plus the segment number, so a 5000-byte ZIP gives segments 0 and 1, and
        // the second, 904 bytes long, is padded to 912.
        for (int at = 0, segment = 0; at < zip.size(); at += 4096, ++segment)
            package += cipher(EVP_aes_256_cbc(), key,
                              hash("SHA512", key_salt + u32(static_cast<std::uint32_t>(segment))).left(16),
                              padded(zip.mid(at, 4096)));
    } else {
        const QByteArray salt = random_bytes(16), verifier = random_bytes(16);
        QByteArray h = hash("SHA1", salt + utf16le(password));
        // 50000 rounds, then a final hash with block number 0 appended.
        for (std::uint32_t i = 0; i < 50000; ++i) h = hash("SHA1", u32(i) + h);
        h = hash("SHA1", h + u32(0));
        QByteArray inner(64, '\x36'), outer(64, '\x5c');
        // The SHA-1 is XORed into the first 20 bytes of a 0x36 buffer and of a 0x5C buffer. The
        // key is the first 16 bytes of their two hashes joined together.
        for (int i = 0; i < h.size(); ++i) {
            inner[i] = static_cast<char>(inner[i] ^ h[i]);
            outer[i] = static_cast<char>(outer[i] ^ h[i]);
        }
        const QByteArray key = (hash("SHA1", inner) + hash("SHA1", outer)).left(16);
        const QByteArray csp = utf16le("Microsoft Enhanced RSA and AES Cryptographic Provider") + u16(0);
        const QByteArray header = u32(0x24) + u32(0) + u32(0x660E) + u32(0x8004) + u32(128) + u32(0x18) + u32(0) + u32(0) + csp;
        info = u16(4) + u16(2) + u32(0x24) + u32(header.size()) + header + u32(16) + salt +
               cipher(EVP_aes_128_ecb(), key, {}, verifier) + u32(20) +
               cipher(EVP_aes_128_ecb(), key, {}, padded(hash("SHA1", verifier)));
        package = size + cipher(EVP_aes_128_ecb(), key, {}, padded(zip));
    }
    // Stream order matters to compound_file, which writes the streams in the given order.
    return compound_file({{"EncryptionInfo", info}, {"EncryptedPackage", package}});
}

}  // namespace korval::test
