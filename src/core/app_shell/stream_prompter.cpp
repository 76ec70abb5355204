/*
 * Answers Prompter calls as text on the given stream: messages are printed and logged at a level
 * that matches their kind. Questions get their refusing answer at once, and nothing waits for
 * input.
 */
#include "app_shell/stream_prompter.h"

#include "app_shell/logger.h"

namespace korval {

StreamPrompter::StreamPrompter(std::ostream& out) : m_out(out) {}

void StreamPrompter::show_message(MessageKind kind, const QString& title, const QString& text,
                                  const QString& informative) {
    // Example: title "Export", text "Done" and informative "3 files" print "Export: Done 3 files".
    QString line = title + ": " + text;
    if (!informative.isEmpty()) line += " " + informative;
    m_out << line.toStdString() << std::endl;
    const std::string logged = "Message shown as text: " + line.toStdString();
    if (kind == MessageKind::Information)
        log().info(logged);
    else if (kind == MessageKind::Warning)
        log().warning(logged);
    else
        log().error(logged);
}

bool StreamPrompter::ask_yes_no(const QString& title, const QString& text) {
    m_out << (title + ": " + text + " Нет").toStdString() << std::endl;
    log().info("Question answered \"Нет\" without a window: " + text.toStdString());
    // The caller always sees "no".
    return false;
}

// No value is the cancelled result.
std::optional<QString> StreamPrompter::ask_multiline_text(const QString&, const QString&) { return std::nullopt; }

bool StreamPrompter::show_fatal_error(const QString& traceback) {
    m_out << "Фатальная ошибка программы!\n" << traceback.toStdString() << std::endl;
    // Returns false, like the questions, since nobody can respond.
    return false;
}

}  // namespace korval
