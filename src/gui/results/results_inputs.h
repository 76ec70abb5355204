#pragma once
// What the results window takes from the entry dialogue: the chosen paths, whether the personal
// lists are in use, the live settings and the answers given before the run.

#include "graph_window/graph_window_inputs.h"
#include "search/search_settings.h"

#include <QIcon>

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace korval {

class DocumentsMatchesParser;
class GraphVisualization;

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
    // Carries out the run of the prepared parser (absent: here, on the calling thread). May throw
    // RunCancelled when the user stopped it, or the run's failure.
    std::function<void(DocumentsMatchesParser&)> run_search;
    // The graph of the matches: inputs of a new graph window (the dialogue's live settings), and who
    // keeps the window once made. Absent: the results window's own settings, and it keeps the window.
    std::function<GraphWindowInputs()> make_graph_window;
    std::function<GraphVisualization*(std::unique_ptr<GraphVisualization>)> keep_graph_window;
    QIcon windows_icon;
};

}  // namespace korval
