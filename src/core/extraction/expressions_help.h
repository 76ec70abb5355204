#pragma once
// REGULAR_EXPRESSIONS_INFO: the help table of the type editor (symbol, description), in order.

#include <QString>

#include <utility>
#include <vector>

namespace korval {

// "&&" separates the expressions of one type when they are edited as one line.
inline constexpr const char* REGULAR_EXPRESSIONS_DELIMITER = "&&";

const std::vector<std::pair<QString, QString>>& regular_expressions_info();

}  // namespace korval
