#pragma once
// What happens before a search starts: the check that something was chosen, the pre-scan of a small
// all-objects folder, the offer to save all objects to a workbook instead of building tables, and the
// ".doc" question. The answers become the options of the run.

#include "app_shell/prompter.h"
#include "search/documents_matches_parser.h"

#include <optional>

namespace korval {

struct SearchChoice {
    std::optional<QString> documents_directory_path;
    std::optional<QString> target_document_path;
    std::optional<QString> all_objects_directory_path;
    std::optional<QString> visualization_data_path;
    QStringList isolated_documents;
    std::optional<bool> all_objects;  // absent: true exactly when an all-objects folder is chosen
    bool many_matches = false;        // true forces the save question
};

// The thresholds of the launch.
inline constexpr double PRESCAN_SIZE_MIB = 50;
inline constexpr int PRESCAN_OBJECTS = 1000;
inline constexpr int MANY_FILES = 100;

// Null when nothing was chosen (the user has been told). Otherwise the options for the run.
std::optional<ParserOptions> plan_search(const SearchChoice& choice, SearchSettings settings, Prompter& prompter);

}  // namespace korval
