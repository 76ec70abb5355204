/*
 * Writes generated documents to disk: plain bytes, zip packages for the office formats, a PDF
 * built in memory, and RTF in Windows-1251. The office writers assemble their XML parts as
 * strings, escape paragraph and cell text, and hand the parts to zip_parts, while write_rtf ends
 * in write_file. A failure to open, add or write throws std::runtime_error.
 */
#include "generated_documents.h"

#include <QFile>
#include <QTextCodec>

#include <stdexcept>

#include <zip.h>

namespace korval::bench {

void write_file(const QString& path, const QByteArray& data)
{
    QFile file(path);
    // A failed write returns -1 and a short one returns fewer bytes, so both differ from the size
    // and throw.
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
        throw std::runtime_error("cannot write " + path.toStdString());
}

void zip_parts(const QString& path, const std::vector<std::pair<const char*, QByteArray>>& parts)
{
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        throw std::runtime_error("zip open");
    for (const auto& [name, data] : parts) {
        zip_source_t* source = zip_source_buffer(archive, data.constData(), static_cast<zip_uint64_t>(data.size()), 0);
        // With ZIP_FL_OVERWRITE, a second part of the same name replaces the first.
        if (!source || zip_file_add(archive, name, source, ZIP_FL_OVERWRITE) < 0)
            throw std::runtime_error("zip add");
    }
    if (zip_close(archive) < 0)  // the buffers are read here: `parts` outlives the call
        throw std::runtime_error("zip close");
}

namespace {

QByteArray escaped(const QString& text)
{
    return text.toHtmlEscaped().toUtf8();
}

}  // namespace

void write_docx(const QString& path, const QStringList& lines)
{
    QByteArray xml = "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>";
    for (const QString& line : lines)
        xml += "<w:p><w:r><w:t>" + escaped(line.trimmed()) + "</w:t></w:r></w:p>";
    zip_parts(path, {{"word/document.xml", xml + "</w:body></w:document>"}});
}

void write_xlsx(const QString& path, const QStringList& rows)
{
    const QByteArray ns = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
    const QByteArray rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    QByteArray sheet = "<worksheet xmlns=\"" + ns + "\"><sheetData>";
    for (int r = 0; r < rows.size(); ++r) {
        const QByteArray n = QByteArray::number(r + 1);
        sheet += "<row r=\"" + n + "\">";
        const QStringList cells = rows[r].trimmed().split(QLatin1Char(';'));
        // References use a single column letter, so only cells A to Z are written and any further
        // cells of a row are dropped.
        for (int c = 0; c < cells.size() && c < 26; ++c) {
            const QByteArray ref = QByteArray(1, static_cast<char>('A' + c)) + n;
            // Non-empty cells of fewer than 16 digit characters become numeric values:
            // "7712345678" is written as a value, while "+79161234567" holds a plus sign and stays
            // an inline string, as does an empty cell.
            bool digits = !cells[c].isEmpty() && cells[c].size() < 16;
            for (const QChar ch : cells[c])
                digits = digits && ch.isDigit();
            if (digits)
                sheet += "<c r=\"" + ref + "\"><v>" + cells[c].toLatin1() + "</v></c>";
            else
                sheet += "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t>" + escaped(cells[c]) + "</t></is></c>";
        }
        sheet += "</row>";
    }
    // The workbook names one sheet, linked through rId1 to sheet1.xml; with no shared strings
    // part, all text sits inline in the sheet.
    zip_parts(path, {{"xl/workbook.xml", "<workbook xmlns=\"" + ns + "\" xmlns:r=\"" + rel
                                             + "\"><sheets><sheet name=\"Лист1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
                     {"xl/_rels/workbook.xml.rels",
                      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                      "<Relationship Id=\"rId1\" Type=\"" + rel + "/worksheet\" Target=\"worksheets/sheet1.xml\"/>"
                      "</Relationships>"},
                     {"xl/worksheets/sheet1.xml", sheet + "</sheetData></worksheet>"}});
}

QByteArray make_pdf(const std::vector<QByteArray>& lines, int lines_per_page, int size)
{
    // Objects are numbered by index plus one: the catalog is 1, the page tree 2 (filled in after
    // the loop, once the pages are known) and the font 3; each page then adds a page object and
    // its content stream.
    std::vector<QByteArray> objects = {"<< /Type /Catalog /Pages 2 0 R >>", QByteArray(),
                                       "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"};
    QByteArray kids;
    int pages = 0;
    // The `pages == 0` test makes an empty list still produce one blank page; 80 lines at 40 per
    // page give objects 4 to 7 and kids "4 0 R 6 0 R ".
    for (std::size_t line = 0; line < lines.size() || pages == 0;) {
        QByteArray content = "BT /F1 " + QByteArray::number(size) + " Tf " + QByteArray::number(size + 2) + " TL 40 "
            + QByteArray::number(842 - 40) + " Td\n";
        for (int l = 0; l < lines_per_page && line < lines.size(); ++l, ++line) {
            QByteArray text = lines[line];
            // Backslashes are escaped first, so the backslashes added before parentheses are not
            // doubled.
            text.replace('\\', "\\\\").replace('(', "\\(").replace(')', "\\)");
            content += "(" + text + ") '\n";
        }
        content += "ET";
        const int page_object = static_cast<int>(objects.size()) + 1;
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 3 0 R >> >> "
                          "/Contents "
                          + QByteArray::number(page_object + 1) + " 0 R >>");
        objects.push_back("<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream");
        kids += QByteArray::number(page_object) + " 0 R ";
        ++pages;
    }
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pages) + " >>";
    QByteArray pdf = "%PDF-1.4\n";
    std::vector<int> offsets;
    for (size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(static_cast<int>(pdf.size()));
        pdf += QByteArray::number(static_cast<int>(i) + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const int xref = static_cast<int>(pdf.size());
    pdf += "xref\n0 " + QByteArray::number(static_cast<int>(objects.size()) + 1) + "\n0000000000 65535 f \n";
    for (int offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(static_cast<int>(objects.size()) + 1)
        + " /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

void write_rtf(const QString& path, const QStringList& lines)
{
    QTextCodec* cp1251 = QTextCodec::codecForName("windows-1251");
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1251{\\fonttbl{\\f0 Arial;}}\\f0 ";
    for (const QString& line : lines) {
        for (const char byte : cp1251->fromUnicode(line.trimmed())) {
            const auto b = static_cast<unsigned char>(byte);
            // Bytes from 0x80 up become hex escapes, always two digits in this range: the Cyrillic
            // letter А, byte 0xC0, is written as \'c0.
            if (b >= 0x80)
                rtf += "\\'" + QByteArray::number(b, 16);
            else if (b == '\\' || b == '{' || b == '}')
                rtf += QByteArray("\\") + byte;
            else
                rtf += byte;
        }
        rtf += "\\par\n";
    }
    write_file(path, rtf + "}");
}

}  // namespace korval::bench
