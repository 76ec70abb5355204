/*
 * Tests reading PDF files: the text layer, damaged files, and scanned pages whose images are
 * decoded to grey and recognised. The PDFs come from build_pdf as one page drawing its images over
 * a 360 by 90 area. Each image kind is made from the same scanned word, so every case checks for
 * that word. grey_from_samples is tested directly, together with the limits that
 * for_each_pdf_image applies before decoding.
 */
#include <gtest/gtest.h>

#include "documents/document_error.h"
#include "documents/document_text.h"
#include "documents/image_decoding.h"
#include "documents/pdf_images.h"
#include "documents/pdf_text.h"
#include "log_capture.h"
#include "pdf_builder.h"
#include "picture_builder.h"
#include "support/test_support.h"

using namespace korval;

namespace {

// Scales the unit square to 360 by 90 at (50, 700) and paints /Im1 there, inside q/Q.
const QByteArray IMAGE_ON_PAGE = "q 360 0 0 90 50 700 cm /Im1 Do Q";
const QByteArray GREY_360_90 = "/Width 360 /Height 90 /ColorSpace /DeviceGray ";

// The scanned word as a PDF image object, in each of the encodings scanners use.
test::PdfImageObject scanned_word(const QString& kind)
{
    // jpeg and ccitt use stored fixture files as they are; the other kinds decode the PNG fixture
    // to grey pixels first.
    if (kind == "jpeg")
        return {GREY_360_90 + "/BitsPerComponent 8 /Filter /DCTDecode",
                test::read_file(test::fixture("textformats/ocr_word.jpg"))};
    // In /DecodeParms, /K -1 selects pure group 4 coding.
    if (kind == "ccitt")
        return {GREY_360_90 + "/BitsPerComponent 1 /Filter /CCITTFaxDecode /DecodeParms << /K -1 /Columns 360 /Rows 90 >>",
                test::read_file(test::fixture("textformats/ocr_word.g4"))};
    const GreyImage grey = decode_image_bytes(test::read_file(test::fixture("textformats/ocr_word.png")));
    if (kind == "rgb") {
        QByteArray rgb;
        // Each grey byte is copied into all three channels, so the RGB image looks the same as the
        // grey one.
        for (char pixel : grey.pixels)
            rgb += QByteArray(3, pixel);
        return {"/Width 360 /Height 90 /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /FlateDecode",
                test::flate(rgb)};
    }
    return {GREY_360_90 + "/BitsPerComponent 8 /Filter /FlateDecode", test::flate(grey.pixels)};
}

}  // namespace

TEST(PdfText, TextLayerKeepsHyphensAtLineEnds)
{
    const QByteArray pdf = test::build_pdf(
        "BT /F1 12 Tf 72 720 Td (Contact info@vector-) Tj 0 -14 Td (group.com or 307-63-) Tj 0 -14 Td (31 today) Tj ET");
    // The lines end in hyphens, and the text layer has to keep each hyphen followed by a line
    // break rather than joining the parts.
    const QString text = pdf_text_layer(pdf);
    EXPECT_TRUE(text.contains("info@vector-\ngroup.com")) << text.toStdString();
    EXPECT_TRUE(text.contains("307-63-\n31")) << text.toStdString();
}

TEST(PdfText, DamagedFileIsAnError)
{
    // A header with no objects at all throws.
    EXPECT_THROW(pdf_text_layer("%PDF-1.4 nothing else"), DocumentError);
    // Objects but no catalogue: the object reader opens the file, then has no page tree to give.
    QByteArray no_root = "%PDF-1.4\n1 0 obj\n<< /Type /Font >>\nendobj\n";
    // startxref points at the table appended right after; its 0000000009 is the offset of object
    // 1, just after the nine-byte "%PDF-1.4\n" line.
    const QByteArray xref = QByteArray::number(no_root.size());
    no_root += "xref\n0 2\n0000000000 65535 f \n0000000009 00000 n \ntrailer\n<< /Size 2 >>\nstartxref\n" + xref + "\n%%EOF\n";
    // The xref is valid, but the trailer has no /Root, so there is no page tree to walk.
    EXPECT_THROW(for_each_pdf_image(no_root, "no_root.pdf", [](const PdfImage&) {}), DocumentError);
    test::ScratchDir dir;
    test::write_file(dir.file("broken.pdf"), "%PDF-1.4 and nothing else");
    EXPECT_THROW(get_document_text(dir.file("broken.pdf"), TextOptions{}), DocumentError);
}

TEST(PdfText, ScannedPageIsRecognisedOnlyWhenAskedFor)
{
    test::ScratchDir dir;
    test::write_file(dir.file("scan.pdf"), test::build_pdf(IMAGE_ON_PAGE, {scanned_word("jpeg")}));

    TextOptions off;
    off.recognize_images = false;
    // With recognition off only whitespace remains, so the trimmed text is empty.
    EXPECT_EQ(get_document_text(dir.file("scan.pdf"), off).trimmed(), QString());

    test::LogCapture logs;
    const QString text = get_document_text(dir.file("scan.pdf"), TextOptions{});
    EXPECT_TRUE(text.contains("Москва")) << text.toStdString();
    EXPECT_TRUE(text.endsWith("\n "));
    EXPECT_TRUE(logs.contains("... Working with images inside \"scan.pdf\""));
    EXPECT_TRUE(logs.contains("... Processed images: 1"));
}

TEST(PdfText, ImageEncodingsOfScans)
{
    // The four kinds cover each branch of scanned_word.
    for (const QString kind : {"jpeg", "flate", "rgb", "ccitt"}) {
        test::ScratchDir dir;
        test::write_file(dir.file("scan.pdf"), test::build_pdf(IMAGE_ON_PAGE, {scanned_word(kind)}));
        const QString text = pdf_text(dir.file("scan.pdf"), TextOptions{});
        EXPECT_TRUE(text.contains("Москва")) << kind.toStdString() << ": " << text.toStdString();
    }
}

// Each kind of picture a scanner puts into a PDF, made from the scanned word. The dictionaries are the
// ones scanning software writes, including those that disagree with the data.
TEST(PdfText, EveryKindOfScannedPictureIsRecognised)
{
    const GreyImage word = test::scanned_word();
    const QByteArray size = "/Width 360 /Height 90 ";
    QByteArray rgb, cmyk;
    for (char pixel : word.pixels) {
        rgb += QByteArray(3, pixel);
        // CMYK with C, M and Y at zero and K as the inverse of the grey value gives the same
        // darkness.
        cmyk += QByteArray(3, '\0') + char(255 - static_cast<unsigned char>(pixel));
    }
    // Grey values are used as palette indices into a palette whose entry i is (i, i, i).
    QByteArray indexed = word.pixels;
    QByteArray grey_palette;
    for (int i = 0; i < 256; ++i)
        grey_palette += QByteArray(3, char(i));
    // Several dictionaries disagree with their data: a wrong colour space, size, bit depth or
    // CCITT group, or too few rows. The word is still expected to be recognised in each case.
    const struct {
        const char* kind;
        test::PdfImageObject image;
    } cases[] = {
        {"grey JPEG declared RGB", {size + "/ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode",
                                    test::encode_picture(word, test::PictureFormat::JpegGrey)}},
        {"RGB JPEG", {size + "/ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode",
                      test::encode_picture(word, test::PictureFormat::JpegRgb)}},
        {"JPEG declared at half size", {"/Width 180 /Height 45 /ColorSpace /DeviceGray /BitsPerComponent 8 /Filter /DCTDecode",
                                        test::encode_picture(word, test::PictureFormat::JpegGrey)}},
        {"JPEG behind Flate", {size + "/ColorSpace /DeviceGray /BitsPerComponent 8 /Filter [/FlateDecode /DCTDecode]",
                               test::flate(test::encode_picture(word, test::PictureFormat::JpegGrey))}},
        {"JPEG 2000", {size + "/Filter /JPXDecode", test::encode_picture(word, test::PictureFormat::Jpeg2000)}},
        {"CCITT group 4", {size + "/ColorSpace /DeviceGray /BitsPerComponent 1 /Filter /CCITTFaxDecode "
                                  "/DecodeParms << /K -1 /Columns 360 /Rows 90 >>",
                           test::ccitt_g4(word)}},
        {"CCITT declared group 3", {size + "/ColorSpace /DeviceGray /BitsPerComponent 1 /Filter /CCITTFaxDecode "
                                           "/DecodeParms << /K 0 /Columns 360 /Rows 90 >>",
                                    test::ccitt_g4(word)}},
        {"grey", {size + "/ColorSpace /DeviceGray /BitsPerComponent 8 /Filter /FlateDecode", test::flate(word.pixels)}},
        {"CMYK", {size + "/ColorSpace /DeviceCMYK /BitsPerComponent 8 /Filter /FlateDecode", test::flate(cmyk)}},
        {"indexed", {size + "/ColorSpace [/Indexed /DeviceRGB 255 <" + grey_palette.toHex() + ">] /BitsPerComponent 8 "
                            "/Filter /FlateDecode",
                     test::flate(indexed)}},
        {"1 bit", {size + "/ColorSpace /DeviceGray /BitsPerComponent 1 /Filter /FlateDecode",
                   test::flate(test::one_bit_samples(word))}},
        {"stencil mask", {size + "/ImageMask true /Filter /FlateDecode", test::flate(test::one_bit_samples(word))}},
        {"1 bit declared as 8 bits", {size + "/ColorSpace /DeviceGray /BitsPerComponent 8 /Filter /FlateDecode",
                                      test::flate(test::one_bit_samples(word))}},
        {"grey declared as RGB", {size + "/ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /FlateDecode",
                                  test::flate(word.pixels)}},
        {"rows missing at the end", {"/Width 360 /Height 120 /ColorSpace /DeviceGray /BitsPerComponent 8 /Filter /FlateDecode",
                                     test::flate(word.pixels)}},
    };
    // A fresh directory and log capture per case make "Processed images: 1" belong to that case
    // alone.
    for (const auto& c : cases) {
        test::ScratchDir dir;
        test::write_file(dir.file("scan.pdf"), test::build_pdf(IMAGE_ON_PAGE, {c.image}));
        test::LogCapture logs;
        const QString text = pdf_text(dir.file("scan.pdf"), TextOptions{});
        EXPECT_TRUE(text.contains("Москва")) << c.kind << ": " << text.toStdString();
        EXPECT_TRUE(logs.contains("... Processed images: 1")) << c.kind;
    }
}

TEST(PdfText, FailingImageIsLoggedAndSkipped)
{
    test::ScratchDir dir;
    // These bytes are not a zlib stream, so inflating fails.
    const test::PdfImageObject broken{GREY_360_90 + "/BitsPerComponent 8 /Filter /FlateDecode", "not zlib data"};
    const test::PdfImageObject jbig2{GREY_360_90 + "/BitsPerComponent 1 /Filter /JBIG2Decode", "x"};
    test::write_file(dir.file("mixed.pdf"),
                     test::build_pdf("q 360 0 0 90 50 700 cm /Im1 Do /Im2 Do /Im3 Do Q",
                                     {broken, jbig2, scanned_word("flate")}));
    test::LogCapture logs;
    const QString text = pdf_text(dir.file("mixed.pdf"), TextOptions{});
    EXPECT_TRUE(text.contains("Москва")) << text.toStdString();
    EXPECT_TRUE(logs.contains("Error processing image /Im1 on page 1 of mixed.pdf (filter /FlateDecode): "));
    // Each failure is logged with the image name, page, file and filter; only the third image
    // counts as processed.
    EXPECT_TRUE(logs.contains("Error processing image /Im2 on page 1 of mixed.pdf (filter /JBIG2Decode): JBIG2"));
    EXPECT_TRUE(logs.contains("... Processed images: 1"));
}

TEST(PdfText, SamplesBecomeGrey)
{
    struct Case {
        const char* name;
        SampleLayout layout;
        QByteArray samples;
        QByteArray grey;
    };
    // Builds a layout with the given size, component count and bits per component; other fields
    // keep their defaults.
    const auto layout = [](int width, int height, int components, int bits) {
        SampleLayout result;
        result.width = width;
        result.height = height;
        result.components = components;
        result.bits = bits;
        return result;
    };
    SampleLayout bits1 = layout(4, 2, 1, 1);
    SampleLayout bits1_inverted = bits1;
    bits1_inverted.invert = true;
    SampleLayout rgb = layout(2, 1, 3, 8);
    SampleLayout cmyk = layout(2, 1, 4, 8);
    SampleLayout bits4 = layout(3, 1, 1, 4);
    SampleLayout indexed = layout(3, 1, 1, 8);
    // Two palette entries of three components each: black, then white.
    indexed.palette = QByteArray("\x00\x00\x00\xFF\xFF\xFF", 6);
    indexed.palette_components = 3;
    SampleLayout bits16 = layout(2, 1, 1, 16);
    // Worked: 0xA0 is 1010 0000, and width 4 takes its high four bits 1,0,1,0 as FF,00,FF,00; 0x50
    // gives 00,FF,00,FF, and invert swaps them. In the 4-bit case, 0x0F 0x80 hold the nibbles 0,
    // F, 8, scaled by 17 to 00, FF, 88. 16-bit samples keep their high byte, so FF00 gives FF and
    // 1234 gives 12. In CMYK, no ink gives white FF and full K gives 00.
    const std::vector<Case> cases = {
        // rows start on a byte: 4 one-bit pixels use the high half of each row byte
        {"1 bit", bits1, QByteArray("\xA0\x50", 2), QByteArray("\xFF\x00\xFF\x00\x00\xFF\x00\xFF", 8)},
        {"1 bit inverted", bits1_inverted, QByteArray("\xA0\x50", 2), QByteArray("\x00\xFF\x00\xFF\xFF\x00\xFF\x00", 8)},
        {"rgb", rgb, QByteArray("\xFF\xFF\xFF\xFF\x00\x00", 6), QByteArray("\xFF\x4C", 2)},
        {"cmyk", cmyk, QByteArray("\x00\x00\x00\x00\x00\x00\x00\xFF", 8), QByteArray("\xFF\x00", 2)},
        {"4 bits", bits4, QByteArray("\x0F\x80", 2), QByteArray("\x00\xFF\x88", 3)},
        {"indexed", indexed, QByteArray("\x01\x00\x05", 3), QByteArray("\xFF\x00\xFF", 3)},
        {"16 bits", bits16, QByteArray("\xFF\x00\x12\x34", 4), QByteArray("\xFF\x12", 2)},
    };
    for (const Case& c : cases) {
        const GreyImage grey = grey_from_samples(c.samples, c.layout);
        EXPECT_EQ(grey.pixels.toHex(), c.grey.toHex()) << c.name;
    }
    // Three bytes for a two-pixel RGB row that needs six give an empty image, not a partial one.
    EXPECT_TRUE(grey_from_samples(QByteArray(3, 'x'), rgb).is_empty());  // too short
}

TEST(PdfText, OversizedPicturesAreRefusedBeforeDecoding)
{
    // A declared size beyond any scan, and a few kilobytes inflating far past the declared size.
    const test::PdfImageObject huge{"/Width 100000 /Height 100000 /ColorSpace /DeviceGray /BitsPerComponent 8 "
                                    "/Filter /FlateDecode",
                                    test::flate(QByteArray(100, '\0'))};
    // 64 MiB of zeros compress to a few kilobytes, far above the 100 bytes that 10 by 10 grey
    // declares.
    const test::PdfImageObject bomb{"/Width 10 /Height 10 /ColorSpace /DeviceGray /BitsPerComponent 8 /Filter /FlateDecode",
                                    test::flate(QByteArray(64 << 20, '\0'))};
    const test::PdfImageObject odd_bits{"/Width 10 /Height 10 /ColorSpace /DeviceGray /BitsPerComponent 7",
                                        QByteArray(100, '\0')};
    std::vector<PdfImage> images;
    // All three images still reach the callback, each with an error and an empty image, so one
    // refused image does not stop the others.
    for_each_pdf_image(test::build_pdf("q /Im1 Do /Im2 Do /Im3 Do Q", {huge, bomb, odd_bits}), "hostile.pdf",
                       [&](const PdfImage& image) { images.push_back(image); });
    ASSERT_EQ(images.size(), 3u);
    EXPECT_EQ(images[0].error, "the picture is too large");
    EXPECT_EQ(images[1].error, "the picture data is larger than its size says");
    EXPECT_EQ(images[2].error, "the sample size is not read");
    for (const PdfImage& image : images)
        EXPECT_TRUE(image.image.is_empty());
}
