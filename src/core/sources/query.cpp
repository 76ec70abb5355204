/*
 * Implements the menu-group rules and the run operators of menu entries. The group helpers only
 * scan an entry's group list: the shown list starts with the all-functions group, and the presence
 * of the Single or Favourites marker decides enabling on group nodes and tool bar placement. A
 * Query keeps a strategy callback and, when run on one node, hands it the entry's name, a one-item
 * node list, the kind and the create-nodes flag. A ScriptQuery gives the base an empty strategy
 * and runs its own two-argument strategy instead.
 */
#include "sources/query.h"

#include "sources/marks.h"
#include "sources/query_types.h"

#include <algorithm>

namespace korval {

std::vector<std::string> shown_menu_groups(const std::vector<std::string>& groups) {
    // Starting from ALL keeps the result non-empty with ALL first even for an empty list, and the
    // find below drops a repeated ALL; e.g. {"A", "Single", "", "A"} gives {ALL, "A"}.
    std::vector<std::string> shown{menu_groups::ALL};
    for (const std::string& group : groups) {
        if (group.empty() || group == menu_groups::SINGLE) continue;
        if (std::find(shown.begin(), shown.end(), group) == shown.end()) shown.push_back(group);
    }
    return shown;
}

bool enabled_on_group_nodes(const std::vector<std::string>& groups) {
    return std::find(groups.begin(), groups.end(), menu_groups::SINGLE) == groups.end();
}

bool on_node_card_toolbar(const std::vector<std::string>& groups) {
    return std::find(groups.begin(), groups.end(), menu_groups::FAVOURITES) != groups.end();
}

bool hidden_from_menus(const std::string& query_name) {
    // The emptiness test comes first because front() on an empty string is undefined.
    return !query_name.empty() && query_name.front() == SYMBOL_HIDE_FUNCTION_IN_MENU;
}

Query::Query(std::string query_type, std::string source_node_type, QueryStrategy strategy, bool create_nodes)
    : m_query_type(std::move(query_type)),
      m_source_node_type(std::move(source_node_type)),
      m_strategy(std::move(strategy)),
      m_create_nodes(create_nodes) {}

void Query::operator()(const QString& node_name) const {
    // An entry built without a strategy does nothing when run.
    if (m_strategy) m_strategy(query_name(), QStringList{node_name}, m_query_type, m_create_nodes);
}

MapperQuery::MapperQuery(MapperParams params, std::string query_type, std::string source_node_type,
                         QueryStrategy strategy, bool create_nodes)
    : Query(std::move(query_type), std::move(source_node_type), std::move(strategy), create_nodes),
      m_params(std::move(params)) {}

const std::string& MapperQuery::icon_path() const {
    // A function-local static gives a reference that stays valid after return; returning a
    // temporary would leave the caller a dangling reference.
    static const std::string none;
    return none;
}

ScriptQuery::ScriptQuery(ScriptParams params, std::string source_node_type, ScriptStrategy strategy)
    : Query(std::string(query_type_text(QueryTypes::SCRIPTS)), std::move(source_node_type), {}, true),
      m_params(std::move(params)),
      m_script_strategy(std::move(strategy)) {}

ScriptQuery::ScriptQuery(const std::string& query_name, const nlohmann::ordered_json& record,
                         std::string source_node_type, ScriptStrategy strategy)
    : ScriptQuery(ScriptParams::from_record(
                      RecordPlace{std::string(query_type_text(QueryTypes::SCRIPTS)), source_node_type, query_name},
                      record),
                  source_node_type, std::move(strategy)) {}

void ScriptQuery::operator()(const QString& node_name) const {
    if (m_script_strategy) m_script_strategy(query_name(), QStringList{node_name});
}

}  // namespace korval
