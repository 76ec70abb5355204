#include "documents/text_export.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QSaveFile>

#include "app_shell/logger.h"
#include "app_shell/start_paths.h"
#include "documents/document_error.h"
#include "documents/document_text.h"
#include "documents/file_name_aliases.h"

namespace korval {

namespace {

constexpr int MAX_ALTERNATIVE_NAMES = 1000;

QString record_key(const QString& path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    QString key = canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
#ifdef _WIN32
    key = key.toLower();
#endif
    return key;
}

QString digest_of(const QByteArray& content)
{
    return QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex());
}

QString digest_of_file(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return QString();
    return QString::fromLatin1(hash.result().toHex());
}

QJsonArray read_entries(const QString& record_file)
{
    QFile file(record_file);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).array();  // a damaged record is an empty one
}

// A file name holds at most 255 bytes (ext4, NTFS counts 255 UTF-16 units: never fewer).
constexpr int NAME_LIMIT = 255;
// Put where the document's name was cut, so that the export's name says it is not the whole name.
const QString SHORTENED = QStringLiteral("…(сокращено)");

// The export's name from the document's part and the tail (".txt" or " (n).txt"): a name too long
// for the file system keeps the start of the document's name, cut at a character, and says so.
QString fitted_name(const QString& base, const QString& tail)
{
    if (QFile::encodeName(base + tail).size() <= NAME_LIMIT)
        return base + tail;
    QString cut = base;
    while (!cut.isEmpty() && QFile::encodeName(cut + SHORTENED + tail).size() > NAME_LIMIT)
        cut.chop(1);
    if (!cut.isEmpty() && QChar(cut.back()).isHighSurrogate())
        cut.chop(1);
    return cut + SHORTENED + tail;
}

// The n-th name tried for the export at `preferred`: "report.txt", then "report (n).txt".
QString candidate_name(const QString& preferred, int n)
{
    const QFileInfo info(preferred);
    const QString name = info.fileName();
    const QString base = name.left(name.size() - 4);  // without ".txt"
    const QString tail = n == 1 ? QStringLiteral(".txt") : QStringLiteral(" (%1).txt").arg(n);
    return info.dir().filePath(fitted_name(base, tail));
}

bool same_file(const QString& a, const QString& b)
{
    const QString canonical = QFileInfo(a).canonicalFilePath();
    return !canonical.isEmpty() && canonical == QFileInfo(b).canonicalFilePath();
}

void write_file(const QString& path, const QByteArray& content)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit())
        throw DocumentError(QStringLiteral("cannot write %1: %2").arg(path, file.errorString()).toStdString());
}

}  // namespace

TextExportRecord TextExportRecord::standard()
{
    const QString settings = settings_path();
    if (settings.isEmpty())
        return TextExportRecord(QString());
    return TextExportRecord(QFileInfo(settings).dir().filePath(QStringLiteral("text_exports.json")));
}

bool TextExportRecord::written_by_program(const QString& export_path) const
{
    if (m_file.isEmpty())
        return false;
    const QString key = record_key(export_path);
    QString recorded;
    for (const QJsonValue& entry : read_entries(m_file))
        if (entry.toObject().value(QLatin1String("path")).toString() == key)
            recorded = entry.toObject().value(QLatin1String("sha256")).toString();
    return !recorded.isEmpty() && recorded == digest_of_file(export_path);
}

void TextExportRecord::remember(const QString& export_path, const QByteArray& content) const
{
    if (m_file.isEmpty())
        return;
    QDir().mkpath(QFileInfo(m_file).absolutePath());
    // Exports from parallel runs of the program share the record.
    QLockFile lock(m_file + QLatin1String(".lock"));
    if (!lock.tryLock(10000)) {
        log().warning(percent_format("Text export record %s is locked", {m_file.toStdString()}));
        return;
    }
    const QString key = record_key(export_path);
    QJsonArray kept;
    for (const QJsonValue& entry : read_entries(m_file))
        if (entry.toObject().value(QLatin1String("path")).toString() != key)
            kept.append(entry);
    kept.append(QJsonObject{{QStringLiteral("path"), key}, {QStringLiteral("sha256"), digest_of(content)}});
    while (kept.size() > TEXT_EXPORT_RECORD_LIMIT)
        kept.removeFirst();
    try {
        write_file(m_file, QJsonDocument(kept).toJson(QJsonDocument::Compact));
    } catch (const std::exception& error) {
        log().warning(error.what());  // the export is written; only a later replacement is affected
    }
}

QString save_text_export(const QString& document_path, const QString& text, const TextExportRecord& record)
{
    // A document whose name is not text is read through an alias; its text goes beside the real
    // file, named by the shown name.
    const QString preferred = text_export_path(shown_path(document_path));
    const QByteArray content = text.toUtf8();
    for (int n = 1; n <= MAX_ALTERNATIVE_NAMES; ++n) {
        const QString target = candidate_name(preferred, n);
        if (same_file(target, document_path))
            continue;
        if (QFileInfo::exists(target) && !record.written_by_program(target))
            continue;
        write_file(target, content);
        record.remember(target, content);
        if (QFileInfo(target).fileName().contains(SHORTENED))
            log().info(percent_format("The name %s is too long for the file system: the text of %s is saved to %s",
                                      {QFileInfo(preferred).fileName().toStdString(), document_path.toStdString(),
                                       target.toStdString()}));
        else if (n > 1)
            log().info(percent_format("%s belongs to another file: the text of %s is saved to %s",
                                      {preferred.toStdString(), document_path.toStdString(), target.toStdString()}));
        return target;
    }
    throw DocumentError(QStringLiteral("no free name for the text of %1").arg(document_path).toStdString());
}

}  // namespace korval
