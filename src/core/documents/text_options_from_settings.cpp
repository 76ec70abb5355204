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

}  // namespace

TextOptions text_options_from_settings(const nlohmann::ordered_json& settings) {
    TextOptions options;
    options.encoding = QString::fromStdString(setting<std::string>(settings, "Кодировка", "АВТО"));
    options.cell_delimiter =
        QString::fromStdString(setting<std::string>(settings, "Разделитель ячеек строки контекста", " & "));
    options.remove_repeated_delimiters = setting<bool>(settings, "Удаление повторных разделителей", false);
    options.recognize_images = setting<bool>(settings, "Распознавание текста с изображений", true);
    return options;
}

}  // namespace korval
