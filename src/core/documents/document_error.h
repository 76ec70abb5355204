#pragma once
// A document that cannot be read: a damaged or foreign file, an archive part that is missing or
// too large. Readers throw it; the text dispatcher logs it and carries on with empty text.

#include <stdexcept>
#include <string>

namespace korval {

class DocumentError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace korval
