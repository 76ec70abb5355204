#pragma once
// Small office packages written in the tests: a ZIP of named parts, and a minimal workbook.

#include <QByteArray>
#include <QString>

#include <utility>
#include <vector>

namespace korval::test {

using ZipParts = std::vector<std::pair<QString, QByteArray>>;

void write_zip(const QString& path, const ZipParts& parts);

// An .xlsx with the given worksheet parts (sheetData contents), named in this order, plus
// optional shared-string items and styles.xml content.
struct XlsxSheet {
    QString name;
    QByteArray sheet_data;          // the inside of <sheetData>
    QByteArray before_data = {};    // e.g. a <dimension> element
};
void write_xlsx(const QString& path, const std::vector<XlsxSheet>& sheets, const QByteArray& shared_items = {},
                const QByteArray& styles = {});

// A .docx whose document body is the given WordprocessingML ("w:" prefix bound).
void write_docx(const QString& path, const QByteArray& body);

}  // namespace korval::test
