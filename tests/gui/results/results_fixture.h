#pragma once
// A results window over documents written into a scratch folder, with default settings, no name
// analyser and a prompter that records what the window says and answers its save dialogs.

#include "app_shell/logger.h"
#include "app_shell/start_paths.h"
#include "app_shell/user_settings.h"
#include "extraction/name_resources.h"
#include "results/results_window.h"

#include "support/test_support.h"

#include <QUrl>

#include <deque>

namespace korval::test {

class RecordingPrompter : public Prompter {
public:
    struct Message {
        MessageKind kind;
        QString title;
        QString text;
        QString informative;
    };
    std::vector<Message> messages;
    std::vector<QString> save_titles;
    std::deque<std::optional<QString>> save_answers;

    void show_message(MessageKind kind, const QString& title, const QString& text, const QString& informative) override {
        messages.push_back({kind, title, text, informative});
    }
    bool ask_yes_no(const QString&, const QString&) override { return false; }
    std::optional<QString> ask_multiline_text(const QString&, const QString&) override { return std::nullopt; }
    bool show_fatal_error(const QString&) override { return false; }
    std::optional<QString> ask_save_file(const QString& title, const QString&) override {
        save_titles.push_back(title);
        if (save_answers.empty()) return std::nullopt;
        auto answer = save_answers.front();
        save_answers.pop_front();
        return answer;
    }
};

class ResultsFixture {
public:
    ResultsFixture() : settings(dir.path()) {
        qputenv(ENV_INSTALLATION_PATH, dir.file("installation.json").toUtf8());
        qputenv(ENV_SETTINGS_PATH, dir.file("usettings.json").toUtf8());
        set_name_resources({});
        log().set_level(LogLevel::Warning);
        settings.reset_config();
        settings.set_settings_path(dir.file("usettings.json"));
    }
    ~ResultsFixture() { log().set_level(LogLevel::Info); }

    void document(const QString& name, const QByteArray& text) { write_file(dir.file("docs/" + name), text); }
    QString docs() const { return dir.file("docs"); }
    void set(const char* name, const nlohmann::ordered_json& value) { settings.settings()[name] = value; }

    ResultsInputs inputs() {
        ResultsInputs in(SearchSettings::of(settings));
        in.documents_directory_path = docs();
        return in;
    }
    std::unique_ptr<Ui_MainWindow> window(ResultsInputs in) {
        auto result = std::make_unique<Ui_MainWindow>(std::move(in), &prompter);
        result->open_url = [this](const QUrl& url) {
            opened.push_back(url);
            return true;
        };
        return result;
    }
    std::unique_ptr<Ui_MainWindow> window() { return window(inputs()); }

    ScratchDir dir;
    UserSettings settings;
    RecordingPrompter prompter;
    std::vector<QUrl> opened;
};

}  // namespace korval::test
