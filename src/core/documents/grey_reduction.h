#pragma once
// Grey pictures made smaller while their rows are read: a picture too large for recognition never
// exists whole in memory, only the reduced one and one row of the original.

#include <QtGlobal>

#include <vector>

#include "documents/grey_image.h"

namespace korval {

// The smallest whole factor by which a width × height picture shrinks to at most `max_pixels`.
int reduction_factor(qint64 width, qint64 height, qint64 max_pixels);

// Collects the grey rows of a width × height picture and averages each factor × factor block into
// one pixel (the last blocks of a row or column may be smaller).
class GreyReducer {
public:
    GreyReducer(int width, int height, int factor);
    // One source row of `width` grey bytes, top to bottom.
    void add_row(const unsigned char* row);
    int rows_added() const { return m_rows; }
    // The reduced picture; rows never added stay white.
    GreyImage take();

private:
    void flush_band();

    int m_width;
    int m_height;
    int m_factor;
    int m_rows = 0;
    int m_band_rows = 0;
    std::vector<quint64> m_sums;
    GreyImage m_image;
};

}  // namespace korval
