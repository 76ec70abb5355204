#pragma once
// The headless search: `korval --batch ...` runs one search over a folder or files without any window
// and writes the result workbook. Progress and the summary go to standard error.

#include <QStringList>

#include <ostream>

namespace korval {

class UserSettings;

inline constexpr int BATCH_OK = 0;
inline constexpr int BATCH_FAILED = 1;
inline constexpr int BATCH_BAD_ARGUMENTS = 2;
// The workbook is written, but some documents, lists or folders could not be read (listed in the summary).
inline constexpr int BATCH_INCOMPLETE = 4;

// `arguments` are those after "--batch".
int run_batch(const QStringList& arguments, UserSettings& settings, std::ostream& err);

const char* batch_help_text();

}  // namespace korval
