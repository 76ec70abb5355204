#pragma once
// Text of legacy Word documents (".doc"), read from the compound file: for Word 97-2003 the File
// Information Block, the piece table and the text pieces, 8-bit pieces in the document's code page and
// the others in UTF-16; for Word 6/95 saved in full the one 8-bit run of text.

#include <QByteArray>
#include <QString>

namespace korval {

// The whole text: the main story, then footnotes, headers and footers, comments, endnotes and text
// boxes. Paragraph and line marks become line feeds, the end of a table cell a tab and of a table row
// a line feed; fields keep their results.
// Throws DocumentError when the bytes are not a Word document, are encrypted, are a fast-saved Word 6/95
// document or the tables are damaged.
QString word_binary_text(const QByteArray& file);

// True when the compound file's root holds a Word document stream.
bool is_word_compound_file(const QByteArray& file);

}  // namespace korval
