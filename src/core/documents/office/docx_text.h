#pragma once
// The text of a ".docx" document: the paragraphs of its body, then of its headers, footers,
// footnotes, endnotes and comments.

#include <QString>

namespace korval {

// Each paragraph contributes its text elements in document order, a tab element a tab, a break or
// carriage-return element a line feed; paragraphs with any such content are joined with "\r\n". A
// paragraph nested in another (a text box) is a paragraph of its own, and the fallback copy of
// compatibility content is left out, so no text appears twice.
//
// The body comes first. The other text parts follow by kind (headers, footers, footnotes, endnotes,
// comments); within a kind, those the body's relationships name in their order, then any others of
// the package by name. A damaged or missing part other than the body is left out.
//
// Throws DocumentError when the file is not a ZIP archive, has no readable body, or holds more than
// the caps allow (inflated XML per part and in total, text in total).
QString docx_text(const QString& path);

}  // namespace korval
