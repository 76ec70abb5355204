#pragma once
// Attribute values are JSON values that keep their types (1, 1.0, "1"); this is the one way they
// read as text wherever text is needed (display, comparison, filling a template).

#include <QString>

#include <nlohmann/json.hpp>

#include <string>

namespace korval {

// Strings as they are, numbers in the shortest form ("12", "12.5"), null as "", true/false as
// "True"/"False", arrays and objects as compact JSON.
std::string json_text_utf8(const nlohmann::ordered_json& value);
QString json_text(const nlohmann::ordered_json& value);

}  // namespace korval
