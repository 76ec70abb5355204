#include "graph_window/graph_visualization.h"

#include "app_shell/logger.h"
#include "app_shell/user_settings.h"
#include "graph/graph_task.h"
#include "graph/graph_types.h"
#include "sources/local_db_backup.h"

#include <QCoreApplication>
#include <QDate>

#include <atomic>

namespace korval {

namespace {

int time_limit(const nlohmann::ordered_json& settings) {
    const auto found = settings.is_object() ? settings.find("Лимит времени ожидания ответа СУБД (сек.)") : settings.end();
    if (settings.is_object() && found != settings.end()) {
        if (found->is_number()) return std::max(1, static_cast<int>(found->get<double>()));
        bool ok = false;
        const int number = found->is_string() ? QString::fromStdString(found->get<std::string>()).trimmed().toInt(&ok) : 0;
        if (ok && number > 0) return number;
    }
    return 10;
}

// One check at a time in the process: a window opened while another window's copy is being made would
// copy the same file again and tell the user the same new paths a second time.
std::atomic_bool g_check_running = false;

// Runs `step` on the interface thread, after everything posted there before it; dropped when
// `context` is gone by then.
void on_interface_thread(QObject* context, std::function<void()> step) {
    if (context) QMetaObject::invokeMethod(context, std::move(step), Qt::QueuedConnection);
}

}  // namespace

void GraphVisualization::check_local_database() {
    UserSettings* user = m_inputs.user_settings;
    if (!user || m_closed) return;
    if (g_check_running.exchange(true)) {
        log().info("Local database check: another window is making it");
        return;
    }
    LocalDatabaseCheck check;
    try {
        check.settings = SQLiteSettings::from_json(user->sources().at("SQLite"));
    } catch (const std::exception& error) {
        g_check_running = false;
        log().error(std::string("Local database check: ") + error.what());
        return;
    }
    check.timeout = time_limit(m_inputs.search_settings.settings);
    check.program_folder = user->program_folder().toStdString();
    const QDate today = QDate::currentDate();
    check.today = std::chrono::year_month_day{std::chrono::year(today.year()),
                                              std::chrono::month(static_cast<unsigned>(today.month())),
                                              std::chrono::day(static_cast<unsigned>(today.day()))};
    // Copying a large database takes a while: the window is usable meanwhile. New paths are written on
    // the interface thread, into the file and the in-memory section, so the next window finds them
    // even when this one was closed first (a graph window lives as long as the settings it was given).
    check.save_setting = [this, user](const std::string& key, const std::string& value) {
        on_interface_thread(this, [user, key, value] {
            user->sources()["SQLite"][key] = value;
            if (!user->update_settings({"SQLite", key}, value))
                log().warning("Could not write \"" + key + "\" into the settings file");
        });
    };
    TypedGraphTask<void> task;
    task.work = [check = std::move(check)](TaskReporter& reporter) mutable {
        check.tell_user = [&reporter](const std::string& title, const std::string& text) {
            reporter.message(MessageRequest{QString::fromStdString(title), QString::fromStdString(text), "OK", {}, {}});
        };
        try {
            const LocalDatabaseCheckResult result = korval::check_local_database(check);
            if (!result.error.empty()) log().error("Local database check: " + result.error);
        } catch (const std::exception& error) {
            log().error(std::string("Local database check: ") + error.what());
        }
        // After the saves above, so a window opened from now on reads the new paths.
        on_interface_thread(QCoreApplication::instance(), [] { g_check_running = false; });
    };
    work_with_threads(std::move(task));
}

}  // namespace korval
