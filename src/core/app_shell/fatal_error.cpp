/*
 * Turns uncaught exceptions into trace text and routes it. report_fatal_error hands the text to
 * the sink installed through set_fatal_error_sink, or prints it when none is set; the sink is
 * guarded by a mutex, so it may be replaced while other threads report. FatalErrorHandler prints
 * the trace, shows the error box through the current prompter and, if the user asks and gives a
 * description, posts the encoded report to the configured address.
 */
#include "app_shell/fatal_error.h"

#include "app_shell/error_report.h"
#include "app_shell/logger.h"
#include "app_shell/prompter.h"

#include <QDate>

#include <cstdio>
#include <exception>
#include <mutex>
#include <typeinfo>

#if defined(__GNUG__)
#include <cxxabi.h>
#include <cstdlib>
#endif

namespace korval {

namespace {

std::mutex g_sink_mutex;
FatalErrorSink g_sink;

std::string demangle(const char* name) {
#if defined(__GNUG__)
    int status = 0;
    // __cxa_demangle allocates its result with malloc, so it is released with std::free; when it
    // fails, the mangled name is returned unchanged.
    char* readable = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    if (status == 0 && readable) {
        std::string out = readable;
        std::free(readable);
        return out;
    }
#endif
    return name;
}

std::string current_exception_type() {
#if defined(__GNUG__)
    // Gives the dynamic type of the exception in flight, so a derived class is named rather than
    // its base.
    if (const std::type_info* type = abi::__cxa_current_exception_type()) return demangle(type->name());
#endif
    return "exception";
}

}  // namespace

std::string describe_current_exception(const std::string& where) {
    std::string text = "Traceback (most recent call last):\n  in " + where + "\n";
    const std::string type = current_exception_type();
    try {
        // Rethrowing the active exception is how its message is reached; this needs an exception
        // being handled, since a bare throw with none calls std::terminate.
        throw;
    } catch (const std::exception& e) {
        text += type + ": " + e.what();
    } catch (...) {
        text += type + ": (no message)";
    }
    return text;
}

void set_fatal_error_sink(FatalErrorSink sink) {
    std::lock_guard lock(g_sink_mutex);
    g_sink = std::move(sink);
}

void report_fatal_error(const std::string& traceback) {
    FatalErrorSink sink;
    {
        std::lock_guard lock(g_sink_mutex);
        // The sink is copied and then called outside the lock, so a sink that reports again or
        // replaces the sink does not deadlock.
        sink = g_sink;
    }
    if (sink) {
        sink(traceback);
        return;
    }
    std::fwrite(traceback.data(), 1, traceback.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

FatalErrorHandler::FatalErrorHandler(std::function<std::string()> base_address)
    : m_base_address(std::move(base_address)) {}

void FatalErrorHandler::my_excepthook(const std::string& traceback) {
    std::fwrite(traceback.data(), 1, traceback.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
    Prompter* prompter = current_prompter();
    if (!prompter) return;
    prompter->hide_open_message_boxes();
    // The report is offered only when the box returns true, meaning the user asked to send it.
    if (prompter->show_fatal_error(QString::fromStdString(traceback))) send_error_message(traceback);
}

void FatalErrorHandler::send_error_message(const std::string& traceback) {
    Prompter* prompter = current_prompter();
    if (!prompter) return;
    const auto description = prompter->ask_multiline_text(
        "Отправить сообщение об ошибке в службу поддержки",
        "Пожалуйста, опишите ваши действия, которые повлекли ошибку, это поможет нам быстрее ее исправить.");
    // A cancelled description means the user changed their mind: nothing is sent.
    if (!description) return;
    // The address is read at the moment of sending, so a setting changed after the start is used;
    // with no function the address is empty.
    const std::string base = m_base_address ? m_base_address() : std::string();
    if (base.empty()) {
        prompter->show_message(MessageKind::Warning, "Ошибка",
                               "Адрес веб-приложения не задан (настройка \"Начало запроса в веб-приложение\"): "
                               "сообщение об ошибке не отправлено.");
        return;
    }
    const std::string body = encode_report_text(error_report_json(traceback, description->toStdString()));
    const HttpPostResult result = http_post(error_report_url(base, QDate::currentDate()), body);
    if (!result.sent) {
        log().error("Error report was not sent: " + result.error);
        prompter->show_message(MessageKind::Warning, "Ошибка",
                               "Не удалось отправить сообщение об ошибке.", QString::fromStdString(result.error));
    }
}

}  // namespace korval
