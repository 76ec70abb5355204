#pragma once
// The default expressions as the settings file stores them (type -> sequence of expressions); the
// types without expressions are stored with empty sequences.

#include <nlohmann/json.hpp>

namespace korval {

const nlohmann::ordered_json& default_regular_expressions_json();

}  // namespace korval
