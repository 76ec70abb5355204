#pragma once
// What the results window takes from the entry dialogue: the chosen paths, whether the personal
// lists are in use, the live settings and the answers given before the run.

#include "search/search_settings.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace korval {

struct ResultsInputs {
    explicit ResultsInputs(SearchSettings live_settings) : settings(live_settings) {}

    std::optional<QString> documents_directory_path;
    std::optional<QString> target_document_path;
    std::optional<QString> all_objects_directory_path;
    std::optional<QString> special_dictionaries_path;
    std::optional<QString> visualization_data_path;
    bool use_my_lists = false;
    QStringList isolated_documents;
    bool all_objects = false;
    std::optional<QString> save_file_path;
    bool with_contexts = false;
    bool convert_doc = false;
    // The dialogue's in-memory settings (the parser reads them live; the source sections are copied).
    SearchSettings settings;
    // Told when the lists folder is missing and cannot be created, so the dialogue unticks its box.
    std::function<void()> lists_switched_off;
    // Progress of the run (documents done, total, path); may be called from worker threads.
    std::function<void(int, int, const QString&)> search_progress;
};

}  // namespace korval
