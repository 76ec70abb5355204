/*
 * Builds the JSON record of a document node from a file path. Shortcuts (.lnk) and symbolic links
 * are resolved first. Then the location, node type, name, extension, size and three timestamps are
 * written, and the caller's data is laid over them so its keys win. File times come from statx,
 * stat or QFileInfo, depending on the platform, and time_text turns them into local-time text. A
 * path that cannot be resolved gives an empty object.
 */
#include "graph/node_type_data_format.h"

#include "app_shell/logger.h"
#include "graph/graph_texts.h"
#include "graph/json_values.h"
#include "graph/shell_link.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#if defined(Q_OS_UNIX)
#include <fcntl.h>
#include <sys/stat.h>
#endif

namespace korval {

using nlohmann::ordered_json;
namespace keys = graph_keys;
namespace file = graph_file_keys;

namespace {

// Whole seconds since the epoch plus the microseconds within that second.
struct FileTime {
    qint64 seconds = 0;
    int microseconds = 0;
};

struct FileTimes {
    FileTime created;
    FileTime modified;
    FileTime accessed;
};

#if defined(Q_OS_UNIX)
FileTime from_parts(qint64 seconds, long nanoseconds) {
    // Rounded to the nearest microsecond, as a time kept in microseconds would read.
    qint64 micro = (static_cast<qint64>(nanoseconds) + 500) / 1000;
    // Rounding can reach a full second: 999999600 ns gives (999999600 + 500) / 1000 = 1000000,
    // which is carried as one more second and 0 µs.
    if (micro >= 1000000) {
        ++seconds;
        micro -= 1000000;
    }
    return {seconds, static_cast<int>(micro)};
}
#endif

FileTime from_datetime(const QDateTime& time) {
    const qint64 ms = time.toMSecsSinceEpoch();
    qint64 seconds = ms / 1000;
    qint64 rest = ms % 1000;
    // Integer % keeps the sign of the dividend, so a time before the epoch borrows a second: -1500
    // ms gives -1 s and -500 ms, which becomes -2 s and 500 ms.
    if (rest < 0) {
        rest += 1000;
        --seconds;
    }
    return {seconds, static_cast<int>(rest * 1000)};
}

// Creation time where the system keeps one, otherwise the last status change.
FileTimes file_times(const QString& path, const QFileInfo& info) {
#if defined(Q_OS_LINUX) && defined(STATX_BTIME)
    struct statx status {};
    if (statx(AT_FDCWD, QFile::encodeName(path).constData(), 0, STATX_BASIC_STATS | STATX_BTIME, &status) == 0) {
        const auto part = [](const struct statx_timestamp& t) { return from_parts(t.tv_sec, t.tv_nsec); };
        // The mask says whether the file system filled in a birth time; if it did not, the status
        // change time stands in.
        const bool born = status.stx_mask & STATX_BTIME;
        return {born ? part(status.stx_btime) : part(status.stx_ctime), part(status.stx_mtime), part(status.stx_atime)};
    }
#elif defined(Q_OS_UNIX)
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) == 0) {
#if defined(Q_OS_DARWIN)
        return {from_parts(status.st_birthtimespec.tv_sec, status.st_birthtimespec.tv_nsec),
                from_parts(status.st_mtimespec.tv_sec, status.st_mtimespec.tv_nsec),
                from_parts(status.st_atimespec.tv_sec, status.st_atimespec.tv_nsec)};
#else
        // Plain stat gives no birth time here, so the status change time stands in.
        return {from_parts(status.st_ctim.tv_sec, status.st_ctim.tv_nsec),
                from_parts(status.st_mtim.tv_sec, status.st_mtim.tv_nsec),
                from_parts(status.st_atim.tv_sec, status.st_atim.tv_nsec)};
#endif
    }
#endif
    // This is reached when the system call fails or on other platforms; Qt's times carry only
    // milliseconds.
    const QDateTime birth = info.birthTime();
    return {from_datetime(birth.isValid() ? birth : info.metadataChangeTime()), from_datetime(info.lastModified()),
            from_datetime(info.lastRead())};
}

// The extension from the last point of the file name, leading points not counting ("a.tar.gz" gives
// ".gz", ".profile" none).
std::pair<QString, QString> split_extension(const QString& file_name) {
    int leading = 0;
    while (leading < file_name.size() && file_name[leading] == QLatin1Char('.')) ++leading;
    const int point = file_name.lastIndexOf(QLatin1Char('.'));
    // point is -1 when there is no point at all, so this test covers that case too; "..x" keeps
    // its points as part of the name.
    if (point < leading) return {file_name, QString()};
    return {file_name.left(point), file_name.mid(point)};
}

void lay_over(ordered_json& record, const ordered_json& data) {
    if (!data.is_object()) return;
    // Data keys overwrite those already in the record; data that is not an object adds nothing.
    for (const auto& item : data.items()) record[item.key()] = item.value();
}

// Follows a chain of symbolic links; empty with the reason when it cannot.
QString resolve_symlink(const QString& path, QString& reason) {
    QString current = path;
    // The cap ends link cycles, which would otherwise be followed forever.
    for (int depth = 0; depth < 40; ++depth) {
        const QFileInfo info(current);
        if (!info.isSymbolicLink()) return current;
        // Qt gives the target as an absolute path, so relative links resolve against the link's
        // directory.
        const QString target = info.symLinkTarget();
        if (target.isEmpty()) {
            reason = QStringLiteral("the link target cannot be read");
            return {};
        }
        current = target;
    }
    reason = QStringLiteral("too many levels of symbolic links");
    return {};
}

}  // namespace

QString NodeTypeDataFormat::time_text(qint64 seconds, int microseconds) {
    QString text = QDateTime::fromSecsSinceEpoch(seconds, Qt::LocalTime).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // Microseconds appear only when nonzero, zero-padded to six digits: 5 gives ".000005".
    if (microseconds != 0) text += QStringLiteral(".%1").arg(microseconds, 6, 10, QLatin1Char('0'));
    return text;
}

ordered_json NodeTypeDataFormat::document_format(const QString& given_path, const ordered_json& data) {
    if (given_path.isEmpty()) {
        log().warning("No valid path provided.");
        // No location or file attributes are known, so the record is just the caller's data.
        ordered_json record = ordered_json::object();
        lay_over(record, data);
        return record;
    }
    QString path = given_path;
    // A .lnk that is itself a symbolic link is followed as a link instead of being parsed as a
    // shortcut.
    if (path.endsWith(QLatin1String(".lnk"), Qt::CaseInsensitive) && !QFileInfo(path).isSymbolicLink()) {
        try {
            QFile link(path);
            if (!link.open(QIODevice::ReadOnly)) throw ShellLinkError(utf8(link.errorString()));
            // Shortcuts are small; anything much larger is not one.
            const QByteArray bytes = link.read(1 << 20);
            const QString target = shell_link_target(read_shell_link(bytes), QFileInfo(path).absolutePath());
            log().debug(percent_format("Resolved .lnk file from %s to %s", {utf8(path), utf8(target)}));
            path = target;
        } catch (const std::exception& error) {
            log().error(percent_format("Failed to process .lnk file at path %s: %s", {utf8(path), error.what()}));
            // Any failure while reading or parsing drops the caller's data as well: the result is
            // an empty object.
            return ordered_json::object();
        }
    } else if (QFileInfo(path).isSymbolicLink()) {
        QString reason;
        const QString target = resolve_symlink(path, reason);
        if (target.isEmpty()) {
            log().error(percent_format("Failed to resolve symlink for path %s: %s", {utf8(path), utf8(reason)}));
            return ordered_json::object();
        }
        log().debug(percent_format("Resolved symlink from %s to %s", {utf8(path), utf8(target)}));
        path = target;
    }

    ordered_json record = ordered_json::object();
    record[keys::LOCATION] = utf8(path);
    record[keys::NODE_TYPE] = keys::DOCUMENT_TYPE;
    const QFileInfo info(path);
    // A missing path or a directory still gets its location and node type, plus the data.
    if (!info.exists() || !info.isFile()) {
        log().warning(percent_format("Path %s does not exist or is not a file.", {utf8(path)}));
        lay_over(record, data);
        return record;
    }
    const auto [stem, extension] = split_extension(info.fileName());
    record[file::FILE_NAME] = utf8(stem);
    record[file::FILE_TYPE] = utf8(extension);
    record[file::FILE_SIZE] = static_cast<std::int64_t>(info.size());
    const FileTimes times = file_times(path, info);
    record[file::CREATED] = utf8(time_text(times.created.seconds, times.created.microseconds));
    record[file::MODIFIED] = utf8(time_text(times.modified.seconds, times.modified.microseconds));
    record[file::ACCESSED] = utf8(time_text(times.accessed.seconds, times.accessed.microseconds));
    lay_over(record, data);
    return record;
}

}  // namespace korval
