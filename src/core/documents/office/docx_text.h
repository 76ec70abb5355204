#pragma once
// The text of a ".docx" document: the paragraphs of its main part.

#include <QString>

namespace korval {

// Each paragraph contributes its text elements in document order, a break element giving a line
// feed; paragraphs with any such content are joined with "\r\n". A paragraph nested in another
// (a text box) is a paragraph of its own, and the fallback copy of compatibility content is left
// out, so no text appears twice. Throws DocumentError when the file is not a ZIP archive or has
// no readable "word/document.xml".
QString docx_text(const QString& path);

}  // namespace korval
