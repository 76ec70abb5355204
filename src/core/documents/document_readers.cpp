/*
 * Holds the table of document readers and the lookups that choose one for a file, by ending or by
 * the first SIGNATURE_BYTES bytes checked against each entry's signature. reader_for opens the
 * file and passes its head to reader_for_content. That function keeps the ending's reader when its
 * signature matches, else takes the first entry whose signature does, refined by look_inside for
 * shared containers. The read_* functions adapt each format's text routine to the TextReader
 * shape; all but read_workbook ignore for_context. Both lookups return the first match, so table
 * order matters.
 */
#include "documents/document_readers.h"

#include <algorithm>

#include <QFile>

#include "documents/document_error.h"
#include "documents/document_format.h"
#include "documents/document_text.h"
#include "documents/encodings.h"
#include "documents/ocr.h"
#include "documents/office/compound_file.h"
#include "documents/office/docx_text.h"
#include "documents/office/encrypted_package.h"
#include "documents/office/text_table.h"
#include "documents/office/word_binary.h"
#include "documents/office/workbook_text.h"
#include "documents/office/zip_archive.h"
#include "documents/pdf_text.h"
#include "documents/picture_formats.h"
#include "documents/rtf_text.h"

namespace korval {

namespace {

bool starts_with(const QByteArray& head, const char* signature, qsizetype size)
{
    // Compares exactly size bytes, embedded NULs included; a head shorter than the signature never
    // matches.
    return head.size() >= size && std::equal(signature, signature + size, head.constData());
}

bool compound_file_signature(const QByteArray& head)
{
    return starts_with(head, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
}

bool zip_signature(const QByteArray& head)
{
    return starts_with(head, "PK\x03\x04", 4);
}

// Excel 2 to 4 (and some exporters of later versions) write a bare record stream: a BOF record of a
// known version whose sheet type is one of BIFF's.
bool bare_biff_signature(const QByteArray& head)
{
    // Needs eight bytes: little-endian record id at 0–1, record length at 2–3, sheet type at 6–7.
    if (head.size() < 8)
        return false;
    const auto* p = reinterpret_cast<const unsigned char*>(head.constData());
    const unsigned id = p[0] | (p[1] << 8);
    const unsigned size = p[2] | (p[3] << 8);
    const unsigned type = p[6] | (p[7] << 8);
    const bool bof = id == 0x0009 || id == 0x0209 || id == 0x0409 || id == 0x0809;
    const bool sheet = type == 0x0005 || type == 0x0010 || type == 0x0020 || type == 0x0040 || type == 0x0100;
    // A record id alone would match too much arbitrary data, so length and sheet type must fit as
    // well.
    return bof && size >= 4 && size <= 20 && sheet;
}

bool xls_signature(const QByteArray& head)
{
    return compound_file_signature(head) || bare_biff_signature(head);
}

bool pdf_signature(const QByteArray& head)
{
    return starts_with(head, "%PDF-", 5);
}

bool rtf_signature(const QByteArray& head)
{
    return starts_with(head, "{\\rtf", 5);
}

bool bmp_signature(const QByteArray& head)
{
    // "BM" alone starts many texts: the header's reserved words are zero and its own size is a known one.
    if (!starts_with(head, "BM", 2) || head.size() < 18 || head.mid(6, 4) != QByteArray(4, '\0'))
        return false;
    // The header size is the little-endian 32-bit value at offset 14; casting the top byte keeps
    // the shift out of signed int.
    const auto* p = reinterpret_cast<const unsigned char*>(head.constData()) + 14;
    const unsigned header = p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<unsigned>(p[3]) << 24);
    return header == 12 || header == 40 || header == 52 || header == 56 || header == 64 || header == 108
        || header == 124;
}

bool picture_signature(const QByteArray& head)
{
    return starts_with(head, "\x89PNG\r\n\x1A\n", 8) || starts_with(head, "\xFF\xD8\xFF", 3)
        || starts_with(head, "II*\0", 4) || starts_with(head, "MM\0*", 4) || starts_with(head, "GIF87a", 6)
        || starts_with(head, "GIF89a", 6) || bmp_signature(head);
}

bool wordperfect_signature(const QByteArray& head)
{
    return starts_with(head, "\xFFWPC", 4);
}

QString read_txt(const QString& path, const TextOptions& options, bool)
{
    return decode_with_chain(read_whole_file(path), options).value_or(QString());
}

QString read_other_text(const QString& path, const TextOptions& options, bool)
{
    // Unlike read_txt, this goes through read_text_file, which throws when no encoding decodes the
    // bytes.
    return read_text_file(path, options);
}

QString read_rtf(const QString& path, const TextOptions& options, bool)
{
    const std::optional<QString> source = decode_with_chain(read_whole_file(path), options);
    // RTF that no encoding decodes gives empty text instead of an error.
    return source ? rtf_to_text(*source) : QString();
}

QString read_pdf(const QString& path, const TextOptions& options, bool)
{
    return pdf_text(path, options);
}

QString read_docx(const QString& path, const TextOptions&, bool)
{
    return docx_text(path);
}

QString read_doc(const QString& path, const TextOptions&, bool)
{
    // The binary is parsed in memory, not by the outside converters of doc_text.h.
    return word_binary_text(read_whole_file(path));
}

QString read_workbook(const QString& path, const TextOptions& options, bool for_context)
{
    return workbook_text(path, options, for_context);
}

QString read_picture(const QString& path, const TextOptions& options, bool)
{
    // With recognition off, no OCR is started; recognised text gets a trailing line feed.
    if (!options.recognize_images)
        return QString();
    return get_ocr(TypeOCR::TesseractOCR, options.ocr_language)->text_from_bytes(path) + QLatin1Char('\n');
}

const DocumentReader& reader_of(DocumentKind kind)
{
    for (const DocumentReader& reader : document_readers())
        if (reader.kind == kind)
            return reader;
    // Every kind asked for here is in the table, so reaching this is a programming error.
    throw std::logic_error("document kind without a reader");
}

// Formats that share a signature, told apart by what the file holds.
const DocumentReader& look_inside(const QString& path, const DocumentReader& first)
{
    try {
        // A Doc or Xls match means the same container kind; its streams decide which format it
        // holds.
        if (first.kind == DocumentKind::Doc || first.kind == DocumentKind::Xls) {
            const CompoundFile container(read_whole_file(path));
            if (container.has_stream(QStringLiteral("WordDocument")))
                return reader_of(DocumentKind::Doc);
            // A package encrypted with a password: the workbook reader opens those.
            if (holds_encrypted_package(container))
                return reader_of(format_of(path) == ".docx" ? DocumentKind::Docx : DocumentKind::Xlsx);
            // Any other compound file goes to the workbook reader, even one named ".doc".
            return reader_of(DocumentKind::Xls);
        }
        // From reader_for_content the first is Docx, listed before Xlsx; the archive's parts
        // decide.
        if (first.kind == DocumentKind::Docx || first.kind == DocumentKind::Xlsx) {
            const ZipArchive archive(path);
            if (archive.contains(QStringLiteral("word/document.xml")))
                return reader_of(DocumentKind::Docx);
            if (archive.contains(QStringLiteral("xl/workbook.xml")))
                return reader_of(DocumentKind::Xlsx);
        }
    } catch (const DocumentError&) {
        // A damaged container is the reader's to report.
    }
    // A zip with neither part, or a container that fails to open, keeps the first match.
    return first;
}

}  // namespace

const std::vector<DocumentReader>& document_readers()
{
    // Docx precedes Xlsx and Doc precedes Xls, so the shared signatures reach the earlier entry
    // first. Entries without a signature come last and are found only by ending or kind.
    static const std::vector<DocumentReader> readers = {
        {DocumentKind::Docx, "Word document (.docx)", {".docx"}, zip_signature, read_docx, true, true},
        {DocumentKind::Xlsx, "Excel workbook (.xlsx)", {".xlsx"}, zip_signature, read_workbook, true, true},
        {DocumentKind::Doc, "Word 97-2003 document", {".doc"}, compound_file_signature, read_doc, true, false},
        {DocumentKind::Xls, "Excel 97-2003 workbook", {".xls"}, xls_signature, read_workbook, true, true},
        {DocumentKind::Pdf, "PDF document", {".pdf"}, pdf_signature, read_pdf, true, false},
        {DocumentKind::Rtf, "RTF document", {".rtf"}, rtf_signature, read_rtf, true, false},
        {DocumentKind::Picture, "picture", picture_formats(), picture_signature, read_picture, true, true},
        {DocumentKind::Unsupported, "WordPerfect document", {}, wordperfect_signature, nullptr, true, true},
        // Reached by content alone, under another structured format's ending (see reader_for_content).
        {DocumentKind::Html, "web page", {}, nullptr, read_workbook, true, true},
        {DocumentKind::Txt, "text", {".txt"}, nullptr, read_txt, false, false},
        {DocumentKind::OtherText, "text", {}, nullptr, read_other_text, false, false},
    };
    return readers;
}

bool looks_like_text(const QByteArray& head)
{
    qsizetype controls = 0;
    for (const char c : head) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == 0)
            return false;
        if (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r' && byte != '\f' && byte != 0x1A)
            ++controls;
    }
    // An empty head passes; a 1000-byte head passes with 50 counted control bytes and fails with
    // 51.
    return controls * 20 <= head.size();
}

const DocumentReader& reader_for_ending(const QString& path)
{
    const QString ending = format_of(path);
    for (const DocumentReader& reader : document_readers())
        if (reader.endings.contains(ending))
            return reader;
    // An empty or unlisted ending falls through to OtherText.
    return reader_of(DocumentKind::OtherText);
}

const DocumentReader& reader_for_content(const QString& path, const QByteArray& head)
{
    const DocumentReader& by_ending = reader_for_ending(path);
    // A ".xls" compound file matches its own signature here and is returned without look_inside.
    if (by_ending.signature && by_ending.signature(head))
        return by_ending;
    // PDF readers accept the header anywhere in the first kilobyte; a file named so gets that much.
    if (by_ending.kind == DocumentKind::Pdf && head.left(SIGNATURE_BYTES).contains("%PDF-"))
        return by_ending;
    for (const DocumentReader& reader : document_readers())
        if (reader.signature && reader.signature(head))
            return look_inside(path, reader);
    // Text endings (".txt" and unknown ones) keep their text reader whatever the content is.
    if (!by_ending.structured)
        return by_ending;
    // Named like a format whose signature it lacks: text under a wrong name, or something unknown.
    static const DocumentReader unknown = {DocumentKind::Unsupported, "unrecognised content", {}, nullptr, nullptr,
                                           true, true};
    // HTML is tested before plain text, so a web page named ".xls" goes to the Html entry, read by
    // read_workbook.
    if (looks_like_html(head))
        return reader_of(DocumentKind::Html);
    // unknown has neither signature nor read, which text_by_format reports as unrecognised
    // content.
    return looks_like_text(head) ? reader_of(DocumentKind::OtherText) : unknown;
}

const DocumentReader& reader_for(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw DocumentError(QStringLiteral("cannot open %1: %2").arg(path, file.errorString()).toStdString());
    // A file shorter than SIGNATURE_BYTES gives a shorter head, and the signature checks test its
    // length.
    return reader_for_content(path, file.read(SIGNATURE_BYTES));
}

QByteArray read_whole_file(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw DocumentError(QStringLiteral("cannot open %1: %2").arg(path, file.errorString()).toStdString());
    return file.readAll();
}

}  // namespace korval
