#pragma once
// Picture decoding for recognition (leptonica, libpng and libtiff underneath; the core does not use
// QtGui). A picture's size is read from its header before it is decoded: one larger than
// MAX_IMAGE_PIXELS is decoded reduced (or reduced row by row) to fit, with a log record, so a few
// bytes of compressed data declaring a picture of any size cost no more memory than a large scan.

#include <functional>

#include <QByteArray>
#include <QString>

#include "documents/grey_image.h"

namespace korval {

// The largest picture handed to recognition, in pixels (8192 × 8192; an A3 sheet scanned at 600 dpi
// is just above it). The recogniser needs about three bytes a pixel on top of the picture itself.
inline constexpr qint64 MAX_IMAGE_PIXELS = qint64{1} << 26;

// The first page of an encoded picture (JPEG, JPEG 2000, PNG, TIFF, BMP, ...) as 8-bit grey, reduced to
// fit MAX_IMAGE_PIXELS; empty when it cannot be decoded. `description` names the picture in the
// log record of a reduction.
GreyImage decode_image_bytes(const QByteArray& encoded, const QString& description = QString());

// Every page of an encoded picture (a TIFF may hold many), each decoded only when its turn comes and
// reduced like decode_image_bytes. `on_page` gets the page number (from 1) and returns false to stop.
// A page that cannot be decoded is logged and skipped. Returns how many pages were handed on.
int for_each_picture_page(const QByteArray& encoded, const QString& description,
                          const std::function<bool(int page, const GreyImage& image)>& on_page);

// How the raw samples of a PDF image (or of one TIFF row) are laid out.
struct SampleLayout {
    int width = 0;
    int height = 0;
    int components = 1;       // a pixel: 1 grey (or a palette index), 3 RGB, 4 CMYK
    int bits = 8;             // a sample: 1, 2, 4, 8 or 16; rows start on a byte
    bool invert = false;      // a /Decode of [1 0], or a colorant tint where 0 means no ink
    bool little_endian = false;  // 16-bit samples low byte first (TIFF as the library hands it on)
    QByteArray palette;       // an indexed image: `palette_components` bytes an entry
    int palette_components = 0;
    int extra_samples = 0;    // samples after the colour ones in each pixel (alpha), skipped

    qint64 row_bytes() const { return (qint64(width) * (components + extra_samples) * bits + 7) / 8; }
    bool supported() const;
};

// One row of samples as `layout.width` grey bytes.
void grey_row_from_samples(const unsigned char* samples, const SampleLayout& layout, unsigned char* grey);

// The samples as 8-bit grey, reduced to fit MAX_IMAGE_PIXELS (logged with `description`); empty when
// the layout is unsupported or the data too short.
GreyImage grey_from_samples(const QByteArray& samples, const SampleLayout& layout,
                            const QString& description = QString());

// Silences leptonica's and libtiff's own messages on standard error (failures are reported through our log).
void quiet_image_library();

// The log record of a picture reduced for recognition.
void log_reduction(const QString& description, qint64 width, qint64 height, const GreyImage& reduced);

}  // namespace korval
