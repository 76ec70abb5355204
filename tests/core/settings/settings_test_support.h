/*
 * Test helpers shared by the settings tests. use_scratch_installation redirects the installation
 * file into a temporary folder through an environment variable. LogCapture adds a callback output
 * to the global log for its lifetime and records the level and message of each entry. read_json,
 * write_json and keys_of move ordered JSON to and from files and list an object's keys in their
 * stored order.
 */
#pragma once
// Shared by the settings tests: a scratch installation file, log capture and JSON file helpers.

#include "app_shell/installation.h"
#include "app_shell/logger.h"
#include "app_shell/start_paths.h"
#include "support/test_support.h"

#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace korval::test {

// Points KORVAL_INSTALLATION_PATH at a file of a temporary folder kept for the whole test run.
inline QString use_scratch_installation() {
    // The function-local static is created once and lives until the program exits, so every call
    // returns the same path in the same folder.
    static QTemporaryDir folder;
    const QString path = folder.path() + "/installation.json";
    qputenv(ENV_INSTALLATION_PATH, path.toUtf8());
    return path;
}

class LogCapture {
public:
    LogCapture() {
        // The callback writes into this object's m_records through the captured this pointer,
        // which is why the destructor removes the output before the vector is destroyed.
        m_output = std::make_shared<CallbackLogOutput>(
            [this](const LogRecord& record, const std::string&) { m_records.emplace_back(record.level, record.message); });
        log().add_output(m_output);
    }
    ~LogCapture() { log().remove_output(m_output); }

    const std::vector<std::pair<LogLevel, std::string>>& records() const { return m_records; }
    // Keeps only the messages of the given level, in the order they were logged.
    std::vector<std::string> messages(LogLevel level) const {
        std::vector<std::string> found;
        for (const auto& [l, m] : m_records)
            if (l == level) found.push_back(m);
        return found;
    }
    // Every message is followed by a newline, so one substring search over the result checks that
    // a text appears in no record at all.
    std::string all_text() const {
        std::string text;
        for (const auto& record : m_records) text += record.second + "\n";
        return text;
    }

private:
    std::shared_ptr<CallbackLogOutput> m_output;
    std::vector<std::pair<LogLevel, std::string>> m_records;
};

inline nlohmann::ordered_json read_json(const QString& path) {
    const QByteArray bytes = read_file(path);
    return nlohmann::ordered_json::parse(bytes.begin(), bytes.end());
}

inline void write_json(const QString& path, const nlohmann::ordered_json& document) {
    // The document is written with an indent of 2, which lets tests that search the raw file text
    // match the key, colon and space layout.
    write_file(path, QByteArray::fromStdString(document.dump(2)));
}

// items() of an ordered_json follows insertion order, so tests can compare the key order that was
// loaded or saved.
inline std::vector<std::string> keys_of(const nlohmann::ordered_json& object) {
    std::vector<std::string> keys;
    for (const auto& item : object.items()) keys.push_back(item.key());
    return keys;
}

}  // namespace korval::test
