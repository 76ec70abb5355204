#include "documents/ocr.h"

#include <limits>
#include <mutex>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <leptonica/allheaders.h>
#include <tesseract/baseapi.h>
#include <tesseract/capi.h>

#include "app_shell/start_paths.h"
#include "documents/image_decoding.h"

#ifndef _WIN32
#include <dlfcn.h>
#endif
#ifdef __linux__
#include <cstdlib>
#include <unistd.h>
#endif

namespace korval {

namespace {

// One OpenMP thread per engine: several single-threaded engines in parallel beat one engine that
// spreads itself over shared cores. The variable only counts before the OpenMP runtime starts, so
// the per-thread setting is made as well when the runtime is already there.
void limit_recognition_threads()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (qEnvironmentVariableIsEmpty("OMP_THREAD_LIMIT"))
            qputenv("OMP_THREAD_LIMIT", "1");
    });
#ifndef _WIN32
    using SetThreads = void (*)(int);
    static const auto set_threads = reinterpret_cast<SetThreads>(dlsym(RTLD_DEFAULT, "omp_set_num_threads"));
    if (set_threads)
        set_threads(1);
#endif
}

struct Engine {
    QString tessdata;
    QString language;
    tesseract::TessBaseAPI api;
    ~Engine() { api.End(); }
};

thread_local std::unique_ptr<Engine> t_engine;

tesseract::TessBaseAPI& engine_for(const QString& tessdata, const QString& language)
{
    if (t_engine && t_engine->tessdata == tessdata && t_engine->language == language)
        return t_engine->api;
    limit_recognition_threads();
    quiet_image_library();
    t_engine.reset();
    auto engine = std::make_unique<Engine>();
    // Tesseract passes over a missing language after the first one in silence, and would then read
    // Latin addresses as Cyrillic again without a word.
    for (const QString& one : language.split(QLatin1Char('+'), Qt::SkipEmptyParts))
        if (!QFileInfo::exists(QDir(tessdata).filePath(one + QStringLiteral(".traineddata"))))
            throw OcrError(QStringLiteral("cannot load the recognition language \"%1\" from %2: no %3.traineddata")
                               .arg(language, tessdata, one)
                               .toStdString());
    engine->tessdata = tessdata;
    engine->language = language;
    // Each thread has its own engine, but loading one writes the library's process-wide parameters
    // ("debug_file" among them): engines are made one at a time.
    static std::mutex loading;
    const std::lock_guard lock(loading);
    const QByteArray folder = QDir::toNativeSeparators(tessdata).toLocal8Bit();
    if (engine->api.Init(folder.constData(), language.toLatin1().constData(), tesseract::OEM_DEFAULT) != 0)
        throw OcrError(QStringLiteral("cannot load the recognition language \"%1\" from %2")
                           .arg(language, tessdata)
                           .toStdString());
#ifdef _WIN32
    engine->api.SetVariable("debug_file", "NUL");
#else
    engine->api.SetVariable("debug_file", "/dev/null");
#endif
    // The page layout analysis of the tesseract command (its default); the library alone would take
    // the whole picture as one block of text.
    engine->api.SetPageSegMode(tesseract::PSM_AUTO);
    t_engine = std::move(engine);
    return t_engine->api;
}

QString recognise(tesseract::TessBaseAPI& api)
{
    char* text = api.GetUTF8Text();
    if (!text) {
        api.Clear();
        throw OcrError("the recognition engine gave no result");
    }
    QString result = QString::fromUtf8(text);
    delete[] text;
    api.Clear();
    return result;
}

}  // namespace

QString tessdata_folder(const QString& language)
{
    const QStringList languages = language.split(QLatin1Char('+'), Qt::SkipEmptyParts);
    const auto holds_all = [&](const QString& folder) {
        for (const QString& one : languages)
            if (!QFileInfo::exists(QDir(folder).filePath(one + QStringLiteral(".traineddata"))))
                return false;
        return true;
    };
    const QString bundled = QDir(program_folder()).filePath(QStringLiteral("Tesseract-OCR/tessdata"));
    if (holds_all(bundled))
        return bundled;
    const QString prefix = qEnvironmentVariable("TESSDATA_PREFIX");
    if (!prefix.isEmpty() && holds_all(prefix))
        return prefix;
    for (const char* folder : {"/usr/share/tesseract-ocr/5/tessdata", "/usr/share/tesseract-ocr/4.00/tessdata",
                               "/usr/share/tessdata", "/usr/local/share/tessdata"}) {
        if (holds_all(QString::fromLatin1(folder)))
            return QString::fromLatin1(folder);
    }
    return bundled;
}

QString recognition_engine_path()
{
#ifndef _WIN32
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(&TessVersion), &info) != 0 && info.dli_fname)
        return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).canonicalFilePath();
#endif
    return QStringLiteral("Tesseract ") + QString::fromLatin1(TessVersion());
}

TesseractOCR::TesseractOCR(QString tessdata, QString language)
    : m_tessdata(tessdata.isEmpty() ? tessdata_folder(language) : std::move(tessdata)), m_language(std::move(language))
{
}

QString TesseractOCR::text_from_file(const QString&)
{
    return QString();
}

QString TesseractOCR::text_from_bytes(const QString& image_path)
{
    tesseract::TessBaseAPI& api = engine_for(m_tessdata, m_language);
    // Mapped, not read: a picture file is decoded page by page straight from the file's pages.
    QFile file(image_path);
    if (!file.open(QIODevice::ReadOnly))
        throw OcrError(QStringLiteral("cannot open the picture %1: %2").arg(image_path, file.errorString()).toStdString());
    const qint64 size = file.size();
    if (size > std::numeric_limits<int>::max())
        throw OcrError(QStringLiteral("the picture %1 is too large a file").arg(image_path).toStdString());
    uchar* mapped = size > 0 ? file.map(0, size) : nullptr;
    const QByteArray encoded = mapped ? QByteArray::fromRawData(reinterpret_cast<const char*>(mapped), int(size))
                                      : QByteArray();
    QString text;
    const int pages = for_each_picture_page(encoded, QFileInfo(image_path).fileName(), [&](int, const GreyImage& page) {
        api.SetImage(reinterpret_cast<const unsigned char*>(page.pixels.constData()), page.width, page.height, 1,
                     page.width);
        text += recognise(api);
        return true;
    });
    if (pages == 0)
        throw OcrError(QStringLiteral("cannot read the picture %1").arg(image_path).toStdString());
    return text + QLatin1Char('\n');
}

QString TesseractOCR::text_from_bytes(const GreyImage& image)
{
    if (image.is_empty() || image.pixels.size() < qsizetype(image.width) * image.height)
        throw OcrError("the picture is empty");
    tesseract::TessBaseAPI& api = engine_for(m_tessdata, m_language);
    api.SetImage(reinterpret_cast<const unsigned char*>(image.pixels.constData()), image.width, image.height, 1,
                 image.width);
    return recognise(api) + QLatin1Char('\n');
}

void restart_with_recognition_thread_limit(char** argv)
{
#ifdef __linux__
    if (std::getenv("OMP_THREAD_LIMIT") || !argv || !argv[0])
        return;
    setenv("OMP_THREAD_LIMIT", "1", 1);
    execv("/proc/self/exe", argv);  // when it fails, go on with the limit set as far as it still counts
#else
    (void)argv;
#endif
}

std::shared_ptr<AbstractOCR> get_ocr(TypeOCR, const QString& language)
{
    return std::make_shared<TesseractOCR>(QString(), language);
}

}  // namespace korval
