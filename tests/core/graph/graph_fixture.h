/*
 * Gives each graph test a fresh settings store and a recording host over its view, with helpers to
 * write settings, list nodes in graph order, add nodes and build group nodes. The store is
 * declared first, so it is built before the host takes its view, and settings written through
 * setting() land in that same store.
 */
#pragma once
// A graph over fresh default settings, hosted by the recording host.

#include "app_shell/settings_constants.h"
#include "graph/graph_texts.h"
#include "support/recording_graph_host.h"
#include "support/settings_store.h"

#include <QDir>

#include <gtest/gtest.h>

namespace korval::test {

using nlohmann::ordered_json;

class GraphTest : public ::testing::Test {
protected:
    SettingsStore store;
    RecordingGraphHost graph{store.view()};

    ordered_json& setting(const char* name) { return store.settings[name]; }

    QStringList node_order() const {
        QStringList names;
        for (const auto& [name, entry] : graph.graph().nodes()) names.push_back(name);
        return names;
    }

    // Meta with a type is set only when a type is given.
    ModifiedNode* add(const QString& name, ordered_json data = ordered_json::object(), const char* type = nullptr) {
        NodeInit init;
        init.data = std::move(data);
        if (type) init.meta = ordered_json{{"type", type}};
        return graph.add_node(name, std::move(init));
    }

    // A group node of `type` holding the given existing nodes, as the grouping code records them.
    ModifiedNode* make_group(const QString& name, const QStringList& members, const char* type = "ИНН ЮЛ") {
        NodeInit init;
        init.meta = ordered_json{{"type", type}, {"grouped", true}};
        ModifiedNode* group = graph.add_node(name, std::move(init));
        for (const QString& member : members) {
            // Each member's neighbours are read and stored with it while it is still a plain node,
            // before it is flagged as a member and hidden.
            graph.add_group_member(name, member, graph.get_node_neighbors(member));
            graph.get_node(member)->set_in_group(true);
            graph.hide_node(member);
        }
        return group;
    }

    static std::string text(const ordered_json& value) { return value.is_string() ? value.get<std::string>() : value.dump(); }
};

}  // namespace korval::test
