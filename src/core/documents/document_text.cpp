#include "documents/document_text.h"

#include <algorithm>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include "app_shell/logger.h"
#include "documents/document_error.h"
#include "documents/document_format.h"
#include "documents/document_readers.h"
#include "documents/encodings.h"
#include "documents/text_export.h"

namespace korval {

namespace {

void log_text_error(const QString& path, const std::exception& error)
{
    log().error(percent_format("Error get document text %s: %s", {path.toStdString(), error.what()}));
    log().debug(percent_format("Error traceback: %s", {std::string(typeid(error).name()) + ": " + error.what()}));
}

QString text_by_format(const QString& path, const TextOptions& options, bool for_context)
{
    const DocumentReader& reader = reader_for(path);
    if (!reader.read) {
        if (!reader.signature)  // named as a format whose content it does not have
            throw DocumentError(QStringLiteral("%1 is not a %2 file: its content is not recognised")
                                    .arg(path, format_of(path))
                                    .toStdString());
        throw DocumentError(QStringLiteral("%1 is a %2, a format the program does not read")
                                .arg(path, QString::fromUtf8(reader.name))
                                .toStdString());
    }
    if (reader.kind != reader_for_ending(path).kind)
        log().info(percent_format("Reading %s as %s, as its content shows", {path.toStdString(), reader.name}));
    return reader.read(path, options, for_context);
}

}  // namespace

bool reads_in_blocks(const QString& path, qint64 size)
{
    if (size >= CHUNK_SIZE)
        return true;
    if (size < TEXT_BLOCK_SIZE)
        return false;
    try {
        return !reader_for(path).structured;
    } catch (const DocumentError&) {
        return !reader_for_ending(path).structured;  // the reader will report what is wrong
    }
}

QString read_text_file(const QString& path, const TextOptions& options)
{
    // Without an encoding that reads the first line the system's own is used. Under detection the
    // whole file decides: a first line holds too few letters to tell one code page from another.
    const QString encoding = encoding_detect(path, options).value_or(QStringLiteral("ANSI"));
    const QByteArray bytes = read_whole_file(path);
    std::optional<QString> text = options.encoding == AUTO_ENCODING ? decode_with_chain(bytes, options)
                                                                    : decode_strict(bytes, encoding);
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

QString read_document_text(const QString& path, const TextOptions& options, bool for_context)
{
    return text_by_format(path, options, for_context);
}

QString get_document_text(const QString& path, const TextOptions& options, bool for_context, bool with_save)
{
    QString text;
    try {
        text = text_by_format(path, options, for_context);
    } catch (const std::exception& error) {
        // Office documents, pictures and files of no format read here give empty text; other
        // failures are the caller's.
        const DocumentReader* reader = nullptr;
        try {
            reader = &reader_for(path);
        } catch (const DocumentError&) {
        }
        const bool quiet = reader ? reader->failure_gives_empty_text : reader_for_ending(path).failure_gives_empty_text;
        if (!quiet)
            throw;
        log_text_error(path, error);
    }
    text += QLatin1String("\n ");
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
    // An export of a document that could not be read would pass for the text of an empty one.
    const QString text = read_document_text(path, options) + QLatin1String("\n ");
    save_text_export(path, text, TextExportRecord::standard());
    return text;
}

}  // namespace korval
