/*
 * Turns encoded pictures into 8-bit grey images held within MAX_IMAGE_PIXELS for recognition,
 * using Leptonica for single pictures and for_each_tiff_page for TIFF pages. for_each_picture_page
 * sniffs the format and sends everything other than TIFF to decode_single, which refuses an
 * oversized picture or decodes it reduced before any full-size pixels exist. grey_from_pix and
 * grey_from_samples both feed rows to a GreyReducer, so whatever still exceeds the cap is averaged
 * down. grey_row_from_samples converts one row of raw samples, 1 to 16 bits, grey, RGB,
 * four-component or palette-indexed, to grey bytes.
 */
#include "documents/image_decoding.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include <leptonica/allheaders.h>
#include <tiffio.h>

#include "app_shell/logger.h"
#include "documents/grey_reduction.h"
#include "documents/picture_rows.h"

namespace korval {

namespace {

inline unsigned char grey_of(const unsigned char* c, int components)
{
    switch (components) {
    case 1: return c[0];
    // The weighted sum 0.299 R + 0.587 G + 0.114 B in integer thousandths; (255, 255, 255) gives
    // 255.
    case 3: return static_cast<unsigned char>((299 * c[0] + 587 * c[1] + 114 * c[2]) / 1000);
    case 4: {
        // Four components are read as ink: the first three weighted as above plus the fourth,
        // clamped at 255 and inverted, so more of the fourth darkens the pixel.
        const int ink = (299 * c[0] + 587 * c[1] + 114 * c[2]) / 1000 + c[3];
        return static_cast<unsigned char>(255 - std::min(ink, 255));
    }
    // Any other count falls back to the first component.
    default: return c[0];
    }
}

bool is_tiff(l_int32 format)
{
    return format == IFF_TIFF || format == IFF_TIFF_G3 || format == IFF_TIFF_G4 || format == IFF_TIFF_PACKBITS
        || format == IFF_TIFF_RLE || format == IFF_TIFF_LZW || format == IFF_TIFF_ZIP || format == IFF_TIFF_JPEG;
}

// The smallest power of two up to `largest` that brings the picture within the cap (`largest` when none does).
int power_of_two_reduction(qint64 width, qint64 height, int largest)
{
    // Only powers of two are tried because the reduced decoders below take those; doubling stops
    // at `largest` even when the picture is still over the cap.
    int reduction = 1;
    while (reduction < largest
           && ((width + reduction - 1) / reduction) * ((height + reduction - 1) / reduction) > MAX_IMAGE_PIXELS)
        reduction *= 2;
    return reduction;
}

// One picture of a format without pages. Within the cap it is decoded whole; beyond it only where the
// format allows a reduced decode (JPEG, JPEG 2000) or a row-by-row one (PNG), else it is refused.
GreyImage decode_single(const QByteArray& encoded, const QString& description, QString& error)
{
    const auto* data = reinterpret_cast<const l_uint8*>(encoded.constData());
    const auto size = static_cast<size_t>(encoded.size());
    l_int32 format = IFF_UNKNOWN, width = 0, height = 0, bps = 0, spp = 0, colormap = 0;
    // Buffers under 12 bytes are refused before the header is read.
    if (encoded.size() < 12 || pixReadHeaderMem(data, size, &format, &width, &height, &bps, &spp, &colormap) != 0
        || width <= 0 || height <= 0) {
        error = QStringLiteral("not a picture that can be read");
        return {};
    }
    const qint64 pixels = qint64(width) * height;
    PIX* pix = nullptr;
    // A picture over the cap whose longer side also exceeds MAX_PICTURE_SIDE is refused without
    // decoding any pixels.
    if (pixels > MAX_IMAGE_PIXELS && std::max(width, height) > MAX_PICTURE_SIDE) {
        error = QStringLiteral("the picture of %1 x %2 pixels is too large to be read").arg(width).arg(height);
        return {};
    }
    // Within the cap Leptonica decodes at full size.
    if (pixels <= MAX_IMAGE_PIXELS) {
        pix = pixReadMem(data, size);
    } else if (format == IFF_JFIF_JPEG) {
        // libjpeg decodes at 1/2, 1/4 or 1/8 of the size directly; 65535 / 8 squared is within the cap.
        l_int32 warnings = 0;
        // The reduction is at most 8; grey_from_pix then averages further when the result still
        // exceeds the cap.
        pix = pixReadMemJpeg(data, size, 0, power_of_two_reduction(width, height, 8), &warnings, 0);
    } else if (format == IFF_JP2) {
        // JPEG 2000 keeps lower resolutions in the stream; how many depends on the file.
        for (int reduction = power_of_two_reduction(width, height, 64); !pix && reduction <= 64; reduction *= 2)
            pix = pixReadMemJp2k(data, size, static_cast<l_uint32>(reduction), nullptr, 0, 0);
    } else if (format == IFF_PNG) {
        // PNG is read row by row by png_reduced with a whole factor from reduction_factor, and its
        // result returns directly, without grey_from_pix.
        GreyImage image = png_reduced(encoded, reduction_factor(width, height, MAX_IMAGE_PIXELS), error);
        if (!image.is_empty())
            log_reduction(description, width, height, image);
        return image;
    } else {
        error = QStringLiteral("the picture of %1 x %2 pixels is too large to be read").arg(width).arg(height);
        return {};
    }
    // A null pix gives an empty image, so a failed reduced decode reaches the error below.
    GreyImage image = grey_from_pix(pix);
    pixDestroy(&pix);
    if (image.is_empty())
        error = QStringLiteral("the picture data cannot be decoded");
    else if (pixels > MAX_IMAGE_PIXELS)
        log_reduction(description, width, height, image);
    return image;
}

}  // namespace

GreyImage grey_from_pix(PIX* pix)
{
    if (!pix)
        return {};
    // Any depth or colour becomes 8-bit grey; the pix passed in is left to the caller to destroy.
    PIX* grey = pixConvertTo8(pix, 0);
    if (!grey)
        return {};
    const int width = pixGetWidth(grey);
    const int height = pixGetHeight(grey);
    GreyReducer reducer(width, height, reduction_factor(width, height, MAX_IMAGE_PIXELS));
    std::vector<unsigned char> row(static_cast<size_t>(width));
    const l_uint32* data = pixGetData(grey);
    const int words_per_line = pixGetWpl(grey);
    for (int y = 0; y < height; ++y) {
        const l_uint32* line = data + qsizetype(y) * words_per_line;
        for (int x = 0; x < width; ++x)
            row[static_cast<size_t>(x)] = static_cast<unsigned char>(GET_DATA_BYTE(line, x));
        reducer.add_row(row.data());
    }
    pixDestroy(&grey);
    return reducer.take();
}

void log_reduction(const QString& description, qint64 width, qint64 height, const GreyImage& reduced)
{
    log().info(QStringLiteral("Picture %1 of %2x%3 pixels is scaled down to %4x%5 for recognition")
                   .arg(description.isEmpty() ? QStringLiteral("(in memory)") : description)
                   .arg(width)
                   .arg(height)
                   .arg(reduced.width)
                   .arg(reduced.height)
                   .toStdString());
}

void quiet_image_library()
{
    static std::once_flag once;
    // call_once runs this exactly once even when several threads decode at the same time; the
    // settings hold for the whole process.
    std::call_once(once, [] {
        setMsgSeverity(L_SEVERITY_NONE);
        // Null handlers stop libtiff from printing errors and warnings itself.
        TIFFSetErrorHandler(nullptr);
        TIFFSetWarningHandler(nullptr);
    });
}

int for_each_picture_page(const QByteArray& encoded, const QString& description,
                          const std::function<bool(int page, const GreyImage& image)>& on_page)
{
    quiet_image_library();
    l_int32 format = IFF_UNKNOWN;
    // Shorter buffers stay IFF_UNKNOWN and go to decode_single, which refuses them.
    if (encoded.size() >= 12)
        findFileFormatBuffer(reinterpret_cast<const l_uint8*>(encoded.constData()), &format);
    if (is_tiff(format))
        return for_each_tiff_page(encoded, description, on_page);
    QString error;
    // The error text is dropped; a failure shows only as zero pages.
    const GreyImage image = decode_single(encoded, description, error);
    if (image.is_empty())
        return 0;
    // The callback's answer is ignored since there is just one page.
    on_page(1, image);
    return 1;
}

GreyImage decode_image_bytes(const QByteArray& encoded, const QString& description)
{
    GreyImage first;
    // The callback keeps the first page and returns false, as no further page is wanted.
    for_each_picture_page(encoded, description, [&](int, const GreyImage& image) {
        first = image;
        return false;
    });
    return first;
}

bool SampleLayout::supported() const
{
    const bool indexed = !palette.isEmpty();
    // An indexed picture must have one sample of up to 8 bits per pixel and palette entries of 1,
    // 3 or 4 components.
    return width > 0 && height > 0 && (bits == 1 || bits == 2 || bits == 4 || bits == 8 || bits == 16)
        && (components == 1 || components == 3 || components == 4) && extra_samples >= 0
        && (!indexed
            || (components == 1 && bits <= 8
                && (palette_components == 1 || palette_components == 3 || palette_components == 4)));
}

void grey_row_from_samples(const unsigned char* row, const SampleLayout& layout, unsigned char* out)
{
    const int bits = layout.bits;
    const bool indexed = !layout.palette.isEmpty();
    const int components = layout.components;
    const int stride = components + layout.extra_samples;
    // Largest sample value once cut to at most 8 bits: 1 for 1-bit, 15 for 4-bit, 255 for 8 and 16
    // bits.
    const int max_value = (1 << std::min(bits, 8)) - 1;
    // Fast path for plain 8-bit grey without extra samples.
    if (!indexed && components == 1 && stride == 1 && bits == 8) {
        for (int x = 0; x < layout.width; ++x)
            out[x] = layout.invert ? static_cast<unsigned char>(255 - row[x]) : row[x];
        return;
    }
    if (!indexed && components == 1 && stride == 1 && bits == 1) {
        const unsigned char one = layout.invert ? 0 : 255;
        for (int x = 0; x < layout.width; ++x)
            out[x] = (row[x >> 3] >> (7 - (x & 7))) & 1 ? one : static_cast<unsigned char>(255 - one);
        return;
    }
    const auto* palette = reinterpret_cast<const unsigned char*>(layout.palette.constData());
    const int entries = indexed ? static_cast<int>(layout.palette.size() / layout.palette_components) : 0;
    unsigned char pixel[4];
    for (int x = 0; x < layout.width; ++x) {
        for (int c = 0; c < components; ++c) {
            // The index counts samples, extra ones included, so those channels are stepped over.
            const qint64 index = static_cast<qint64>(x) * stride + c;
            int value;
            // In little-endian data a 16-bit sample's high byte is the second of its two bytes,
            // otherwise the first.
            if (bits == 16) {
                // the high byte is precision enough for recognition
                value = row[index * 2 + (layout.little_endian ? 1 : 0)];
            } else if (bits == 8) {
                value = row[index];
            } else {
                const qint64 bit = index * bits;
                // Sub-byte samples are packed most significant first: at 4 bits, sample 3 starts
                // at bit 12, the low nibble of byte 1, so the shift is 8 - 4 - 4 = 0.
                value = (row[bit / 8] >> (8 - bits - bit % 8)) & max_value;
            }
            // Inversion applies to the raw sample, before scaling or palette lookup.
            if (layout.invert)
                value = max_value - value;
            // Indexed samples stay raw indices; others scale to 0 to 255, so a 2-bit value 2
            // becomes 2 × 255 / 3 = 170.
            pixel[c] = indexed ? static_cast<unsigned char>(value)
                               : static_cast<unsigned char>(bits >= 8 ? value : value * 255 / max_value);
        }
        if (indexed) {
            // An index past the palette takes its last entry; with no whole entry the pixel is
            // white.
            const int entry = std::min<int>(pixel[0], entries - 1);
            out[x] = entry < 0 ? 255 : grey_of(palette + entry * layout.palette_components, layout.palette_components);
        } else {
            out[x] = grey_of(pixel, components);
        }
    }
}

GreyImage grey_from_samples(const QByteArray& samples, const SampleLayout& layout, const QString& description)
{
    if (!layout.supported())
        return {};
    const qint64 row_bytes = layout.row_bytes();
    // Refused unless the buffer holds height full rows of row_bytes each.
    if (row_bytes * layout.height > samples.size())
        return {};
    const qint64 pixels = qint64(layout.width) * layout.height;
    GreyReducer reducer(layout.width, layout.height, reduction_factor(layout.width, layout.height, MAX_IMAGE_PIXELS));
    std::vector<unsigned char> grey(static_cast<size_t>(layout.width));
    const auto* in = reinterpret_cast<const unsigned char*>(samples.constData());
    for (int y = 0; y < layout.height; ++y) {
        grey_row_from_samples(in + y * row_bytes, layout, grey.data());
        reducer.add_row(grey.data());
    }
    GreyImage image = reducer.take();
    // Logged only when the picture was actually reduced.
    if (pixels > MAX_IMAGE_PIXELS)
        log_reduction(description, layout.width, layout.height, image);
    return image;
}

}  // namespace korval
