#pragma once
// Text of a document of any supported format, the block reader for very large files and the text
// export beside the document.

#include <functional>

#include <QString>

#include "documents/text_options.h"

namespace korval {

// Files this large and larger are read in blocks, whatever their format.
inline constexpr qint64 CHUNK_SIZE = 536870912;

// The size of those blocks; text files (".txt", ".csv" and other text formats) are read in blocks from
// this size on already. A whole text costs twice its size again in memory, and its objects more: in
// blocks a document of any size stays within a few hundred megabytes.
inline constexpr qint64 TEXT_BLOCK_SIZE = qint64{64} << 20;

// Whether a document of `size` bytes is read in blocks (file_chunks_generator) rather than whole.
bool reads_in_blocks(const QString& path, qint64 size);

// The document's text, read by what the file holds (document_readers.h): its signature first, its
// ending where it has none. `for_context` gives workbook rows as single lines. Throws DocumentError (or
// the reader's own exception) when the document cannot be read, whatever its format.
QString read_document_text(const QString& path, const TextOptions& options, bool for_context = false);

// The document's text followed by a line feed and a blank. `for_context` gives workbook rows as single
// lines. `with_save` also writes that result in UTF-8 beside the document (save_text_export of
// text_export.h: text_export_path(path) unless a file the program did not write holds that name).
// Unreadable ".docx", ".xls", ".xlsx" files, failing picture recognition and files of a format the
// program does not read (a WordPerfect file named ".doc") give empty text and a log record; other
// failures (a damaged PDF or ".doc", an unreadable text or CSV file) throw for the caller to handle.
QString get_document_text(const QString& path, const TextOptions& options, bool for_context = false,
                          bool with_save = false);

// The decoded texts of successive blocks of the file, handed to `on_chunk` one after another. A block
// ends after a line break (when one lies in its second half) or else between two UTF-8 characters, so
// no line or character is cut in two; the rest of it opens the next block, and no block is larger than
// `block_size`. A block no encoding reads gives empty text. Throws DocumentError when the file cannot be
// opened or read.
void file_chunks_generator(const QString& path, const TextOptions& options,
                           const std::function<void(const QString& text)>& on_chunk,
                           qint64 block_size = TEXT_BLOCK_SIZE);

// A text or CSV file decoded with the encoding found from its first line (the whole file decides when
// the first line misleads); line ends become line feeds.
QString read_text_file(const QString& path, const TextOptions& options);

// Beside the document, named like it with the last extension replaced by ".txt"; a ".txt" document
// gets ".txt" added instead ("notes.txt" gives "notes.txt.txt"), so that it is never overwritten.
QString text_export_path(const QString& path);

// Text export of one document: its text followed by a line feed and a blank, also written beside it as
// get_document_text with `with_save`. A document that cannot be read throws (read_document_text) and
// gets no export.
QString recognize_text_from_file(const QString& path, const TextOptions& options);

}  // namespace korval
