// ".xls" workbooks: the text in both forms, and express reading.
#include "documents/document_error.h"
#include "documents/office/express_reading.h"
#include "documents/office/workbook_text.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    korval::fuzz::quiet_logging();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString path = korval::fuzz::input_file(data, size, ".xls");
    korval::TextOptions options;
    options.remove_repeated_delimiters = size % 2 == 0;
    try {
        korval::workbook_text(path, options, size % 3 == 0);
    } catch (const korval::DocumentError&) {
    }
    // Logs and gives an empty result on a damaged workbook, never throws.
    korval::ExpressTypes types;
    types.is_known_type = [](const QString& type) { return !type.isEmpty(); };
    korval::document_express_reading(path, types, options);
    return 0;
}
