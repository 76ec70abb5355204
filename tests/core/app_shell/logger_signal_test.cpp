/*
 * Checks Logger level filtering and line format through a callback output, level lookup by name,
 * and percent_format substitution. It also checks Signal: slots run in connection order, a
 * throwing slot is reported on stdout without stopping the rest, and disconnecting twice is
 * harmless.
 */
#include "app_shell/logger.h"
#include "app_shell/signal.h"

#include <gtest/gtest.h>

#include <regex>

using namespace korval;

TEST(Logger, RecordFormatAndLevels) {
    Logger logger("KORVAL", LogLevel::Info);
    std::vector<std::string> lines;
    logger.add_output(std::make_shared<CallbackLogOutput>(
        [&](const LogRecord&, const std::string& formatted) { lines.push_back(formatted); }));
    logger.debug("hidden");
    logger.info("Файл настроек v1.30(последняя версия)");
    // Raising the level to WARN drops the next info record but still passes error. That is why
    // exactly two lines are collected.
    logger.set_level(*log_level_from_name("WARN"));
    logger.info("hidden too");
    logger.error("bad");
    ASSERT_EQ(lines.size(), 2u);
    // Expected form: date, time with comma-separated milliseconds, logger name, level, then the
    // message unchanged, including Cyrillic text and parentheses.
    EXPECT_TRUE(std::regex_match(lines[0], std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d,\d{3} - KORVAL - INFO - )"
                                                      R"(Файл настроек v1\.30\(последняя версия\))")))
        << lines[0];
    EXPECT_NE(lines[1].find(" - KORVAL - ERROR - bad"), std::string::npos);
    EXPECT_EQ(log_level_from_name("FATAL"), LogLevel::Critical);
    // An unknown name gives an empty optional instead of a default level.
    EXPECT_FALSE(log_level_from_name("LOUD"));
    EXPECT_EQ(percent_format("Max %s, current %s", {"1.30", "1.31"}), "Max 1.30, current 1.31");
}

TEST(Signal, EmitsInOrderReportsFailuresAndDisconnects) {
    Signal<int> signal;
    std::vector<int> calls;
    signal.connect([&](int v) { calls.push_back(v); }, "first");
    const auto failing = signal.connect([](int) { throw std::runtime_error("boom"); }, "failing");
    signal.connect([&](int v) { calls.push_back(v * 10); }, "third");
    testing::internal::CaptureStdout();
    signal.emit(2);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error calling slot failing: boom\n");
    EXPECT_EQ(calls, (std::vector<int>{2, 20}));
    signal.disconnect(failing);
    signal.disconnect(failing);  // already gone: nothing happens
    EXPECT_EQ(signal.size(), 2u);
    // Connecting an empty callable is rejected with std::invalid_argument.
    EXPECT_THROW(signal.connect(nullptr), std::invalid_argument);
}
