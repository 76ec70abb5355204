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
    // A ZIP package is read as the file; anything else becomes the document part of a package and,
    // after a small body, one of its headers.
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<int>(size));
    const QByteArray body = "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
                            "<w:body><w:p><w:r><w:t>x</w:t></w:r></w:p></w:body></w:document>";
    const QString path = bytes.startsWith("PK") ? korval::fuzz::input_file(data, size, ".docx")
                                                : korval::fuzz::package_file({{"word/document.xml", bytes}}, ".docx");
    try {
        korval::docx_text(path);
    } catch (const korval::DocumentError&) {
    }
    if (bytes.startsWith("PK"))
        return 0;
    const QString with_header = korval::fuzz::package_file({{"word/document.xml", body}, {"word/header1.xml", bytes}}, ".docx");
    try {
        korval::docx_text(with_header);
    } catch (const korval::DocumentError&) {
    }
    return 0;
}
