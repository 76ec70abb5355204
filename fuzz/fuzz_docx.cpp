// ".docx" text: whole packages, and document parts wrapped in one.
#include "documents/document_error.h"
#include "documents/office/docx_text.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    korval::fuzz::quiet_logging();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // A ZIP package is read as the file; anything else becomes the document part of a package.
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<int>(size));
    const QString path = bytes.startsWith("PK") ? korval::fuzz::input_file(data, size, ".docx")
                                                : korval::fuzz::package_file({{"word/document.xml", bytes}}, ".docx");
    try {
        korval::docx_text(path);
    } catch (const korval::DocumentError&) {
    }
    return 0;
}
