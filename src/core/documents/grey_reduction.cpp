/*
 * Shrinks a grey picture by a whole factor while its rows arrive one by one. reduction_factor
 * picks the factor; GreyReducer adds each source row into one sum per output column and, once
 * factor rows or the last row have arrived, flush_band writes the averages as one output row and
 * clears the sums. take must come last: it flushes a partial band and moves the picture out.
 */
#include "documents/grey_reduction.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace korval {

int reduction_factor(qint64 width, qint64 height, qint64 max_pixels)
{
    if (width <= 0 || height <= 0 || max_pixels <= 0)
        return 1;
    // Starts from the square root of the area ratio, which rounding up may leave too small, then
    // steps up: 1000 × 1000 with a cap of 250000 gives 2, and 500 × 500 fits.
    qint64 factor = std::max<qint64>(1, static_cast<qint64>(std::sqrt(double(width) * double(height) / double(max_pixels))));
    while (((width + factor - 1) / factor) * ((height + factor - 1) / factor) > max_pixels)
        ++factor;
    // Never more than the longer side, which already shrinks the picture to one pixel.
    return static_cast<int>(std::min<qint64>(factor, std::max(width, height)));
}

GreyReducer::GreyReducer(int width, int height, int factor)
    : m_width(width), m_height(height), m_factor(std::max(1, factor))
{
    m_image.width = (width + m_factor - 1) / m_factor;
    m_image.height = (height + m_factor - 1) / m_factor;
    // Starts white, so rows never added stay white.
    m_image.pixels = QByteArray(qsizetype(m_image.width) * m_image.height, char(255));
    // With factor 1 rows are copied straight and no sums are kept.
    if (m_factor > 1)
        m_sums.assign(static_cast<size_t>(m_image.width), 0);
}

void GreyReducer::add_row(const unsigned char* row)
{
    // Rows past the height are ignored.
    if (m_rows >= m_height)
        return;
    if (m_factor == 1) {
        std::memcpy(m_image.pixels.data() + qsizetype(m_rows) * m_width, row, static_cast<size_t>(m_width));
        ++m_rows;
        return;
    }
    for (int x = 0; x < m_width; ++x)
        m_sums[static_cast<size_t>(x / m_factor)] += row[x];
    ++m_rows;
    // A band closes after factor rows, or early at the last row, so a short bottom band is
    // averaged over its own rows.
    if (++m_band_rows == m_factor || m_rows == m_height)
        flush_band();
}

void GreyReducer::flush_band()
{
    if (m_band_rows == 0)
        return;
    // The band's output row follows from the last row added.
    const int out_row = (m_rows - 1) / m_factor;
    auto* out = reinterpret_cast<unsigned char*>(m_image.pixels.data()) + qsizetype(out_row) * m_image.width;
    for (int x = 0; x < m_image.width; ++x) {
        // The last block of a row may be narrower: width 10 at factor 4 gives 4, 4 and 2 columns,
        // each average divided by its own count.
        const int columns = std::min(m_factor, m_width - x * m_factor);
        out[x] = static_cast<unsigned char>(m_sums[static_cast<size_t>(x)] / quint64(qint64(columns) * m_band_rows));
    }
    std::fill(m_sums.begin(), m_sums.end(), 0);
    m_band_rows = 0;
}

GreyImage GreyReducer::take()
{
    if (m_factor > 1)
        flush_band();
    return std::move(m_image);
}

}  // namespace korval
