/*
 * Writes the ZIP-based fixtures the office tests read. write_zip stores named parts through
 * libzip. write_xlsx and write_docx build a minimal spreadsheet or word-processing package from
 * caller-supplied XML fragments and hand the parts to write_zip. Fragments are inserted unescaped.
 */
#include "office_fixtures.h"

#include <QFile>

#include <stdexcept>

#include <zip.h>

namespace korval::test {

void write_zip(const QString& path, const ZipParts& parts) {
    QFile::remove(path);
    int error = 0;
    // ZIP_TRUNCATE together with the remove above means no part of an earlier file can survive
    // into the new one.
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive) throw std::runtime_error("cannot create zip");
    // libzip reads the buffers at close time, so they are kept until then.
    std::vector<QByteArray> kept;
    // Reserved up front so that pushing parts never reallocates the vector while libzip still
    // holds pointers into its elements.
    kept.reserve(parts.size());
    for (const auto& [name, data] : parts) {
        kept.push_back(data);
        zip_source_t* source = zip_source_buffer(archive, kept.back().constData(), kept.back().size(), 0);
        // The last argument of zip_source_buffer is 0, so libzip does not free the buffer, which
        // stays owned by kept. ZIP_FL_OVERWRITE lets a later part with the same name replace an
        // earlier one.
        if (!source || zip_file_add(archive, name.toUtf8().constData(), source, ZIP_FL_OVERWRITE) < 0)
            throw std::runtime_error("cannot add zip part");
    }
    if (zip_close(archive) < 0) throw std::runtime_error("cannot write zip");
}

void write_xlsx(const QString& path, const std::vector<XlsxSheet>& sheets, const QByteArray& shared_items,
                const QByteArray& styles) {
    const QByteArray main_ns = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    const QByteArray rel_ns = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    ZipParts parts;
    parts.emplace_back("_rels/.rels",
                       "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                       "<Relationship Id=\"rId1\" Type=\"" + rel_ns + "/officeDocument\" Target=\"xl/workbook.xml\"/>"
                       "</Relationships>");
    QByteArray workbook = "<workbook xmlns=\"" + main_ns + "\" xmlns:r=\"" + rel_ns + "\"><sheets>";
    QByteArray rels = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    for (size_t i = 0; i < sheets.size(); ++i) {
        // Parts are numbered backwards so that the workbook order, not the part names, decides.
        const QByteArray number = QByteArray::number(static_cast<int>(sheets.size() - i));
        const QByteArray id = "rIdS" + QByteArray::number(static_cast<int>(i));
        workbook += "<sheet name=\"" + sheets[i].name.toUtf8() + "\" sheetId=\"" + number + "\" r:id=\"" + id + "\"/>";
        rels += "<Relationship Id=\"" + id + "\" Type=\"" + rel_ns + "/worksheet\" Target=\"worksheets/sheet" + number +
                ".xml\"/>";
        parts.emplace_back("xl/worksheets/sheet" + number + ".xml",
                           "<worksheet xmlns=\"" + main_ns + "\">" + sheets[i].before_data + "<sheetData>" +
                               sheets[i].sheet_data + "</sheetData></worksheet>");
    }
    workbook += "</sheets></workbook>";
    // Shared strings and styles get a part and a relationship only when given. The styles target
    // is an absolute package path, so readers must resolve both forms.
    if (!shared_items.isEmpty()) {
        rels += "<Relationship Id=\"rIdStr\" Type=\"" + rel_ns + "/sharedStrings\" Target=\"sharedStrings.xml\"/>";
        parts.emplace_back("xl/sharedStrings.xml", "<sst xmlns=\"" + main_ns + "\">" + shared_items + "</sst>");
    }
    if (!styles.isEmpty()) {
        rels += "<Relationship Id=\"rIdSty\" Type=\"" + rel_ns + "/styles\" Target=\"/xl/styles.xml\"/>";
        parts.emplace_back("xl/styles.xml", "<styleSheet xmlns=\"" + main_ns + "\">" + styles + "</styleSheet>");
    }
    rels += "</Relationships>";
    // The workbook and its relationships are added last, after every sheet and optional part has
    // been registered.
    parts.emplace_back("xl/workbook.xml", workbook);
    parts.emplace_back("xl/_rels/workbook.xml.rels", rels);
    write_zip(path, parts);
}

void write_docx(const QString& path, const QByteArray& body) {
    // Declares both the w and mc prefixes, so bodies may use mc:AlternateContent as the text box
    // test does.
    write_zip(path, {{"word/document.xml",
                      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                      "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
                      "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\">"
                      "<w:body>" + body + "</w:body></w:document>"}});
}

}  // namespace korval::test
