/*
 * Implements the program logger. Logger::log checks the logger's level, formats each record once
 * and passes it to every output whose own level it reaches, all under the logger's mutex.
 * attach_program_log_file keeps one file output attached to the program logger and replaces any
 * earlier one.
 */
#include "app_shell/logger.h"

#include <cstdio>
#include <ctime>
#include <filesystem>

namespace korval {

std::optional<LogLevel> log_level_from_name(std::string_view name) {
    // Names are matched exactly and are case-sensitive; an unknown name gives nullopt rather than
    // a default level.
    if (name == "CRITICAL" || name == "FATAL") return LogLevel::Critical;
    if (name == "ERROR") return LogLevel::Error;
    if (name == "WARNING" || name == "WARN") return LogLevel::Warning;
    if (name == "INFO") return LogLevel::Info;
    if (name == "DEBUG") return LogLevel::Debug;
    if (name == "NOTSET") return LogLevel::NotSet;
    return std::nullopt;
}

std::string_view log_level_name(LogLevel level) {
    switch (level) {
    case LogLevel::Critical: return "CRITICAL";
    case LogLevel::Error: return "ERROR";
    case LogLevel::Warning: return "WARNING";
    case LogLevel::Info: return "INFO";
    case LogLevel::Debug: return "DEBUG";
    case LogLevel::NotSet: return "NOTSET";
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return "NOTSET";
}

std::string format_log_record(const LogRecord& record) {
    using namespace std::chrono;
    const auto seconds = time_point_cast<std::chrono::seconds>(record.time);
    // The milliseconds are the remainder after truncating to whole seconds; e.g. 12:00:05.0427
    // gives 42, printed as ",042".
    const auto millis = duration_cast<milliseconds>(record.time - seconds).count();
    const std::time_t t = system_clock::to_time_t(seconds);
    std::tm local{};
#ifdef _WIN32
    // localtime_s and localtime_r fill the caller's struct, whereas std::localtime returns a
    // shared static buffer.
    localtime_s(&local, &t);
#else
    localtime_r(&t, &local);
#endif
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    char full[48];
    std::snprintf(full, sizeof full, "%s,%03d", stamp, static_cast<int>(millis));
    std::string out = full;
    out += " - ";
    out += record.name;
    out += " - ";
    out += log_level_name(record.level);
    out += " - ";
    out += record.message;
    return out;
}

void StdoutLogOutput::write(const LogRecord&, const std::string& formatted) {
    std::fwrite(formatted.data(), 1, formatted.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

FileLogOutput::FileLogOutput(const std::string& path, LogLevel level) : LogOutput(level), m_path(path) {
#ifdef _WIN32
    // On Windows the UTF-8 path is converted to wide characters so non-ASCII folder names open;
    // "wb" empties any earlier file.
    m_file = _wfopen(std::filesystem::u8path(path).c_str(), L"wb");
#else
    m_file = std::fopen(path.c_str(), "wb");
#endif
}

FileLogOutput::~FileLogOutput() {
    if (m_file) std::fclose(m_file);
}

void FileLogOutput::write(const LogRecord&, const std::string& formatted) {
    // A file that failed to open turns every write into a silent no-op.
    if (!m_file) return;
    std::fwrite(formatted.data(), 1, formatted.size(), m_file);
    std::fputc('\n', m_file);
    std::fflush(m_file);
}

Logger& Logger::program() {
    // Allocated and never deleted, so the logger stays usable while static objects are destroyed
    // at exit.
    static Logger* logger = [] {
        auto* made = new Logger(LOGGER_NAME, LogLevel::Info);
        made->add_output(std::make_shared<StdoutLogOutput>(LogLevel::Info));
        return made;
    }();
    return *logger;
}

LogLevel Logger::level() const {
    std::lock_guard lock(m_mutex);
    return m_level;
}

void Logger::set_level(LogLevel level) {
    std::lock_guard lock(m_mutex);
    m_level = level;
}

void Logger::add_output(std::shared_ptr<LogOutput> output) {
    std::lock_guard lock(m_mutex);
    m_outputs.push_back(std::move(output));
}

void Logger::remove_output(const std::shared_ptr<LogOutput>& output) {
    std::lock_guard lock(m_mutex);
    // std::erase removes every copy of this pointer; an output that was never added is ignored.
    std::erase(m_outputs, output);
}

void Logger::log(LogLevel level, std::string_view message) {
    std::lock_guard lock(m_mutex);
    // Lower enum values are less severe; records below the logger's level are dropped before any
    // formatting.
    if (level < m_level) return;
    const LogRecord record{std::chrono::system_clock::now(), m_name, level, std::string(message)};
    const std::string formatted = format_log_record(record);
    for (const auto& output : m_outputs) {
        if (level >= output->level()) output->write(record, formatted);
    }
}

namespace {
std::mutex g_file_mutex;
std::shared_ptr<FileLogOutput> g_file_output;
}  // namespace

void attach_program_log_file(const std::string& path, LogLevel level) {
    std::lock_guard lock(g_file_mutex);
    // The old file output is detached before the new one is created, and the new FileLogOutput
    // empties its file.
    if (g_file_output) Logger::program().remove_output(g_file_output);
    g_file_output = std::make_shared<FileLogOutput>(path, level);
    Logger::program().add_output(g_file_output);
}

void detach_program_log_file() {
    std::lock_guard lock(g_file_mutex);
    if (g_file_output) Logger::program().remove_output(g_file_output);
    g_file_output.reset();
}

std::string percent_format(std::string_view pattern, std::initializer_list<std::string_view> args) {
    std::string out;
    auto next = args.begin();
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        // A "%s" with no argument left stays literal and surplus arguments are ignored; e.g. "a %s
        // %s" with {"x"} gives "a x %s".
        if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] == 's' && next != args.end()) {
            out += *next++;
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

}  // namespace korval
