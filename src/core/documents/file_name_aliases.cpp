/*
 * Gives files whose native names are not valid text a path Qt can open, while messages keep
 * showing the real name. path_argument is the entry point: a name that survives Qt's decode and
 * encode round trip is used as it is; otherwise, outside Windows, an existing path is made
 * absolute and readable_alias places a symbolic link to it in a numbered subfolder of one
 * temporary folder. A process-wide Aliases record, guarded by its mutex, maps each link to its
 * shown name and each native path to its link, so a file gets one link; shown_path maps a link
 * back for display. The temporary folder is made on first need.
 */
#include "documents/file_name_aliases.h"

#include "app_shell/logger.h"
#include "app_shell/start_paths.h"
#include "common/path_text.h"
#include "documents/document_format.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include <atomic>
#include <memory>
#include <mutex>
#include <system_error>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace korval {

namespace {

// A real name longer than this many encoded bytes is not used as the link's name.
constexpr int NAME_MAX_BYTES = 255;

// The length of the valid UTF-8 sequence at `at`, 0 when the byte there starts none.
int utf8_sequence(const QByteArray& bytes, int at) {
    const auto byte = static_cast<unsigned char>(bytes[at]);
    // Only the lead's bit pattern is read here: 0xxxxxxx one byte, 110xxxxx two, 1110xxxx three,
    // 11110xxx four; anything else, continuation bytes included, starts no sequence.
    const int length = byte < 0x80 ? 1 : (byte & 0xE0) == 0xC0 ? 2 : (byte & 0xF0) == 0xE0 ? 3 : (byte & 0xF8) == 0xF0 ? 4 : 0;
    // A single ASCII byte is accepted at once; a longer sequence running past the end is rejected.
    if (length <= 1 || at + length > bytes.size()) return length == 1 ? 1 : 0;
    // Qt refuses over-long forms, surrogates and code points above U+10FFFF: they do not come back.
    const QByteArray sequence = bytes.mid(at, length);
    // The round trip also checks the continuation bytes, since an invalid sequence decodes to
    // replacement characters that encode to other bytes.
    return QString::fromUtf8(sequence).toUtf8() == sequence ? length : 0;
}

struct Aliases {
    std::mutex mutex;
    std::unique_ptr<QTemporaryDir> folder;
    QHash<QString, QString> shown;      // alias path -> real path, shown form
    QHash<QByteArray, QString> made;    // real path -> its alias: one per file
    // Last number handed out; each link gets its own numbered subfolder, so two files of the same
    // name never collide.
    int count = 0;
};

Aliases& aliases() {
    static Aliases instance;
    return instance;
}

// Lets shown_path skip the mutex until a first link exists; set only after both maps hold that
// link.
std::atomic<bool> g_any_alias{false};

}  // namespace

QString shown_name(const QByteArray& bytes) {
    QString out;
    for (int at = 0; at < bytes.size();) {
        const int length = utf8_sequence(bytes, at);
        if (length > 0) {
            out += QString::fromUtf8(bytes.constData() + at, length);
            at += length;
        } else {
            // Example: a lone byte 0xE9 becomes "\xE9", and rightJustified pads 0x07 to "\x07".
            out += QLatin1String("\\x") +
                   QString::number(static_cast<unsigned char>(bytes[at]), 16).toUpper().rightJustified(2, QLatin1Char('0'));
            ++at;
        }
    }
    return out;
}

// Exact only when decoding and encoding again gives back every byte.
bool qt_can_name(const QByteArray& bytes) { return QFile::encodeName(QFile::decodeName(bytes)) == bytes; }

std::optional<QString> readable_alias(const QByteArray& native, const QString& shown, QString& error) {
#ifdef _WIN32
    (void)native;
    (void)shown;
    error = QStringLiteral("file names are always text here");
    return std::nullopt;
#else
    Aliases& state = aliases();
    std::lock_guard lock(state.mutex);
    // A file already linked gets its earlier link back, keeping the shown name it was first
    // registered with.
    if (const auto found = state.made.constFind(native); found != state.made.constEnd()) return *found;
    if (!state.folder) {
        // Falls back to the system temporary folder when the program has none configured.
        const QString temp = temp_path().isEmpty() ? QDir::tempPath() : temp_path();
        QDir().mkpath(temp);
        auto folder = std::make_unique<QTemporaryDir>(QDir(temp).filePath(QStringLiteral("names-XXXXXX")));
        if (!folder->isValid()) {
            error = QStringLiteral("cannot make a folder in ") + temp + QStringLiteral(": ") + folder->errorString();
            return std::nullopt;
        }
        state.folder = std::move(folder);
    }
    // The real name when it fits, so that every message about the file names it; otherwise a number,
    // keeping the ending by which the document's format is known.
    const QString number = QString::number(++state.count);
    const QString folder = state.folder->filePath(number);
    QString name = shown.mid(last_path_separator(shown) + 1);
    // An empty name, or one too long to be a file name, is replaced by the number followed by
    // format_of of the name.
    if (name.isEmpty() || QFile::encodeName(name).size() > NAME_MAX_BYTES) name = number + format_of(name);
    const QString alias = QDir(folder).filePath(name);
    // symlink stores the native bytes verbatim as the target, so the link resolves to the
    // undecodable name.
    if (!QDir().mkpath(folder) || ::symlink(native.constData(), QFile::encodeName(alias).constData()) != 0) {
        error = QStringLiteral("cannot make a link to the file in ") + folder + QStringLiteral(": ") +
                QString::fromStdString(std::system_category().message(errno));
        return std::nullopt;
    }
    state.shown.insert(alias, shown);
    state.made.insert(native, alias);
    g_any_alias = true;
    return alias;
#endif
}

QString shown_path(const QString& path) {
    // Before any link exists no path can be an alias, so the lock is skipped.
    if (!g_any_alias) return path;
    Aliases& state = aliases();
    std::lock_guard lock(state.mutex);
    return state.shown.value(path, path);
}

QString path_argument(const QByteArray& argument) {
    // Names Qt can represent take the plain path; links are made only for the rest.
    if (qt_can_name(argument)) return QFile::decodeName(argument);
    const QString shown = shown_name(argument);
#ifndef _WIN32
    struct stat status {};
    // lstat counts a symbolic link as existing even when its target is gone; a path that does not
    // exist comes back only in its shown form.
    if (::lstat(argument.constData(), &status) != 0) return shown;
    QByteArray absolute = argument;
    if (!absolute.startsWith('/')) {
        char folder[4096];
        if (!::getcwd(folder, sizeof folder)) return shown;
        // A relative name is joined to the working directory as bytes, since a relative link
        // target would resolve against the link's own folder.
        absolute = QByteArray(folder) + '/' + argument;
    }
    QString error;
    if (const auto alias = readable_alias(absolute, shown, error)) return *alias;
    // On failure the problem is logged and the shown form returned, so later opening fails under a
    // readable name.
    log().warning(("Cannot read " + shown + ": " + error).toStdString());
#endif
    return shown;
}

}  // namespace korval
