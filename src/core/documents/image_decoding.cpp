#include "documents/image_decoding.h"

#include <algorithm>
#include <mutex>

#include <leptonica/allheaders.h>

namespace korval {

namespace {

inline unsigned char grey_of(const unsigned char* c, int components)
{
    switch (components) {
    case 1: return c[0];
    case 3: return static_cast<unsigned char>((299 * c[0] + 587 * c[1] + 114 * c[2]) / 1000);
    case 4: {
        const int ink = (299 * c[0] + 587 * c[1] + 114 * c[2]) / 1000 + c[3];
        return static_cast<unsigned char>(255 - std::min(ink, 255));
    }
    default: return c[0];
    }
}

GreyImage grey_from_pix(PIX* pix)
{
    GreyImage image;
    if (!pix)
        return image;
    PIX* grey = pixConvertTo8(pix, 0);
    if (!grey)
        return image;
    if (static_cast<qint64>(pixGetWidth(grey)) * pixGetHeight(grey) > MAX_IMAGE_PIXELS) {
        pixDestroy(&grey);
        return image;
    }
    image.width = pixGetWidth(grey);
    image.height = pixGetHeight(grey);
    image.pixels.resize(image.width * image.height);
    auto* out = reinterpret_cast<unsigned char*>(image.pixels.data());
    const l_uint32* data = pixGetData(grey);
    const int words_per_line = pixGetWpl(grey);
    for (int y = 0; y < image.height; ++y) {
        const l_uint32* line = data + y * words_per_line;
        for (int x = 0; x < image.width; ++x)
            out[y * image.width + x] = static_cast<unsigned char>(GET_DATA_BYTE(line, x));
    }
    pixDestroy(&grey);
    return image;
}

}  // namespace

void quiet_image_library()
{
    static std::once_flag once;
    std::call_once(once, [] { setMsgSeverity(L_SEVERITY_NONE); });
}

GreyImage decode_image_bytes(const QByteArray& encoded)
{
    quiet_image_library();
    PIX* pix = pixReadMem(reinterpret_cast<const l_uint8*>(encoded.constData()), static_cast<size_t>(encoded.size()));
    GreyImage image = grey_from_pix(pix);
    pixDestroy(&pix);
    return image;
}

GreyImage grey_from_samples(const QByteArray& samples, const SampleLayout& layout)
{
    const int bits = layout.bits;
    const bool indexed = !layout.palette.isEmpty();
    const int components = indexed ? 1 : layout.components;
    if (layout.width <= 0 || layout.height <= 0 || (bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 16)
        || (components != 1 && components != 3 && components != 4)
        || (indexed && layout.palette_components != 1 && layout.palette_components != 3 && layout.palette_components != 4)
        || static_cast<qint64>(layout.width) * layout.height > MAX_IMAGE_PIXELS)
        return {};
    const qint64 row_bytes = (static_cast<qint64>(layout.width) * components * bits + 7) / 8;
    if (row_bytes * layout.height > samples.size())
        return {};

    GreyImage image;
    image.width = layout.width;
    image.height = layout.height;
    image.pixels.resize(layout.width * layout.height);
    auto* out = reinterpret_cast<unsigned char*>(image.pixels.data());
    const auto* in = reinterpret_cast<const unsigned char*>(samples.constData());
    const auto* palette = reinterpret_cast<const unsigned char*>(layout.palette.constData());
    const int entries = indexed ? layout.palette.size() / layout.palette_components : 0;
    const int max_value = (1 << std::min(bits, 8)) - 1;
    unsigned char pixel[4];
    for (int y = 0; y < layout.height; ++y) {
        const unsigned char* row = in + y * row_bytes;
        for (int x = 0; x < layout.width; ++x) {
            for (int c = 0; c < components; ++c) {
                const qint64 index = static_cast<qint64>(x) * components + c;
                int value;
                if (bits == 16) {
                    value = row[index * 2];  // the high byte is precision enough for recognition
                } else if (bits == 8) {
                    value = row[index];
                } else {
                    const qint64 bit = index * bits;
                    value = (row[bit / 8] >> (8 - bits - bit % 8)) & max_value;
                }
                if (layout.invert)
                    value = max_value - value;
                pixel[c] = indexed ? static_cast<unsigned char>(value)
                                   : static_cast<unsigned char>(bits >= 8 ? value : value * 255 / max_value);
            }
            unsigned char grey;
            if (indexed) {
                const int entry = std::min<int>(pixel[0], entries - 1);
                grey = entry < 0 ? 255 : grey_of(palette + entry * layout.palette_components, layout.palette_components);
            } else {
                grey = grey_of(pixel, components);
            }
            out[y * layout.width + x] = grey;
        }
    }
    return image;
}

}  // namespace korval
