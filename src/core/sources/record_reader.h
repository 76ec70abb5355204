#pragma once
// Reads the positional records of the settings file (a template is a JSON array of its fields) and
// refuses, with a message that names the section and the record, one whose length or element types
// do not match its kind. A wrong record is never dropped silently nor padded.

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace korval {

// Where a record lives: its section ("Postgres", "scripts", ...), object type (may be empty) and name.
struct RecordPlace {
    std::string section;
    std::string type;
    std::string name;

    // Section "Postgres", type "ФИО", record "Поиск"
    std::string describe() const;
};

class RecordReader {
public:
    // Throws SettingsValidationError when the record is not an array of `size` elements.
    RecordReader(RecordPlace place, const nlohmann::ordered_json& record, std::size_t size);

    std::string text(std::size_t index, const char* field) const;
    std::vector<std::string> texts(std::size_t index, const char* field) const;
    const nlohmann::ordered_json& mapping(std::size_t index, const char* field) const;

    [[noreturn]] void fail(const std::string& what) const;
    [[noreturn]] void wrong(std::size_t index, const char* field, const char* kind) const;
    const RecordPlace& place() const { return m_place; }

private:
    RecordPlace m_place;
    const nlohmann::ordered_json& m_record;
};

// A sequence of text, or nothing when the value is not one.
bool read_texts(const nlohmann::ordered_json& value, std::vector<std::string>& out);

}  // namespace korval
