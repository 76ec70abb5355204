/*
 * Covers the error-report chain: the JSON text, its encoding for sending, the dated URL, and
 * FatalErrorHandler posting to a loopback HTTP server. ScriptedPrompter stands in for the dialogs
 * with fixed answers and records every text shown. The last test checks that run_guarded reports
 * an exception to the fatal-error sink and returns false.
 */
#include "app_shell/error_report.h"
#include "app_shell/fatal_error.h"
#include "app_shell/prompter.h"

#include "support/loopback_http_server.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <algorithm>

using namespace korval;

namespace {

// Inverse of the encoding under test: the text is reversed, then read as URL-safe base64.
std::string decode_report_text(std::string text) {
    std::reverse(text.begin(), text.end());
    return QByteArray::fromBase64(QByteArray::fromStdString(text), QByteArray::Base64UrlEncoding).toStdString();
}

// Answers from a script and records what it was shown.
class ScriptedPrompter : public Prompter {
public:
    // Answer of the fatal-error dialog. If false, the handler is expected not to send.
    bool send = true;
    // Text returned by the description prompt. nullopt acts as a cancelled prompt.
    std::optional<QString> description = QString("Нажал кнопку");
    // Every message and traceback shown, in order, so a test can check the last one.
    std::vector<QString> shown;
    void show_message(MessageKind, const QString&, const QString& text, const QString&) override { shown.push_back(text); }
    bool ask_yes_no(const QString&, const QString&) override { return true; }
    std::optional<QString> ask_multiline_text(const QString&, const QString&) override { return description; }
    bool show_fatal_error(const QString& traceback) override {
        shown.push_back(traceback);
        return send;
    }
};

}  // namespace

TEST(ErrorReport, JsonIsEncodedReversedAndUrlCarriesTheDate) {
    const std::string json = error_report_json("Traceback\n\"x\"", "описание");
    EXPECT_EQ(json, "{\"traceback\": \"Traceback\\n\\\"x\\\"\", \"version\": \"2.3\", \"description\": \"описание\"}");
    EXPECT_EQ(decode_report_text(encode_report_text(json)), json);
    EXPECT_EQ(encode_report_text("ab"), "=IWY");  // "YWI=" reversed
    // "15.12.2026" -> MTUuMTIuMjAyNg== -> reversed, "=" quoted.
    EXPECT_EQ(error_report_url("http://host:8080/app/", QDate(2026, 12, 15)),
              "http://host:8080/app/google_negative_search/%3D%3DgNyAjMuITMuUTM/sem/");
}

TEST(ErrorReport, SentOnlyWhenConfirmedAndAddressed) {
    test::LoopbackHttpServer server;
    auto prompter = std::make_shared<ScriptedPrompter>();
    // Installed globally for the handler, and reset to nullptr at the end so later tests don't use
    // it.
    set_current_prompter(prompter);
    std::string address = server.base_url();
    // The lambda reads `address` at each send, so clearing the string below changes what the
    // handler sees.
    FatalErrorHandler handler([&] { return address; });

    testing::internal::CaptureStdout();
    // The traceback is echoed to stdout and, with send and description both set, produces exactly
    // one POST.
    handler.my_excepthook("Traceback: boom");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Traceback: boom\n");
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    // The request target is the report URL built with an empty base and today's date, plus a
    // leading slash.
    EXPECT_EQ(requests[0].target, "/" + error_report_url("", QDate::currentDate()));
    EXPECT_EQ(decode_report_text(requests[0].body),
              "{\"traceback\": \"Traceback: boom\", \"version\": \"2.3\", \"description\": \"Нажал кнопку\"}");

    prompter->description.reset();  // cancelled description: nothing goes out
    handler.send_error_message("again");
    prompter->description = QString("x");
    address.clear();  // no address configured: the user is told, nothing goes out
    handler.send_error_message("again");
    // Neither the cancelled description nor the empty address added a request.
    EXPECT_EQ(server.requests().size(), 1u);
    // With no address the last shown message is the notice containing "не задан".
    EXPECT_TRUE(prompter->shown.back().contains("не задан"));
    set_current_prompter(nullptr);
}

TEST(FatalError, GuardedTaskReportsToTheSink) {
    std::string seen;
    // The sink captures `seen` by reference and is cleared with an empty function at the end, so
    // it does not outlive this test.
    set_fatal_error_sink([&](const std::string& trace) { seen = trace; });
    EXPECT_FALSE(run_guarded("worker task parse", [] { throw std::out_of_range("index 7"); }));
    EXPECT_NE(seen.find("worker task parse"), std::string::npos);
    // The reported trace holds both the task name and the exception type with its message.
    EXPECT_NE(seen.find("std::out_of_range: index 7"), std::string::npos);
    EXPECT_TRUE(run_guarded("fine", [] {}));
    set_fatal_error_sink({});
}
