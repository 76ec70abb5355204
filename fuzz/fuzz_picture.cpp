// Pictures: the header check and the decoding of every page, reduced beyond the cap (recognition itself
// stays out: too slow).
#include "documents/image_decoding.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    korval::fuzz::quiet_logging();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<int>(size));
    korval::for_each_picture_page(bytes, QStringLiteral("fuzz"), [](int, const korval::GreyImage& image) {
        // Every page handed on is within the cap and as large as it says.
        if (qint64(image.width) * image.height > korval::MAX_IMAGE_PIXELS
            || image.pixels.size() != qsizetype(image.width) * image.height)
            __builtin_trap();
        return true;
    });
    return 0;
}
