/*
 * Reads and writes the JSON settings files. Reading drops bytes that are not valid UTF-8, parses
 * the rest and accepts only a top-level object; any other outcome is reported through
 * JsonFileStatus. Writing goes through QSaveFile, so the old file is replaced only after the whole
 * new text has been written. update_settings chains a read and a write to change a single entry.
 */
#include "app_shell/settings_file.h"

#include "common/json_document.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace korval {

using nlohmann::ordered_json;

std::string drop_invalid_utf8(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    std::size_t i = 0;
    // Each pass either copies a run of ASCII bytes or judges one multi-byte sequence. Lead bytes
    // C0, C1, F5–FF and stray continuation bytes get length 0, so they are dropped.
    while (i < bytes.size()) {
        // Runs of ASCII (most of a file whose other characters are \u escapes) are copied at once.
        std::size_t run = i;
        while (run < bytes.size() && static_cast<unsigned char>(bytes[run]) < 0x80) ++run;
        if (run > i) {
            text.append(bytes.substr(i, run - i));
            i = run;
            continue;
        }
        const auto lead = static_cast<unsigned char>(bytes[i]);
        std::size_t length = 0;
        std::uint32_t min = 0;
        if (lead < 0x80) length = 1;
        else if (lead >= 0xC2 && lead <= 0xDF) length = 2, min = 0x80;
        else if (lead >= 0xE0 && lead <= 0xEF) length = 3, min = 0x800;
        else if (lead >= 0xF0 && lead <= 0xF4) length = 4, min = 0x10000;
        bool valid = length > 0 && i + length <= bytes.size();
        // Keeps the payload bits of the lead byte: the mask is 0x1F for length 2, 0x0F for length
        // 3 and 0x07 for length 4. For C3 A9 the code is (0x03 << 6) | 0x29 = 0xE9, which is above
        // the minimum 0x80.
        std::uint32_t code = length == 1 ? lead : lead & (0xFF >> (length + 1));
        for (std::size_t k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xC0) != 0x80) valid = false;
            code = (code << 6) | (next & 0x3F);
        }
        // Refuses overlong forms, values past U+10FFFF and UTF-16 surrogates. E0 80 80 decodes to
        // 0, below its minimum 0x800, so only E0 is skipped; the two 80 bytes are then dropped one
        // by one.
        if (valid && length > 1 && (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))) valid = false;
        if (valid) {
            text.append(bytes.substr(i, length));
            i += length;
        } else {
            ++i;  // skip the offending byte and resynchronise on the next one
        }
    }
    return text;
}

JsonFileContent read_json_object_file(const QString& path) {
    JsonFileContent content;
    if (!QFileInfo::exists(path)) return content;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        content.status = JsonFileStatus::Unreadable;
        return content;
    }
    const QByteArray bytes = file.readAll();
    const std::string text = drop_invalid_utf8(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    // Linear in the number of keys (the history of objects may hold hundreds of thousands), and a
    // document nested too deep is refused before anything recursive sees it.
    auto document = parse_ordered_json(text, &content.error);
    if (document.is_discarded() || !document.is_object()) {
        // Covers text that parses to an array or a scalar, such as [1, 2], for which the parser
        // reports no error.
        if (content.error.empty()) content.error = "the file does not hold a JSON object";
        content.status = JsonFileStatus::Invalid;
        return content;
    }
    content.status = JsonFileStatus::Ok;
    content.document = std::move(document);
    return content;
}

std::string settings_json_text(const ordered_json& document) {
    // Uses an indent of four spaces and turns ensure_ascii off, so non-ASCII characters stay as
    // UTF-8. The ignore handler keeps an invalid UTF-8 string in the document from making dump
    // throw.
    return document.dump(4, ' ', false, ordered_json::error_handler_t::ignore);
}

void write_file_atomically(const QString& path, std::string_view bytes) {
    const QFileInfo info(path);
    QDir().mkpath(info.absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw SettingsFileError("Cannot write " + QDir::toNativeSeparators(path).toStdString() + ": " +
                                file.errorString().toStdString());
    // A short write is caught before commit. Throwing without committing leaves the old file in
    // place, because QSaveFile discards its temporary file when it is destroyed uncommitted.
    if (file.write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size()) ||
        !file.commit())
        throw SettingsFileError("Cannot write " + QDir::toNativeSeparators(path).toStdString() + ": " +
                                file.errorString().toStdString());
}

void write_settings_file(const QString& path, const ordered_json& document) {
    write_file_atomically(path, settings_json_text(document));
}

void restrict_to_owner(const QString& path) {
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

std::optional<QString> copy_broken_file_aside(const QString& path) {
    const QString stamp = QDateTime::currentDateTime().toString("yyyyMMdd-HHmmss");
    QString copy = path + ".broken-" + stamp;
    // Two broken copies made in the same second get -1, -2, … appended, because QFile::copy does
    // not overwrite an existing file.
    for (int n = 1; QFileInfo::exists(copy); ++n) copy = path + ".broken-" + stamp + "-" + QString::number(n);
    if (!QFile::copy(path, copy)) return std::nullopt;
    // A damaged file may still hold passwords typed into it by hand.
    restrict_to_owner(copy);
    return copy;
}

bool update_settings(const QString& settings_path, const std::vector<std::string>& key_path, const ordered_json& data) {
    if (key_path.empty()) return false;
    JsonFileContent content = read_json_object_file(settings_path);
    if (content.status != JsonFileStatus::Ok) return false;
    ordered_json* entry = &content.document;
    // The root is an object and each intermediate value is checked to be one, so operator[] here
    // always indexes an object. For {"a","b","c"}, a and b are walked (created as {} when absent
    // or null) and c is set.
    for (std::size_t i = 0; i + 1 < key_path.size(); ++i) {
        ordered_json& next = (*entry)[key_path[i]];
        if (next.is_null()) next = ordered_json::object();
        // A number or string in the way returns false before anything is written, so the file
        // stays as it was.
        if (!next.is_object()) return false;
        entry = &next;
    }
    (*entry)[key_path.back()] = data;
    write_settings_file(settings_path, content.document);
    return true;
}

}  // namespace korval
