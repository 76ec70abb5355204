#include "common/number_text.h"

#include <charconv>
#include <cmath>
#include <string>

namespace korval {

std::string number_to_text(double value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    if (value == 0) return "0";
    char buffer[64];
    // Whole numbers of ordinary size are written in plain digits, never in exponent form.
    if (std::trunc(value) == value && std::fabs(value) < 1e16) {
        const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 0);
        return std::string(buffer, r.ptr);
    }
    // The shortest digits that read back as the same number; written in exponent form only when
    // the decimal exponent is below -4 or from 16 up (0.0001 stays "0.0001", 0.00001 is "1e-05").
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    const std::string scientific(buffer, r.ptr);
    const int exponent = std::stoi(scientific.substr(scientific.find('e') + 1));
    if (exponent < -4 || exponent >= 16) return scientific;
    const auto f = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    return std::string(buffer, f.ptr);
}

}  // namespace korval
