/*
 * Supplies the results-window tests with a prompter double and a fixture that builds windows on
 * the environment's settings and documents. RecordingPrompter logs every message and every
 * save-dialog title, answers save dialogs from a queue and declines every other question.
 * ResultsFixture turns the settings into ResultsInputs and builds a Ui_MainWindow on them with
 * that prompter. It also swaps the window's open_url for a recorder.
 */
#pragma once
// A results window over documents written into a scratch folder, with default settings, no name
// analyser and a prompter that records what the window says and answers its save dialogs.

#include "results/results_window.h"

#include "support/search_environment.h"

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
    // Always answers no; the save test relies on this to leave an existing workbook untouched.
    bool ask_yes_no(const QString&, const QString&) override { return false; }
    std::optional<QString> ask_multiline_text(const QString&, const QString&) override { return std::nullopt; }
    bool show_fatal_error(const QString&) override { return false; }
    // Answers are taken oldest first. An empty queue stands for a cancelled dialog and gives
    // nullopt. The title is recorded either way.
    std::optional<QString> ask_save_file(const QString& title, const QString&) override {
        save_titles.push_back(title);
        if (save_answers.empty()) return std::nullopt;
        auto answer = save_answers.front();
        save_answers.pop_front();
        return answer;
    }
};

class ResultsFixture : public SearchEnvironment {
public:
    // Writes straight into the environment's settings JSON under the given key.
    void set(const char* name, const nlohmann::ordered_json& value) { settings.settings()[name] = value; }

    ResultsInputs inputs() {
        ResultsInputs in(SearchSettings::of(settings));
        in.documents_directory_path = docs();
        return in;
    }
    // The recorder reports success without launching anything, so opening a document or a saved
    // report only appends its URL to opened.
    std::unique_ptr<Ui_MainWindow> window(ResultsInputs in) {
        auto result = std::make_unique<Ui_MainWindow>(std::move(in), &prompter);
        result->open_url = [this](const QUrl& url) {
            opened.push_back(url);
            return true;
        };
        return result;
    }
    std::unique_ptr<Ui_MainWindow> window() { return window(inputs()); }

    RecordingPrompter prompter;
    std::vector<QUrl> opened;
};

}  // namespace korval::test
