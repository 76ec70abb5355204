/*
 * Declares WidgetPrompter, the Qt widget implementation of the Prompter interface. Each override
 * shows a modal dialog and returns the user's answer.
 */
#pragma once
// The window implementation of the "ask the user" interface.

#include "app_shell/prompter.h"

namespace korval {

// Holds no state: every call builds its dialog afresh and discards it once answered.
class WidgetPrompter : public Prompter {
public:
    void show_message(MessageKind kind, const QString& title, const QString& text,
                      const QString& informative = {}) override;
    bool ask_yes_no(const QString& title, const QString& text) override;
    std::optional<QString> ask_multiline_text(const QString& title, const QString& label) override;
    bool show_fatal_error(const QString& traceback) override;
    void hide_open_message_boxes() override;
    std::optional<QString> ask_save_file(const QString& title, const QString& filter) override;

    // ---- Main dialogue ----
    std::optional<QString> ask_existing_directory(const QString& title) override;
    std::optional<QString> ask_open_file(const QString& title, const QString& filter) override;

    // ---- Canvas ----
    std::optional<PathParameters> ask_path_parameters(const QStringList& types) override;

    // ---- Graph window ----
    std::optional<QString> ask_with_buttons(MessageKind kind, const QString& title, const QString& text,
                                            const QString& yes, const std::optional<QString>& no,
                                            const std::optional<QString>& action) override;
    // Gives a list rather than an optional; an empty list is the cancelled case.
    QStringList ask_open_files(const QString& title, const QString& filter) override;
    std::optional<QString> ask_save_file_named(const QString& title, const QString& proposed,
                                               const QString& filter) override;
    // Returns the clipboard's text, or an empty string when there is no clipboard.
    QString clipboard_text() override;
};

}  // namespace korval
