#pragma once
// Queries from the graph, owned by the graph model and working through its public operations: the
// node's menu (attributes, type, documents, the templates and scripts of its type), the run of a
// template for chosen nodes on a worker over copies of their data, and the answers applied back on
// the interface thread as nodes, links or attributes.

#include "common/position.h"
#include "menu/context_menu.h"
#include "sources/query.h"
#include "sources/query_executor.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace korval {

class RunControl;

class GraphData;
class SecretStore;

using ExecutorFactory = std::function<std::unique_ptr<AbstractQueryExecutor>(
    const std::string& kind, const nlohmann::ordered_json& settings, double timeout, ExecutorEnvironment environment)>;
using MapperLister = std::function<std::vector<MapperQueryChoice>(
    const std::string& host, const std::vector<nlohmann::ordered_json>& nodes, double timeout,
    const ExecutorEnvironment& environment)>;

// One run of a template, prepared on the interface thread: copies of everything the worker reads.
struct QueryJob {
    std::string query_name;
    // The section ("SQLite", "API", ...) or "Mapper".
    std::string executor_type;
    // A copy of the section's connection settings ("Mapper": {"url": ...}).
    nlohmann::ordered_json settings = nlohmann::ordered_json::object();
    double timeout = 10;
    ExecutorEnvironment environment;
    // The nodes of one type that has the template, in the order they were given.
    struct TypedNodes {
        std::string type;
        // The stored record (built into its parameter set on the worker), or the set itself.
        nlohmann::ordered_json record;
        std::optional<QueryParams> params;
        std::vector<QueryNode> nodes;
    };
    std::vector<TypedNodes> types;
};

// Runs the job on the calling thread: node name → executor type → answer type → rows. One executor
// per type; a node whose run fails with QueryRunError gets an error row and the others go on. Other
// failures (a record that does not fit, an executor that cannot be made) end the run.
// With a control: its stop request is looked at before each node (RunCancelled), and each node
// answered is reported as one step of all the job's nodes.
nlohmann::ordered_json execute_query_job(const QueryJob& job, const ExecutorFactory& factory,
                                         const RunControl* control = nullptr);

// The mapper's list for one node, prepared on the interface thread.
struct MapperLookup {
    // "Начало запроса в веб-приложение" without trailing "/"; empty: no entries.
    std::string host;
    // The node's attributes, or each member's for a group node.
    std::vector<nlohmann::ordered_json> nodes;
    double timeout = 30;
    ExecutorEnvironment environment;
};

class GraphQueries {
public:
    // The mapper's query list is bounded although the service gives no limit of its own: a menu that
    // waits longer is of no use.
    static constexpr double MAPPER_LIST_TIME_LIMIT = 30;
    // Group-content submenus label nodes with at most this many characters (then "...").
    static constexpr int MENU_LABEL_LIMIT = 40;

    explicit GraphQueries(GraphData& data);

    // The window's secret store for "%" values; it must outlive every run (the window waits for its
    // tasks before it goes).
    void set_secrets(const SecretStore* secrets) { m_secrets = secrets; }

    // The node's menu tree "Node".
    ContextMenu build_node_context_menu(const QString& node_name, const Position& position);
    // Adds one entry under "Все функции" and its groups of `menu`.
    void add_query_to_contextmenu(const QString& node_name, const std::shared_ptr<const Query>& query,
                                  ContextMenu& menu, bool enable = true);
    MapperLookup prepare_mapper_lookup(const QString& node_name) const;
    // Any thread.
    std::vector<MapperQueryChoice> get_mapper_query(const MapperLookup& lookup) const;
    // The pairs as "Mapper" entries of `menu` (the node's "Выполнить" submenu).
    void add_mapper_menu(const QString& node_name, ContextMenu& menu, const std::vector<MapperQueryChoice>& queries);

    // Runs a template of section `query_type` for the nodes (absent: the selection); groups stand for
    // their members. The answers become nodes (`create_nodes`) or attributes when the run completes.
    void _run_external_query(const std::string& query_name, const std::optional<QStringList>& nodes_names,
                             const std::string& query_type, bool create_nodes = true);
    // The copies a run of the template reads; nodes of a type without the template are left out.
    QueryJob prepare_query(const std::string& query_name, const QStringList& nodes_names,
                           const std::string& executor_type) const;
    // Worker side of a run.
    nlohmann::ordered_json _execute_query(const QueryJob& job) const;
    // Each answer row merged into its node as attributes; returns the answered names (kept in step
    // with renames the rows cause).
    QStringList get_attributes_from_query(const nlohmann::ordered_json& answers, bool overwrite = false,
                                          bool show_status = true);

    // What an executor gets besides its section: secrets, the temporary folder and the settings.
    ExecutorEnvironment environment() const;

private:
    QStringList all_types() const;
    QString menu_type(const QString& node_name) const;
    QStringList attribute_names(const QString& node_name) const;
    void add_group_content(const QString& group, ContextMenu& content);
    void add_node_leaf(ContextMenu& menu, const QString& name, QHash<QString, QString>& tooltips);
    void add_run_entries(const QString& node_name, const QString& type, ContextMenu& run, bool create_nodes);
    std::shared_ptr<const Query> make_template_entry(const std::string& section, const std::string& name,
                                                     const nlohmann::ordered_json& record, const QString& type,
                                                     bool create_nodes);
    QueryStrategy strategy();
    void start_script(const std::string& script_name, const QStringList& nodes);

    GraphData& m_data;
    const SecretStore* m_secrets = nullptr;
    ExecutorFactory m_factory;
    MapperLister m_mapper_lister;
};

}  // namespace korval
