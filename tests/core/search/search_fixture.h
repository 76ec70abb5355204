#pragma once
// A search over documents written into a scratch folder, with default settings and no name analyser
// (personal names are left out, so the tables hold only what the tests put in).

#include "app_shell/logger.h"
#include "app_shell/start_paths.h"
#include "app_shell/user_settings.h"
#include "extraction/name_resources.h"
#include "search/documents_matches_parser.h"

#include "support/test_support.h"

#include <QDir>

namespace korval::test {

class SearchFixture {
public:
    SearchFixture() : settings(dir.path()) {
        qputenv(ENV_INSTALLATION_PATH, dir.file("installation.json").toUtf8());
        qputenv(ENV_SETTINGS_PATH, dir.file("usettings.json").toUtf8());
        set_name_resources({});
        log().set_level(LogLevel::Warning);
        settings.reset_config();
        settings.set_settings_path(dir.file("usettings.json"));
    }
    ~SearchFixture() { log().set_level(LogLevel::Info); }

    void document(const QString& relative, const QByteArray& text) { write_file(dir.file("docs/" + relative), text); }
    QString docs() const { return dir.file("docs"); }

    std::unique_ptr<DocumentsMatchesParser> run(ParserOptions options) {
        return std::make_unique<DocumentsMatchesParser>(SearchSettings::of(settings), std::move(options));
    }

    ScratchDir dir;
    UserSettings settings;
};

// A table's rows as "value|cell|cell..." with booleans as 1/0 and numbers by the number helper.
QStringList table_rows(const MatchTable& table);

}  // namespace korval::test
