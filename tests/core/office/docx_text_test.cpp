/*
 * Tests docx_text, which turns a WordprocessingML package into plain text. Each case builds a
 * package with the fixture writers or with libzip, then either compares the whole returned string
 * or expects DocumentError. The expected strings show the separators: CR LF between paragraphs, LF
 * for a break inside a paragraph, and a tab character for tabs. Other cases cover encrypted
 * packages, text boxes, ruby, the order of header, footer, note and comment parts, and files that
 * cannot be read.
 */
#include "documents/document_error.h"
#include "documents/document_readers.h"
#include "documents/office/docx_text.h"
#include "office_encryption.h"
#include "office_fixtures.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QFile>

#include <zip.h>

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
                     "<w:t>ссылка</w:t></w:r></w:p>"
                     // Tabs in runs are tabs, tab stops of the paragraph are not; a carriage return
                     // element breaks the line; a non-breaking hyphen is a hyphen.
                     "<w:p><w:pPr><w:tabs><w:tab w:val=\"left\" w:pos=\"720\"/></w:tabs></w:pPr>"
                     "<w:r><w:t>ИНН</w:t><w:tab/><w:t>7707083893</w:t><w:cr/><w:t>307</w:t><w:noBreakHyphen/>"
                     "<w:t>63</w:t><w:ptab w:relativeTo=\"margin\" w:alignment=\"right\" w:leader=\"none\"/>"
                     "<w:t>end</w:t></w:r></w:p>");
    // Traced: the two runs of the first paragraph join with no separator, giving "Иванов Иван".
    // The two paragraphs with no runs add nothing. The w:br becomes LF. The empty w:t still yields
    // an empty line, hence the double CR LF before the table cell. instrText and delText are
    // dropped. Paragraph tab stops add nothing, while w:tab and w:ptab become tabs, w:cr becomes
    // LF and w:noBreakHyphen becomes "-".
    EXPECT_EQ(docx_text(path),
              "Иванов Иван\r\nтел.\n307-63-31\r\n\r\nячейка\r\nссылка\r\nИНН\t7707083893\n307-63\tend");
}

// Documents encrypted with the default password open as office suites open them, without asking.
TEST(DocxText, DefaultPasswordDocumentsAreDecrypted) {
    ScratchDir dir;
    test::write_docx(dir.file("plain.docx"), "<w:p><w:r><w:t>ООО Ромашка</w:t></w:r></w:p>");
    const QByteArray zip = test::read_file(dir.file("plain.docx"));
    const QString path = dir.file("protected.docx");
    // The same package encrypted with the agile scheme and the default password must still be
    // detected as Docx and read without any password being supplied.
    test::write_file(path, test::encrypt_package(zip, test::PackageEncryption::Agile, "VelvetSweatshop"));
    EXPECT_EQ(reader_for(path).kind, DocumentKind::Docx);
    EXPECT_EQ(docx_text(path), "ООО Ромашка");
    // With any other password the reader has nothing to try, so the Standard-encrypted file must
    // end in DocumentError rather than empty text.
    test::write_file(path, test::encrypt_package(zip, test::PackageEncryption::Standard, "secret"));
    EXPECT_THROW(docx_text(path), DocumentError);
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
    // The box's content appears once: the Choice and Fallback branches hold the same text, and
    // only one of them may be read. The box's paragraph comes out before the paragraph that
    // anchors it, so "в рамке" precedes "до после".
    EXPECT_EQ(docx_text(path), "в рамке\r\nдо после");
}

TEST(DocxText, RubyGivesItsBaseText) {
    ScratchDir dir;
    const QString path = dir.file("ruby.docx");
    test::write_docx(path, "<w:p><w:r><w:ruby><w:rt><w:r><w:t>とうきょう</w:t></w:r></w:rt>"
                           "<w:rubyBase><w:r><w:t>東京</w:t></w:r></w:rubyBase></w:ruby></w:r></w:p>");
    // Only the base text is read; the annotation inside w:rt is dropped.
    EXPECT_EQ(docx_text(path), "東京");
}

namespace {

// Only the w prefix is declared, which is enough for the parts built by word_part.
const QByteArray NAMESPACES = "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"";
// Prefix of every relationship type; relationships() appends the short kind, such as "header", to
// it.
const QByteArray RELATIONSHIP_TYPES = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

// A part whose root element holds the given WordprocessingML.
QByteArray word_part(const char* root, const QByteArray& inside) {
    // For example, root "hdr" gives a complete w:hdr element with the w namespace declared,
    // wrapped around the given markup.
    return QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:") + root + " " + NAMESPACES + ">" + inside +
           "</w:" + root + ">";
}

// One paragraph with one run. The text goes in unescaped, so it must not contain XML markup
// characters.
QByteArray paragraph(const QByteArray& text) { return "<w:p><w:r><w:t>" + text + "</w:t></w:r></w:p>"; }

// Relationships of (kind, target) pairs, in this order.
QByteArray relationships(const std::vector<std::pair<QByteArray, QByteArray>>& list) {
    QByteArray xml = "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    int id = 0;
    // Ids run rId1, rId2 and so on in list order. Any target starting with "http" is marked
    // External, as the hyperlink entry below needs.
    for (const auto& [kind, target] : list)
        xml += "<Relationship Id=\"rId" + QByteArray::number(++id) + "\" Type=\"" + RELATIONSHIP_TYPES + kind +
               "\" Target=\"" + target + "\"" + (target.startsWith("http") ? " TargetMode=\"External\"" : "") + "/>";
    return xml + "</Relationships>";
}

}  // namespace

// The body first, then headers, footers, footnotes, endnotes and comments; within a kind in the order
// of the body's relationships, then the parts no relationship names, by name.
TEST(DocxText, EveryTextPartInAStableOrder) {
    // Shared by both packages below. footer2 is cut off mid-element, the separator footnote holds
    // no text, and commentsExtended and the part under media are not text parts, so none of these
    // may appear in the output.
    const test::ZipParts text_parts = {
        {"word/header1.xml", word_part("hdr", paragraph("верхний один"))},
        {"word/header2.xml", word_part("hdr", paragraph("верхний два"))},
        {"word/header3.xml", word_part("hdr", paragraph("верхний три"))},
        {"word/footer1.xml", word_part("ftr", paragraph("нижний") + "<w:p><w:r><w:t>Стр.</w:t><w:tab/></w:r>"
                                                                     "<w:fldSimple w:instr=\"PAGE\"><w:r><w:t>1</w:t>"
                                                                     "</w:r></w:fldSimple></w:p>")},
        {"word/footer2.xml", word_part("ftr", "<w:p><w:r><w:t>сломан")},  // damaged: left out
        {"word/footnotes.xml",
         word_part("footnotes", "<w:footnote w:type=\"separator\" w:id=\"-1\"><w:p><w:r><w:separator/></w:r></w:p>"
                                "</w:footnote><w:footnote w:id=\"1\">" + paragraph("сноска") + "</w:footnote>")},
        {"word/endnotes.xml", word_part("endnotes", "<w:endnote w:id=\"1\">" + paragraph("концевая") + "</w:endnote>")},
        {"word/comments.xml", word_part("comments", "<w:comment w:id=\"0\" w:author=\"Петров\">" +
                                                        paragraph("примечание") + "</w:comment>")},
        {"word/commentsExtended.xml", word_part("commentsEx", paragraph("не текст"))},
        {"word/media/header9.xml", word_part("hdr", paragraph("не часть"))},
    };
    const QByteArray body = word_part("document", "<w:body>" + paragraph("тело") + "</w:body>");
    // Everything after the headers is the same in both packages. The footer's simple field
    // contributes its cached result "1" after the tab.
    const QString expected_tail = "\r\nнижний\r\nСтр.\t1\r\nсноска\r\nконцевая\r\nпримечание";

    ScratchDir dir;
    // A main part of its own name, found through the package's relationships.
    test::ZipParts named = text_parts;
    // The main part has a non-default name, so only the package relationship leads to it.
    named.emplace_back("_rels/.rels", relationships({{"officeDocument", "/word/main.xml"}}));
    named.emplace_back("word/main.xml", body);
    // Headers are listed as header2, then header1 through a "../" path, then a missing target. The
    // missing target is skipped, and header3, which no relationship names, follows the named ones.
    // The styles and external hyperlink entries yield no text.
    named.emplace_back("word/_rels/main.xml.rels",
                       relationships({{"styles", "styles.xml"}, {"hyperlink", "http://x.ru/"}, {"footer", "footer2.xml"},
                                      {"header", "header2.xml"}, {"comments", "comments.xml"},
                                      {"header", "../word/header1.xml"}, {"footer", "footer1.xml"},
                                      {"header", "missing.xml"}}));
    test::write_zip(dir.file("named.docx"), named);
    // header2 precedes header1 here because relationship order wins over part names.
    EXPECT_EQ(docx_text(dir.file("named.docx")),
              "тело\r\nверхний два\r\nверхний один\r\nверхний три" + expected_tail);

    // Without relationships: the usual main part, the others by name.
    test::ZipParts plain = text_parts;
    plain.emplace_back("word/document.xml", body);
    test::write_zip(dir.file("plain.docx"), plain);
    // With no relationships at all, word/document.xml is used as the main part and every header is
    // ordered by name.
    EXPECT_EQ(docx_text(dir.file("plain.docx")),
              "тело\r\nверхний один\r\nверхний два\r\nверхний три" + expected_tail);
}

// A part the archive cannot give (here one encrypted with a password nobody was asked for) costs only
// its own text.
TEST(DocxText, UnreadableSecondaryPartIsLeftOut) {
    ScratchDir dir;
    const QString path = dir.file("locked.docx");
    test::write_zip(path, {{"word/document.xml", word_part("document", "<w:body>" + paragraph("тело") + "</w:body>")},
                           {"word/footnotes.xml", word_part("footnotes", "<w:footnote>" + paragraph("тайна") + "</w:footnote>")},
                           {"word/comments.xml", word_part("comments", "<w:comment>" + paragraph("открыто") + "</w:comment>")}});
    // Reopens the finished archive with libzip and AES-encrypts only the footnotes entry, so the
    // reader meets an entry it cannot extract. The expected text keeps the body and the comment.
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), 0, &error);
    ASSERT_NE(archive, nullptr);
    const zip_int64_t index = zip_name_locate(archive, "word/footnotes.xml", 0);
    ASSERT_GE(index, 0);
    ASSERT_EQ(zip_file_set_encryption(archive, static_cast<zip_uint64_t>(index), ZIP_EM_AES_256, "secret"), 0);
    ASSERT_EQ(zip_close(archive), 0);
    EXPECT_EQ(docx_text(path), "тело\r\nоткрыто");
}

TEST(DocxText, UnreadableFilesThrow) {
    ScratchDir dir;
    test::write_file(dir.file("plain.docx"), "just text");
    test::write_zip(dir.file("nodoc.docx"), {{"word/other.xml", "<x/>"}});
    test::write_zip(dir.file("broken.docx"), {{"word/document.xml", "<w:document><w:body><w:p>"}});
    // Nesting far beyond any real document.
    test::write_docx(dir.file("deep.docx"), QByteArray("<w:p>").repeated(100000) + QByteArray("</w:p>").repeated(100000));
    // The cases, in order: not a ZIP at all, a ZIP without a main part, malformed XML, a file that
    // does not exist, and nesting that is too deep.
    for (const char* name : {"plain.docx", "nodoc.docx", "broken.docx", "missing.docx", "deep.docx"}) {
        SCOPED_TRACE(name);
        EXPECT_THROW(docx_text(dir.file(name)), DocumentError);
    }
}
