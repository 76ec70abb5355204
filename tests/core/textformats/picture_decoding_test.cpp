#include <gtest/gtest.h>

#include "documents/image_decoding.h"
#include "documents/ocr.h"
#include "log_capture.h"
#include "picture_builder.h"
#include "support/test_support.h"

using namespace korval;

namespace {

unsigned char pixel(const GreyImage& image, int x, int y)
{
    return static_cast<unsigned char>(image.pixels.constData()[qsizetype(y) * image.width + x]);
}

}  // namespace

// A picture far beyond any scan (a few megabytes of compressed data) is reduced while its rows are read:
// what reaches recognition fits the cap and still shows what the picture shows.
TEST(PictureDecoding, OversizedPicturesAreReducedWhileRead)
{
    const struct {
        const char* kind;
        QByteArray encoded;
        int width;
        int height;
        int reduced_side;
    } cases[] = {
        {"PNG", test::banded_png(12000, 12000, 6000, 200), 12000, 12000, 6000},
        {"TIFF", test::banded_tiff_g4(12000, 12000, 6000, 200), 12000, 12000, 6000},
    };
    for (const auto& c : cases) {
        test::LogCapture logs;
        const GreyImage image = decode_image_bytes(c.encoded, "big");
        ASSERT_FALSE(image.is_empty()) << c.kind;
        EXPECT_EQ(image.width, c.reduced_side) << c.kind;
        EXPECT_EQ(image.height, c.reduced_side) << c.kind;
        EXPECT_LE(qint64(image.width) * image.height, MAX_IMAGE_PIXELS);
        EXPECT_EQ(pixel(image, 100, 6100 / 2), 0) << c.kind << ": the band is black";
        EXPECT_EQ(pixel(image, 100, 100), 255) << c.kind;
        EXPECT_TRUE(logs.contains(QStringLiteral("Picture big%1 of %2x%3 pixels is scaled down to %4x%4 for recognition")
                                      .arg(QString(c.kind) == "TIFF" ? " page 1" : "")
                                      .arg(c.width)
                                      .arg(c.height)
                                      .arg(c.reduced_side)
                                      .toStdString()))
            << c.kind;
    }

    // JPEG is decoded at a half, a quarter or an eighth of its size directly.
    GreyImage large;
    large.width = 9000;
    large.height = 8000;
    large.pixels = QByteArray(qsizetype(large.width) * large.height, char(255));
    const GreyImage reduced = decode_image_bytes(test::encode_picture(large, test::PictureFormat::JpegGrey), "photo");
    EXPECT_EQ(reduced.width, 4500);
    EXPECT_EQ(reduced.height, 4000);
}

TEST(PictureDecoding, DeclaredSizesBeyondAnyPictureAreRefused)
{
    // Headers that promise pictures of a million pixels a side, with a few bytes of data behind them.
    QByteArray huge = test::banded_png(64, 64, 0, 0);
    const auto put_u32 = [&](int at, quint32 value) {
        for (int i = 0; i < 4; ++i)
            huge[at + i] = char(value >> (24 - 8 * i));
    };
    put_u32(16, 1000000);  // IHDR width and height (the CRC no longer matches: a damaged file as well)
    put_u32(20, 1000000);
    EXPECT_TRUE(decode_image_bytes(huge).is_empty());
    put_u32(16, 1u << 21);
    put_u32(20, 100);
    EXPECT_TRUE(decode_image_bytes(huge).is_empty());
    EXPECT_TRUE(decode_image_bytes(QByteArray("\x89PNG\r\n\x1a\n", 8)).is_empty());
}

TEST(PictureDecoding, TiffPagesAreDecodedOneAtATime)
{
    const QByteArray tiff = test::multipage_tiff(test::scanned_word(), 5);
    int pages = 0;
    EXPECT_EQ(for_each_picture_page(tiff, "pages.tif",
                                    [&](int page, const GreyImage& image) {
                                        EXPECT_EQ(page, ++pages);
                                        EXPECT_EQ(image.width, 360);
                                        return page < 2;  // stop after the second
                                    }),
              2);
    EXPECT_EQ(pages, 2);
    EXPECT_EQ(for_each_picture_page(tiff, "pages.tif", [](int, const GreyImage&) { return true; }), 5);

    test::ScratchDir dir;
    test::write_file(dir.file("pages.tiff"), test::multipage_tiff(test::scanned_word(), 3));
    const QString text = TesseractOCR().text_from_bytes(dir.file("pages.tiff"));
    EXPECT_EQ(text.count("Москва"), 3) << text.toStdString();
}
