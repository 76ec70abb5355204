#pragma once
// Checks of a PDF's structure made before the PDF libraries walk it: some of their walks recurse, and
// a page tree nested a hundred thousand levels deep (a few megabytes of file) overflows the stack.

#include <QByteArray>

class QPDF;

namespace korval {

// Real page trees are a handful of levels deep; documents merged over and over reach a few dozen.
inline constexpr int MAX_PAGE_TREE_DEPTH = 256;

// Walks the page tree of an opened document without recursion. Throws DocumentError when it is nested
// deeper than MAX_PAGE_TREE_DEPTH.
void check_page_tree(QPDF& pdf);

// The same for a PDF in memory. Throws DocumentError for a page tree nested too deep; a file the object
// reader cannot open is left for the caller's own reader to judge.
void check_pdf_structure(const QByteArray& pdf_data);

}  // namespace korval
