// PNG pictures read one row at a time (libpng), for pictures too large to be decoded whole.

#include <csetjmp>
#include <cstring>
#include <memory>
#include <vector>

#include <png.h>

#include "documents/grey_reduction.h"
#include "documents/picture_rows.h"

namespace korval {

namespace {

struct PngSource {
    const unsigned char* data = nullptr;
    size_t size = 0;
    size_t position = 0;
};

void read_from_memory(png_structp png, png_bytep out, png_size_t length)
{
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    if (length > source->size - source->position)
        png_error(png, "the picture data ends early");
    std::memcpy(out, source->data + source->position, length);
    source->position += length;
}

void ignore_warning(png_structp, png_const_charp) {}

// Errors end the reading through the jump point, in silence: the caller logs what it makes of them.
[[noreturn]] void stop_on_error(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

// What the decoding keeps across libpng's long jump on errors: everything lives on the heap behind a
// pointer that is set before the jump point and never changed after it.
struct PngState {
    PngSource source;
    std::unique_ptr<GreyReducer> reducer;
    std::vector<unsigned char> row;
    QString error;
};

bool decode_rows(PngState* state, int factor)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, stop_on_error, ignore_warning);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        if (state->error.isEmpty())
            state->error = QStringLiteral("the PNG data is damaged");
        // Rows read before the damage are kept: part of a page is better than none.
        return state->reducer && state->reducer->rows_added() > 0;
    }
    png_set_read_fn(png, &state->source, read_from_memory);
    png_set_user_limits(png, MAX_PICTURE_SIDE, MAX_PICTURE_SIDE);
    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    if (png_get_interlace_type(png, info) != PNG_INTERLACE_NONE) {
        state->error = QStringLiteral("an interlaced PNG of this size cannot be read row by row");
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    // Every kind of PNG becomes one 8-bit grey sample a pixel.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_strip_alpha(png);
    png_set_rgb_to_gray_fixed(png, 1, -1, -1);
    png_read_update_info(png, info);
    if (png_get_channels(png, info) != 1 || png_get_rowbytes(png, info) < width) {
        state->error = QStringLiteral("the PNG samples cannot be turned into grey");
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    state->row.resize(png_get_rowbytes(png, info));
    state->reducer = std::make_unique<GreyReducer>(static_cast<int>(width), static_cast<int>(height), factor);
    for (png_uint_32 y = 0; y < height; ++y) {
        png_read_row(png, state->row.data(), nullptr);
        state->reducer->add_row(state->row.data());
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

}  // namespace

GreyImage png_reduced(const QByteArray& png, int factor, QString& error)
{
    auto state = std::make_unique<PngState>();
    state->source.data = reinterpret_cast<const unsigned char*>(png.constData());
    state->source.size = static_cast<size_t>(png.size());
    if (!decode_rows(state.get(), factor)) {
        error = state->error.isEmpty() ? QStringLiteral("the PNG data cannot be decoded") : state->error;
        return {};
    }
    return state->reducer->take();
}

}  // namespace korval
