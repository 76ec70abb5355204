#pragma once
// Pictures for the recognition tests, made in the test: the scanned word of ocr_word.png re-encoded in
// each format scanners write, and lines of Latin text drawn with leptonica's built-in font.

#include <QByteArray>

#include "documents/grey_image.h"

namespace korval::test {

// The scanned word "Москва" (360 × 90, grey).
GreyImage scanned_word();

enum class PictureFormat { JpegGrey, JpegRgb, Jpeg2000, Png, Tiff, TiffG4 };

// The grey picture encoded in a format.
QByteArray encode_picture(const GreyImage& image, PictureFormat format);

// The CCITT group 4 data of the picture thresholded to black and white (white is 0), as a PDF stream holds it.
QByteArray ccitt_g4(const GreyImage& image);

// One bit a pixel, rows on byte boundaries, 1 for white.
QByteArray one_bit_samples(const GreyImage& image);

// A white picture with the line of text in black.
GreyImage text_line_picture(const char* text, int width = 1000, int height = 120);

// A multi-page TIFF of `pages` pages of the same picture (group 4 for black and white ones).
QByteArray multipage_tiff(const GreyImage& page, int pages);

// A large white one-bit picture with a black band across rows [band_top, band_top + band_rows), written
// row by row (the picture is never held whole), as a PNG or a group 4 TIFF.
QByteArray banded_png(int width, int height, int band_top, int band_rows);
QByteArray banded_tiff_g4(int width, int height, int band_top, int band_rows);

}  // namespace korval::test
