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

inline const QString TESSERACT_LANGUAGE = QStringLiteral("rus");

// Tesseract in process. Each thread gets its own engine, made on first use and kept for the thread's
// life (remade when another language or data folder is asked for), so workers recognise in parallel
// without locks.
class TesseractOCR final : public AbstractOCR {
public:
    // `language` is Tesseract's language text ("rus", "rus+eng"); `tessdata` the folder holding its
    // ".traineddata" files, empty meaning tessdata_folder(language).
    explicit TesseractOCR(QString tessdata = QString(), QString language = TESSERACT_LANGUAGE);
    QString text_from_file(const QString& path) override;
    QString text_from_bytes(const QString& image_path) override;
    QString text_from_bytes(const GreyImage& image) override;
    const QString& tessdata() const { return m_tessdata; }
    const QString& language() const { return m_language; }

private:
    QString m_tessdata;
    QString m_language;
};

// Recognition failed (no language data, an unreadable picture, an engine error).
class OcrError : public std::runtime_error {
    using runtime_error::runtime_error;
};

// Where the language data is: "Tesseract-OCR/tessdata" of the program folder when it holds the data of
// every language of `language` ("rus+eng": both files), else TESSDATA_PREFIX, else the system's
// Tesseract data folder.
QString tessdata_folder(const QString& language = TESSERACT_LANGUAGE);

// The recognition library in use (the file it was loaded from), for the run's log.
QString recognition_engine_path();

// The recognition engine's OpenMP runtime reads its thread limit once, when the program is loaded, and
// its parallel loops ask for more threads than there are cores: on a busy machine those threads spin
// against each other and recognition gets several times slower. Called first in main: when the limit
// is not set, sets it to one thread and starts the program again in place (Linux; elsewhere nothing
// happens). Returns only when no restart took place.
void restart_with_recognition_thread_limit(char** argv);

enum class TypeOCR { EasyOSR, TesseractOCR };

// The engine for a kind and a recognition language; both kinds give Tesseract.
std::shared_ptr<AbstractOCR> get_ocr(TypeOCR kind = TypeOCR::TesseractOCR,
                                     const QString& language = TESSERACT_LANGUAGE);

}  // namespace korval
