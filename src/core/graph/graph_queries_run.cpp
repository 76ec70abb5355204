// Running a template from the graph: copies of the nodes go to a worker, the answers come back as
// nodes, links or attributes on the interface thread.

#include "graph/graph_queries.h"

#include "app_shell/logger.h"
#include "common/json_text.h"
#include "common/run_control.h"
#include "graph/graph_data.h"
#include "graph/graph_texts.h"
#include "graph/json_values.h"
#include "sources/db_errors.h"
#include "sources/query_types.h"

#include <QSet>

#include <type_traits>

namespace korval {

namespace {

using nlohmann::ordered_json;

// The type the answer's nodes get: the template's own, "Пользовательский" for kinds without one.
std::string answer_type(const QueryParams& params) {
    // std::visit picks the lambda body per alternative of the QueryParams variant, so every kind
    // of parameter set yields a type string.
    return std::visit(
        [](const auto& view) -> std::string {
            // The requires-expression is checked at compile time for each alternative: views that
            // carry a node_type member return it, and every other view falls to the else branch,
            // which still compiles although it has no such member.
            if constexpr (requires { view.node_type; }) return view.node_type;
            else return group_texts::MIXED_TYPE;
        },
        params);
}

}  // namespace

// Builds answers shaped node name → executor type → answer type → rows. For example, a job with
// type t1 holding nodes A and B and type t2 holding node C gives A, B and C each one path ending
// in its rows.
ordered_json execute_query_job(const QueryJob& job, const ExecutorFactory& factory, const RunControl* control) {
    ordered_json answers = ordered_json::object();
    const bool database = is_dbms_type(job.executor_type);
    // All nodes are counted before any run so progress is measured against the whole job: with 3
    // nodes of one type and 2 of another, the reports go 1/5 through 5/5 across both types.
    int total = 0;
    for (const QueryJob::TypedNodes& typed : job.types) total += static_cast<int>(typed.nodes.size());
    int done = 0;
    for (const QueryJob::TypedNodes& typed : job.types) {
        // A ready parameter set is used as it is; otherwise it is built here from the stored
        // record. Nothing here catches an exception from create, so such an exception ends the
        // whole run.
        const QueryParams params =
            typed.params ? *typed.params : QueryParamsFactory::create(job.executor_type, job.query_name, typed.record, typed.type);
        const std::string node_type = answer_type(params);
        // The factory is checked inside the loop, so a job with no types returns an empty object
        // even when no factory is set.
        if (!factory) throw QueryRunError("Unknown executor type: " + job.executor_type);
        // One executor is made per type and reused for every node of that type.
        const std::unique_ptr<AbstractQueryExecutor> executor =
            factory(job.executor_type, job.settings, job.timeout, job.environment);
        for (const QueryNode& node : typed.nodes) {
            // The stop request is looked at before each node. RunCancelled propagates out of the
            // function, so answers already gathered are not returned.
            if (control) control->throw_if_cancelled();
            AnswerRows rows;
            try {
                rows = executor->execute(node, params);
            } catch (const std::exception& error) {
                // One unreachable source or unusable request must not throw away the other nodes'
                // answers: a request that fails (QueryRunError) or a database connection that cannot
                // be opened (DbConnectionError; one is opened per node) is that node's error row.
                if (!dynamic_cast<const QueryRunError*>(&error) && !dynamic_cast<const DbConnectionError*>(&error))
                    throw;
                log().error("Query \"" + job.query_name + "\" failed for \"" + node.name + "\": " + error.what());
                // The error becomes a one-element array so it has the same shape as normal rows.
                // Database sections get error_row and other sections node_error_row, which also
                // carries the node name.
                rows = ordered_json::array({database ? error_row(error.what()) : node_error_row(node.name, error.what())});
            }
            // A name that appears twice within one type overwrites its earlier rows.
            answers[node.name][job.executor_type][node_type] = std::move(rows);
            // Error rows count as answered too, so done reaches total when the run completes.
            if (control) control->report(++done, total, qtext(node.name));
        }
    }
    return answers;
}

// Runs on the interface thread and copies each node's data into the job, so the worker never reads
// the graph.
QueryJob GraphQueries::prepare_query(const std::string& query_name, const QStringList& nodes_names,
                                     const std::string& executor_type) const {
    QueryJob job;
    job.query_name = query_name;
    job.executor_type = executor_type;
    job.timeout = m_data.settings().number(query_settings::ANSWER_TIME_LIMIT, 10);
    job.environment = environment();

    // The mapper needs no section or stored templates: all nodes go into one MIXED_TYPE group with
    // a parameter set built here.
    if (executor_type == "Mapper") {
        QString host = m_data.settings().text(query_settings::WEB_APPLICATION).trimmed();
        while (host.endsWith(QLatin1Char('/'))) host.chop(1);
        job.settings = ordered_json{{"url", utf8(host) + "/api/connector/"}};
        // Overrides the database time limit read above.
        job.timeout = MAPPER_LIST_TIME_LIMIT;
        QueryJob::TypedNodes typed;
        typed.type = group_texts::MIXED_TYPE;
        MapperParams params;
        params.query_name = query_name;
        params.url = utf8(host);
        params.groups = {"Маппер"};
        typed.params = std::move(params);
        for (const QString& name : nodes_names)
            if (const ModifiedNode* node = m_data.get_node(name)) typed.nodes.push_back({utf8(name), node->data()});
        // When none of the names is a node, the job has no types and the run answers with an empty
        // object.
        if (!typed.nodes.empty()) job.types.push_back(std::move(typed));
        return job;
    }

    const ordered_json& sources = m_data.settings().sources();
    const ordered_json* section = json_find(sources, executor_type);
    // A missing or non-object section gives a job with no types.
    if (!section || !section->is_object()) return job;
    for (auto it = section->begin(); it != section->end(); ++it)
        if (it.key() != "SQL") job.settings[it.key()] = it.value();
    const ordered_json* sql = json_find(*section, "SQL");
    for (const QString& name : nodes_names) {
        const ModifiedNode* node = m_data.get_node(name);
        if (!node) continue;
        const std::string type = utf8(menu_type(name));
        const ordered_json* templates = sql && sql->is_object() ? json_find(*sql, type) : nullptr;
        const ordered_json* record = templates && templates->is_object() ? json_find(*templates, query_name) : nullptr;
        // Nodes whose type has no such template, or names with no node, are left out without a
        // message.
        if (!record) continue;
        // Nodes are grouped by type in first-seen order. For example, A(t1), B(t2), C(t1) gives
        // [t1: A, C] and then [t2: B].
        auto place = std::find_if(job.types.begin(), job.types.end(), [&](const auto& typed) { return typed.type == type; });
        if (place == job.types.end()) {
            // Only the record is copied; the parameter set stays empty so it is built on the
            // worker.
            job.types.push_back({type, *record, std::nullopt, {}});
            place = std::prev(job.types.end());
        }
        place->nodes.push_back({utf8(name), node->data()});
    }
    return job;
}

// Runs with no control, so it reports no progress and cannot be stopped.
ordered_json GraphQueries::_execute_query(const QueryJob& job) const { return execute_query_job(job, m_factory); }

void GraphQueries::_run_external_query(const std::string& query_name, const std::optional<QStringList>& nodes_names,
                                       const std::string& query_type, bool create_nodes) {
    log().info("Running " + query_type + " query: " + query_name);
    // An absent list means the current selection.
    const QStringList given = nodes_names ? *nodes_names : m_data.get_selected_nodes_names();
    QStringList nodes;
    QStringList members_to_group;
    QSet<QString> seen;
    // Drops repeats while keeping first-seen order, so a node that is selected and also a member
    // of a selected group is queried once.
    auto take = [&](const QString& name) {
        if (seen.contains(name)) return;
        seen.insert(name);
        nodes.push_back(name);
    };
    for (const QString& name : given) {
        const ModifiedNode* node = m_data.get_node(name);
        if (node && node->is_group()) {
            // A group stands for its members and is not queried itself. members_to_group records
            // every member, even one that take skipped as already seen.
            for (const auto& [member, entry] : node->members()) {
                take(member);
                members_to_group.push_back(member);
            }
        } else {
            take(name);
        }
    }

    // A run may ask many nodes of a slow service: the window shows how far it is and offers "Отмена"
    // (nothing is drawn then).
    auto control = std::make_shared<RunControl>();
    TypedGraphTask<ordered_json> task;
    // prepare_query is evaluated here, on the interface thread, as the capture is built. The
    // worker gets copies of the job and factory and shares only the control with the window.
    task.work = [job = prepare_query(query_name, nodes, query_type), factory = m_factory, control](TaskReporter&) {
        return execute_query_job(job, factory, control.get());
    };
    // Runs on the interface thread after the work returns. When the work throws, including on
    // cancellation, nothing is applied.
    task.done = [this, members_to_group, create_nodes](ordered_json answers) {
        if (create_nodes) {
            m_data.work_with_dbms_nodes(answers, members_to_group);
        } else {
            // Merges without overwriting and shows status, then saves the graph.
            get_attributes_from_query(answers);
            m_data.autosave();
        }
    };
    task.status = QString::fromUtf8(query_messages::RUNNING).arg(qtext(query_type), qtext(query_name));
    task.control = std::move(control);
    task.waiting_text = *task.status;
    task.progress_label = QString::fromUtf8(query_messages::NODES_DONE);
    m_data.work_with_threads(std::move(task));
}

// Names are collected before any merge. A pointer to the list is handed to add_attributes through
// options.nodes_names, so the list can follow renames made while the rows are merged.
QStringList GraphQueries::get_attributes_from_query(const ordered_json& answers, bool overwrite, bool show_status) {
    if (show_status) m_data.set_status(QString::fromUtf8(query_messages::PROCESSING_ATTRIBUTES), StatusCode::RED);
    QStringList names;
    if (answers.is_object())
        for (auto it = answers.begin(); it != answers.end(); ++it) names.push_back(qtext(it.key()));
    int attributes = 0;
    int nodes = 0;
    if (answers.is_object())
        for (auto it = answers.begin(); it != answers.end(); ++it) {
            // An answer key with no node is logged and skipped, but its name stays in the returned
            // list.
            ModifiedNode* node = m_data.get_node(qtext(it.key()));
            if (!node) {
                log().error("Error getting attribute from query: " + it.key());
                continue;
            }
            bool received = false;
            // Walks executor kind → answer type → rows; levels of any other shape are skipped.
            for (const auto& [kind, types] : it.value().items()) {
                if (!types.is_object()) continue;
                for (const auto& [type, rows] : types.items()) {
                    if (!rows.is_array()) continue;
                    for (const ordered_json& row : rows) {
                        // add_attributes returns the node to continue with; once it returns null,
                        // the node's remaining rows are skipped.
                        if (!row.is_object() || !node) continue;
                        AttributeOptions options;
                        options.overwrite = overwrite;
                        options.nodes_names = &names;
                        options.relevance_policy = RelevancePolicy::NEW;
                        // Counts every key of the row, whether or not the merge keeps it. For
                        // example, rows with 3 and 2 keys add 5.
                        attributes += int(row.size());
                        received = true;
                        node = m_data.add_attributes(node, row, options);
                    }
                }
            }
            // A node counts once, however many rows it received.
            if (received) ++nodes;
        }
    if (show_status)
        m_data.set_status(QString::fromUtf8(query_messages::ATTRIBUTES_DONE).arg(attributes).arg(nodes), StatusCode::GREEN);
    return names;
}

}  // namespace korval

namespace korval {

// GraphData's query entry points forward to its GraphQueries member, so callers of the graph model
// reach these operations without it.
ContextMenu GraphData::build_node_context_menu(const QString& node_name, const Position& position) {
    return m_queries->build_node_context_menu(node_name, position);
}

void GraphData::_run_external_query(const std::string& query_name, const std::optional<QStringList>& nodes_names,
                                    const std::string& query_type, bool create_nodes) {
    m_queries->_run_external_query(query_name, nodes_names, query_type, create_nodes);
}

QStringList GraphData::get_attributes_from_query(const nlohmann::ordered_json& answers, bool overwrite,
                                                 bool show_status) {
    return m_queries->get_attributes_from_query(answers, overwrite, show_status);
}

}  // namespace korval
