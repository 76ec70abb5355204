#pragma once
// Primitives shared by the readers of encrypted Office files: the password every office suite tries
// before asking for one, RC4, and message digests.

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace korval {

// Office writes a workbook that is only write-protected ("read-only recommended", a password to
// modify) encrypted with this fixed password, and every office suite opens such files without asking.
// It guards nothing; the readers try it and refuse any other encryption as password-protected.
inline const QString DEFAULT_OFFICE_PASSWORD = QStringLiteral("VelvetSweatshop");

// The password as the key derivations take it: UTF-16LE without terminator.
QByteArray password_bytes(const QString& password);

// RC4 (ARCFOUR) keystream; OpenSSL 3 keeps it only in its legacy provider.
class Rc4 {
public:
    explicit Rc4(const QByteArray& key);
    // XORs the next `size` bytes of the keystream into data.
    void apply(char* data, qsizetype size);
    void skip(qsizetype size);

private:
    std::uint8_t m_state[256];
    std::uint8_t m_i = 0, m_j = 0;
};

// A digest by OpenSSL name ("MD5", "SHA1", "SHA256", "SHA384", "SHA512"); throws DocumentError when
// the name is unknown.
QByteArray digest(const char* algorithm, const QByteArray& data);

QByteArray le32(std::uint32_t value);

}  // namespace korval
