#pragma once
// Program templates: the program is started directly with its argument list (never through a
// shell, so an argument is only ever one argument), with the system environment and the value
// store on top. Standard output alone is read as the answer; standard error goes into the error
// text and the log. A program that passes the time limit is ended and gives the node an error row.

#include "sources/query_executor.h"

#include <string>
#include <vector>

namespace korval {

class AppQueryExecutor : public AbstractQueryExecutor {
public:
    AppQueryExecutor(nlohmann::ordered_json settings, double timeout, ExecutorEnvironment environment = {});

    AnswerRows execute(const QueryNode& node, const QueryParams& params) override;
};

}  // namespace korval
