#include "documents/ocr.h"

#include <mutex>

#include <QDir>
#include <QFileInfo>

#include <leptonica/allheaders.h>
#include <tesseract/baseapi.h>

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
    tesseract::TessBaseAPI api;
    ~Engine() { api.End(); }
};

thread_local std::unique_ptr<Engine> t_engine;

tesseract::TessBaseAPI& engine_for(const QString& tessdata)
{
    if (t_engine && t_engine->tessdata == tessdata)
        return t_engine->api;
    limit_recognition_threads();
    quiet_image_library();
    t_engine.reset();
    auto engine = std::make_unique<Engine>();
    engine->tessdata = tessdata;
    const QByteArray folder = QDir::toNativeSeparators(tessdata).toLocal8Bit();
    if (engine->api.Init(folder.constData(), TESSERACT_LANGUAGE.toLatin1().constData(), tesseract::OEM_DEFAULT) != 0)
        throw OcrError(QStringLiteral("cannot load the recognition language \"%1\" from %2")
                           .arg(TESSERACT_LANGUAGE, tessdata)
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

// Every page of the picture file (TIFF files may hold several).
PIXA* read_pages(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    l_int32 format = IFF_UNKNOWN;
    if (findFileFormat(name.constData(), &format) != 0)
        return nullptr;
    if (format == IFF_TIFF || format == IFF_TIFF_G3 || format == IFF_TIFF_G4 || format == IFF_TIFF_PACKBITS
        || format == IFF_TIFF_RLE || format == IFF_TIFF_LZW || format == IFF_TIFF_ZIP || format == IFF_TIFF_JPEG)
        return pixaReadMultipageTiff(name.constData());
    PIX* pix = pixRead(name.constData());
    if (!pix)
        return nullptr;
    PIXA* pages = pixaCreate(1);
    pixaAddPix(pages, pix, L_INSERT);
    return pages;
}

}  // namespace

QString tessdata_folder()
{
    const QString bundled = QDir(program_folder()).filePath(QStringLiteral("Tesseract-OCR/tessdata"));
    const QString language_file = TESSERACT_LANGUAGE + QStringLiteral(".traineddata");
    if (QFileInfo::exists(QDir(bundled).filePath(language_file)))
        return bundled;
    const QString prefix = qEnvironmentVariable("TESSDATA_PREFIX");
    if (!prefix.isEmpty() && QFileInfo::exists(QDir(prefix).filePath(language_file)))
        return prefix;
    for (const char* folder : {"/usr/share/tesseract-ocr/5/tessdata", "/usr/share/tesseract-ocr/4.00/tessdata",
                               "/usr/share/tessdata", "/usr/local/share/tessdata"}) {
        if (QFileInfo::exists(QDir(QString::fromLatin1(folder)).filePath(language_file)))
            return QString::fromLatin1(folder);
    }
    return bundled;
}

TesseractOCR::TesseractOCR(QString tessdata) : m_tessdata(tessdata.isEmpty() ? tessdata_folder() : std::move(tessdata)) {}

QString TesseractOCR::text_from_file(const QString&)
{
    return QString();
}

QString TesseractOCR::text_from_bytes(const QString& image_path)
{
    tesseract::TessBaseAPI& api = engine_for(m_tessdata);
    PIXA* pages = read_pages(image_path);
    if (!pages || pixaGetCount(pages) == 0) {
        pixaDestroy(&pages);
        throw OcrError(QStringLiteral("cannot read the picture %1").arg(image_path).toStdString());
    }
    QString text;
    try {
        for (int i = 0; i < pixaGetCount(pages); ++i) {
            PIX* page = pixaGetPix(pages, i, L_CLONE);
            api.SetImage(page);
            pixDestroy(&page);
            text += recognise(api);
        }
    } catch (...) {
        pixaDestroy(&pages);
        throw;
    }
    pixaDestroy(&pages);
    return text + QLatin1Char('\n');
}

QString TesseractOCR::text_from_bytes(const GreyImage& image)
{
    if (image.is_empty() || image.pixels.size() < qsizetype(image.width) * image.height)
        throw OcrError("the picture is empty");
    tesseract::TessBaseAPI& api = engine_for(m_tessdata);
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

std::shared_ptr<AbstractOCR> get_ocr(TypeOCR)
{
    return std::make_shared<TesseractOCR>();
}

}  // namespace korval
