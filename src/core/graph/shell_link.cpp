/*
 * Parses a shortcut's bytes through Reader, which keeps a read position and checks ranges before
 * reading. read_shell_link checks the header size and class identifier, reads the flags, skips the
 * ID list, and takes the local path from the link information through local_path_of. It then reads
 * the counted strings in the fixed order the flags announce. shell_link_target turns the parsed
 * fields into one path, preferring the relative path (joined with the working directory or the
 * link's folder) over the local path.
 */
#include "graph/shell_link.h"

#include <QDir>
#include <QRegularExpression>

#include <cstdint>
#include <string>

namespace korval {

namespace {

// The first u32 of the file must equal this value, and the optional sections start this many bytes
// in.
constexpr std::uint32_t HEADER_SIZE = 0x4C;
// {00021401-0000-0000-C000-000000000046} as stored (little-endian fields).
constexpr unsigned char LINK_CLSID[16] = {0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                          0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};

// Bits of the header's flags word at offset 20; a set bit means the matching section or string is
// present, and the string bits are read in the order listed here.
enum LinkFlags : std::uint32_t {
    HAS_LINK_TARGET_ID_LIST = 0x1,
    HAS_LINK_INFO = 0x2,
    HAS_NAME = 0x4,
    HAS_RELATIVE_PATH = 0x8,
    HAS_WORKING_DIR = 0x10,
    HAS_ARGUMENTS = 0x20,
    HAS_ICON_LOCATION = 0x40,
    IS_UNICODE = 0x80,
    FORCE_NO_LINK_INFO = 0x100,
};

// Bit of the link information's own flags; without it local_path_of returns no path.
constexpr std::uint32_t VOLUME_ID_AND_LOCAL_BASE_PATH = 0x1;

// A little-endian view of borrowed bytes with a cursor: the *_at reads take a position and leave
// the cursor alone, while u16, skip and counted_string read at the cursor and advance it. It holds
// a reference, so the QByteArray must outlive it.
class Reader {
public:
    explicit Reader(const QByteArray& bytes) : m_bytes(bytes) {}

    std::size_t size() const { return static_cast<std::size_t>(m_bytes.size()); }
    std::size_t offset() const { return m_offset; }

    // Throws unless [at, at + count) lies inside the buffer; comparing count with size() - at,
    // after at <= size(), avoids the overflow at + count could hit. Example: size 10, at 8, count
    // 4 fails because 4 > 2.
    void need(std::size_t at, std::size_t count, const char* what) const {
        if (at > size() || count > size() - at) throw ShellLinkError(std::string("truncated ") + what);
    }
    // Unchecked: u16_at and u32_at call need() first, and the other callers bound the range
    // themselves.
    std::uint8_t byte_at(std::size_t at) const { return static_cast<std::uint8_t>(m_bytes[static_cast<int>(at)]); }
    std::uint16_t u16_at(std::size_t at, const char* what) const {
        need(at, 2, what);
        // Least significant byte first: the bytes 0x34 0x12 give 0x1234.
        return static_cast<std::uint16_t>(byte_at(at) | (byte_at(at + 1) << 8));
    }
    std::uint32_t u32_at(std::size_t at, const char* what) const {
        need(at, 4, what);
        return static_cast<std::uint32_t>(byte_at(at)) | (static_cast<std::uint32_t>(byte_at(at + 1)) << 8) |
               (static_cast<std::uint32_t>(byte_at(at + 2)) << 16) | (static_cast<std::uint32_t>(byte_at(at + 3)) << 24);
    }
    std::uint16_t u16(const char* what) {
        const std::uint16_t value = u16_at(m_offset, what);
        m_offset += 2;
        return value;
    }
    void skip(std::size_t count, const char* what) {
        need(m_offset, count, what);
        m_offset += count;
    }
    // A zero-terminated single-byte string starting at `at`, within [at, end).
    QString ansi_at(std::size_t at, std::size_t end, const char* what) const {
        // The start must lie inside [at, end) and end may not pass the buffer; the scan then stops
        // at the zero byte or at end.
        if (at >= end || end > size()) throw ShellLinkError(std::string("bad offset of ") + what);
        std::size_t stop = at;
        while (stop < end && byte_at(stop) != 0) ++stop;
        // Reaching end without a zero byte means the string runs past its section, so it is
        // rejected rather than cut short.
        if (stop == end) throw ShellLinkError(std::string("unterminated ") + what);
        // Decoded in the local 8-bit code page, terminator excluded.
        return QString::fromLocal8Bit(m_bytes.constData() + at, static_cast<int>(stop - at));
    }
    // A counted string of the string data: UTF-16LE when the link is Unicode, single bytes otherwise.
    QString counted_string(bool unicode, const char* what) {
        // The count is in characters, so a Unicode string takes twice as many bytes: a count of 5
        // means 10 bytes.
        const std::size_t count = u16(what);
        const std::size_t bytes = unicode ? count * 2 : count;
        // The whole string is checked before any unit is read, so a truncated string fails without
        // partial text.
        need(m_offset, bytes, what);
        QString text;
        if (unicode) {
            text.resize(static_cast<int>(count));
            for (std::size_t i = 0; i < count; ++i)
                text[static_cast<int>(i)] = QChar(static_cast<char16_t>(u16_at(m_offset + 2 * i, what)));
        } else {
            text = QString::fromLocal8Bit(m_bytes.constData() + m_offset, static_cast<int>(count));
        }
        // Moves the cursor to where the next counted string starts.
        m_offset += bytes;
        return text;
    }
    // Sets the position without a check; the next read checks it.
    void seek(std::size_t at) { m_offset = at; }

private:
    // Borrowed, not owned.
    const QByteArray& m_bytes;
    std::size_t m_offset = 0;
};

// Reads the local path from the link information at `start`. read_shell_link has already checked
// that info_size bytes fit the buffer, and every string read here is bounded by start + info_size.
// The offsets stored at +16 and +24 are relative to start.
std::optional<QString> local_path_of(const Reader& reader, std::size_t start, std::uint32_t info_size) {
    const std::size_t end = start + info_size;
    const std::uint32_t header_size = reader.u32_at(start + 4, "link information");
    const std::uint32_t flags = reader.u32_at(start + 8, "link information");
    // Without this bit the section holds no local base path, so the link gets none.
    if (!(flags & VOLUME_ID_AND_LOCAL_BASE_PATH)) return std::nullopt;
    const std::uint32_t base_offset = reader.u32_at(start + 16, "link information");
    const std::uint32_t suffix_offset = reader.u32_at(start + 24, "link information");
    // Both offsets come from the file; ansi_at rejects one that falls outside the section.
    QString base = reader.ansi_at(start + base_offset, end, "local base path");
    QString suffix = reader.ansi_at(start + suffix_offset, end, "common path suffix");
    // Newer links also carry the two paths in UTF-16.
    if (header_size >= 0x24) {
        const auto wide_at = [&](std::size_t at, const char* what) {
            if (at >= end || end > reader.size()) throw ShellLinkError(std::string("bad offset of ") + what);
            QString text;
            for (std::size_t i = at; ; i += 2) {
                // The next unit needs two whole bytes before end, so an odd tail, or running out
                // without a zero unit, fails.
                if (i + 2 > end) throw ShellLinkError(std::string("unterminated ") + what);
                const std::uint16_t unit = reader.u16_at(i, what);
                if (unit == 0) break;
                text.push_back(QChar(static_cast<char16_t>(unit)));
            }
            return text;
        };
        const std::uint32_t wide_base = reader.u32_at(start + 28, "link information");
        const std::uint32_t wide_suffix = reader.u32_at(start + 32, "link information");
        // A zero offset means no wide copy, so the single-byte value is kept.
        if (wide_base) base = wide_at(start + wide_base, "local base path");
        if (wide_suffix) suffix = wide_at(start + wide_suffix, "common path suffix");
    }
    // Joins with exactly one backslash: base "C:\dir" and suffix "a.txt" give "C:\dir\a.txt". A
    // base already ending in a backslash, or an empty suffix, gets none added.
    if (!suffix.isEmpty() && !base.endsWith(QLatin1Char('\\'))) base += QLatin1Char('\\');
    return base + suffix;
}

// Takes the path by value and returns the changed copy.
QString forward_slashes(QString path) { return path.replace(QLatin1Char('\\'), QLatin1Char('/')); }

// True for a path starting with a separator, or with a drive letter followed by a separator such
// as "C:\x"; a drive-relative "C:x" does not count as absolute.
bool is_absolute_windows_path(const QString& path) {
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:[/\\\\]"));
    return path.startsWith(QLatin1Char('/')) || path.startsWith(QLatin1Char('\\')) || drive.match(path).hasMatch();
}

}  // namespace

ShellLink read_shell_link(const QByteArray& bytes) {
    Reader reader(bytes);
    // The size is checked first. Then the whole header must be present before the identifier bytes
    // are read without per-byte checks.
    if (reader.u32_at(0, "header") != HEADER_SIZE) throw ShellLinkError("not a shell link (header size)");
    reader.need(0, HEADER_SIZE, "header");
    for (int i = 0; i < 16; ++i)
        if (reader.byte_at(4 + static_cast<std::size_t>(i)) != LINK_CLSID[i])
            throw ShellLinkError("not a shell link (class identifier)");
    const std::uint32_t flags = reader.u32_at(20, "header");
    // The optional parts start right after the fixed header.
    reader.seek(HEADER_SIZE);

    if (flags & HAS_LINK_TARGET_ID_LIST) {
        // The ID list is a 16-bit size followed by that many bytes, which are skipped unparsed.
        const std::uint16_t id_list_size = reader.u16("target ID list");
        reader.skip(id_list_size, "target ID list");
    }

    ShellLink link;
    // With FORCE_NO_LINK_INFO set, the section is neither read nor skipped even when HAS_LINK_INFO
    // is set.
    if ((flags & HAS_LINK_INFO) && !(flags & FORCE_NO_LINK_INFO)) {
        const std::size_t start = reader.offset();
        const std::uint32_t info_size = reader.u32_at(start, "link information");
        // Below this size the fixed fields local_path_of reads, up to offset 24, would not fit.
        if (info_size < 0x1C) throw ShellLinkError("link information too small");
        reader.need(start, info_size, "link information");
        // local_path_of reads at fixed offsets from start. The cursor then moves past the whole
        // section by its declared size, not by what was parsed.
        link.local_path = local_path_of(reader, start, info_size);
        reader.skip(info_size, "link information");
    }

    // The strings must be read in this order, since each starts where the previous one ended. An
    // absent one stays nullopt.
    const bool unicode = flags & IS_UNICODE;
    if (flags & HAS_NAME) link.name = reader.counted_string(unicode, "name");
    if (flags & HAS_RELATIVE_PATH) link.relative_path = reader.counted_string(unicode, "relative path");
    if (flags & HAS_WORKING_DIR) link.working_dir = reader.counted_string(unicode, "working directory");
    if (flags & HAS_ARGUMENTS) link.arguments = reader.counted_string(unicode, "arguments");
    if (flags & HAS_ICON_LOCATION) link.icon_location = reader.counted_string(unicode, "icon location");
    return link;
}

// Picks, in order: an absolute relative path on its own, then a relative path joined to the
// working directory (or to link_folder when that is empty), then the local path. Example: working
// "C:\w" and relative "..\x\y.exe" give "C:/w/../x/y.exe", which cleanPath makes "C:/x/y.exe".
QString shell_link_target(const ShellLink& link, const QString& link_folder) {
    const QString relative = link.relative_path.value_or(QString());
    QString working = link.working_dir.value_or(QString());
    if (working.isEmpty()) working = link_folder;
    // With neither a working directory nor a link folder, a relative path is used as it stands.
    if (!relative.isEmpty() && (working.isEmpty() || is_absolute_windows_path(relative)))
        return QDir::cleanPath(forward_slashes(relative));
    if (!relative.isEmpty()) return QDir::cleanPath(forward_slashes(working) + QLatin1Char('/') + forward_slashes(relative));
    // An empty local path counts as no target.
    if (link.local_path && !link.local_path->isEmpty()) return QDir::cleanPath(forward_slashes(*link.local_path));
    throw ShellLinkError("the link names no target");
}

}  // namespace korval
