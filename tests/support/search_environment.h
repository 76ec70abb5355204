#pragma once
// Documents written into a scratch folder and the settings of a fresh installation there, with no
// name analyser (personal names are left out, so results hold only what a test puts in) and the log
// quieted to warnings while it lives.

#include "app_shell/logger.h"
#include "app_shell/start_paths.h"
#include "app_shell/user_settings.h"
#include "extraction/name_resources.h"

#include "support/test_support.h"

namespace korval::test {

class SearchEnvironment {
public:
    SearchEnvironment() : settings(dir.path()) {
        qputenv(ENV_INSTALLATION_PATH, dir.file("installation.json").toUtf8());
        qputenv(ENV_SETTINGS_PATH, dir.file("usettings.json").toUtf8());
        set_name_resources({});
        log().set_level(LogLevel::Warning);
        settings.reset_config();
        settings.set_settings_path(dir.file("usettings.json"));
    }
    ~SearchEnvironment() { log().set_level(LogLevel::Info); }

    void document(const QString& relative, const QByteArray& text) { write_file(dir.file("docs/" + relative), text); }
    QString docs() const { return dir.file("docs"); }

    ScratchDir dir;
    UserSettings settings;
};

}  // namespace korval::test
