#pragma once
// Menu entries that carry a stored template to the operation that runs it. An entry holds the
// template's typed view, the kind of source, the type of the node the menu was built for and whether
// answers make new nodes; the view's name, groups, note and icon read through.

#include "sources/api_params.h"
#include "sources/query_params.h"
#include "sources/script_params.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <string>
#include <vector>

namespace korval {

namespace menu_groups {
// Every entry is listed here as well as in its own groups.
inline constexpr const char* ALL = "Все функции";
// Marks an entry that is disabled on group nodes; never shown as a group.
inline constexpr const char* SINGLE = "Single";
// Also places the entry on the node card's tool bar.
inline constexpr const char* FAVOURITES = "Избранное";
}  // namespace menu_groups

// The groups an entry is listed under: "Все функции", then each of `groups` in order, leaving out
// empty names, "Single" and repeats.
std::vector<std::string> shown_menu_groups(const std::vector<std::string>& groups);
// False when the groups hold "Single".
bool enabled_on_group_nodes(const std::vector<std::string>& groups);
bool on_node_card_toolbar(const std::vector<std::string>& groups);
// A name that begins with "#" is never offered in a menu; scripts and checks still run it.
bool hidden_from_menus(const std::string& query_name);

// strategy(query_name, node names, query_type, create_nodes)
using QueryStrategy =
    std::function<void(const std::string& query_name, const QStringList& nodes, const std::string& query_type,
                       bool create_nodes)>;
// strategy(query_name, node names)
using ScriptStrategy = std::function<void(const std::string& query_name, const QStringList& nodes)>;

class Query {
public:
    virtual ~Query() = default;

    // The section or kind: "Postgres", "API", "App", "Mapper", "Сценарии", ...
    const std::string& query_type() const { return m_query_type; }
    const std::string& source_node_type() const { return m_source_node_type; }
    bool create_nodes() const { return m_create_nodes; }

    virtual const std::string& query_name() const = 0;
    virtual const std::vector<std::string>& groups() const = 0;
    virtual const std::string& note() const = 0;
    // Empty for entries without an icon.
    virtual const std::string& icon_path() const = 0;

    // Runs the entry on one node.
    virtual void operator()(const QString& node_name) const;

    std::vector<std::string> menu_groups() const { return shown_menu_groups(groups()); }
    bool enabled_on_group_nodes() const { return korval::enabled_on_group_nodes(groups()); }
    bool on_node_card_toolbar() const { return korval::on_node_card_toolbar(groups()); }
    bool hidden() const { return hidden_from_menus(query_name()); }

protected:
    Query(std::string query_type, std::string source_node_type, QueryStrategy strategy, bool create_nodes);

private:
    const std::string m_query_type;
    const std::string m_source_node_type;
    const QueryStrategy m_strategy;
    const bool m_create_nodes;
};

// An entry over the typed view `Params`.
template <typename Params>
class QueryOf : public Query {
public:
    QueryOf(Params params, std::string query_type, std::string source_node_type, QueryStrategy strategy,
            bool create_nodes = true)
        : Query(std::move(query_type), std::move(source_node_type), std::move(strategy), create_nodes),
          m_params(std::move(params)) {}
    // Builds the view from a stored record; throws SettingsValidationError when it does not fit.
    QueryOf(const std::string& query_name, const nlohmann::ordered_json& record, std::string query_type,
            std::string source_node_type, QueryStrategy strategy, bool create_nodes = true)
        : QueryOf(Params::from_record(RecordPlace{query_type, source_node_type, query_name}, record), query_type,
                  source_node_type, std::move(strategy), create_nodes) {}

    const Params& params() const { return m_params; }
    const std::string& query_name() const override { return m_params.query_name; }
    const std::vector<std::string>& groups() const override { return m_params.groups; }
    const std::string& note() const override { return m_params.note; }
    const std::string& icon_path() const override { return m_params.icon_path; }

private:
    const Params m_params;
};

class SQLQuery final : public QueryOf<SQLParams> {
public:
    using QueryOf::QueryOf;
};

class APIQuery final : public QueryOf<APIParams> {
public:
    using QueryOf::QueryOf;
};

class AppQuery final : public QueryOf<AppParams> {
public:
    using QueryOf::QueryOf;
};

class MapperQuery final : public Query {
public:
    MapperQuery(MapperParams params, std::string query_type, std::string source_node_type, QueryStrategy strategy,
                bool create_nodes = true);

    const MapperParams& params() const { return m_params; }
    const std::string& query_name() const override { return m_params.query_name; }
    const std::vector<std::string>& groups() const override { return m_params.groups; }
    const std::string& note() const override { return m_params.note; }
    // Mapper entries have no icon.
    const std::string& icon_path() const override;

private:
    const MapperParams m_params;
};

class ScriptQuery final : public Query {
public:
    ScriptQuery(ScriptParams params, std::string source_node_type, ScriptStrategy strategy);
    ScriptQuery(const std::string& query_name, const nlohmann::ordered_json& record, std::string source_node_type,
                ScriptStrategy strategy);

    const ScriptParams& params() const { return m_params; }
    const std::string& query_name() const override { return m_params.query_name; }
    const std::vector<std::string>& groups() const override { return m_params.groups; }
    const std::string& note() const override { return m_params.note; }
    const std::string& icon_path() const override { return m_params.icon_path; }

    // Runs strategy(query_name, [node name]).
    void operator()(const QString& node_name) const override;

private:
    const ScriptParams m_params;
    const ScriptStrategy m_script_strategy;
};

}  // namespace korval
