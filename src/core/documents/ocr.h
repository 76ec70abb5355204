#pragma once
// Text recognition from pictures: the engine interface and the Tesseract engine behind it.

#include <memory>
#include <stdexcept>

#include <QString>

#include "documents/grey_image.h"

namespace korval {

class AbstractOCR {
public:
    virtual ~AbstractOCR() = default;
    // Text of a document file as a whole (not offered by every engine: empty then).
    virtual QString text_from_file(const QString& path) = 0;
    // Recognised text of a picture file (every page of a multi-page TIFF), followed by a line feed.
    virtual QString text_from_bytes(const QString& image_path) = 0;
    // Recognised text of a decoded picture, followed by a line feed.
    virtual QString text_from_bytes(const GreyImage& image) = 0;
};

// Tesseract in process with the language "rus". Each thread gets its own engine, made on first use
// and kept for the thread's life, so workers recognise in parallel without locks.
class TesseractOCR final : public AbstractOCR {
public:
    // `tessdata` is the folder holding "rus.traineddata"; empty means tessdata_folder().
    explicit TesseractOCR(QString tessdata = QString());
    QString text_from_file(const QString& path) override;
    QString text_from_bytes(const QString& image_path) override;
    QString text_from_bytes(const GreyImage& image) override;
    const QString& tessdata() const { return m_tessdata; }

private:
    QString m_tessdata;
};

// Recognition failed (no language data, an unreadable picture, an engine error).
class OcrError : public std::runtime_error {
    using runtime_error::runtime_error;
};

inline const QString TESSERACT_LANGUAGE = QStringLiteral("rus");

// Where the language data is: "Tesseract-OCR/tessdata" of the program folder when it holds
// "rus.traineddata", else TESSDATA_PREFIX, else the system's Tesseract data folder.
QString tessdata_folder();

// The recognition engine's OpenMP runtime reads its thread limit once, when the program is loaded, and
// its parallel loops ask for more threads than there are cores: on a busy machine those threads spin
// against each other and recognition gets several times slower. Called first in main: when the limit
// is not set, sets it to one thread and starts the program again in place (Linux; elsewhere nothing
// happens). Returns only when no restart took place.
void restart_with_recognition_thread_limit(char** argv);

enum class TypeOCR { EasyOSR, TesseractOCR };

// The engine for a kind; both kinds give Tesseract.
std::shared_ptr<AbstractOCR> get_ocr(TypeOCR kind = TypeOCR::TesseractOCR);

}  // namespace korval
