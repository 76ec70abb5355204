#pragma once
// Reading and writing the JSON files the user owns (the settings file above all): read as UTF-8 with
// undecodable bytes skipped, written whole to a temporary file and renamed over the old one.

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace korval {

class SettingsFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The bytes with every sequence that is not valid UTF-8 left out.
std::string drop_invalid_utf8(std::string_view bytes);

enum class JsonFileStatus { Ok, Missing, Unreadable, Invalid };

struct JsonFileContent {
    JsonFileStatus status = JsonFileStatus::Missing;
    nlohmann::ordered_json document;  // set when status is Ok
    std::string error;                // why the file is Invalid
};

// Reads and parses the file; Invalid also when the text is JSON but not an object.
JsonFileContent read_json_object_file(const QString& path);

// The settings-file form: indented, UTF-8, non-ASCII characters unescaped.
std::string settings_json_text(const nlohmann::ordered_json& document);

// Replaces the file atomically (QSaveFile); throws SettingsFileError on failure.
void write_file_atomically(const QString& path, std::string_view bytes);
void write_settings_file(const QString& path, const nlohmann::ordered_json& document);

// Leaves the file readable and writable by its owner only (copies that may hold what the user typed).
void restrict_to_owner(const QString& path);

// Copies a file that cannot be parsed beside itself as "<name>.broken-<yyyyMMdd-HHmmss>" before
// anything replaces it. The copy's path, or nothing when the copy failed.
std::optional<QString> copy_broken_file_aside(const QString& path);

// Rewrites one entry of the settings file: reads it, sets the entry at `key_path` (section, field, …;
// missing intermediate mappings are created) to `data` and writes it back. Does not encrypt: only for
// fields that hold no secret. Returns false, leaving the file alone, when it is missing or does not
// parse, or when the path crosses a value that is not a mapping. Write failures throw.
bool update_settings(const QString& settings_path, const std::vector<std::string>& key_path,
                     const nlohmann::ordered_json& data);

}  // namespace korval
