#pragma once
// Workbooks encrypted with the default password (write-protected ones): the FILEPASS record of an
// ".xls" workbook stream names RC4 or CryptoAPI RC4 encryption; the records after it are decrypted in
// place with DEFAULT_OFFICE_PASSWORD.

#include <QByteArray>

namespace korval {

// `filepass` is the FILEPASS record's payload, `records_from` the stream offset of the record after
// it. Throws DocumentError("workbook is protected by a password") when another password was used or
// the encryption is one that takes a password in any case (XOR obfuscation).
void decrypt_workbook_stream(QByteArray& stream, qsizetype records_from, const QByteArray& filepass);

}  // namespace korval
