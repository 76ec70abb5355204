#pragma once
// A minimal Compound File (version 3, 512-byte sectors) holding a few streams in its root storage,
// for tests of the legacy Office readers. Streams are padded past the mini-stream cutoff, so only the
// FAT is used.

#include <QByteArray>
#include <QString>

#include <utility>
#include <vector>

namespace korval::test {

// At most three streams of together about 60 KB.
QByteArray compound_file_with(const std::vector<std::pair<QString, QByteArray>>& streams);

}  // namespace korval::test
