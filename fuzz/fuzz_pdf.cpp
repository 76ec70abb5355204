// PDF: the text layer and the decoding of the image objects (recognition itself stays out: too slow).
#include "documents/document_error.h"
#include "documents/pdf_images.h"
#include "documents/pdf_text.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    korval::fuzz::quiet_logging();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<int>(size));
    try {
        korval::pdf_text_layer(bytes);
    } catch (const korval::DocumentError&) {
    }
    try {
        korval::for_each_pdf_image(bytes, QStringLiteral("fuzz.pdf"), [](const korval::PdfImage&) {});
    } catch (const korval::DocumentError&) {
    }
    return 0;
}
