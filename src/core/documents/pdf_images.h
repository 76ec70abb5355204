#pragma once
// The image objects of a PDF document, decoded for recognition (qpdf reads the objects).

#include <functional>

#include <QByteArray>
#include <QString>

#include "documents/grey_image.h"

namespace korval {

struct PdfImage {
    int page = 0;       // from 1
    QString name;       // the XObject's name in the page resources
    QString filter;     // its filters ("/DCTDecode", "/FlateDecode /DCTDecode", "none")
    GreyImage image;    // empty when it could not be decoded
    QString error;      // why not
};

// Calls `on_image` for every image object of every page, in page order, including images inside
// form XObjects; each is decoded only when its turn comes. Throws DocumentError when the file is not a
// readable PDF or its page tree is nested too deep to be walked safely.
void for_each_pdf_image(const QByteArray& pdf_data, const QString& description,
                        const std::function<void(const PdfImage&)>& on_image);

// A TIFF holding CCITT fax data as a PDF CCITTFaxDecode filter describes it, so that the picture
// reader can decode it (white runs shown white).
QByteArray tiff_from_ccitt(const QByteArray& data, int width, int height, int k, bool byte_align);

}  // namespace korval
