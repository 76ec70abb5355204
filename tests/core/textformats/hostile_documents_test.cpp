// Documents made to break a reader: each is one failed document at most, never a failed run, and none
// costs more memory than a large real document.

#include <gtest/gtest.h>

#include "documents/document_error.h"
#include "documents/document_text.h"
#include "documents/pdf_images.h"
#include "documents/pdf_text.h"
#include "log_capture.h"
#include "pdf_builder.h"
#include "picture_builder.h"
#include "search/documents_matches_parser.h"
#include "support/search_environment.h"
#include "support/test_support.h"

using namespace korval;

namespace {

QByteArray scan_with_page_tree_depth(int depth)
{
    return test::build_pdf("", {{"/Width 360 /Height 90 /ColorSpace /DeviceGray /BitsPerComponent 8 /Filter /DCTDecode",
                                 test::encode_picture(test::scanned_word(), test::PictureFormat::JpegGrey)}},
                           depth);
}

}  // namespace

TEST(HostileDocuments, PageTreeNestedTooDeepIsRefusedBeforeAnyLibraryWalksIt)
{
    // A hundred thousand levels overflow the stack of a recursive page walk.
    const QByteArray deep = scan_with_page_tree_depth(100000);
    const auto refused = [](const std::function<void()>& read) {
        try {
            read();
        } catch (const DocumentError& error) {
            return std::string(error.what()).find("page tree is nested more than 256 levels") != std::string::npos;
        }
        return false;
    };
    EXPECT_TRUE(refused([&] { pdf_text_layer(deep); }));
    EXPECT_TRUE(refused([&] { for_each_pdf_image(deep, "deep.pdf", [](const PdfImage&) {}); }));
    test::ScratchDir dir;
    test::write_file(dir.file("deep.pdf"), deep);
    EXPECT_TRUE(refused([&] { get_document_text(dir.file("deep.pdf"), TextOptions{}); }));

    // Deep but within reason: read as usual.
    test::write_file(dir.file("nested.pdf"), scan_with_page_tree_depth(200));
    EXPECT_TRUE(pdf_text(dir.file("nested.pdf"), TextOptions{}).contains("Москва"));
}

TEST(HostileDocuments, DeepPageTreeFailsOnlyItsDocumentInARun)
{
    test::SearchEnvironment run;
    run.document("deep.pdf", scan_with_page_tree_depth(100000));
    run.document("note.txt", "Почта ivanov@romashka.ru\n");
    test::LogCapture logs;
    ParserOptions options;
    options.documents_directory_path = run.docs();
    const DocumentsMatchesParser parser(SearchSettings::of(run.settings), options);

    ASSERT_EQ(parser.failed_documents().size(), 1u);
    EXPECT_TRUE(parser.failed_documents()[0].path.endsWith("/deep.pdf"));
    EXPECT_TRUE(parser.failed_documents()[0].reason.contains("page tree is nested more than 256 levels"))
        << parser.failed_documents()[0].reason.toStdString();
    const DocumentData* note = parser.data().find("note.txt");
    ASSERT_NE(note, nullptr);
    ASSERT_NE(note->find("E-mail"), nullptr);
    EXPECT_TRUE(note->find("E-mail")->contains("ivanov@romashka.ru"));
    // The recognition engine of the run is named in its opening records.
    EXPECT_TRUE(logs.contains("Tesseract executable path -> "));
    EXPECT_TRUE(logs.contains("TESSDATA_PREFIX -> "));
}
