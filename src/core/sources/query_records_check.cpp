/*
 * Walks the loaded settings and builds each stored record's typed view only to see whether it
 * fits, then discards the view and keeps the messages of the records that do not fit. Database
 * templates sit under each database section's "SQL" mapping as object type → name → record.
 * Scripts and checks are name → record at their own top level.
 */
#include "sources/query_records_check.h"

#include "app_shell/settings_constants.h"
#include "app_shell/source_settings.h"
#include "sources/query_params_factory.h"

namespace korval {

using nlohmann::ordered_json;

std::vector<std::string> query_record_problems(const ordered_json& sources, const ordered_json& scripts,
                                               const ordered_json& checks) {
    std::vector<std::string> problems;
    // Only SettingsValidationError is collected; any other exception leaves the function.
    const auto attempt = [&](const auto& build) {
        try {
            build();
        } catch (const SettingsValidationError& error) {
            problems.emplace_back(error.what());
        }
    };
    if (sources.is_object()) {
        for (const std::string_view section_name : DBMS_NAMES) {
            const auto kind = query_type_of(section_name);
            const auto section = sources.find(std::string(section_name));
            // A name that is no kind, or a section that is absent or is not a mapping, is skipped
            // without a message, as is a section without "SQL" below.
            if (!kind || section == sources.end() || !section->is_object()) continue;
            const auto sql = section->find("SQL");
            if (sql == section->end()) continue;
            if (!sql->is_object()) {
                problems.push_back("Section \"" + std::string(section_name) + "\": \"SQL\" is not a mapping");
                continue;
            }
            for (const auto& [type, records] : sql->items()) {
                if (!records.is_object()) {
                    problems.push_back("Section \"" + std::string(section_name) + "\", type \"" + type +
                                       "\": the templates are not a mapping");
                    continue;
                }
                for (const auto& [name, record] : records.items())
                    attempt([&] { QueryParamsFactory::create(*kind, name, record, type); });
            }
        }
    }
    // A scripts or checks value that is not a mapping is skipped silently; the result is empty
    // when every record fits.
    if (scripts.is_object())
        for (const auto& [name, record] : scripts.items())
            attempt([&] { ScriptParams::from_record(RecordPlace{"scripts", {}, name}, record); });
    if (checks.is_object())
        for (const auto& [name, record] : checks.items())
            attempt([&] { CheckParams::from_record(RecordPlace{"checks", {}, name}, record); });
    return problems;
}

}  // namespace korval
