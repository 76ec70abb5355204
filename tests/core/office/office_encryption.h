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

enum class PackageEncryption { Agile, Standard };

// A compound file holding the ZIP package encrypted with `password`.
QByteArray encrypt_package(const QByteArray& zip, PackageEncryption kind, const QString& password);

}  // namespace korval::test
