#pragma once
// Numbers as text, one way everywhere: the shortest text that reads back as the same double,
// without a decimal part for whole numbers (12.0 -> "12", 12.5 -> "12.5", 1234567894 -> "1234567894").

#include <QString>

#include <string>

namespace korval {

std::string number_to_text(double value);
inline QString number_to_qtext(double value) { return QString::fromStdString(number_to_text(value)); }

}  // namespace korval
