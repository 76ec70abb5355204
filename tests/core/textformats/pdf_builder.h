#pragma once
// Builds small PDF files for the tests: one page per content stream, with fonts and images.

#include <vector>

#include <QByteArray>
#include <QString>

namespace korval::test {

struct PdfImageObject {
    QByteArray dictionary;  // entries without << >> and /Length, e.g. "/Width 4 /Height 2 ..."
    QByteArray data;        // the stream as stored (encoded)
};

// A one-page document. `content` is the page's content stream; the page's resources hold the font
// /F1 (Helvetica) and the images /Im1, /Im2, ... in the order given. The page hangs below a chain of
// `page_tree_depth` page tree nodes.
QByteArray build_pdf(const QByteArray& content, const std::vector<PdfImageObject>& images = {},
                     int page_tree_depth = 1);

// A zlib stream of the data, as /FlateDecode stores it.
QByteArray flate(const QByteArray& data);

}  // namespace korval::test
