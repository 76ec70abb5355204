#pragma once
// The settings that decide how a document becomes text, as a snapshot a worker thread can own.

#include <QString>

namespace korval {

struct TextOptions {
    QString encoding = "АВТО";                 // "Кодировка": "АВТО" or one of FILE_ENCODINGS
    QString cell_delimiter = " & ";            // "Разделитель ячеек строки контекста"
    bool remove_repeated_delimiters = false;   // "Удаление повторных разделителей"
    bool recognize_images = true;              // "Распознавание текста с изображений"
    QString ocr_language = "rus";              // "Язык распознавания текста": Tesseract's language text
};

}  // namespace korval
