#pragma once
// Shared set-up of the document reader fuzz targets.

#include <QString>

#include <cstddef>
#include <cstdint>

namespace korval::fuzz {

// Quiets the program logger (the readers log every damaged file) and the picture library.
void quiet_logging();

// Writes the input to a scratch file with the given extension (readers that take a path choose
// their format from it) and returns its path; the same path is reused by every run.
QString input_file(const std::uint8_t* data, std::size_t size, const char* extension);

}  // namespace korval::fuzz
