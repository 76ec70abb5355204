#pragma once
// Text encodings of plain-text documents: the ones offered, the order they are tried in, strict
// decoding (a byte sequence the encoding does not define is a failure, never a replacement character)
// and detection from a file's first line.

#include <optional>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "documents/text_options.h"

namespace korval {

// The "Кодировка" value that asks for detection.
inline const QString AUTO_ENCODING = QStringLiteral("АВТО");

// Windows-1251, Windows-1252, code page 866, UTF-8 and the system's ANSI code page.
inline const QStringList FILE_ENCODINGS = {
    QStringLiteral("1251"), QStringLiteral("cp1252"), QStringLiteral("866"), QStringLiteral("utf-8"),
    QStringLiteral("ANSI"),
};

// A forced encoding alone; under "АВТО" UTF-8 first, then "1251", "cp1252", "866", "ANSI".
QStringList available_encodings(const TextOptions& options);

// Strict decoding. Absent when the bytes are not valid in the encoding or the name is not one of
// FILE_ENCODINGS (names are matched without regard to case). A UTF-8 byte order mark is dropped.
std::optional<QString> decode_strict(const char* data, qsizetype size, const QString& encoding);
inline std::optional<QString> decode_strict(const QByteArray& bytes, const QString& encoding)
{
    return decode_strict(bytes.constData(), bytes.size(), encoding);
}

// The bytes decoded with the first encoding of available_encodings that accepts them. Under "АВТО",
// bytes that are not UTF-8 go to the single-byte code page of that order their letters point to
// (guess_single_byte_code_page): Windows-1251 unless the text reads as Western or as code page 866.
std::optional<QString> decode_with_chain(const QByteArray& bytes, const TextOptions& options);

// True when the first line of the bytes (at most 50 characters, line feed included) decodes; `head`
// holds the file's first 256 bytes or the whole file when shorter.
bool first_line_decodes(const QByteArray& head, const QString& encoding);

// The first encoding to try that reads the file's first line; absent when none does.
// Throws DocumentError when the file cannot be opened.
std::optional<QString> encoding_detect(const QString& path, const TextOptions& options);

// Where a block of a large text file ends: after its last line break when that lies in the second half
// of the block, so that no line and no object in it is cut in two; otherwise before a UTF-8 sequence the
// block would cut (in single-byte encodings this only shortens the block). What follows goes to the
// next block.
qsizetype text_block_end(const char* data, qsizetype size);

// What "ANSI" stands for here: the system's ANSI code page on Windows, Windows-1251 elsewhere.
unsigned system_ansi_code_page();

}  // namespace korval
