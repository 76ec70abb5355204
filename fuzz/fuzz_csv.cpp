// Text and CSV files: encoding detection and strict decoding under every encoding setting, and
// express reading of ";"-separated records.
#include "documents/document_error.h"
#include "documents/document_text.h"
#include "documents/encodings.h"
#include "documents/office/express_reading.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    korval::fuzz::quiet_logging();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    // The first byte picks the encoding setting, the rest is the file.
    korval::TextOptions options;
    const int choice = data[0] % (korval::FILE_ENCODINGS.size() + 1);
    if (choice < korval::FILE_ENCODINGS.size())
        options.encoding = korval::FILE_ENCODINGS.at(choice);
    const QString path = korval::fuzz::input_file(data + 1, size - 1, ".csv");
    try {
        korval::read_text_file(path, options);
    } catch (const korval::DocumentError&) {
    }
    korval::ExpressTypes types;
    types.is_known_type = [](const QString& type) { return !type.isEmpty(); };
    try {
        korval::document_express_reading(path, types, options);
    } catch (const korval::DocumentError&) {
    }
    return 0;
}
