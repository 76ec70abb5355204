#pragma once
// A graph file or workbook that cannot be written; the message is for the user.

#include <stdexcept>

namespace korval {

class GraphFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace korval
