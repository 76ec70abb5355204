#pragma once
// Attribute values are JSON values that keep their types (1, 1.0, "1"); these read them as text or
// as numbers where a rule compares or computes.

#include "common/json_text.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <string>

namespace korval {

// json_text() and json_text_utf8(), the text of a value, live in common/json_text.h.

// A number, or a string that reads as one; anything else gives the fallback.
double json_number(const nlohmann::ordered_json& value, double fallback = 0.0);
// The number under `key` of an object (fallback when the key or the object is missing).
double json_number_at(const nlohmann::ordered_json& object, const char* key, double fallback = 0.0);

// The value under `key`, or null when the object does not hold it.
const nlohmann::ordered_json* json_find(const nlohmann::ordered_json& object, const std::string& key);
nlohmann::ordered_json* json_find(nlohmann::ordered_json& object, const std::string& key);

// A setting read as a truth value / a number, with a default when it is missing.
bool json_truth(const nlohmann::ordered_json& value, bool fallback = false);

inline std::string utf8(const QString& text) { return text.toStdString(); }
inline QString qtext(const std::string& text) { return QString::fromStdString(text); }

}  // namespace korval
