#pragma once
// A decoded picture as the recogniser takes it: 8-bit grey, one byte a pixel, rows one after another.

#include <QByteArray>

namespace korval {

struct GreyImage {
    int width = 0;
    int height = 0;
    QByteArray pixels;  // width * height bytes, 0 black, 255 white
    bool is_empty() const { return width <= 0 || height <= 0; }
};

}  // namespace korval
