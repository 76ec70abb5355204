/*
 * For as long as it lives, it raises the global logger to Debug and records the text of every
 * message through an added callback output; on destruction it removes that output and restores the
 * earlier level. The mutex lets contains and messages read while other threads log.
 */
#pragma once
// Collects the program logger's messages while it lives.

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app_shell/logger.h"

namespace korval::test {

class LogCapture {
public:
    LogCapture() : m_previous(log().level())
    {
        log().set_level(LogLevel::Debug);
        // The callback holds this, which is why the destructor must remove the output before the
        // object goes away.
        m_output = std::make_shared<CallbackLogOutput>([this](const LogRecord& record, const std::string&) {
            std::lock_guard lock(m_mutex);
            m_messages.push_back(record.message);
        });
        log().add_output(m_output);
    }
    ~LogCapture()
    {
        log().remove_output(m_output);
        log().set_level(m_previous);
    }
    bool contains(const std::string& part) const
    {
        std::lock_guard lock(m_mutex);
        for (const std::string& message : m_messages)
            if (message.find(part) != std::string::npos)
                return true;
        return false;
    }
    // Returns a copy taken under the lock.
    std::vector<std::string> messages() const
    {
        std::lock_guard lock(m_mutex);
        return m_messages;
    }

private:
    LogLevel m_previous;
    std::shared_ptr<CallbackLogOutput> m_output;
    mutable std::mutex m_mutex;
    std::vector<std::string> m_messages;
};

}  // namespace korval::test
