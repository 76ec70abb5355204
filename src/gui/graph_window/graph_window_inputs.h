#pragma once
// What a new graph window is made from: the live settings it shares with the main dialogue, an
// optional start graph of documents and objects (from the results window), document paths and
// contexts for that start graph, the titles and the creator.

#include "common/ordered_map.h"
#include "graph/graph_settings.h"
#include "search/contexts.h"
#include "search/matches_graph.h"
#include "search/search_settings.h"

#include <QIcon>
#include <QString>

#include <optional>

namespace korval {

class DialogueHost;
class UserSettings;

struct GraphWindowInputs {
    GraphWindowInputs(GraphSettings graph_settings, SearchSettings parser_settings)
        : settings(graph_settings), search_settings(parser_settings) {}

    GraphSettings settings;
    // Settings of the window's own document parser (documents dropped on or added to the graph).
    SearchSettings search_settings;
    MatchesGraph start_graph;
    // Document name -> path, for the start graph's documents.
    OrderedMap<QString, QString> files_paths;
    std::optional<ContextsTable> contexts_table;
    QString root_window_title = QStringLiteral("Корвал");
    QString visualization_window_title = QStringLiteral("Схема");
    QIcon windows_icon;
    DialogueHost* dialogue = nullptr;  // may be absent (tests, tools)
    // The folder of the personal lists (offered under "Списки"); absent: no lists.
    std::optional<QString> special_dictionaries_path;
    // Check name → check, as in the settings; absent: no checks.
    const nlohmann::ordered_json* checks = nullptr;
    // The settings the local database check writes the paths it chooses into; its program folder
    // holds the database folder "БД". Absent: no check (tests, tools).
    UserSettings* user_settings = nullptr;
};

}  // namespace korval
