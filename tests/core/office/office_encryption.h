#pragma once
// Encrypted legacy workbooks and packages for the tests, made with OpenSSL (RC4 from its legacy
// provider): the writer's side of what the readers decrypt.

#include <QByteArray>
#include <QString>

namespace korval::test {

enum class XlsEncryption { Rc4, CryptoApi };

// A FILEPASS payload of the right size, to be filled in by encrypt_workbook_stream.
QByteArray filepass_placeholder(XlsEncryption kind);
// Fills in the stream's FILEPASS record and encrypts the records after it with `password`.
QByteArray encrypt_workbook_stream(QByteArray stream, XlsEncryption kind, const QString& password);

// XOR obfuscation as Excel writes it: fills in the stream's FILEPASS record (4 bytes for Excel 95, 6 for
// Excel 97) and obfuscates the records after it, with the default password or with another one.
QByteArray obfuscate_workbook_stream(QByteArray stream, bool biff8, bool default_password);

enum class PackageEncryption { Agile, Standard };

// A compound file holding the ZIP package encrypted with `password`.
QByteArray encrypt_package(const QByteArray& zip, PackageEncryption kind, const QString& password);

}  // namespace korval::test
