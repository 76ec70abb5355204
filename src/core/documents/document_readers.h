#pragma once
// Every document format the program reads, in one table: the endings it goes by, the signature that
// recognises its content, its text reader and what the reader can do. A file is read by what it is:
// its content decides where a signature tells (a PNG named ".txt" is a picture, a ".doc" that is RTF
// is RTF), its ending where none does.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

#include "documents/text_options.h"

namespace korval {

enum class DocumentKind { Txt, OtherText, Rtf, Pdf, Docx, Doc, Xls, Xlsx, Html, Picture, Unsupported };

// The text of a file of one kind; throws DocumentError (or another exception) when it cannot be read.
using TextReader = QString (*)(const QString& path, const TextOptions& options, bool for_context);

struct DocumentReader {
    DocumentKind kind;
    const char* name;                               // in log records and messages
    QStringList endings;                            // lower case, with the dot
    bool (*signature)(const QByteArray& head);      // recognises the first bytes; nullptr: any content
    TextReader read;                                // nullptr: a format met but never read
    bool structured;                                // read whole, never in blocks; has a signature
    bool failure_gives_empty_text;                  // get_document_text logs a failure and goes on empty
};

const std::vector<DocumentReader>& document_readers();

// How many bytes of a file's start the signatures look at.
inline constexpr qsizetype SIGNATURE_BYTES = 1024;

// The reader for a file whose first bytes are `head` (at most SIGNATURE_BYTES of them): a matching
// signature wins (the ending choosing among formats that share one, such as ".doc" and ".xls"); without
// one, a file whose ending names a structured format is read as a web page when it is one (office
// programs save workbooks and documents so under their own endings), as text when it looks like text,
// and is otherwise not read (Unsupported). Formats sharing a signature with no ending to choose are told
// apart by looking inside the file.
const DocumentReader& reader_for_content(const QString& path, const QByteArray& head);

// The same from the file itself. Throws DocumentError when it cannot be opened.
const DocumentReader& reader_for(const QString& path);

// The reader its ending alone names ("Прочие текстовые форматы" for unknown endings).
const DocumentReader& reader_for_ending(const QString& path);

// True when the bytes hold no NUL and hardly any other control characters.
bool looks_like_text(const QByteArray& head);
// The whole file; throws DocumentError when it cannot be opened.
QByteArray read_whole_file(const QString& path);

}  // namespace korval
