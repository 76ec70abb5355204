#pragma once
// The program logger "KORVAL": one logger, several outputs (standard output, the log file,
// the debug window), each record formatted as "time - name - level - message".

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korval {

inline constexpr const char* LOGGER_NAME = "KORVAL";

enum class LogLevel { NotSet = 0, Debug = 10, Info = 20, Warning = 30, Error = 40, Critical = 50 };

// Accepts the names of the "Уровень логирования" setting ("FATAL" = "CRITICAL", "WARN" = "WARNING").
std::optional<LogLevel> log_level_from_name(std::string_view name);
std::string_view log_level_name(LogLevel level);

struct LogRecord {
    std::chrono::system_clock::time_point time;
    std::string name;
    LogLevel level;
    std::string message;
};

// "%(asctime)s - %(name)s - %(levelname)s - %(message)s", asctime as "YYYY-MM-DD hh:mm:ss,mmm" local time.
std::string format_log_record(const LogRecord& record);

class LogOutput {
public:
    explicit LogOutput(LogLevel level = LogLevel::NotSet) : m_level(level) {}
    virtual ~LogOutput() = default;
    LogLevel level() const { return m_level; }
    void set_level(LogLevel level) { m_level = level; }
    virtual void write(const LogRecord& record, const std::string& formatted) = 0;

private:
    LogLevel m_level;
};

class StdoutLogOutput final : public LogOutput {
public:
    using LogOutput::LogOutput;
    void write(const LogRecord& record, const std::string& formatted) override;
};

// Empties the file when created, then appends UTF-8 records, flushed one by one.
class FileLogOutput final : public LogOutput {
public:
    explicit FileLogOutput(const std::string& path, LogLevel level = LogLevel::NotSet);
    ~FileLogOutput() override;
    void write(const LogRecord& record, const std::string& formatted) override;
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
    std::FILE* m_file = nullptr;
};

// Hands each record to a function; the debug window attaches one of these.
class CallbackLogOutput final : public LogOutput {
public:
    using Callback = std::function<void(const LogRecord&, const std::string&)>;
    explicit CallbackLogOutput(Callback callback, LogLevel level = LogLevel::NotSet)
        : LogOutput(level), m_callback(std::move(callback)) {}
    void write(const LogRecord& record, const std::string& formatted) override { m_callback(record, formatted); }

private:
    Callback m_callback;
};

class Logger {
public:
    explicit Logger(std::string name, LogLevel level = LogLevel::Info) : m_name(std::move(name)), m_level(level) {}

    // The program logger "KORVAL", writing to standard output at INFO from the first call.
    static Logger& program();

    const std::string& name() const { return m_name; }
    LogLevel level() const;
    void set_level(LogLevel level);

    void add_output(std::shared_ptr<LogOutput> output);
    void remove_output(const std::shared_ptr<LogOutput>& output);

    void log(LogLevel level, std::string_view message);
    void debug(std::string_view message) { log(LogLevel::Debug, message); }
    void info(std::string_view message) { log(LogLevel::Info, message); }
    void warning(std::string_view message) { log(LogLevel::Warning, message); }
    void error(std::string_view message) { log(LogLevel::Error, message); }
    void critical(std::string_view message) { log(LogLevel::Critical, message); }

private:
    std::string m_name;
    mutable std::mutex m_mutex;
    LogLevel m_level;
    std::vector<std::shared_ptr<LogOutput>> m_outputs;
};

inline Logger& log() { return Logger::program(); }

// Attaches (or replaces) the log-file output of the program logger: the file is emptied again and
// receives every record of `level` and above from now on. The start attaches one for warnings and
// errors; a graph that opens with "Запись отчета отладки в .log файл" replaces it by the full record.
void attach_program_log_file(const std::string& path, LogLevel level = LogLevel::NotSet);
void detach_program_log_file();

// Replaces every "%s" in turn by the arguments (the log texts are written with that placeholder).
std::string percent_format(std::string_view pattern, std::initializer_list<std::string_view> args);

}  // namespace korval
