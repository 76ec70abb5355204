#pragma once
// The default regular expressions of the built-in object types (type → sequence of expressions).

#include <nlohmann/json.hpp>

namespace korval {

const nlohmann::ordered_json& default_regular_expressions();

}  // namespace korval
