/*
 * Recognises the three encryption methods a FILEPASS record can name and checks the stored
 * verifier against the one derived from DEFAULT_OFFICE_PASSWORD. If they match, the encryption is
 * undone in place over the records that follow. The XOR method builds a 16-bit key, a verifier and
 * a 16-byte array from the password bytes. The two RC4 methods build a function from block number
 * to key, which verifies calls for block 0 and the decryption loop calls again for each 1024-byte
 * block. A mismatch and a field out of range both end in protected_workbook, so the caller sees
 * them alike.
 */
#include "documents/office/xls_decryption.h"

#include "documents/document_error.h"
#include "documents/office/office_crypto.h"

#include <algorithm>
#include <cstdint>
#include <functional>

namespace korval {

namespace {

constexpr qsizetype BLOCK = 1024;  // the keystream starts afresh every 1024 bytes of the stream

[[noreturn]] void protected_workbook() {
    throw DocumentError("workbook is protected by a password");
}

// These reads are bounds-checked and throw the password error instead of reading past the data. A
// FILEPASS record too short for its fields is therefore reported as a protected workbook.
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
    // h0 is the first 5 bytes of MD5 over the password. Those 5 bytes and the 16-byte salt (21
    // bytes) are repeated 16 times, 336 bytes in all, and hashed again.
    const QByteArray h0 = digest("MD5", password_bytes(DEFAULT_OFFICE_PASSWORD)).left(5);
    const QByteArray intermediate = digest("MD5", (h0 + salt).repeated(16)).left(5);
    // Each block's key is the full 16-byte MD5 of the 5-byte intermediate followed by le32 of the
    // block number.
    return [intermediate](std::uint32_t block) { return digest("MD5", intermediate + le32(block)); };
}

// CryptoAPI RC4: SHA-1 over salt and password; a 40-bit key is padded with zeros to 128 bits.
std::function<QByteArray(std::uint32_t)> cryptoapi_keys(const QByteArray& salt, std::uint32_t key_bits) {
    const QByteArray h0 = digest("SHA1", salt + password_bytes(DEFAULT_OFFICE_PASSWORD));
    // A key size of 0 bits is taken as 40. The accepted range is 5 to 20 bytes (40 to 160 bits),
    // and a SHA-1 digest has 20 bytes. Example: 128 bits gives 16 bytes.
    const qsizetype key_size = key_bits == 0 ? 5 : key_bits / 8;
    if (key_size < 5 || key_size > 20) protected_workbook();
    return [h0, key_size](std::uint32_t block) {
        QByteArray key = digest("SHA1", h0 + le32(block)).left(key_size);
        // Only a 40-bit key is widened: 5 bytes plus 11 zeros make 16.
        if (key.size() == 5) key.append(QByteArray(11, '\0'));
        return key;
    };
}

bool verifies(const std::function<QByteArray(std::uint32_t)>& keys, QByteArray verifier, QByteArray hash,
              const char* algorithm) {
    // The hash is decrypted with the same RC4 state that ran over the verifier, continuing where
    // it stopped, so the order of the two apply calls matters. Only as many leading bytes of the
    // hash as the digest has are compared.
    Rc4 rc4(keys(0));
    rc4.apply(verifier.data(), verifier.size());
    rc4.apply(hash.data(), hash.size());
    const QByteArray expected = digest(algorithm, verifier);
    return hash.left(expected.size()) == expected;
}

// XOR obfuscation (Excel 95 and a choice of Excel 97): a 16-bit key and verifier made from the
// password, and a 16-byte array the record data is XORed with by stream position.
constexpr std::uint16_t XOR_INITIAL_CODE[15] = {0xE1F0, 0x1D0F, 0xCC9C, 0x84C0, 0x110C, 0x0E10, 0xF1CE, 0x313E,
                                                0x1872, 0xE139, 0xD40F, 0x84F9, 0x280C, 0xA96A, 0x4EC3};
// The 16-bit key computation reads this table downward from index 0x68, seven entries for each
// password byte. A 15-byte password uses all 105 entries, down to index 0.
constexpr std::uint16_t XOR_MATRIX[105] = {
    0xAEFC, 0x4DD9, 0x9BB2, 0x2745, 0x4E8A, 0x9D14, 0x2A09, 0x7B61, 0xF6C2, 0xFDA5, 0xEB6B, 0xC6F7, 0x9DCF, 0x2BBF,
    0x4563, 0x8AC6, 0x05AD, 0x0B5A, 0x16B4, 0x2D68, 0x5AD0, 0x0375, 0x06EA, 0x0DD4, 0x1BA8, 0x3750, 0x6EA0, 0xDD40,
    0xD849, 0xA0B3, 0x5147, 0xA28E, 0x553D, 0xAA7A, 0x44D5, 0x6F45, 0xDE8A, 0xAD35, 0x4A4B, 0x9496, 0x390D, 0x721A,
    0xEB23, 0xC667, 0x9CEF, 0x29FF, 0x53FE, 0xA7FC, 0x5FD9, 0x47D3, 0x8FA6, 0x0F6D, 0x1EDA, 0x3DB4, 0x7B68, 0xF6D0,
    0xB861, 0x60E3, 0xC1C6, 0x93AD, 0x377B, 0x6EF6, 0xDDEC, 0x45A0, 0x8B40, 0x06A1, 0x0D42, 0x1A84, 0x3508, 0x6A10,
    0xAA51, 0x4483, 0x8906, 0x022D, 0x045A, 0x08B4, 0x1168, 0x76B4, 0xED68, 0xCAF1, 0x85C3, 0x1BA7, 0x374E, 0x6E9C,
    0x3730, 0x6E60, 0xDCC0, 0xA9A1, 0x4363, 0x86C6, 0x1DAD, 0x3331, 0x6662, 0xCCC4, 0x89A9, 0x0373, 0x06E6, 0x0DCC,
    0x1021, 0x2042, 0x4084, 0x8108, 0x1231, 0x2462, 0x48C4};
// Fills the positions of the 16-byte array that the password does not reach, taken from the end of
// this table toward its start.
constexpr std::uint8_t XOR_PAD[15] = {0xBB, 0xFF, 0xFF, 0xBA, 0xFF, 0xFF, 0xB9, 0x80,
                                      0x00, 0xBE, 0x0F, 0x00, 0xBF, 0x0F, 0x00};

// XOR obfuscation takes one byte a character: its low byte, or its high byte when that is zero.
QByteArray password_bytes_8bit(const QString& password) {
    // Example: a character of code 0x0041 gives 0x41; one of code 0x0400 has a zero low byte, so
    // its high byte 0x04 is taken.
    QByteArray bytes;
    for (const QChar c : password) bytes += static_cast<char>(c.cell() ? c.cell() : c.row());
    return bytes;
}

std::uint8_t xor_ror(std::uint8_t a, std::uint8_t b) {
    // XOR, then rotate the 8-bit result right by one bit.
    const std::uint8_t value = a ^ b;
    return static_cast<std::uint8_t>((value >> 1) | (value << 7));
}

}  // namespace

std::uint16_t xor_obfuscation_key(const QByteArray& password) {
    // An empty password or one of more than 15 bytes gives key 0.
    if (password.isEmpty() || password.size() > 15) return 0;
    // The starting value depends only on the length: a 3-byte password starts from the third
    // entry.
    std::uint16_t key = XOR_INITIAL_CODE[password.size() - 1];
    int element = 0x68;
    // Bytes are taken from the last to the first, and each one's seven low bits are tested from
    // bit 6 down. Each set bit XORs in one matrix entry, and element counts down once per bit
    // tested. Example: for a 1-byte password only entries 104 down to 98 can apply.
    for (int i = password.size() - 1; i >= 0; --i) {
        auto c = static_cast<std::uint8_t>(password[i]);
        for (int bit = 0; bit < 7; ++bit, --element) {
            if (c & 0x40) key ^= XOR_MATRIX[element];
            c = static_cast<std::uint8_t>(c << 1);
        }
    }
    return key;
}

std::uint16_t xor_obfuscation_verifier(const QByteArray& password) {
    std::uint16_t verifier = 0;
    // The length is put in front as one byte, and the bytes are folded from the last one back to
    // that length byte.
    const QByteArray bytes = QByteArray(1, static_cast<char>(password.size())) + password;
    for (int i = bytes.size() - 1; i >= 0; --i) {
        // A 15-bit rotate left of the running value, then the byte is XORed in.
        const std::uint16_t high = (verifier & 0x4000) ? 1 : 0;
        verifier = static_cast<std::uint16_t>((high | ((verifier << 1) & 0x7FFF)) ^ static_cast<std::uint8_t>(bytes[i]));
    }
    return verifier ^ 0xCE4B;
}

std::array<std::uint8_t, 16> xor_obfuscation_array(const QByteArray& password) {
    std::array<std::uint8_t, 16> array{};
    const std::uint16_t key = xor_obfuscation_key(password);
    const auto high = static_cast<std::uint8_t>(key >> 8);
    const auto low = static_cast<std::uint8_t>(key & 0xFF);
    const auto byte = [&](int i) { return static_cast<std::uint8_t>(password[i]); };
    int index = password.size();
    // Example for 3 password bytes: position 3 gets the first pad entry with the key's high byte,
    // and position 2 the last password byte with the low byte. Positions 1 and 0 take the other
    // two bytes. The pad loop then fills positions 15 down to 4 with pad entries 12 down to 1.
    if (index % 2 == 1) {
        array[index] = xor_ror(XOR_PAD[0], high);
        --index;
        array[index] = xor_ror(byte(password.size() - 1), low);
    }
    // Pairs are filled from the end of the password: an odd position takes the key's high byte, an
    // even one the low byte.
    while (index > 0) {
        --index;
        array[index] = xor_ror(byte(index), high);
        --index;
        array[index] = xor_ror(byte(index), low);
    }
    index = 15;
    // The pad loop always steps by two. For an even length such as 4 it writes pad entries 11 down
    // to 0 into positions 15 down to 4.
    int pad = 15 - password.size();
    while (pad > 0) {
        array[index] = xor_ror(XOR_PAD[pad], high);
        --index;
        --pad;
        array[index] = xor_ror(XOR_PAD[pad], low);
        --index;
        --pad;
    }
    return array;
}

namespace {

// Records left as stored by both methods; every other record's payload is decrypted.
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

// A record's data byte at stream position p is XORed with the array at (p + the record's size) mod 16
// after being rotated right by 3 on the way in.
void remove_xor_obfuscation(QByteArray& stream, qsizetype offset, const std::array<std::uint8_t, 16>& array) {
    char* data = stream.data();
    // Record headers are read as stored, so each record's size is known before its payload is
    // changed. A record claiming more bytes than remain stops at the stream's end.
    while (offset + 4 <= stream.size()) {
        const std::uint16_t id = u16_at(stream, offset);
        const std::uint16_t size = u16_at(stream, offset + 2);
        const qsizetype start = offset + 4;
        const qsizetype end = std::min<qsizetype>(stream.size(), start + size);
        if (!stays_clear(id)) {
            // For a BOUNDSHEET record (0x0085) the first 4 bytes, the sheet's stream offset, keep
            // their stored value.
            for (qsizetype at = id == 0x0085 ? std::min(end, start + 4) : start; at < end; ++at) {
                // The array index adds the record size to the position: a byte at stream position
                // 100 of a 10-byte record takes array[110 & 15], which is array[14]. The left
                // rotate by 3 undoes the right rotate of the stored form.
                const auto value = static_cast<std::uint8_t>(static_cast<std::uint8_t>(data[at]) ^ array[(at + size) & 15]);
                data[at] = static_cast<char>(static_cast<std::uint8_t>((value << 3) | (value >> 5)));
            }
        }
        offset = end;
    }
}

}  // namespace

void decrypt_workbook_stream(QByteArray& stream, qsizetype records_from, const QByteArray& filepass, bool biff8) {
    // Excel 95 knows only XOR obfuscation and names no method; Excel 97 names it by a zero.
    if (!biff8 || u16_at(filepass, 0) == 0) {
        // A BIFF8 FILEPASS starts with a 16-bit method field before the key and verifier; the
        // earlier record holds only the key and verifier.
        const qsizetype at = biff8 ? 2 : 0;
        const QByteArray password = password_bytes_8bit(DEFAULT_OFFICE_PASSWORD);
        if (u16_at(filepass, at) != xor_obfuscation_key(password)
            || u16_at(filepass, at + 2) != xor_obfuscation_verifier(password))
            protected_workbook();
        // The check above passes before anything is changed, so a different password throws and
        // leaves the stream untouched.
        remove_xor_obfuscation(stream, records_from, xor_obfuscation_array(password));
        return;
    }
    // Method 1 is the RC4 family; its second field, the major version, picks the key derivation
    // below.
    if (u16_at(filepass, 0) != 1) protected_workbook();
    const std::uint16_t kind = u16_at(filepass, 2);  // the major version: 1 RC4, 2 to 4 CryptoAPI
    std::function<QByteArray(std::uint32_t)> keys;
    if (kind == 1) {
        // Version 1.1, salt, encrypted verifier and its encrypted MD5.
        if (filepass.size() < 6 + 48) protected_workbook();
        // After method, major and minor version (6 bytes) come the 16-byte salt at 6, the
        // encrypted verifier at 22 and its encrypted 16-byte hash at 38. That is 54 bytes in all,
        // which the size check above requires.
        keys = rc4_keys(filepass.mid(6, 16));
        if (!verifies(keys, filepass.mid(22, 16), filepass.mid(38, 16), "MD5")) protected_workbook();
    } else if (kind >= 2 && kind <= 4) {
        // Version, flags, header size, the header (its key size at 16), then the verifier.
        const std::uint32_t header_size = u32_at(filepass, 10);
        // Method, major and minor version (6 bytes) and a 4-byte flags field put the header size
        // at 10 and the header itself at 14.
        const qsizetype header = 14;
        if (header_size < 32 || header_size > static_cast<std::uint32_t>(filepass.size())) protected_workbook();
        const std::uint32_t key_bits = u32_at(filepass, header + 16);
        // After the header come salt size (4), salt (16), encrypted verifier (16), hash size (4)
        // and hash (20), 60 bytes in all. Example: header size 32 puts this block at 46, so the
        // record needs 106 bytes.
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
    // The keystream is made for one 1024-byte block at a time and remade only when a position
    // falls in another block; block -1 forces the first.
    QByteArray keystream;
    const auto decrypt = [&](qsizetype from, qsizetype to) {
        for (qsizetype at = from; at < to;) {
            // Blocks count absolute stream positions, record headers and clear records included.
            // Position 2050 uses block 2's key at keystream index 2, and a payload crossing a
            // block edge switches keys in mid-record.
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
        // This is the same record walk as the XOR method. Headers, the clear record ids and a
        // BOUNDSHEET's first 4 bytes keep their bytes; only the keystream position advances over
        // them.
        if (!stays_clear(id)) decrypt(id == 0x0085 ? std::min(end, start + 4) : start, end);
        offset = end;
    }
}

}  // namespace korval
