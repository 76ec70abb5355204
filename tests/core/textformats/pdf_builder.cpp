/*
 * Writes minimal PDF files by hand. pdf_of_objects numbers the given object bodies from 1, notes
 * the byte offset of each, and appends a cross-reference table and a trailer naming object 1 as
 * the root. build_pdf lays out the catalogue, a chain of page tree nodes, one page, its font, its
 * content and its images, and hands them over in that order. References between objects are
 * computed from these positions, so the order of the pushes must match the numbers used.
 */
#include "pdf_builder.h"

#include <algorithm>

namespace korval::test {

namespace {

QByteArray stream_object(const QByteArray& dictionary, const QByteArray& data)
{
    // /Length is the byte count of the data as stored, before any filter is undone.
    return "<< " + dictionary + " /Length " + QByteArray::number(data.size()) + " >>\nstream\n" + data
        + "\nendstream";
}

}  // namespace

QByteArray flate(const QByteArray& data)
{
    return qCompress(data).mid(4);  // qCompress puts the length in front of the zlib stream
}

QByteArray pdf_of_objects(const std::vector<QByteArray>& objects)
{
    QByteArray pdf = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    std::vector<int> offsets;
    for (size_t i = 0; i < objects.size(); ++i) {
        // The offset of the object's "N 0 obj" header, which the xref table lists.
        offsets.push_back(pdf.size());
        pdf += QByteArray::number(int(i) + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const int xref = pdf.size();
    // Entry 0 is the head of the free list, so both the table and /Size count one more than the
    // objects.
    pdf += "xref\n0 " + QByteArray::number(int(objects.size()) + 1) + "\n0000000000 65535 f \n";
    for (int offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(int(objects.size()) + 1) + " /Root 1 0 R >>\nstartxref\n"
        + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

QByteArray build_pdf(const QByteArray& content, const std::vector<PdfImageObject>& images, int page_tree_depth)
{
    // Objects: 1 catalog, 2 .. depth + 1 the chain of page tree nodes, then the page, its font, its content
    // and its images.
    const int depth = std::max(1, page_tree_depth);
    // Worked, with depth 1: catalogue 1, node 2, page 3, font 4, content 5, and images from 6
    // (page + 3 + i).
    const int page = depth + 2;
    QByteArray xobjects;
    for (size_t i = 0; i < images.size(); ++i)
        xobjects += "/Im" + QByteArray::number(int(i) + 1) + " " + QByteArray::number(page + 3 + int(i)) + " 0 R ";
    std::vector<QByteArray> objects = {"<< /Type /Catalog /Pages 2 0 R >>"};
    objects.reserve(size_t(depth) + 4 + images.size());
    for (int node = 2; node <= depth + 1; ++node) {
        // Each node has one kid, the next object, and each node after the first names the previous
        // node as its parent, so the last node's kid is the page.
        const QByteArray parent = node == 2 ? QByteArray() : " /Parent " + QByteArray::number(node - 1) + " 0 R";
        objects.push_back("<< /Type /Pages /Kids [" + QByteArray::number(node + 1) + " 0 R] /Count 1" + parent + " >>");
    }
    objects.push_back("<< /Type /Page /Parent " + QByteArray::number(depth + 1)
                      + " 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 " + QByteArray::number(page + 1)
                      + " 0 R >> /XObject << " + xobjects + ">> >> /Contents " + QByteArray::number(page + 2) + " 0 R >>");
    objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    objects.push_back(stream_object(QByteArray(), content));
    for (const PdfImageObject& image : images)
        objects.push_back(stream_object("/Type /XObject /Subtype /Image " + image.dictionary, image.data));
    return pdf_of_objects(objects);
}

}  // namespace korval::test
