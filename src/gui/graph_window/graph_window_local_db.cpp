#include "graph_window/graph_visualization.h"

#include "app_shell/logger.h"
#include "app_shell/user_settings.h"
#include "graph/graph_types.h"
#include "sources/local_db_backup.h"

#include <QDate>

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

}  // namespace

void GraphVisualization::check_local_database() {
    UserSettings* user = m_inputs.user_settings;
    if (!user) return;
    try {
        nlohmann::ordered_json& sources = m_inputs.search_settings.sources;
        LocalDatabaseCheck check;
        check.settings = SQLiteSettings::from_json(sources.at("SQLite"));
        check.timeout = time_limit(m_inputs.search_settings.settings);
        check.program_folder = user->program_folder().toStdString();
        const QDate today = QDate::currentDate();
        check.today = std::chrono::year_month_day{std::chrono::year(today.year()),
                                                  std::chrono::month(static_cast<unsigned>(today.month())),
                                                  std::chrono::day(static_cast<unsigned>(today.day()))};
        // The in-memory section follows the file, so the next window finds the chosen paths.
        check.save_setting = [user, &sources](const std::string& key, const std::string& value) {
            sources["SQLite"][key] = value;
            if (!user->update_settings({"SQLite", key}, value))
                log().warning("Could not write \"" + key + "\" into the settings file");
        };
        check.tell_user = [this](const std::string& title, const std::string& text) {
            show_message_box(MessageRequest{QString::fromStdString(title), QString::fromStdString(text), "OK", {}, {}});
        };
        const LocalDatabaseCheckResult result = korval::check_local_database(check);
        if (!result.error.empty()) log().error("Local database check: " + result.error);
    } catch (const std::exception& error) {
        log().error(std::string("Local database check: ") + error.what());
    }
}

}  // namespace korval
