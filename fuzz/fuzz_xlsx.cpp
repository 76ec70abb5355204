// ".xlsx" workbooks: the text in both forms, and express reading; whole packages, and sheet, string
// and style parts wrapped in one.
#include "documents/document_error.h"
#include "documents/office/express_reading.h"
#include "documents/office/workbook_text.h"
#include "fuzz_support.h"

namespace {

// A ZIP package is read as the file. Anything else holds the sheet, shared strings and styles parts,
// separated by NUL bytes, for a package around them; a part left out is an empty one.
QString workbook_file(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<int>(size));
    if (bytes.startsWith("PK"))
        return korval::fuzz::input_file(data, size, ".xlsx");
    const QList<QByteArray> parts = bytes.split('\0');
    const auto part = [&](int index, const char* fallback) {
        return index < parts.size() ? parts.at(index) : QByteArray(fallback);
    };
    return korval::fuzz::package_file(
        {{"xl/workbook.xml",
          "<workbook xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
          "<sheets><sheet name=\"a\" r:id=\"rId1\"/></sheets></workbook>"},
         {"xl/_rels/workbook.xml.rels",
          "<Relationships><Relationship Id=\"rId1\" Type=\"x/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
          "</Relationships>"},
         {"xl/worksheets/sheet1.xml", part(0, "<worksheet/>")},
         {"xl/sharedStrings.xml", part(1, "<sst/>")},
         {"xl/styles.xml", part(2, "<styleSheet/>")}},
        ".xlsx");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    korval::fuzz::quiet_logging();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString path = workbook_file(data, size);
    korval::fuzz::read_workbook(path, size);
    return 0;
}
