/*
 * Runs the App executor on small shell scripts written into a scratch directory and checks how
 * exit status, stdout and stderr become rows. The script and app helpers build an executable file
 * and the AppParams that run it. The tests cover output parsing, literal argument passing, a value
 * stored by an API query that reaches a later program's environment, the time limit, and a missing
 * program or a required value.
 */
#include "sources/app_query_executor.h"
#include "sources/api_query_executor.h"
#include "sources/value_store.h"
#include "log_capture.h"
#include "support/http_test_server.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QFile>

#include <chrono>
#include <filesystem>

namespace korval {
namespace {

using Json = nlohmann::ordered_json;

// A shell script made executable; started directly, never through a shell of ours.
std::string script(const test::ScratchDir& dir, const QString& name, const std::string& body) {
    const QString path = dir.file(name);
    test::write_file(path, QByteArray::fromStdString("#!/bin/sh\n" + body + "\n"));
    // Owner-only permissions are enough because the test itself runs the file. The "#!/bin/sh"
    // line lets it start without a shell being named.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path.toStdString();
}

// The defaults are the "ALL" rule and obj_name "name", so TAG is copied from each row's name
// field.
AppParams app(const std::string& program, std::vector<std::string> args = {}, std::vector<std::string> attributes = {"ALL"}) {
    AppParams params;
    params.query_name = "Программа";
    params.executable_path = program;
    params.args = std::move(args);
    params.node_type = "ФИО";
    params.obj_name = "name";
    params.attributes = std::move(attributes);
    return params;
}

TEST(AppQueryExecutor, ExitsAndOutputsTable) {
    test::ScratchDir dir;
    struct Case {
        const char* name;
        std::string body;
        std::vector<std::string> attributes;
        Json expected;
    };
    // No output and a lone newline both give no rows. A JSON array gives one row per element, with
    // nested arrays turned into text. Text on stderr is ignored when the exit status is 0.
    // Non-JSON stdout becomes one "text" row with its trailing newline kept and no TAG.
    const Case cases[] = {
        {"silent", "exit 0", {"ALL"}, Json::array()},
        {"array", R"(echo '[{"name": "Иван", "n": [1]}, {"name": "Пётр"}]')", {"ALL"},
         Json::parse(R"([{"name": "Иван", "n": "[1]", "NODE_TYPE": "ФИО", "TAG": "Иван"},
                         {"name": "Пётр", "NODE_TYPE": "ФИО", "TAG": "Пётр"}])")},
        {"warning on stderr, JSON on stdout", R"(echo 'warning: slow' >&2; echo '{"name": "A"}')", {"name"},
         Json::parse(R"([{"name": "A", "NODE_TYPE": "ФИО", "TAG": "A"}])")},
        {"plain text", "echo hello", {"text"}, Json::parse(R"([{"text": "hello\n", "NODE_TYPE": "ФИО"}])")},
        {"blank", "echo", {"ALL"}, Json::array()},
    };
    auto executor = create_query_executor("App", Json::object(), 10);
    for (const Case& c : cases) {
        const Json rows = executor->execute({"узел", Json::object()}, app(script(dir, c.name, c.body), {}, c.attributes));
        EXPECT_EQ(rows, c.expected) << c.name << ": " << rows.dump();
    }

    test::LogCapture capture;
    // A non-zero exit gives an error row and no exception. Its text joins the command line, the
    // exit code, stdout and then stderr, and the stderr text is also logged.
    const std::string failing = script(dir, "failing", "echo partial; echo 'no such record' >&2; exit 2");
    const Json rows = executor->execute({"узел", Json::object()}, app(failing, {"x y"}));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["TAG"], "узел - ОШИБКА");
    EXPECT_EQ(rows[0]["NODE_TYPE"], "ВНИМАНИЕ");
    EXPECT_EQ(rows[0]["text"], "command '" + failing + " x y' return with error (code 2): partial\nno such record\n");
    EXPECT_NE(capture.text().find("no such record"), std::string::npos);
}

TEST(AppQueryExecutor, ArgumentsArePassedLiterally) {
    test::ScratchDir dir;
    const std::string marker = dir.file("marker").toStdString();
    test::write_file(QString::fromStdString(marker), "x");
    const std::string program = script(dir, "args", R"(printf '{"count": %d, "first": "%s"}' "$#" "$1")");
    auto executor = create_query_executor("App", Json::object(), 10);
    // If the arguments passed through a shell, rm would delete the marker and $(touch) would
    // create marker2. The count of 2 shows each argument arrived as a single argv entry.
    const Json node{{"v", "; rm -rf " + marker + " $(touch " + marker + "2)"}};
    const Json rows = executor->execute({"n", node}, app(program, {"{v}", "b"}, {"count", "first"}));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["count"], 2);
    EXPECT_EQ(rows[0]["first"], node["v"]);
    EXPECT_TRUE(std::filesystem::exists(marker));
    EXPECT_FALSE(std::filesystem::exists(marker + "2"));
}

TEST(AppQueryExecutor, ValueSetByOneQueryIsSeenByTheNextProgram) {
    test::ScratchDir dir;
    test::HttpTestServer server;
    server.route("/id", [](const test::HttpTestRequest&) {
        return test::HttpTestResponse{200, "application/json", R"({"id": "77-01"})"};
    });
    ValueStore values;
    ExecutorEnvironment environment;
    environment.values = &values;

    APIParams lookup;
    lookup.query_name = "id";
    lookup.query = server.base_url() + "/id";
    lookup.attributes = {"id=$CASE_ID"};
    // The API executor stores the answer's id under CASE_ID in the shared ValueStore.
    create_query_executor("API", Json::object(), 10, environment)->execute({"n", Json::object()}, lookup);
    EXPECT_EQ(values.get("CASE_ID"), "77-01");

    const std::string program = script(dir, "env", R"(printf '{"seen": "%s"}' "$CASE_ID")");
    // The App executor built with the same environment passes CASE_ID to the script as an
    // environment variable.
    auto executor = create_query_executor("App", Json::object(), 10, environment);
    const Json rows = executor->execute({"n", Json::object()}, app(program, {}, {"seen"}));
    EXPECT_EQ(rows[0]["seen"], "77-01");
}

TEST(AppQueryExecutor, TimeLimitEndsTheProgram) {
    test::ScratchDir dir;
    ExecutorEnvironment environment;
    environment.program_time_limit = 0.5;
    auto executor = create_query_executor("App", Json::object(), 10, environment);
    const auto started = std::chrono::steady_clock::now();
    // The script sleeps 5 s against a 0.5 s limit. It is stopped and reported as an error row
    // whose text names the limit.
    const Json rows = executor->execute({"n", Json::object()}, app(script(dir, "sleepy", "sleep 5; echo late")));
    // Ended, not waited for (a bound far above the limit, far below the program's own time).
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["TAG"], "n - ОШИБКА");
    EXPECT_NE(rows[0]["text"].get<std::string>().find("time limit of 0.5 s"), std::string::npos) << rows[0];
}

TEST(AppQueryExecutor, MissingProgramFailsTheRunAndMissingValueGivesNoRows) {
    test::ScratchDir dir;
    auto executor = create_query_executor("App", Json::object(), 10);
    // A program that does not exist raises QueryRunError, unlike a program that exits non-zero.
    EXPECT_THROW(executor->execute({"n", Json::object()}, app(dir.file("absent").toStdString())), QueryRunError);

    AppParams params = app(script(dir, "ok", R"(echo '{"name": "A"}')"), {"{ИНН}"});
    // required_params names the node attribute "ИНН". When it is empty, execute returns an empty
    // array and logs a build error. When it has a value, the program runs and gives its one row.
    params.required_params = "ИНН";
    test::LogCapture capture;
    EXPECT_EQ(executor->execute({"n", Json{{"ИНН", ""}}}, params), Json::array());
    EXPECT_NE(capture.text().find("Build Программа query error: "), std::string::npos);
    EXPECT_EQ(executor->execute({"n", Json{{"ИНН", "1"}}}, params).size(), 1u);
}

}  // namespace
}  // namespace korval
