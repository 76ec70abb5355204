#include "documents/document_text.h"

#include <algorithm>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include "app_shell/logger.h"
#include "documents/doc_text.h"
#include "documents/document_error.h"
#include "documents/document_format.h"
#include "documents/encodings.h"
#include "documents/office/docx_text.h"
#include "documents/office/workbook_text.h"
#include "documents/ocr.h"
#include "documents/pdf_text.h"
#include "documents/rtf_text.h"
#include "documents/text_export.h"

namespace korval {

namespace {

QByteArray read_all(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw DocumentError(QStringLiteral("cannot open %1: %2").arg(path, file.errorString()).toStdString());
    return file.readAll();
}

void log_text_error(const QString& path, const std::exception& error)
{
    log().error(percent_format("Error get document text %s: %s", {path.toStdString(), error.what()}));
    log().debug(percent_format("Error traceback: %s", {std::string(typeid(error).name()) + ": " + error.what()}));
}

// Formats whose failures end in empty text and a log record rather than an error for the run.
template <typename Read>
QString logged_on_failure(const QString& path, Read read)
{
    try {
        return read();
    } catch (const std::exception& error) {
        log_text_error(path, error);
        return QString();
    }
}

QString office_text(const QString& path, const QString& format, const TextOptions& options, bool for_context)
{
    if (format == QLatin1String(".docx"))
        return docx_text(path);
    return workbook_text(path, options, for_context);
}

bool is_picture(const QString& format)
{
    return format == QLatin1String(".png") || format == QLatin1String(".jpg") || format == QLatin1String(".tiff")
        || format == QLatin1String(".bmp");
}

QString text_by_format(const QString& path, const TextOptions& options, bool for_context)
{
    const QString format = format_of(path);
    if (format == QLatin1String(".docx") || format == QLatin1String(".xls") || format == QLatin1String(".xlsx"))
        return logged_on_failure(path, [&] { return office_text(path, format, options, for_context); });
    if (format == QLatin1String(".txt"))
        return decode_with_chain(read_all(path), options).value_or(QString());
    if (format == QLatin1String(".rtf")) {
        const std::optional<QString> source = decode_with_chain(read_all(path), options);
        return source ? rtf_to_text(*source) : QString();
    }
    if (format == QLatin1String(".pdf"))
        return pdf_text(path, options);
    if (format == QLatin1String(".doc"))
        return doc_text(path);
    if (is_picture(format)) {
        if (!options.recognize_images)
            return QString();
        return logged_on_failure(path, [&] { return get_ocr(TypeOCR::TesseractOCR, options.ocr_language)->text_from_bytes(path) + QLatin1Char('\n'); });
    }
    return read_text_file(path, options);  // ".csv" and every other extension
}

}  // namespace

bool reads_in_blocks(const QString& path, qint64 size)
{
    if (size >= CHUNK_SIZE)
        return true;
    static const QStringList structured = {".docx", ".xls", ".xlsx", ".rtf", ".pdf", ".doc",
                                           ".png", ".jpg", ".tiff", ".bmp"};
    return size >= TEXT_BLOCK_SIZE && !structured.contains(format_of(path));
}

QString read_text_file(const QString& path, const TextOptions& options)
{
    // Without an encoding that reads the first line the system's own is used.
    const QString encoding = encoding_detect(path, options).value_or(QStringLiteral("ANSI"));
    const QByteArray bytes = read_all(path);
    std::optional<QString> text = decode_strict(bytes, encoding);
    if (!text)
        text = decode_with_chain(bytes, options);
    if (!text)
        throw DocumentError(
            QStringLiteral("cannot decode %1 with the encoding %2").arg(path, encoding).toStdString());
    // Read as text: Windows and old Mac line ends become line feeds.
    if (text->contains(QLatin1Char('\r'))) {
        text->replace(QLatin1String("\r\n"), QLatin1String("\n"));
        text->replace(QLatin1Char('\r'), QLatin1Char('\n'));
    }
    return *text;
}

QString get_document_text(const QString& path, const TextOptions& options, bool for_context, bool with_save)
{
    const QString text = text_by_format(path, options, for_context) + QLatin1String("\n ");
    if (with_save)
        save_text_export(path, text, TextExportRecord::standard());
    return text;
}

void file_chunks_generator(const QString& path, const TextOptions& options,
                           const std::function<void(const QString& text)>& on_chunk, qint64 block_size)
{
    if (block_size <= 0)
        throw std::invalid_argument("file_chunks_generator: block size must be positive");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw DocumentError(QStringLiteral("cannot open %1: %2").arg(path, file.errorString()).toStdString());
    QByteArray buffer;
    qsizetype carried = 0;  // the tail of the previous block, kept at the buffer's start
    while (true) {
        QElapsedTimer timer;
        timer.start();
        const qint64 wanted = std::min<qint64>(block_size - carried, std::max<qint64>(file.size() - file.pos(), 0));
        buffer.resize(carried + wanted);
        const qint64 read = wanted > 0 ? file.read(buffer.data() + carried, wanted) : 0;
        if (read < 0)
            throw DocumentError(QStringLiteral("cannot read %1: %2").arg(path, file.errorString()).toStdString());
        const qsizetype filled = carried + read;
        if (filled == 0)
            break;
        const bool last = file.atEnd() || read < wanted;
        const qsizetype end = last ? filled : text_block_end(buffer.constData(), filled);
        const QString text =
            decode_with_chain(QByteArray::fromRawData(buffer.constData(), end), options).value_or(QString());
        carried = filled - end;
        // The bytes are let go before the text is handed on: the consumer's own work on a block of
        // hundreds of megabytes then does not come on top of them.
        buffer = buffer.mid(end, carried);
        log().info("- Have read chunk in " + QString::number(timer.elapsed() / 1000.0, 'f', 2).toStdString() + " s.");
        on_chunk(text);
        if (last)
            break;
    }
}

QString text_export_path(const QString& path)
{
    const QFileInfo info(path);
    const QString name = info.fileName();
    const QString format = format_of(name);
    QString export_name;
    if (format.isEmpty() || format == QLatin1String(".txt"))
        export_name = name + QLatin1String(".txt");
    else
        export_name = name.left(name.size() - format.size()) + QLatin1String(".txt");
    return info.dir().filePath(export_name);
}

QString recognize_text_from_file(const QString& path, const TextOptions& options)
{
    return get_document_text(path, options, false, true);
}

}  // namespace korval
