// ".docx" text: the ZIP package and the document part's XML.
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
    const QString path = korval::fuzz::input_file(data, size, ".docx");
    try {
        korval::docx_text(path);
    } catch (const korval::DocumentError&) {
    }
    return 0;
}
