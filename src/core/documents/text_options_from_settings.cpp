#include "documents/text_options_from_settings.h"

#include "app_shell/setting_names.h"

namespace korval {

namespace {

// The stored value, or the setting's default when it is absent or of another kind.
template <typename T>
T setting(const nlohmann::ordered_json& settings, const char* name) {
    const auto found = settings.find(name);
    if (found != settings.end()) {
        try {
            return found->get<T>();
        } catch (const nlohmann::json::exception&) {
        }
    }
    return default_setting(name).get<T>();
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
    options.encoding = QString::fromStdString(setting<std::string>(settings, setting_names::ENCODING));
    options.cell_delimiter = QString::fromStdString(setting<std::string>(settings, setting_names::CELL_DELIMITER));
    options.remove_repeated_delimiters = setting<bool>(settings, setting_names::REMOVE_REPEATED_DELIMITERS);
    options.recognize_images = setting<bool>(settings, setting_names::RECOGNIZE_IMAGES);
    const QString language = QString::fromStdString(setting<std::string>(settings, setting_names::OCR_LANGUAGE));
    if (is_language_text(language)) options.ocr_language = language;
    return options;
}

}  // namespace korval
