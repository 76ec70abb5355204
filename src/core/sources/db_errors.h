#pragma once
// Failures of the database workers. A statement failure carries the engine's own text; a connection
// failure carries "Failed to open database: " and the worker's name, so the caller can report it
// without knowing the engine.

#include <stdexcept>
#include <string>

namespace korval {

class DbError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class DbConnectionError : public DbError {
public:
    using DbError::DbError;
};

// The engine's client library is not installed on this machine.
class DbModuleMissingError : public DbConnectionError {
public:
    using DbConnectionError::DbConnectionError;
};

}  // namespace korval
