#include "documents/text_options_from_settings.h"

namespace korval {

namespace {

template <typename T>
T setting(const nlohmann::ordered_json& settings, const char* name, T fallback) {
    const auto found = settings.find(name);
    if (found == settings.end()) return fallback;
    try {
        return found->get<T>();
    } catch (const nlohmann::json::exception&) {
        return fallback;
    }
}

// Tesseract language names joined by "+" ("rus", "rus+eng"); anything else would name other files in
// the language data folder.
bool is_language_text(const QString& language) {
    if (language.isEmpty() || language.startsWith(QLatin1Char('+')) || language.endsWith(QLatin1Char('+'))) return false;
    for (const QChar c : language)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QLatin1Char('_') && c != QLatin1Char('+')) return false;
    return true;
}

}  // namespace

TextOptions text_options_from_settings(const nlohmann::ordered_json& settings) {
    TextOptions options;
    options.encoding = QString::fromStdString(setting<std::string>(settings, "Кодировка", "АВТО"));
    options.cell_delimiter =
        QString::fromStdString(setting<std::string>(settings, "Разделитель ячеек строки контекста", " & "));
    options.remove_repeated_delimiters = setting<bool>(settings, "Удаление повторных разделителей", false);
    options.recognize_images = setting<bool>(settings, "Распознавание текста с изображений", true);
    const QString language = QString::fromStdString(setting<std::string>(settings, "Язык распознавания текста", "rus"));
    if (is_language_text(language)) options.ocr_language = language;
    return options;
}

}  // namespace korval
