#pragma once
// Node pictures delivered as bytes (a source's "ICON"): written as a PNG file so that every host can
// draw them from a path.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace korval {

// Writes the picture as PNG under `path` (PNG bytes as they are, other formats decoded and encoded
// again). Absent, with the reason logged, when the bytes are no picture or the file cannot be written.
std::optional<QString> write_png_picture(const QByteArray& bytes, const QString& path);

// A node's picture given as bytes, written into the temporary folder as "img<index>.png".
std::optional<QString> write_node_picture(const std::vector<std::uint8_t>& bytes, int index);

}  // namespace korval
