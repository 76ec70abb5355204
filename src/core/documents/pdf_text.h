#pragma once
// Text of PDF documents: the text layer, and recognition of the embedded pictures for scans.

#include <QByteArray>
#include <QString>

#include "documents/text_options.h"

namespace korval {

class AbstractOCR;

// The text layer, pages in order, each in the order of its content and ended by a line feed; a hyphen
// at a line end stays where it is.
// Throws DocumentError when the file is not a readable PDF.
QString pdf_text_layer(const QByteArray& pdf_data);

// Recognised text of every image object of every page; failing images are logged and skipped.
// `images_number` receives how many images were recognised.
QString pdf_images_text(const QByteArray& pdf_data, const QString& document_name, AbstractOCR& ocr,
                        int* images_number = nullptr);

// The text layer; when it holds only whitespace and recognition is on, the text of the pictures.
// `ocr` null means the default engine.
QString pdf_text(const QString& path, const TextOptions& options, AbstractOCR* ocr = nullptr);

}  // namespace korval
