/*
 * Builds encoded test pictures from grey images. A grey image is copied into an 8-bit leptonica
 * PIX and written to memory in the chosen format. The leptonica buffer is then copied into a
 * QByteArray and freed. ccitt_g4 reads the header and first directory of a group 4 TIFF to cut out
 * its strip. Multi-page and banded TIFFs are written to a file in a ScratchDir and read back.
 * Banded pictures are written one row at a time, every row reusing one of two prepared buffers.
 */
#include "picture_builder.h"

#include <csetjmp>
#include <cstdio>
#include <vector>
#include <stdexcept>

#include <leptonica/allheaders.h>
#include <png.h>
#include <tiffio.h>

#include "documents/image_decoding.h"
#include "support/test_support.h"

namespace korval::test {

namespace {

// Casting each char to unsigned char keeps values above 127 from turning negative, so char -1
// becomes 255.
PIX* pix_of(const GreyImage& image)
{
    PIX* pix = pixCreate(image.width, image.height, 8);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            pixSetPixel(pix, x, y, static_cast<unsigned char>(image.pixels[y * image.width + x]));
    return pix;
}

// The bytes are copied before lept_free releases the buffer, so the returned array owns its own
// copy. The size is narrowed to int.
QByteArray take(l_uint8* data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<int>(size));
    lept_free(data);
    return bytes;
}

// Reads `bytes` bytes from `at` as an unsigned number. Little-endian puts byte i at bits 8*i,
// while big-endian puts the first byte highest. For example, bytes 08 00 give 8 little-endian and
// 2048 big-endian.
quint32 read_number(const QByteArray& tiff, qsizetype at, int bytes, bool little)
{
    quint32 value = 0;
    for (int i = 0; i < bytes; ++i) {
        const quint32 byte = static_cast<unsigned char>(tiff.at(int(at + i)));
        value |= little ? byte << (8 * i) : byte << (8 * (bytes - 1 - i));
    }
    return value;
}

}  // namespace

GreyImage scanned_word()
{
    return decode_image_bytes(read_file(fixture("textformats/ocr_word.png")));
}

QByteArray encode_picture(const GreyImage& image, PictureFormat format)
{
    PIX* grey = pix_of(image);
    l_uint8* data = nullptr;
    size_t size = 0;
    // Starting at 1 means a format value outside the switch raises the exception below instead of
    // returning nothing.
    l_ok failed = 1;
    switch (format) {
    case PictureFormat::JpegGrey: failed = pixWriteMemJpeg(&data, &size, grey, 90, 0); break;
    case PictureFormat::JpegRgb: {
        // Converting to 32 bits per pixel makes the JPEG carry three colour components of the same
        // grey.
        PIX* rgb = pixConvertTo32(grey);
        failed = pixWriteMemJpeg(&data, &size, rgb, 90, 0);
        pixDestroy(&rgb);
        break;
    }
    case PictureFormat::Jpeg2000: failed = pixWriteMemJp2k(&data, &size, grey, 34, 0, 0, 0); break;
    case PictureFormat::Png: failed = pixWriteMemPng(&data, &size, grey, 0.0); break;
    case PictureFormat::Tiff: failed = pixWriteMemTiff(&data, &size, grey, IFF_TIFF_ZIP); break;
    case PictureFormat::TiffG4: {
        // Group 4 compresses only one-bit pictures, so the grey picture is thresholded at 128
        // first.
        PIX* binary = pixThresholdToBinary(grey, 128);
        failed = pixWriteMemTiff(&data, &size, binary, IFF_TIFF_G4);
        pixDestroy(&binary);
        break;
    }
    }
    pixDestroy(&grey);
    if (failed)
        throw std::runtime_error("the test picture cannot be encoded");
    return take(data, size);
}

QByteArray ccitt_g4(const GreyImage& image)
{
    // The only strip of the TIFF that leptonica writes is the data.
    const QByteArray tiff = encode_picture(image, PictureFormat::TiffG4);
    // "II" marks a little-endian TIFF. Anything else is read big-endian.
    const bool little = tiff.startsWith("II");
    // Header bytes 4 to 7 hold the offset of the first image directory.
    const quint32 directory = read_number(tiff, 4, 4, little);
    const int entries = static_cast<int>(read_number(tiff, directory, 2, little));
    quint32 offset = 0, count = 0;
    for (int i = 0; i < entries; ++i) {
        // Each entry is 12 bytes after the 2-byte entry count, so entry 3 starts at directory +
        // 38.
        const qsizetype entry = directory + 2 + 12 * i;
        const quint32 tag = read_number(tiff, entry, 2, little);
        const quint32 type = read_number(tiff, entry + 2, 2, little);
        // Type 3 (SHORT) keeps its value in the first two bytes of the field at entry + 8. Other
        // types are read as four bytes.
        const quint32 value = type == 3 ? read_number(tiff, entry + 8, 2, little) : read_number(tiff, entry + 8, 4, little);
        // Tag 273 is StripOffsets and 279 is StripByteCounts. With a single strip, the field holds
        // the value itself.
        if (tag == 273)
            offset = value;
        if (tag == 279)
            count = value;
    }
    if (offset == 0 || count == 0)
        throw std::runtime_error("the group 4 TIFF has no single strip");
    return tiff.mid(offset, count);
}

QByteArray one_bit_samples(const GreyImage& image)
{
    // Rows are padded to whole bytes: a width of 10 gives 2 bytes, and the last 6 bits stay 0.
    const int row_bytes = (image.width + 7) / 8;
    QByteArray bits(row_bytes * image.height, '\0');
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (static_cast<unsigned char>(image.pixels[y * image.width + x]) >= 128)
                bits[y * row_bytes + x / 8] = static_cast<char>(bits[y * row_bytes + x / 8] | (0x80 >> (x % 8)));
    return bits;
}

GreyImage text_line_picture(const char* text, int width, int height)
{
    L_BMF* font = bmfCreate(nullptr, 20);
    PIX* pix = pixCreate(width, height, 8);
    pixSetAll(pix);
    // The text is drawn in black from x 40, with its baseline 10 rows below the middle, on the
    // picture pixSetAll made white.
    pixSetTextline(pix, font, text, 0x00000000, 40, height / 2 + 10, nullptr, nullptr);
    bmfDestroy(&font);
    GreyImage image;
    image.width = width;
    image.height = height;
    image.pixels.resize(width * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            l_uint32 value = 0;
            pixGetPixel(pix, x, y, &value);
            image.pixels[y * width + x] = static_cast<char>(value);
        }
    pixDestroy(&pix);
    return image;
}

QByteArray multipage_tiff(const GreyImage& page, int pages)
{
    // Leptonica appends pages to a file only.
    ScratchDir dir;
    const QByteArray name = dir.file("pages.tif").toLocal8Bit();
    PIX* grey = pix_of(page);
    PIX* binary = pixThresholdToBinary(grey, 128);
    for (int i = 0; i < pages; ++i)
        pixWriteTiff(name.constData(), binary, IFF_TIFF_G4, i == 0 ? "w" : "a");
    pixDestroy(&binary);
    pixDestroy(&grey);
    return read_file(dir.file("pages.tif"));
}

namespace {

// libpng calls this for each piece of output. The io pointer is the QByteArray passed to
// png_set_write_fn.
void append_png_data(png_structp png, png_bytep data, png_size_t length)
{
    static_cast<QByteArray*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), int(length));
}

std::vector<unsigned char> band_row(int width, bool black)
{
    // In a one-bit grey row, bits of 1 are white and 0 is black, so 0xFF bytes make a white row.
    return std::vector<unsigned char>(size_t((width + 7) / 8), black ? 0x00 : 0xFF);
}

}  // namespace

QByteArray banded_png(int width, int height, int band_top, int band_rows)
{
    QByteArray out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng jumps back here after any error in the calls below, and that becomes this exception.
    if (setjmp(png_jmpbuf(png)))
        throw std::runtime_error("the test PNG cannot be written");
    png_set_write_fn(png, &out, append_png_data, nullptr);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 1, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<unsigned char> white = band_row(width, false), black = band_row(width, true);
    for (int y = 0; y < height; ++y)
        png_write_row(png, y >= band_top && y < band_top + band_rows ? black.data() : white.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

QByteArray banded_tiff_g4(int width, int height, int band_top, int band_rows)
{
    ScratchDir dir;
    const QByteArray name = dir.file("banded.tif").toLocal8Bit();
    TIFF* tif = TIFFOpen(name.constData(), "w");
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(width));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(height));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);  // 1 is white, as in the PNG
    // One strip holds every row, so the group 4 data forms a single stream.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(height));
    std::vector<unsigned char> white = band_row(width, false), black = band_row(width, true);
    for (int y = 0; y < height; ++y)
        TIFFWriteScanline(tif, y >= band_top && y < band_top + band_rows ? black.data() : white.data(), uint32_t(y), 0);
    TIFFClose(tif);
    return read_file(dir.file("banded.tif"));
}

}  // namespace korval::test
