#pragma once
// What happens before a search starts: the check that something was chosen, the pre-scan of a small
// all-objects folder, the offer to save all objects to a workbook instead of building tables, and the
// ".doc" question. The answers become the options of the run.

#include "app_shell/prompter.h"
#include "search/documents_matches_parser.h"

#include <functional>
#include <optional>

namespace korval {

struct SearchChoice {
    std::optional<QString> documents_directory_path{};
    std::optional<QString> target_document_path{};
    std::optional<QString> all_objects_directory_path{};
    std::optional<QString> visualization_data_path{};
    QStringList isolated_documents{};
    std::optional<bool> all_objects{};  // absent: true exactly when an all-objects folder is chosen
    bool many_matches = false;        // true forces the save question
};

// The thresholds of the launch.
inline constexpr double PRESCAN_SIZE_MIB = 50;
inline constexpr int PRESCAN_OBJECTS = 1000;
inline constexpr int MANY_FILES = 100;

// Runs long work of the launch (the pre-scan) with its control; false when the user stopped it.
// Absent: the work runs at once on the calling thread.
using LongWorkRunner = std::function<bool(RunControl&, const std::function<void()>&)>;

// Null when nothing was chosen, a chosen path does not exist or the user stopped the pre-scan (the
// user has been told). Otherwise the options for the run.
std::optional<ParserOptions> plan_search(const SearchChoice& choice, SearchSettings settings, Prompter& prompter,
                                         const LongWorkRunner& run_long = {});

// After a run: why it had no document to read (an empty folder, or nothing left of the files given);
// absent when it had documents or reopened a saved report.
std::optional<QString> no_documents_message(const ParserOptions& options, const DocumentsMatchesParser& parser);

// Folders, documents and lists of a run that could not be read, and special files passed over.
int skipped_objects(const DocumentsMatchesParser& parser);

}  // namespace korval
