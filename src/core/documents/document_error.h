#pragma once
// A document that cannot be read: the message says which and why.

#include <stdexcept>

namespace korval {

class DocumentError : public std::runtime_error {
    using runtime_error::runtime_error;
};

}  // namespace korval
