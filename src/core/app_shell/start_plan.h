#pragma once
// What the main dialogue does with the start code and the paths of the command line (and with a
// drop on an entry window, which is the "PROCESS" start of what was dropped). Decided here, carried
// out by the dialogue.

#include "app_shell/start_codes.h"

#include <QStringList>

#include <optional>

namespace korval {

enum class StartAction {
    Nothing,         // only the windows of a normal start
    Search,          // `start_searching` with the dialogue's paths and `isolated_documents`
    DocumentsGraph,  // the waiting box, a new graph window, `add_documents(graph_paths)`
    EmptyGraph,      // one more empty graph window
    ExtractText,     // the text of each file beside it, then the end of the process
};

// The target-document button after a start that switches the lists off.
enum class TargetButtonRule { Unchanged, EnabledWhenListsSet, DisabledWhenListsSet };

struct StartPlan {
    StartAction action = StartAction::Nothing;
    std::optional<QString> documents_folder;  // set, with the chosen-path mark
    bool clear_documents_folder = false;      // cleared, mark removed
    bool disable_documents_button = false;
    std::optional<QString> all_objects_folder;
    bool lists_off = false;
    TargetButtonRule target_button = TargetButtonRule::Unchanged;
    QStringList isolated_documents;  // the files of a search started on files
    QStringList graph_paths;         // what a documents graph is given
    bool all_objects = false;        // the all-objects flag of a search on files
    bool check_sequence = false;     // contexts and the matches graph after the search
};

// `auto_graph`: the setting "Автоматический запуск схемы для Drag-and-drop документов".
StartPlan plan_start(const StartRequest& request, bool auto_graph);

}  // namespace korval
