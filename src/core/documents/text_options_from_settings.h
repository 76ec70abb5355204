#pragma once
// The text options as the named settings give them.

#include "documents/text_options.h"

#include <nlohmann/json.hpp>

namespace korval {

TextOptions text_options_from_settings(const nlohmann::ordered_json& settings);

}  // namespace korval
