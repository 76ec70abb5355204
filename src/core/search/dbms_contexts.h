#pragma once
// Database contexts: the records an OrientDB or Oracle source returns for each value of a type, one
// query per value, in the table layout under the source's column. The value never becomes part of
// the statement text: it is bound by the source's worker (or written as the engine's own literal).

#include "common/run_control.h"
#include "search/contexts.h"
#include "search/matching.h"
#include "sources/abstract_db_worker.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <string>

namespace korval {

// A context template made ready for one value: its "&…&" placeholders, or else its single-quoted
// literals, or else its double-quoted literals, become bind placeholders with their values.
struct ContextQuery {
    std::string query;
    nlohmann::ordered_json values = nlohmann::ordered_json::object();
};
ContextQuery context_query(const std::string& query_template, const std::string& value);

using DbWorkerMaker =
    std::function<std::unique_ptr<AbstractDBWorker>(const std::string& kind, const nlohmann::ordered_json& section, int timeout)>;

struct DbmsContextsInput {
    Tables* tables = nullptr;                           // the cells of the sources that answered become true
    QStringList types;                                  // the types to work on
    const nlohmann::ordered_json* sources = nullptr;    // source sections, in settings order
    const nlohmann::ordered_json* settings = nullptr;   // switches and the time limit
    ContextLimits limits;
    // Asked between two values; may stop the run with RunCancelled. Reports (values done, values in all).
    const RunControl* control = nullptr;
    // How a section's worker is made (absent: DBWorkerFactory).
    DbWorkerMaker make_worker;
};

// `get_dbms_contexts`: adds the database contexts of the given types under the source columns.
void get_dbms_contexts(ContextsTable& table, const DbmsContextsInput& input);

}  // namespace korval
