#include "documents/document_error.h"
#include "documents/office/docx_text.h"
#include "office_fixtures.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

using namespace korval;
using korval::test::ScratchDir;

TEST(DocxText, ParagraphsBreaksAndRuns) {
    ScratchDir dir;
    const QString path = dir.file("letter.docx");
    test::write_docx(path,
                     "<w:p><w:r><w:t>Иванов </w:t></w:r><w:r><w:rPr><w:b/></w:rPr><w:t>Иван</w:t></w:r></w:p>"
                     "<w:p/>"                                            // no content: left out
                     "<w:p><w:pPr><w:jc w:val=\"left\"/></w:pPr></w:p>"  // nor here
                     "<w:p><w:r><w:t>тел.</w:t><w:br/><w:t>307-63-31</w:t></w:r></w:p>"
                     "<w:p><w:r><w:t></w:t></w:r></w:p>"                 // an empty text element is content
                     "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>ячейка</w:t></w:r></w:p></w:tc></w:tr></w:tbl>"
                     "<w:p><w:r><w:instrText>HYPERLINK x</w:instrText><w:delText>удалено</w:delText>"
                     "<w:t>ссылка</w:t></w:r></w:p>");
    EXPECT_EQ(docx_text(path), "Иванов Иван\r\nтел.\n307-63-31\r\n\r\nячейка\r\nссылка");
}

TEST(DocxText, TextBoxesAppearOnce) {
    ScratchDir dir;
    const QString path = dir.file("box.docx");
    test::write_docx(path,
                     "<w:p><w:r><w:t>до</w:t></w:r><w:r><mc:AlternateContent>"
                     "<mc:Choice Requires=\"wps\"><w:drawing><w:txbxContent><w:p><w:r><w:t>в рамке</w:t></w:r></w:p>"
                     "</w:txbxContent></w:drawing></mc:Choice>"
                     "<mc:Fallback><w:pict><w:txbxContent><w:p><w:r><w:t>в рамке</w:t></w:r></w:p></w:txbxContent>"
                     "</w:pict></mc:Fallback></mc:AlternateContent></w:r><w:r><w:t> после</w:t></w:r></w:p>");
    EXPECT_EQ(docx_text(path), "в рамке\r\nдо после");
}

TEST(DocxText, UnreadableFilesThrow) {
    ScratchDir dir;
    test::write_file(dir.file("plain.docx"), "just text");
    test::write_zip(dir.file("nodoc.docx"), {{"word/other.xml", "<x/>"}});
    test::write_zip(dir.file("broken.docx"), {{"word/document.xml", "<w:document><w:body><w:p>"}});
    // Nesting far beyond any real document.
    test::write_docx(dir.file("deep.docx"), QByteArray("<w:p>").repeated(100000) + QByteArray("</w:p>").repeated(100000));
    for (const char* name : {"plain.docx", "nodoc.docx", "broken.docx", "missing.docx", "deep.docx"}) {
        SCOPED_TRACE(name);
        EXPECT_THROW(docx_text(dir.file(name)), DocumentError);
    }
}
