#pragma once
// Workbooks encrypted with the default password (write-protected ones): the FILEPASS record of an
// ".xls" workbook stream names XOR obfuscation, RC4 or CryptoAPI RC4 encryption; the records after it
// are decrypted in place with DEFAULT_OFFICE_PASSWORD.

#include <QByteArray>

#include <array>
#include <cstdint>

namespace korval {

// `filepass` is the FILEPASS record's payload, `records_from` the stream offset of the record after
// it; `biff8` false for an Excel 5/95 stream (XOR obfuscation only). Throws
// DocumentError("workbook is protected by a password") when another password was used.
void decrypt_workbook_stream(QByteArray& stream, qsizetype records_from, const QByteArray& filepass, bool biff8);

// The parts of XOR obfuscation made from a password of at most 15 single-byte characters.
std::uint16_t xor_obfuscation_key(const QByteArray& password);
std::uint16_t xor_obfuscation_verifier(const QByteArray& password);
std::array<std::uint8_t, 16> xor_obfuscation_array(const QByteArray& password);

}  // namespace korval
