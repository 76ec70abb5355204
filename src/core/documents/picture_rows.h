#pragma once
// The decoders behind image_decoding.h that read a picture page by page or row by row, so that
// a picture beyond the recognition cap is reduced while it is read.

#include <functional>

#include <QByteArray>
#include <QString>

#include "documents/grey_image.h"

struct Pix;

namespace korval {

// The longest side of a picture that is read row by row: one row of it is held several times over.
inline constexpr int MAX_PICTURE_SIDE = 1 << 20;

// A leptonica picture as 8-bit grey, reduced to fit MAX_IMAGE_PIXELS.
GreyImage grey_from_pix(Pix* pix);

// A PNG decoded one row at a time, each `factor` × `factor` block averaged into one pixel; empty with
// `error` set when it cannot be read that way (damaged, interlaced).
GreyImage png_reduced(const QByteArray& png, int factor, QString& error);

// The pages of a TIFF in order: each page's size is read from its directory first; a page within the
// cap is decoded whole, a larger one row by row with reduction. Pages that cannot be read are logged
// and skipped. Returns how many pages were handed on.
int for_each_tiff_page(const QByteArray& tiff, const QString& description,
                       const std::function<bool(int page, const GreyImage& image)>& on_page);

}  // namespace korval
