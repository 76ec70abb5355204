#pragma once
// Picture decoding for recognition (leptonica underneath; the core does not use QtGui).

#include <QByteArray>
#include <QString>

#include "documents/grey_image.h"

namespace korval {

// The largest picture decoded, in pixels (an A1 sheet scanned at 300 dpi fits): a few bytes of a
// compressed stream can declare a picture of any size.
inline constexpr qint64 MAX_IMAGE_PIXELS = qint64{1} << 27;

// An encoded picture (JPEG, JPEG 2000, PNG, TIFF, BMP, ...) as 8-bit grey; empty when it cannot be decoded.
GreyImage decode_image_bytes(const QByteArray& encoded);

// How the raw samples of a PDF image are laid out.
struct SampleLayout {
    int width = 0;
    int height = 0;
    int components = 1;       // a pixel: 1 grey (or a palette index), 3 RGB, 4 CMYK
    int bits = 8;             // a sample: 1, 2, 4, 8 or 16; rows start on a byte
    bool invert = false;      // a /Decode of [1 0], or a colorant tint where 0 means no ink
    QByteArray palette;       // an indexed image: `palette_components` bytes an entry
    int palette_components = 0;
};

// The samples as 8-bit grey; empty when the layout is unsupported or the data too short.
GreyImage grey_from_samples(const QByteArray& samples, const SampleLayout& layout);

// Silences leptonica's own messages on standard error (failures are reported through our log).
void quiet_image_library();

}  // namespace korval
