/*
 * Opens an Office package that is either a plain ZIP file or a Compound File whose streams hold an
 * encrypted ZIP, and decrypts the latter with DEFAULT_OFFICE_PASSWORD. open_office_package checks
 * the first eight bytes, and decrypt_package picks agile or standard decryption from the version
 * in EncryptionInfo. Both ways derive a key from a spun password hash, check it against the stored
 * verifier, then decrypt EncryptedPackage after its 8-byte size prefix. Malformed fields raise
 * DocumentError; a verifier mismatch raises the password error instead.
 */
#include "documents/office/encrypted_package.h"

#include "documents/document_error.h"
#include "documents/office/compound_file.h"
#include "documents/office/office_crypto.h"
#include "documents/office/zip_archive.h"

#include <QFile>

#include <QXmlStreamReader>

#include <openssl/evp.h>

#include <cstdint>
#include <memory>

namespace korval {

namespace {

// Agile packages are encrypted in segments of this many bytes, each with its own IV derived from
// its index; agile_decrypt steps through the stream by this stride.
constexpr qsizetype SEGMENT = 4096;
// A spin count far beyond what any writer uses (100000) would only burn time.
constexpr std::uint32_t MAX_SPIN_COUNT = 10000000;

// Raised only when a verifier does not match, that is when another password was used, never for
// damaged data.
[[noreturn]] void protected_package() {
    throw DocumentError("the document is protected by a password");
}

// Little-endian read that rejects any offset whose four bytes would fall outside data, so every
// field read through it is bounds-checked. Example: bytes 01 02 00 00 give 0x201 = 513.
std::uint32_t u32_at(const QByteArray& data, qsizetype offset) {
    if (offset < 0 || offset + 4 > data.size()) throw DocumentError("encryption information is damaged");
    const auto* p = reinterpret_cast<const unsigned char*>(data.constData() + offset);
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// The first eight bytes of EncryptedPackage give the plain package size as a little-endian 64-bit
// value, built from two 32-bit halves; a stream shorter than eight bytes throws.
std::uint64_t package_size(const QByteArray& package) {
    return u32_at(package, 0) | (static_cast<std::uint64_t>(u32_at(package, 4)) << 32);
}

// Chooses the AES variant by key length in bytes; any length other than 16, 24 or 32, such as an
// empty key from keyBits 0, throws.
const EVP_CIPHER* aes(qsizetype key_size, bool cbc) {
    switch (key_size) {
        case 16: return cbc ? EVP_aes_128_cbc() : EVP_aes_128_ecb();
        case 24: return cbc ? EVP_aes_192_cbc() : EVP_aes_192_ecb();
        case 32: return cbc ? EVP_aes_256_cbc() : EVP_aes_256_ecb();
        default: throw DocumentError("unsupported encryption key size");
    }
}

// AES without padding over whole blocks; a trailing part block is left out.
QByteArray aes_decrypt(const QByteArray& key, const QByteArray& iv, const QByteArray& data, bool cbc) {
    // Rounds down to whole 16-byte blocks, so 100 input bytes give 96 decrypted; out gets one
    // block of headroom over the input for update plus final.
    const qsizetype size = data.size() - data.size() % 16;
    QByteArray out(size + 16, '\0');
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    int written = 0, last = 0;
    // CBC needs at least 16 IV bytes, while ECB passes no IV. Padding is off because the input is
    // exact blocks and the plain size comes from the package header.
    if (!context || (cbc && iv.size() < 16) ||
        EVP_DecryptInit_ex(context.get(), aes(key.size(), cbc), nullptr,
                           reinterpret_cast<const unsigned char*>(key.constData()),
                           cbc ? reinterpret_cast<const unsigned char*>(iv.constData()) : nullptr) != 1 ||
        EVP_CIPHER_CTX_set_padding(context.get(), 0) != 1 ||
        EVP_DecryptUpdate(context.get(), reinterpret_cast<unsigned char*>(out.data()), &written,
                          reinterpret_cast<const unsigned char*>(data.constData()), static_cast<int>(size)) != 1 ||
        EVP_DecryptFinal_ex(context.get(), reinterpret_cast<unsigned char*>(out.data()) + written, &last) != 1)
        throw DocumentError("decryption failed");
    // Keeps only the bytes OpenSSL reported writing, dropping the headroom.
    out.truncate(written + last);
    return out;
}

// Truncated to `size`, or padded with 0x36 bytes up to it.
QByteArray fit(QByteArray bytes, qsizetype size) {
    // Used for derived keys and IVs: a 64-byte SHA-512 digest fitted to 32 bytes keeps its first
    // 32, while a 20-byte SHA-1 digest fitted to 32 gains twelve 0x36 bytes.
    if (bytes.size() >= size) return bytes.left(size);
    return bytes + QByteArray(size - bytes.size(), '\x36');
}

// Turns the XML hash name into the form passed to digest: "SHA-512" becomes "SHA512".
QString hash_name(QString name) {
    return name.remove(QLatin1Char('-')).toUpper();
}

// Attributes of one keyData or encryptedKey element. Numeric fields read as 0 when an attribute is
// absent or not a number; block_size then fails the check in agile_decrypt, and key_bits gives an
// empty key that aes() rejects.
struct AgileKey {
    QByteArray salt;
    qsizetype block_size = 16;
    qsizetype key_bits = 0;
    qsizetype hash_size = 0;
    QString hash;
    QString cipher;
    QString chaining;
    std::uint32_t spin_count = 0;
    QByteArray verifier_input, verifier_hash, key_value;
};

// Reads each attribute by name; base64 fields are decoded from their Latin-1 text, and
// QByteArray::fromBase64 skips characters it does not accept rather than failing.
AgileKey read_key(const QXmlStreamAttributes& attributes) {
    AgileKey key;
    const auto text = [&](const char* name) { return attributes.value(QLatin1String(name)).toString(); };
    const auto base64 = [&](const char* name) { return QByteArray::fromBase64(text(name).toLatin1()); };
    key.salt = base64("saltValue");
    key.block_size = text("blockSize").toInt();
    key.key_bits = text("keyBits").toInt();
    key.hash_size = text("hashSize").toInt();
    key.hash = hash_name(text("hashAlgorithm"));
    key.cipher = text("cipherAlgorithm");
    key.chaining = text("cipherChaining");
    key.spin_count = text("spinCount").toUInt();
    key.verifier_input = base64("encryptedVerifierHashInput");
    key.verifier_hash = base64("encryptedVerifierHashValue");
    key.key_value = base64("encryptedKeyValue");
    return key;
}

QByteArray agile_decrypt(const QByteArray& info, const QByteArray& package) {
    // The agile descriptor is XML that starts after the first eight bytes; decrypt_package has
    // already read the version from them.
    QXmlStreamReader xml(info.mid(8));
    AgileKey data_key, password_key;
    bool has_data = false, has_password = false;
    while (!xml.atEnd() && !xml.hasError()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        // keyData describes the package key and its segment IVs. Only the password key encryptor
        // is taken, and a later element of either kind overwrites an earlier one.
        if (xml.name() == QLatin1String("keyData")) {
            data_key = read_key(xml.attributes());
            has_data = true;
        } else if (xml.name() == QLatin1String("encryptedKey") &&
                   xml.namespaceUri().endsWith(QLatin1String("keyEncryptor/password"))) {
            password_key = read_key(xml.attributes());
            has_password = true;
        }
    }
    // A writer may pad the stream after the document: what matters is what was read.
    if (!has_data || !has_password) throw DocumentError("encryption information is damaged");
    // Both keys must be AES-CBC with 16-byte blocks. The salt needs at least 16 bytes because its
    // first 16 serve as the IV.
    for (const AgileKey* key : {&data_key, &password_key}) {
        if (key->cipher != QLatin1String("AES") || key->chaining != QLatin1String("ChainingModeCBC"))
            throw DocumentError("unsupported encryption: " + key->cipher.toStdString());
        if (key->block_size != 16 || key->salt.size() < 16) throw DocumentError("encryption information is damaged");
    }
    // Bounds the spin loop below; a spin count of 0 is accepted and leaves h as the first digest.
    if (password_key.spin_count > MAX_SPIN_COUNT) throw DocumentError("encryption information is damaged");

    const QByteArray hash_algorithm = password_key.hash.toLatin1();
    // Password hash: H(salt + password as UTF-16LE), then spin_count rounds of H(le32(i) + h),
    // with i counting from 0. A spin count of 100000 means 100001 digests.
    QByteArray h = digest(hash_algorithm.constData(), password_key.salt + password_bytes(DEFAULT_OFFICE_PASSWORD));
    for (std::uint32_t i = 0; i < password_key.spin_count; ++i) h = digest(hash_algorithm.constData(), le32(i) + h);
    // Each value the password encryptor protects has its own key: H(h + eight-byte block key),
    // fitted to key_bits / 8 bytes.
    const auto password_cipher_key = [&](const char* block_key) {
        return fit(digest(hash_algorithm.constData(), h + QByteArray(block_key, 8)), password_key.key_bits / 8);
    };
    const auto decrypt_with = [&](const char* block_key, const QByteArray& data) {
        return aes_decrypt(password_cipher_key(block_key), password_key.salt.left(16), data, true);
    };
    // The decrypted verifier input is cut to the salt's length, dropping block padding.
    const QByteArray input = decrypt_with("\xfe\xa7\xd2\x76\x3b\x4b\x9e\x79", password_key.verifier_input)
                                 .left(password_key.salt.size());
    const QByteArray expected = decrypt_with("\xd7\xaa\x0f\x6d\x30\x61\x34\x4e", password_key.verifier_hash);
    const QByteArray actual = digest(hash_algorithm.constData(), input);
    // The decrypted hash is padded to whole blocks, so only its first digest-size bytes are
    // compared.
    if (expected.left(actual.size()) != actual) protected_package();
    // The package key is decrypted with the third block key and cut to the data key's size:
    // keyBits 256 gives 32 bytes.
    const QByteArray key =
        decrypt_with("\x14\x6e\x0b\xe7\xab\xac\xd0\xd6", password_key.key_value).left(data_key.key_bits / 8);

    const std::uint64_t size = package_size(package);
    // The declared size may not exceed the stream itself, which also bounds the reserve below.
    if (size > static_cast<std::uint64_t>(package.size())) throw DocumentError("encrypted package is truncated");
    const QByteArray data_hash = data_key.hash.toLatin1();
    QByteArray result;
    result.reserve(static_cast<qsizetype>(size) + SEGMENT);
    // Segment n starts at byte 8 + 4096 * n, and the loop stops once enough plain bytes are out,
    // so trailing stream padding is not decrypted. Example: a size of 10000 needs three segments,
    // giving 12288 bytes that are later cut to 10000.
    for (qsizetype at = 8, segment = 0; at < package.size() && static_cast<std::uint64_t>(result.size()) < size;
         at += SEGMENT, ++segment) {
        // IV of segment n: H(data salt + le32(n)) with the data key's hash, fitted to the block
        // size of 16.
        const QByteArray iv = fit(digest(data_hash.constData(), data_key.salt + le32(static_cast<std::uint32_t>(segment))),
                                  data_key.block_size);
        result += aes_decrypt(key, iv, package.mid(at, SEGMENT), true);
    }
    // A short stream, or a final partial block dropped by aes_decrypt, can leave fewer bytes than
    // declared.
    if (static_cast<std::uint64_t>(result.size()) < size) throw DocumentError("encrypted package is truncated");
    result.truncate(static_cast<qsizetype>(size));
    return result;
}

// Standard encryption: EncryptionInfo holds a 32-bit header size at offset 8, the header from
// offset 12 and, right after it, the verifier.
QByteArray standard_decrypt(const QByteArray& info, const QByteArray& package) {
    const std::uint32_t header_size = u32_at(info, 8);
    const qsizetype header = 12;
    // The header must hold at least 32 bytes, which covers the fields read at offsets 8 and 16,
    // and must end within the stream.
    if (header_size < 32 || header + header_size > static_cast<std::uint32_t>(info.size()))
        throw DocumentError("encryption information is damaged");
    const std::uint32_t algorithm = u32_at(info, header + 8);
    const std::uint32_t key_bits = u32_at(info, header + 16);
    // Only these three algorithm identifiers go on. The key length comes from key_bits, and aes()
    // later rejects anything other than 16, 24 or 32 bytes.
    if (algorithm != 0x660E && algorithm != 0x660F && algorithm != 0x6610)
        throw DocumentError("unsupported encryption algorithm");
    const qsizetype verifier = header + header_size;
    // The verifier is laid out as a salt size that must be 16, the salt, 16 bytes of encrypted
    // verifier, a 4-byte hash size and 32 bytes of encrypted hash: 72 bytes in all.
    if (u32_at(info, verifier) != 16 || verifier + 4 + 16 + 16 + 4 + 32 > info.size())
        throw DocumentError("encryption information is damaged");
    const QByteArray salt = info.mid(verifier + 4, 16);

    // A fixed 50000 spins of SHA-1 follow, then one more digest with block index 0.
    QByteArray h = digest("SHA1", salt + password_bytes(DEFAULT_OFFICE_PASSWORD));
    for (std::uint32_t i = 0; i < 50000; ++i) h = digest("SHA1", le32(i) + h);
    h = digest("SHA1", h + le32(0));
    // XORs the 20-byte hash into 64-byte buffers of 0x36 and 0x5c. The two SHA-1 digests give 40
    // bytes, enough for a 256-bit key after left(key_bits / 8).
    QByteArray inner(64, '\x36'), outer(64, '\x5c');
    for (int i = 0; i < h.size(); ++i) {
        inner[i] = static_cast<char>(inner.at(i) ^ h.at(i));
        outer[i] = static_cast<char>(outer.at(i) ^ h.at(i));
    }
    const QByteArray key = (digest("SHA1", inner) + digest("SHA1", outer)).left(key_bits / 8);
    // Both decryptions use ECB with no IV. The first 20 bytes of the decrypted hash must equal
    // SHA-1 of the decrypted verifier.
    const QByteArray verifier_bytes = aes_decrypt(key, {}, info.mid(verifier + 20, 16), false);
    const QByteArray verifier_hash = aes_decrypt(key, {}, info.mid(verifier + 40, 32), false);
    if (verifier_hash.left(20) != digest("SHA1", verifier_bytes)) protected_package();

    const std::uint64_t size = package_size(package);
    if (size > static_cast<std::uint64_t>(package.size())) throw DocumentError("encrypted package is truncated");
    // The whole package after its 8-byte size is decrypted in one ECB pass, then cut to the
    // declared size.
    QByteArray result = aes_decrypt(key, {}, package.mid(8), false);
    if (static_cast<std::uint64_t>(result.size()) < size) throw DocumentError("encrypted package is truncated");
    result.truncate(static_cast<qsizetype>(size));
    return result;
}

}  // namespace

// Both streams are required; a compound file lacking either is not treated as an encrypted
// package.
bool holds_encrypted_package(const CompoundFile& container) {
    return container.has_stream(QStringLiteral("EncryptionInfo")) &&
           container.has_stream(QStringLiteral("EncryptedPackage"));
}

// The major version is the low 16 bits and the minor the high 16: 4.4 selects agile decryption,
// and 3.2 or 4.2 selects standard; any other version throws.
QByteArray decrypt_package(const CompoundFile& container) {
    const QByteArray info = container.stream(QStringLiteral("EncryptionInfo"));
    const QByteArray package = container.stream(QStringLiteral("EncryptedPackage"));
    if (info.size() < 8) throw DocumentError("encryption information is damaged");
    const std::uint32_t version = u32_at(info, 0);
    const std::uint16_t major = version & 0xFFFF, minor = version >> 16;
    if (major == 4 && minor == 4) return agile_decrypt(info, package);
    if ((major == 3 || major == 4) && minor == 2) return standard_decrypt(info, package);
    throw DocumentError("unsupported encryption version");
}

namespace {

// 256 MiB cap, checked before the whole compound file is read into memory.
constexpr qint64 MAX_ENCRYPTED_FILE_SIZE = qint64{256} << 20;

}  // namespace

std::unique_ptr<ZipArchive> open_office_package(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw DocumentError("cannot open file: " + file.errorString().toStdString());
    // A file not starting with these eight bytes goes to ZipArchive by path as it is. Any other
    // file is read whole as a Compound File.
    if (file.peek(8) != QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)) return std::make_unique<ZipArchive>(path);
    if (file.size() > MAX_ENCRYPTED_FILE_SIZE) throw DocumentError("encrypted package file is too large");
    const CompoundFile container(file.readAll());
    if (!holds_encrypted_package(container)) throw DocumentError("not a readable ZIP archive: a compound file");
    // The decrypted bytes back the archive in memory, and the path is passed along with them.
    return std::make_unique<ZipArchive>(decrypt_package(container), path);
}

}  // namespace korval
