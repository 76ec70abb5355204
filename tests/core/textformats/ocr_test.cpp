/*
 * Tests text recognition from pictures: the engine on its own, picture documents read through
 * get_document_text, engines used from two threads, missing language data, and the recognition
 * language setting. Most cases read fixture pictures of one Russian word and check that the word
 * comes back. They rely on language data found through tessdata_folder.
 */
#include <thread>

#include <gtest/gtest.h>

#include <QFile>

#include "documents/document_text.h"
#include "documents/image_decoding.h"
#include "documents/ocr.h"
#include "documents/text_options_from_settings.h"
#include "log_capture.h"
#include "pdf_builder.h"
#include "picture_builder.h"
#include "support/test_support.h"

using namespace korval;

TEST(Ocr, RecognisesRussianWordInPicture)
{
    TesseractOCR ocr;
    // text_from_bytes takes a picture file's bytes here and a decoded GreyImage below.
    const QString text = ocr.text_from_bytes(test::fixture("textformats/ocr_word.png"));
    EXPECT_TRUE(text.contains("Москва")) << text.toStdString();
    EXPECT_TRUE(text.endsWith('\n'));
    // For the same picture, text_from_file returns an empty string.
    EXPECT_EQ(ocr.text_from_file(test::fixture("textformats/ocr_word.png")), QString());

    const GreyImage grey = decode_image_bytes(test::read_file(test::fixture("textformats/ocr_word.jpg")));
    ASSERT_EQ(grey.width, 360);
    ASSERT_EQ(grey.height, 90);
    EXPECT_TRUE(ocr.text_from_bytes(grey).contains("Москва"));
}

TEST(Ocr, PictureDocumentsFollowTheRecognitionSetting)
{
    test::ScratchDir dir;
    QFile::copy(test::fixture("textformats/ocr_word.png"), dir.file("word.png"));
    // The upper-case name and extension show that format lookup ignores case.
    QFile::copy(test::fixture("textformats/ocr_word.jpg"), dir.file("Word.JPG"));

    for (const QString name : {"word.png", "Word.JPG"}) {
        const QString text = get_document_text(dir.file(name), TextOptions{});
        EXPECT_TRUE(text.contains("Москва")) << name.toStdString();
        EXPECT_TRUE(text.endsWith("\n\n ")) << name.toStdString();  // the engine's line feed, one more, and the blank
    }
    TextOptions off;
    off.recognize_images = false;
    // With recognition off, a picture gives only the ending.
    EXPECT_EQ(get_document_text(dir.file("word.png"), off), QString("\n "));
}

TEST(Ocr, UnreadablePictureGivesEmptyTextAndLogRecord)
{
    test::ScratchDir dir;
    test::write_file(dir.file("broken.png"), QByteArray("\x89PNG\r\n\x1A\n", 8) + "damaged after its signature");
    test::LogCapture logs;
    EXPECT_EQ(get_document_text(dir.file("broken.png"), TextOptions{}), QString("\n "));
    EXPECT_TRUE(logs.contains("Error get document text " + dir.file("broken.png").toStdString() + ": "));
}

TEST(Ocr, EachThreadHasItsOwnEngine)
{
    const GreyImage grey = decode_image_bytes(test::read_file(test::fixture("textformats/ocr_word.png")));
    QString first, second;
    // Both threads recognise at the same time; equal results show that neither disturbs the other.
    std::thread a([&] { first = get_ocr()->text_from_bytes(grey); });
    std::thread b([&] { second = get_ocr()->text_from_bytes(grey); });
    a.join();
    b.join();
    EXPECT_TRUE(first.contains("Москва"));
    EXPECT_EQ(first, second);
}

TEST(Ocr, MissingLanguageDataIsAnError)
{
    test::ScratchDir dir;
    // An empty directory as the data folder has no language files, so recognition throws OcrError
    // instead of returning empty text.
    TesseractOCR ocr(dir.path());
    const GreyImage grey = decode_image_bytes(test::read_file(test::fixture("textformats/ocr_word.png")));
    EXPECT_THROW(ocr.text_from_bytes(grey), OcrError);
}

// Latin e-mails and domains in a Russian scan come out as Cyrillic look-alikes with "rus" alone.
TEST(Ocr, LatinAddressesAreReadWithTheEnglishLanguageAdded)
{
    test::ScratchDir dir;
    const GreyImage line = test::text_line_picture("Mail: ivanov@romashka.ru");
    test::write_file(dir.file("mail.png"), test::encode_picture(line, test::PictureFormat::Png));
    test::write_file(dir.file("mail.pdf"),
                     test::build_pdf("", {{"/Width 1000 /Height 120 /ColorSpace /DeviceGray /BitsPerComponent 8 "
                                           "/Filter /FlateDecode",
                                           test::flate(line.pixels)}}));
    // The same line is used as a picture and as a PDF image. With "rus" alone the address is
    // missing from both, and with "rus+eng" it is found.
    for (const QString name : {"mail.png", "mail.pdf"}) {
        TextOptions options;
        EXPECT_EQ(options.ocr_language, "rus");
        EXPECT_FALSE(get_document_text(dir.file(name), options).contains("ivanov@romashka.ru")) << name.toStdString();
        options.ocr_language = "rus+eng";
        const QString text = get_document_text(dir.file(name), options);
        EXPECT_TRUE(text.contains("ivanov@romashka.ru")) << name.toStdString() << ": " << text.toStdString();
    }
}

TEST(Ocr, RecognitionLanguageSetting)
{
    const struct {
        nlohmann::ordered_json settings;
        const char* language;
    } cases[] = {
        {nlohmann::ordered_json::object(), "rus"},
        {{{"Язык распознавания текста", "rus+eng"}}, "rus+eng"},
        {{{"Язык распознавания текста", "rus"}}, "rus"},
        // names only: a path would make the engine load another file
        {{{"Язык распознавания текста", "../../tmp/x"}}, "rus"},
        {{{"Язык распознавания текста", "rus+"}}, "rus"},
        {{{"Язык распознавания текста", 5}}, "rus"},
    };
    // Only language names, optionally joined by "+", are accepted. A path, a trailing "+", or a
    // value that is not a string falls back to "rus".
    for (const auto& c : cases)
        EXPECT_EQ(text_options_from_settings(c.settings).ocr_language, c.language) << c.settings.dump();
}

TEST(Ocr, MissingLanguageOfSeveralIsAnError)
{
    test::ScratchDir dir;
    // Only the rus data is copied, so "rus+eng" lacks eng and recognition throws.
    QFile::copy(tessdata_folder() + "/rus.traineddata", dir.file("rus.traineddata"));
    TesseractOCR ocr(dir.path(), "rus+eng");
    EXPECT_THROW(ocr.text_from_bytes(test::scanned_word()), OcrError);
    // Asking for the folder of "rus+eng" does not return this scratch directory.
    EXPECT_NE(tessdata_folder("rus+eng"), dir.path());
}
