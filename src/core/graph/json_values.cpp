/*
 * Reads typed JSON attribute values leniently: numbers, booleans and numeric strings become
 * doubles, any scalar becomes a truth value, and object lookups return a pointer or null instead
 * of throwing.
 */
#include "graph/json_values.h"

#include "common/number_text.h"

#include <cstdlib>

namespace korval {

using nlohmann::ordered_json;

double json_number(const ordered_json& value, double fallback) {
    if (value.is_number()) return value.get<double>();
    if (value.is_boolean()) return value.get<bool>() ? 1.0 : 0.0;
    if (value.is_string()) {
        bool ok = false;
        // The text is trimmed first, so " 2.5 " reads as 2.5; a string that does not parse drops
        // to the fallback.
        const double number = QString::fromStdString(value.get_ref<const std::string&>()).trimmed().toDouble(&ok);
        if (ok) return number;
    }
    return fallback;
}

double json_number_at(const ordered_json& object, const char* key, double fallback) {
    // A non-object or a missing key both yield null here, giving the fallback.
    const ordered_json* value = json_find(object, key);
    return value ? json_number(*value, fallback) : fallback;
}

const ordered_json* json_find(const ordered_json& object, const std::string& key) {
    if (!object.is_object()) return nullptr;
    const auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

ordered_json* json_find(ordered_json& object, const std::string& key) {
    if (!object.is_object()) return nullptr;
    const auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

bool json_truth(const ordered_json& value, bool fallback) {
    if (value.is_boolean()) return value.get<bool>();
    if (value.is_number()) return value.get<double>() != 0.0;
    // Any non-empty string is true, including "0" and "false".
    if (value.is_string()) return !value.get_ref<const std::string&>().empty();
    // Null, arrays and objects get the fallback.
    return fallback;
}

}  // namespace korval
