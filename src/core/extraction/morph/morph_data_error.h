#pragma once
// A morphology dictionary that is missing or damaged: the name test of personal names cannot run
// without it, so the message names the file at fault.

#include <stdexcept>

namespace korval {

class MorphDataError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace korval
