/*
 * Checks a positional record's shape once, at construction, then hands out its elements by index
 * with a type check, turning each mismatch into a SettingsValidationError prefixed with the
 * record's place. The reader keeps a reference to the record, so the record must outlive it.
 */
#include "sources/record_reader.h"

#include "app_shell/source_settings.h"

namespace korval {

std::string RecordPlace::describe() const {
    std::string text = "Section \"" + section + "\"";
    // An empty type is left out, which gives Section "scripts", record "x" for scripts and checks.
    if (!type.empty()) text += ", type \"" + type + "\"";
    return text + ", record \"" + name + "\"";
}

RecordReader::RecordReader(RecordPlace place, const nlohmann::ordered_json& record, std::size_t size)
    : m_place(std::move(place)), m_record(record) {
    if (!record.is_array()) fail("the record is not a sequence of " + std::to_string(size) + " elements");
    if (record.size() != size)
        fail("the record has " + std::to_string(record.size()) + " elements where " + std::to_string(size) +
             " are expected");
}

void RecordReader::fail(const std::string& what) const {
    throw SettingsValidationError(m_place.describe() + ": " + what);
}

void RecordReader::wrong(std::size_t index, const char* field, const char* kind) const {
    // Messages count from one: index 2 named "groups" gives "element 3 (groups) must be a sequence
    // of text".
    fail("element " + std::to_string(index + 1) + " (" + field + ") must be " + kind);
}

std::string RecordReader::text(std::size_t index, const char* field) const {
    // index must be below the size given to the constructor; the constructor's length check is
    // what keeps this lookup inside the array.
    const auto& value = m_record[index];
    if (!value.is_string()) wrong(index, field, "text");
    return value.get<std::string>();
}

std::vector<std::string> RecordReader::texts(std::size_t index, const char* field) const {
    std::vector<std::string> result;
    if (!read_texts(m_record[index], result)) wrong(index, field, "a sequence of text");
    return result;
}

const nlohmann::ordered_json& RecordReader::mapping(std::size_t index, const char* field) const {
    const auto& value = m_record[index];
    if (!value.is_object()) wrong(index, field, "a mapping");
    return value;
}

bool read_texts(const nlohmann::ordered_json& value, std::vector<std::string>& out) {
    if (!value.is_array()) return false;
    // On a non-text item, false is returned and out keeps the items read so far.
    out.clear();
    out.reserve(value.size());
    for (const auto& item : value) {
        if (!item.is_string()) return false;
        out.push_back(item.get<std::string>());
    }
    return true;
}

}  // namespace korval
