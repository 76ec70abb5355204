// Which reader opens a workbook: the one the file's content calls for (see document_readers.h).

#include "documents/office/workbook.h"

#include "documents/csv_dialect.h"
#include "documents/document_error.h"
#include "documents/document_format.h"
#include "documents/document_readers.h"
#include "documents/encodings.h"
#include "documents/office/text_table.h"
#include "documents/office/xls_reader.h"
#include "documents/office/xlsx_reader.h"

#include <QTextCodec>

#include <algorithm>

namespace korval {

namespace {

// The page is decoded with the charset it declares in its first SIGNATURE_BYTES * 4 bytes, when a
// codec of that name exists. Otherwise the options' decoding chain is used, and a failed decoding
// leaves the text empty rather than throwing.
std::unique_ptr<WorkbookReader> html_workbook(const QString& path, const TextOptions& options) {
    const QByteArray bytes = read_whole_file(path);
    QString text;
    const QString charset = html_charset(bytes.left(SIGNATURE_BYTES * 4));
    if (QTextCodec* codec = charset.isEmpty() ? nullptr : QTextCodec::codecForName(charset.toLatin1()))
        text = codec->toUnicode(bytes);
    else
        text = decode_with_chain(bytes, options).value_or(QString());
    return text_table_reader(file_name_of(path), html_rows(text));
}

std::unique_ptr<WorkbookReader> delimited_workbook(const QString& path, const TextOptions& options) {
    // Unlike a web page, text that cannot be decoded throws here.
    const std::optional<QString> text = decode_with_chain(read_whole_file(path), options);
    if (!text) throw DocumentError("the text of " + path.toStdString() + " cannot be decoded");
    // A table is two lines or more that one separator splits: prose under a workbook's name (a line
    // with a comma in it) is not read as cells.
    const std::optional<CsvDialect> dialect =
        sniff_csv_dialect(text->left(CSV_SNIFF_SAMPLE), text->size() <= CSV_SNIFF_SAMPLE);
    // The dialect is sniffed from the first CSV_SNIFF_SAMPLE characters; the second argument tells
    // the sniffer whether that sample is the whole text. With no dialect, rows stays empty and the
    // count below throws.
    std::vector<QStringList> rows;
    if (dialect) rows = parse_csv(*text, *dialect);
    // Example: the lines a,b and c give one row of two fields and one of a single field. That is a
    // count of 1, so the text is rejected; a,b and c,d count 2 and are read.
    if (std::count_if(rows.begin(), rows.end(), [](const QStringList& row) { return row.size() > 1; }) < 2)
        throw DocumentError(path.toStdString() + " holds text, not a workbook or a table");
    return text_table_reader(file_name_of(path), std::move(rows));
}

}  // namespace

std::unique_ptr<WorkbookReader> open_workbook(const QString& path, const TextOptions& options) {
    // The reader is chosen by content, so a file ending in .xls that holds a web page goes to
    // html_workbook. Any kind without a case here falls through to the throw below, whose message
    // names that kind.
    const DocumentReader& reader = reader_for(path);
    switch (reader.kind) {
        case DocumentKind::Xlsx: return std::make_unique<XlsxReader>(path);
        case DocumentKind::Xls: return std::make_unique<XlsReader>(path);
        case DocumentKind::Html: return html_workbook(path, options);
        case DocumentKind::Txt:
        case DocumentKind::OtherText: return delimited_workbook(path, options);
        default: break;
    }
    throw DocumentError(path.toStdString() + " holds no workbook: its content is " + reader.name);
}

bool holds_workbook(const QString& path) {
    // Only a DocumentError from reader_for becomes false; any other exception passes on to the
    // caller.
    try {
        const DocumentKind kind = reader_for(path).kind;
        return kind == DocumentKind::Xls || kind == DocumentKind::Xlsx;
    } catch (const DocumentError&) {
        return false;
    }
}

}  // namespace korval
