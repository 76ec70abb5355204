#pragma once
// Office Open XML packages encrypted with the default password: a Compound File whose
// "EncryptionInfo" stream describes the encryption (agile: a hash such as SHA-512 over a spun
// password key, AES-CBC in 4096-byte segments; standard: SHA-1, AES-ECB) and whose
// "EncryptedPackage" stream holds the ZIP package.

#include <QByteArray>
#include <QString>

#include <memory>

namespace korval {

class CompoundFile;
class ZipArchive;

bool holds_encrypted_package(const CompoundFile& container);

// The ZIP package, decrypted with DEFAULT_OFFICE_PASSWORD. Throws DocumentError("... protected by a
// password") when another password was used, and DocumentError when the encryption is damaged or of
// another kind.
QByteArray decrypt_package(const CompoundFile& container);

// The ZIP package of an ".xlsx" or ".docx" file: the file itself, or the package inside a Compound
// File encrypted with the default password (read whole into memory and decrypted).
std::unique_ptr<ZipArchive> open_office_package(const QString& path);

}  // namespace korval
