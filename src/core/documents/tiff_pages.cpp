// TIFF pictures page by page (libtiff for the directories and for rows of large pages, leptonica for
// pages within the recognition cap).

#include <cstring>
#include <memory>
#include <vector>

#include <QtEndian>

#include <leptonica/allheaders.h>
#include <tiffio.h>

#include "app_shell/logger.h"
#include "documents/grey_reduction.h"
#include "documents/image_decoding.h"
#include "documents/picture_rows.h"

namespace korval {

namespace {

// The in-memory bytes libtiff reads through the callbacks below. `position` is the read offset; a
// seek may move it past `size`, and reads from there return nothing.
struct TiffSource {
    const char* data = nullptr;
    toff_t size = 0;
    toff_t position = 0;
};

// Copies what remains from `position`, up to `length`, and advances the offset. For example, with
// size 100, position 90 and length 32, it copies 10 bytes and returns 10.
tmsize_t read_proc(thandle_t handle, void* out, tmsize_t length)
{
    auto* source = static_cast<TiffSource*>(handle);
    if (length <= 0 || source->position >= source->size)
        return 0;
    const toff_t count = std::min<toff_t>(static_cast<toff_t>(length), source->size - source->position);
    std::memcpy(out, source->data + source->position, count);
    source->position += count;
    return static_cast<tmsize_t>(count);
}

// The source is opened for reading only, so -1 reports every write attempt as failed.
tmsize_t write_proc(thandle_t, void*, tmsize_t)
{
    return -1;
}

// Any `whence` other than SEEK_CUR or SEEK_END counts from 0. The new position is not checked
// against `size`; read_proc then returns 0 past the end.
toff_t seek_proc(thandle_t handle, toff_t offset, int whence)
{
    auto* source = static_cast<TiffSource*>(handle);
    toff_t base = 0;
    if (whence == SEEK_CUR)
        base = source->position;
    else if (whence == SEEK_END)
        base = source->size;
    source->position = base + offset;
    return source->position;
}

// Nothing to release: the bytes belong to the caller's QByteArray, which outlives the TIFF handle.
int close_proc(thandle_t)
{
    return 0;
}

toff_t size_proc(thandle_t handle)
{
    return static_cast<TiffSource*>(handle)->size;
}

// Returning 0 tells libtiff no mapping exists, so every read goes through read_proc.
int map_proc(thandle_t, void**, toff_t*)
{
    return 0;
}

void unmap_proc(thandle_t, void*, toff_t) {}

// How the rows of the current page are laid out, when they can be read one at a time.
bool row_layout(TIFF* tif, int width, SampleLayout& layout, QString& error)
{
    // Tiled pages have no scanlines, and TIFFReadScanline works only on strips.
    if (TIFFIsTiled(tif)) {
        error = QStringLiteral("a tiled page of this size cannot be read row by row");
        return false;
    }
    // These are the values used when a tag is absent. PHOTOMETRIC has no libtiff default, so it is
    // read separately and falls back to min-is-white.
    uint16_t bits = 1, samples = 1, photometric = PHOTOMETRIC_MINISWHITE, planar = PLANARCONFIG_CONTIG,
             compression = COMPRESSION_NONE, inkset = INKSET_CMYK;
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    TIFFGetFieldDefaulted(tif, TIFFTAG_INKSET, &inkset);
    if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric))
        photometric = PHOTOMETRIC_MINISWHITE;
    // With separate planes, each scanline would hold one sample plane rather than whole pixels.
    if (planar != PLANARCONFIG_CONTIG && samples > 1) {
        error = QStringLiteral("a page of this size with separate colour planes cannot be read row by row");
        return false;
    }
    layout = SampleLayout();
    layout.width = width;
    layout.height = 1;
    layout.bits = bits;
    layout.little_endian = Q_BYTE_ORDER == Q_LITTLE_ENDIAN;  // libtiff hands 16-bit samples on in host order
    switch (photometric) {
    case PHOTOMETRIC_MINISWHITE:
    case PHOTOMETRIC_MINISBLACK:
        layout.components = 1;
        // In min-is-white, sample 0 is white, so the grey values are inverted to match
        // min-is-black.
        layout.invert = photometric == PHOTOMETRIC_MINISWHITE;
        break;
    case PHOTOMETRIC_RGB:
        layout.components = 3;
        break;
    case PHOTOMETRIC_YCBCR:
        // JPEG-compressed colour pages: the codec converts to RGB for us.
        if (compression != COMPRESSION_JPEG || !TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB)) {
            error = QStringLiteral("YCbCr samples of this size cannot be read row by row");
            return false;
        }
        layout.components = 3;
        break;
    case PHOTOMETRIC_SEPARATED:
        // The four CMYK samples are required; other ink sets are refused.
        if (inkset != INKSET_CMYK || samples < 4) {
            error = QStringLiteral("the page's inks are not CMYK");
            return false;
        }
        layout.components = 4;
        break;
    case PHOTOMETRIC_PALETTE: {
        uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
        if (bits > 8 || !TIFFGetField(tif, TIFFTAG_COLORMAP, &red, &green, &blue)) {
            error = QStringLiteral("the page's palette cannot be read");
            return false;
        }
        // The palette has 2^bits entries, e.g. 4 bits gives 16 entries and 48 bytes. TIFF colour
        // maps are 16-bit, so the high byte is kept (0xFFFF becomes 0xFF).
        const int entries = 1 << bits;
        for (int i = 0; i < entries; ++i) {
            layout.palette.append(static_cast<char>(red[i] >> 8));
            layout.palette.append(static_cast<char>(green[i] >> 8));
            layout.palette.append(static_cast<char>(blue[i] >> 8));
        }
        layout.palette_components = 3;
        layout.components = 1;
        break;
    }
    default:
        error = QStringLiteral("the page's colour model is not read");
        return false;
    }
    // Samples beyond the colour components, such as alpha in RGBA (4 samples, 3 components, 1
    // extra), are counted so each pixel's stride is right.
    layout.extra_samples = samples > layout.components ? samples - layout.components : 0;
    if (samples < layout.components || !layout.supported()) {
        error = QStringLiteral("the page's sample layout is not read");
        return false;
    }
    return true;
}

// Each scanline is converted to grey and handed to the reducer at once, so only one row of raw
// samples is held at a time.
GreyImage page_by_rows(TIFF* tif, int width, int height, QString& error)
{
    SampleLayout layout;
    if (!row_layout(tif, width, layout, error))
        return {};
    const tmsize_t scanline = TIFFScanlineSize(tif);
    // The buffer must hold every byte grey_row_from_samples reads for one row of the computed
    // layout.
    if (scanline < layout.row_bytes()) {
        error = QStringLiteral("the page's rows are shorter than its size says");
        return {};
    }
    std::vector<unsigned char> samples(static_cast<size_t>(scanline));
    std::vector<unsigned char> grey(static_cast<size_t>(width));
    GreyReducer reducer(width, height, reduction_factor(width, height, MAX_IMAGE_PIXELS));
    for (int y = 0; y < height; ++y) {
        if (TIFFReadScanline(tif, samples.data(), static_cast<uint32_t>(y), 0) < 0)
            break;  // a damaged page keeps the rows read so far
        grey_row_from_samples(samples.data(), layout, grey.data());
        reducer.add_row(grey.data());
    }
    // This is reached when the very first scanline fails to read.
    if (reducer.rows_added() == 0) {
        error = QStringLiteral("the page's rows cannot be decoded");
        return {};
    }
    return reducer.take();
}

}  // namespace

// Walks every TIFF directory, decoding each page either whole through leptonica or row by row
// through libtiff. It returns how many pages reached `on_page`.
int for_each_tiff_page(const QByteArray& tiff, const QString& description,
                       const std::function<bool(int page, const GreyImage& image)>& on_page)
{
    quiet_image_library();
    // `source` must stay alive until TIFFClose, since every callback reads through it.
    TiffSource source{tiff.constData(), static_cast<toff_t>(tiff.size()), 0};
    // "m": no memory mapping, the data is already in memory.
    const std::unique_ptr<TIFF, void (*)(TIFF*)> opened(
        TIFFClientOpen("picture", "rm", &source, read_proc, write_proc, seek_proc, close_proc, size_proc, map_proc,
                       unmap_proc),
        TIFFClose);
    TIFF* tif = opened.get();
    // Data libtiff cannot open as a TIFF yields no pages.
    if (!tif)
        return 0;
    int page = 0;
    int delivered = 0;
    // The first directory is current right after opening, hence do-while; TIFFReadDirectory moves
    // on to the next one.
    do {
        ++page;
        uint32_t width = 0, height = 0;
        TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
        TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
        const QString name = description.isEmpty() ? QStringLiteral("page %1").arg(page)
                                                   : QStringLiteral("%1 page %2").arg(description).arg(page);
        QString error;
        GreyImage image;
        // The product is taken in 64 bits so that two large 32-bit sides cannot overflow.
        const qint64 pixels = qint64(width) * height;
        if (width == 0 || height == 0) {
            error = QStringLiteral("the page has no size");
        } else if (pixels <= MAX_IMAGE_PIXELS) {
            // The offset of the current directory tells leptonica which page of the file to
            // decode.
            size_t offset = static_cast<size_t>(TIFFCurrentDirOffset(tif));
            PIX* pix = pixReadMemFromMultipageTiff(reinterpret_cast<const l_uint8*>(tiff.constData()),
                                                   static_cast<size_t>(tiff.size()), &offset);
            image = grey_from_pix(pix);
            pixDestroy(&pix);
            if (image.is_empty())
                error = QStringLiteral("the page cannot be decoded");
        } else if (width > uint32_t(MAX_PICTURE_SIDE) || height > uint32_t(MAX_PICTURE_SIDE)) {
            // Pages above the pixel cap are refused only when a side exceeds MAX_PICTURE_SIDE; the
            // rest are read row by row.
            error = QStringLiteral("the page of %1 x %2 pixels is too large to be read").arg(width).arg(height);
        } else {
            image = page_by_rows(tif, int(width), int(height), error);
            if (!image.is_empty())
                log_reduction(name, width, height, image);
        }
        if (image.is_empty()) {
            log().warning(QStringLiteral("Picture %1 skipped: %2").arg(name, error).toStdString());
            // In a do-while, `continue` jumps to the loop condition, so a skipped page still moves
            // on to the next directory.
            continue;
        }
        ++delivered;
        // `page` also counts skipped pages, so the numbers passed on match the file's page order.
        // A false return from `on_page` ends the walk.
        if (!on_page(page, image))
            break;
    } while (TIFFReadDirectory(tif));
    // Skipped pages are not counted, so the result can be lower than the number of pages in the
    // file.
    return delivered;
}

}  // namespace korval
