// Legacy Word documents: the compound file, the information block, the piece table and the text
// pieces; and the signatures that choose a file's reader.
#include "documents/document_error.h"
#include "documents/document_readers.h"
#include "documents/office/word_binary.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    korval::fuzz::quiet_logging();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<int>(size));
    korval::reader_for_content(QStringLiteral("input.txt"), bytes.left(korval::SIGNATURE_BYTES));
    try {
        korval::word_binary_text(bytes);
    } catch (const korval::DocumentError&) {
        // A damaged document may only be refused.
    }
    return 0;
}
