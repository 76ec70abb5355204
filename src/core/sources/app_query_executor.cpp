/*
 * Runs a local program template for a query node. It fills each argument from node attributes,
 * secrets and stored values, then starts the program with standard input closed and an environment
 * made only from the value store. It waits up to the program time limit and turns standard output
 * into AnswerRows. Each argument is filled twice: the real list goes to the program and the masked
 * one into the logged command text. A timeout or a non-zero exit gives a node error row, a
 * template that cannot be filled gives no rows, and only a failure to start throws.
 */
#include "sources/app_query_executor.h"

#include "app_shell/logger.h"
#include "common/number_text.h"
#include "sources/api_query_executor.h"
#include "sources/attribute_mapping.h"
#include "sources/marks.h"
#include "sources/query_filler.h"
#include "sources/value_store.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <climits>
#include <cmath>

namespace korval {

using nlohmann::ordered_json;

namespace {

inline constexpr const char* MASK = "***";

QProcessEnvironment child_environment(const ValueStore& values) {
    // A default-constructed QProcessEnvironment is empty, so the child sees only the store's
    // entries, not this process's environment.
    QProcessEnvironment environment;
    for (const std::string& entry : values.child_environment()) {
        const std::size_t equals = entry.find('=');
        // Entries without "=" or with an empty name are skipped; splitting at the first "=" makes
        // "A=b=c" set A to "b=c".
        if (equals == std::string::npos || equals == 0) continue;
        environment.insert(QString::fromStdString(entry.substr(0, equals)),
                           QString::fromStdString(entry.substr(equals + 1)));
    }
    return environment;
}

std::string command_text(const std::string& program, const std::vector<std::string>& args) {
    std::string text = program;
    // Built from the masked arguments, for logs and error rows only; arguments are joined
    // unquoted.
    for (const std::string& arg : args) text += " " + arg;
    return text;
}

int wait_ms(double seconds) {
    // Zero, negative and NaN limits, and those too large for an int, become -1, which QProcess
    // waits on without end; others round up: 1.5 s gives 1500 ms, 0.0004 s gives 1 ms.
    if (!(seconds > 0)) return -1;
    const double ms = seconds * 1000;
    return ms >= INT_MAX ? -1 : static_cast<int>(std::ceil(ms));
}

}  // namespace

AppQueryExecutor::AppQueryExecutor(ordered_json settings, double timeout, ExecutorEnvironment environment)
    : AbstractQueryExecutor(std::move(settings), timeout, std::move(environment)) {}

AnswerRows AppQueryExecutor::execute(const QueryNode& node, const QueryParams& params) {
    const auto* app = std::get_if<AppParams>(&params);
    if (!app) throw QueryRunError("An App executor runs program templates only");
    parse_attribute_rules(app->attributes);
    log().info(percent_format("Execute query for %s: %s", {node.name, app->query_name}));

    const ValueStore& values = environment().values ? *environment().values : ValueStore::instance();
    std::vector<std::string> args, shown_args;
    try {
        // The required names go to the filler only when there are some; otherwise it gets nullopt.
        const std::vector<std::string> required = app->required_names();
        const QueryFiller filler(node.attributes,
                                 required.empty() ? std::nullopt : std::optional<std::vector<std::string>>(required),
                                 environment().secrets, &values);
        const PlaceholderLookup lookup = [&filler](const std::string& name) { return filler(name); };
        const PlaceholderLookup masked = [&filler](const std::string& name) {
            return !name.empty() && name.front() == SYMBOL_SECRET_VARIABLE ? std::string(MASK) : filler(name);
        };
        for (const std::string& arg : app->args) {
            args.push_back(fill_template(arg, lookup));
            shown_args.push_back(fill_template(arg, masked));
        }
    } catch (const std::exception& failure) {
        // A template that cannot be filled is logged and yields no rows instead of failing the
        // run.
        log().error(percent_format("Build %s query error: %s", {app->query_name, failure.what()}));
        return AnswerRows::array();
    }
    const std::string command = command_text(app->executable_path, shown_args);

    QProcess process;
    process.setProgram(QString::fromStdString(app->executable_path));
    QStringList arguments;
    for (const std::string& arg : args) arguments << QString::fromStdString(arg);
    process.setArguments(arguments);
    process.setProcessEnvironment(child_environment(values));
    // With standard input on the null device, a program that reads input gets end-of-file instead
    // of waiting.
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted(-1)) {
        const std::string reason = process.errorString().toStdString();
        log().error(percent_format("Cannot start %s: %s", {app->executable_path, reason}));
        throw QueryRunError("Cannot start " + app->executable_path + ": " + reason);
    }
    const double limit = environment().program_time_limit;
    if (!process.waitForFinished(wait_ms(limit))) {
        // Waiting after kill lets the stopped process be reaped before QProcess goes out of scope.
        process.kill();
        process.waitForFinished(-1);
        const std::string text = "command '" + command + "' was stopped after the time limit of " +
                                 number_to_text(limit) + " s";
        log().error(text);
        return AnswerRows::array({node_error_row(node.name, text)});
    }
    const std::string output = QString::fromUtf8(process.readAllStandardOutput()).toStdString();
    const std::string errors = QString::fromUtf8(process.readAllStandardError()).toStdString();
    const bool crashed = process.exitStatus() == QProcess::CrashExit;
    // A crash is reported as code -1, since exitCode is only meaningful after a normal exit.
    const int code = crashed ? -1 : process.exitCode();
    if (code != 0) {
        std::string shown = output;
        // Standard error follows standard output, with a line feed added only when the output does
        // not already end in one.
        if (!errors.empty()) shown += (shown.empty() || shown.back() == '\n' ? "" : "\n") + errors;
        const std::string text =
            "command '" + command + "' return with error (code " + std::to_string(code) + "): " + shown;
        log().error(percent_format("Program error for %s: %s", {node.name, logged_body(text)}));
        return AnswerRows::array({node_error_row(node.name, text)});
    }
    // Standard error after a zero exit is only a warning; the output is still used.
    if (!errors.empty()) log().warning(percent_format("Program errors for %s: %s", {node.name, logged_body(errors)}));
    log().debug(percent_format("Program output for %s: %s", {node.name, logged_body(output)}));

    AnswerRows rows = ordered_json::parse(output, nullptr, false);
    if (rows.is_object()) rows = AnswerRows::array({std::move(rows)});
    if (!rows.is_array()) {
        log().info(percent_format("Recieved data for %s not JSON", {node.name}));
        // Output that is not JSON gives no rows when blank, otherwise one text row holding the
        // whole output, without the page tag the API executor adds.
        rows = AnswerRows::array();
        if (!QString::fromStdString(output).trimmed().isEmpty()) rows.push_back(ordered_json{{answer_keys::TEXT, output}});
    } else {
        for (auto& row : rows) {
            if (!row.is_object()) row = ordered_json{{answer_keys::TEXT, row.is_string() ? row : ordered_json(row.dump())}};
        }
        // output_atrribute_processing runs only on JSON rows, while map_attributes below runs on
        // both kinds.
        output_atrribute_processing(rows);
    }
    ValueStore& store = environment().values ? *environment().values : ValueStore::instance();
    rows = map_attributes(rows, app->attributes, app->node_type, app->obj_name, store);
    log().info(percent_format("Query complete for %s: %s", {node.name, app->query_name}));
    return rows;
}

}  // namespace korval
