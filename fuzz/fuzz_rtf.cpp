// RTF text: the encoding chain, then the scanner and the destination handling.
#include "documents/encodings.h"
#include "documents/rtf_text.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    korval::fuzz::quiet_logging();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<int>(size));
    const std::optional<QString> source = korval::decode_with_chain(bytes, korval::TextOptions());
    if (source)
        korval::rtf_to_text(*source);
    return 0;
}
