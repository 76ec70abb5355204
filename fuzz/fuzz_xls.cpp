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
    korval::fuzz::read_workbook(path, size);
    return 0;
}
