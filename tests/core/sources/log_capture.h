#pragma once
// Every record of the program logger, down to debug, while the capture lives.

#include "app_shell/logger.h"

#include <memory>
#include <string>

namespace korval::test {

class LogCapture {
public:
    LogCapture() : m_level(log().level()) {
        m_output = std::make_shared<CallbackLogOutput>(
            [this](const LogRecord&, const std::string& formatted) { m_text += formatted + "\n"; }, LogLevel::Debug);
        log().set_level(LogLevel::Debug);
        log().add_output(m_output);
    }
    ~LogCapture() {
        log().remove_output(m_output);
        log().set_level(m_level);
    }
    const std::string& text() const { return m_text; }

private:
    LogLevel m_level;
    std::shared_ptr<CallbackLogOutput> m_output;
    std::string m_text;
};

}  // namespace korval::test
