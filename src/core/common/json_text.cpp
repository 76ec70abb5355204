/*
 * Turns a JSON value into text by its type: strings verbatim, null empty, booleans capitalised,
 * integers in decimal, doubles through number_to_text, anything else as compact JSON.
 */
#include "common/json_text.h"

#include "common/number_text.h"

namespace korval {

using nlohmann::ordered_json;

std::string json_text_utf8(const ordered_json& value) {
    switch (value.type()) {
    case ordered_json::value_t::string:
        return value.get_ref<const std::string&>();
    case ordered_json::value_t::null:
        return {};
    case ordered_json::value_t::boolean:
        return value.get<bool>() ? "True" : "False";
    case ordered_json::value_t::number_integer:
        return std::to_string(value.get<std::int64_t>());
    case ordered_json::value_t::number_unsigned:
        return std::to_string(value.get<std::uint64_t>());
    case ordered_json::value_t::number_float:
        return number_to_text(value.get<double>());
    default:
        return value.dump();
    }
}

// The UTF-8 bytes are decoded by fromStdString.
QString json_text(const ordered_json& value) { return QString::fromStdString(json_text_utf8(value)); }

}  // namespace korval
