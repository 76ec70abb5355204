/*
 * Extracts the text of a PDF. pdf_text reads the file and takes poppler's text layer through
 * pdf_text_layer; only when that layer is whitespace and recognition is on does it hand the
 * embedded images, one at a time from for_each_pdf_image, to an OCR engine through
 * pdf_images_text. The page-tree depth check runs before poppler opens the data, and poppler's
 * messages are routed to the log once per process. A failing image is logged and skipped, while an
 * unreadable or locked document throws DocumentError.
 */
#include "documents/pdf_text.h"

#include <memory>
#include <mutex>

#include <QFile>

#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-page.h>

#include "app_shell/logger.h"
#include "documents/document_error.h"
#include "documents/document_format.h"
#include "documents/ocr.h"
#include "documents/pdf_images.h"
#include "documents/pdf_structure.h"

namespace korval {

namespace {

// poppler writes its complaints about damaged files to standard error; they belong in the log.
void route_poppler_messages()
{
    // call_once installs the handler a single time even when several threads extract text at once.
    static std::once_flag once;
    std::call_once(once, [] {
        poppler::set_debug_error_function([](const std::string& message, void*) { log().debug("poppler: " + message); },
                                          nullptr);
    });
}

// An empty string also counts as whitespace, so a PDF with no text layer at all goes on to
// recognition.
bool only_whitespace(const QString& text)
{
    for (const QChar c : text)
        if (!c.isSpace())
            return false;
    return true;
}

}  // namespace

QString pdf_text_layer(const QByteArray& pdf_data)
{
    // This runs before poppler, so a page tree nested too deep throws DocumentError before
    // poppler's recursive walk can overflow the stack.
    check_pdf_structure(pdf_data);
    route_poppler_messages();
    // poppler reads from the buffer, which outlives the document.
    std::unique_ptr<poppler::document> document(
        poppler::document::load_from_raw_data(pdf_data.constData(), static_cast<int>(pdf_data.size())));
    if (!document)
        throw DocumentError("not a readable PDF document");
    if (document->is_locked() && document->unlock(std::string(), std::string()))
        throw DocumentError("the PDF document is protected by a password");
    QString text;
    const int pages = document->pages();
    for (int i = 0; i < pages; ++i) {
        std::unique_ptr<poppler::page> page(document->create_page(i));
        // A page poppler cannot create is skipped, and the remaining pages are still read.
        if (!page)
            continue;
        // Content order, not poppler's reading order: the latter joins a line ending in a hyphen with the
        // next and drops the hyphen, which breaks e-mails, domains and phone numbers ("vector-group.com").
        const std::vector<char> utf8 = page->text(poppler::rectf(), poppler::page::raw_order_layout).to_utf8();
        QString page_text = QString::fromUtf8(utf8.data(), static_cast<int>(utf8.size()));
        // Pages end with a form feed in the layer; a line feed keeps page ends apart all the same.
        page_text.replace(QLatin1Char('\f'), QLatin1Char('\n'));
        text += page_text;
        // An empty page adds nothing. "abc" becomes "abc\n", while "abc\n" is kept as it is.
        if (!page_text.isEmpty() && !page_text.endsWith(QLatin1Char('\n')))
            text += QLatin1Char('\n');
    }
    return text;
}

QString pdf_images_text(const QByteArray& pdf_data, const QString& document_name, AbstractOCR& ocr, int* images_number)
{
    QString text;
    int recognised = 0;
    // Each image is decoded and recognised inside the callback, in turn.
    for_each_pdf_image(pdf_data, document_name, [&](const PdfImage& image) {
        QString failure = image.error;
        // A decoding error carried by the image and an exception from the OCR engine end in the
        // same warning; only images recognised without throwing are counted.
        if (failure.isEmpty()) {
            try {
                text += ocr.text_from_bytes(image.image);
                ++recognised;
                return;
            } catch (const std::exception& error) {
                failure = QString::fromUtf8(error.what());
            }
        }
        log().warning(percent_format("Error processing image %s on page %s of %s (filter %s): %s",
                                     {image.name.toStdString(), std::to_string(image.page), document_name.toStdString(),
                                      (image.filter.isEmpty() ? QStringLiteral("none") : image.filter).toStdString(),
                                      failure.toStdString()}));
    });
    // images_number may be null, in which case the count is simply not reported.
    if (images_number)
        *images_number = recognised;
    return text;
}

QString pdf_text(const QString& path, const TextOptions& options, AbstractOCR* ocr)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw DocumentError(QStringLiteral("cannot open %1: %2").arg(path, file.errorString()).toStdString());
    // The whole file is read into memory because the text layer and the image pass both work from
    // the same bytes.
    const QByteArray data = file.readAll();
    file.close();

    QString text = pdf_text_layer(data);
    // Recognition is skipped whenever the layer has a single non-space character, even on a scan
    // with a small printed header.
    if (!only_whitespace(text) || !options.recognize_images)
        return text;

    const QString name = file_name_of(path);
    log().info(percent_format("... Working with images inside \"%s\"", {name.toStdString()}));
    // When the caller gives no engine, engine keeps a default one alive until the function
    // returns; a caller's engine is only borrowed.
    std::shared_ptr<AbstractOCR> engine;
    if (!ocr) {
        engine = get_ocr(TypeOCR::TesseractOCR, options.ocr_language);
        ocr = engine.get();
    }
    int images_number = 0;
    // The recognised text replaces the whitespace-only layer rather than being appended to it.
    text = pdf_images_text(data, name, *ocr, &images_number);
    log().info("... Processed images: " + std::to_string(images_number));
    return text;
}

}  // namespace korval
