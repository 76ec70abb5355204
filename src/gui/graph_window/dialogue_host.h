#pragma once
// What a graph window asks of the main dialogue that created it: its menus open a new graph window,
// the settings, the extended processing window and the financial analysis through this interface.

#include <QString>

namespace korval {

class DialogueHost {
public:
    virtual ~DialogueHost() = default;
    virtual void draw_empty_graph() = 0;
    virtual void select_settings() = 0;
    virtual void show_dialogue_by_version(const QString& version) = 0;
    virtual void analyze_finance() = 0;
};

}  // namespace korval
