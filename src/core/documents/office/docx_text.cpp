#include "documents/office/docx_text.h"

#include "documents/document_error.h"
#include "documents/office/zip_archive.h"

#include <QXmlStreamReader>

#include <vector>

namespace korval {

namespace {

// The main part of the largest real documents stays in the tens of megabytes. A run of text is taken
// whole by the XML reader, so the inflated part is capped where one run of it, held as text, still
// keeps the document well under a gigabyte.
constexpr std::int64_t DOCUMENT_PART_LIMIT = std::int64_t{1} << 28;
// Real documents nest a few dozen elements deep. A hostile part nests millions (a few bytes each,
// compressing to nothing), and every open element costs the parser memory.
constexpr int MAX_ELEMENT_DEPTH = 1024;
// Far beyond any real document (128 million characters, 256 MB of text).
constexpr qsizetype MAX_TEXT_SIZE = qsizetype{1} << 27;

bool is_wordprocessing(QStringView uri) {
    return uri == QLatin1String("http://schemas.openxmlformats.org/wordprocessingml/2006/main") ||
           uri == QLatin1String("http://purl.oclc.org/ooxml/wordprocessingml/main");
}

}  // namespace

QString docx_text(const QString& path) {
    const QString part = QStringLiteral("word/document.xml");
    const ZipArchive zip(path);
    const auto device = zip.open(part, DOCUMENT_PART_LIMIT);
    QXmlStreamReader xml(device.get());

    struct Paragraph {
        QString text;
        bool has_content = false;
    };
    std::vector<Paragraph> open_paragraphs;
    QString result;
    bool first = true;
    int depth = 0;  // of the open elements
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (++depth > MAX_ELEMENT_DEPTH) throw DocumentError("document XML is nested too deeply");
            const QStringView name = xml.name();
            if (name == QLatin1String("Fallback") &&
                xml.namespaceUri() == QLatin1String("http://schemas.openxmlformats.org/markup-compatibility/2006")) {
                xml.skipCurrentElement();
                --depth;
                continue;
            }
            if (!is_wordprocessing(xml.namespaceUri())) continue;
            if (name == QLatin1String("p")) {
                open_paragraphs.emplace_back();
            } else if (!open_paragraphs.empty() && name == QLatin1String("t")) {
                open_paragraphs.back().text += xml.readElementText(QXmlStreamReader::SkipChildElements);
                open_paragraphs.back().has_content = true;
                if (result.size() + open_paragraphs.back().text.size() > MAX_TEXT_SIZE)
                    throw DocumentError("document text is too large");
                --depth;
            } else if (!open_paragraphs.empty() && name == QLatin1String("br")) {
                open_paragraphs.back().text += QLatin1Char('\n');
                open_paragraphs.back().has_content = true;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
            if (open_paragraphs.empty() || xml.name() != QLatin1String("p") || !is_wordprocessing(xml.namespaceUri()))
                continue;
            Paragraph paragraph = std::move(open_paragraphs.back());
            open_paragraphs.pop_back();
            if (!paragraph.has_content) continue;
            if (!first) result += QLatin1String("\r\n");
            result += paragraph.text;
            first = false;
            if (result.size() > MAX_TEXT_SIZE) throw DocumentError("document text is too large");
        }
    }
    if (xml.hasError()) {
        const auto* entry = static_cast<const ZipEntryDevice*>(device.get());
        if (entry->over_limit()) throw DocumentError("document part is too large");
        throw DocumentError("damaged document XML: " + xml.errorString().toStdString());
    }
    return result;
}

}  // namespace korval
