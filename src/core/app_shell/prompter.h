#pragma once
// "Ask the user": every question, message and error box of the core goes through this interface,
// so the windows show them and tests answer them.

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace korval {

struct PathParameters;

enum class MessageKind { Information, Warning, Critical };

class Prompter {
public:
    virtual ~Prompter() = default;

    virtual void show_message(MessageKind kind, const QString& title, const QString& text,
                              const QString& informative = {}) = 0;
    // "Да" / "Нет"; true for "Да".
    virtual bool ask_yes_no(const QString& title, const QString& text) = 0;
    // Multi-line text; empty when the user cancelled.
    virtual std::optional<QString> ask_multiline_text(const QString& title, const QString& label) = 0;
    // The fatal error box with the trace text; true when the user asked to send an error report.
    virtual bool show_fatal_error(const QString& traceback) = 0;
    // Hides every message box that is open (waiting boxes included) before the error box shows.
    virtual void hide_open_message_boxes() {}
    // The save-file dialog; `filter` as "Excel Workbook (*.xlsx)". Empty when cancelled.
    virtual std::optional<QString> ask_save_file(const QString& title, const QString& filter) { return std::nullopt; }

    // ---- Main dialogue ----
    // The folder chooser (a non-native dialog). Empty when cancelled.
    virtual std::optional<QString> ask_existing_directory(const QString& title) { return std::nullopt; }
    // The open-file dialog; `filter` as "Name (*.a *.b);;Other (*.c)". Empty when cancelled.
    virtual std::optional<QString> ask_open_file(const QString& title, const QString& filter) { return std::nullopt; }

    // ---- Canvas ----
    // The path-search parameters over the object types of the graph; absent when cancelled.
    virtual std::optional<PathParameters> ask_path_parameters(const QStringList& types);

    // ---- Graph window ----
    // A box with the given button labels (no "no" or "action" button when absent); the label of the
    // button pressed, absent when the box was closed without one.
    virtual std::optional<QString> ask_with_buttons(MessageKind kind, const QString& title, const QString& text,
                                                    const QString& yes, const std::optional<QString>& no,
                                                    const std::optional<QString>& action) {
        return std::nullopt;
    }
    // Several existing files; empty when cancelled.
    virtual QStringList ask_open_files(const QString& title, const QString& filter) { return {}; }
    // The save-file dialog proposing a file name.
    virtual std::optional<QString> ask_save_file_named(const QString& title, const QString& proposed,
                                                       const QString& filter) {
        return ask_save_file(title, filter);
    }
    // The text on the clipboard (empty when there is none).
    virtual QString clipboard_text() { return {}; }
};

// The prompter of the running program (the window one in the desktop program).
Prompter* current_prompter();
void set_current_prompter(std::shared_ptr<Prompter> prompter);

}  // namespace korval
