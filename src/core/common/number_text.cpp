#include "common/number_text.h"

#include <charconv>
#include <cmath>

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
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, r.ptr);
}

}  // namespace korval
