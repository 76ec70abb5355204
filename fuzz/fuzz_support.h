#pragma once
// Shared set-up of the document reader fuzz targets.

#include <QByteArray>
#include <QString>

#include <utility>
#include <vector>

#include <cstddef>
#include <cstdint>

namespace korval::fuzz {

// Quiets the program logger (the readers log every damaged file) and the picture library.
void quiet_logging();

// Writes the input to a scratch file with the given extension (readers that take a path choose
// their format from it) and returns its path; the same path is reused by every run.
QString input_file(const std::uint8_t* data, std::size_t size, const char* extension);

// Writes a ZIP package of the given parts, stored uncompressed, to the scratch file with the given
// extension: mutations then reach the XML instead of breaking the deflate stream or the checksum.
using ZipParts = std::vector<std::pair<const char*, QByteArray>>;
QString package_file(const ZipParts& parts, const char* extension);

// Both workbook readings of a workbook file (text in both forms, express reading); a damaged file may
// only give DocumentError or an empty result.
void read_workbook(const QString& path, std::size_t size);

}  // namespace korval::fuzz
