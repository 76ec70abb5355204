#include "documents/office/docx_text.h"

#include "documents/document_error.h"
#include "documents/office/encrypted_package.h"
#include "documents/office/package_relationships.h"
#include "documents/office/zip_archive.h"

#include <QSet>
#include <QStringList>
#include <QXmlStreamReader>

#include <algorithm>
#include <memory>
#include <vector>

namespace korval {

namespace {

// The main part of the largest real documents stays in the tens of megabytes. A run of text is taken
// whole by the XML reader, so the inflated XML is capped where one run of it, held as text, still
// keeps the document well under a gigabyte: for each part and for all parts together.
constexpr std::int64_t INFLATED_LIMIT = std::int64_t{1} << 28;
// Real documents nest a few dozen elements deep. A hostile part nests millions (a few bytes each,
// compressing to nothing), and every open element costs the parser memory.
constexpr int MAX_ELEMENT_DEPTH = 1024;
// Far beyond any real document (128 million characters, 256 MB of text).
constexpr qsizetype MAX_TEXT_SIZE = qsizetype{1} << 27;

const QString DEFAULT_MAIN_PART = QStringLiteral("word/document.xml");
// The parts besides the body that hold text, in the order their text follows it.
const QStringList TEXT_PART_KINDS = {QStringLiteral("header"), QStringLiteral("footer"), QStringLiteral("footnotes"),
                                     QStringLiteral("endnotes"), QStringLiteral("comments")};

bool is_wordprocessing(QStringView uri) {
    return uri == QLatin1String("http://schemas.openxmlformats.org/wordprocessingml/2006/main") ||
           uri == QLatin1String("http://purl.oclc.org/ooxml/wordprocessingml/main");
}

// A part that cannot be read: the body's failure is the document's, another part is left out.
struct DamagedPart : DocumentError {
    using DocumentError::DocumentError;
};

QString main_part(const ZipArchive& zip) {
    try {
        for (const PackageRelationship& relationship : read_package_relationships(zip, QString()))
            if (relationship_kind(relationship.type) == QLatin1String("officeDocument") &&
                zip.contains(relationship.target))
                return relationship.target;
    } catch (const DocumentError&) {
        // damaged package relationships: the usual name
    }
    return DEFAULT_MAIN_PART;
}

// "header3.xml" is a header's name, "footnotes.xml" a footnotes part's.
bool named_as(QStringView file, const QString& kind) {
    if (!file.startsWith(kind) || !file.endsWith(QLatin1String(".xml"))) return false;
    for (const QChar c : file.mid(kind.size(), file.size() - kind.size() - 4))
        if (!c.isDigit()) return false;
    return true;
}

QStringList secondary_parts(const ZipArchive& zip, const QString& main) {
    std::vector<PackageRelationship> relationships;
    try {
        relationships = read_package_relationships(zip, main);
    } catch (const DocumentError&) {
        // damaged relationships: the parts are found by name alone
    }
    const QString directory = package_part_directory(main);
    QStringList names = zip.names();
    names.sort();
    QStringList result;
    QSet<QString> seen = {main};
    const auto add = [&](const QString& part) {
        if (seen.contains(part)) return;
        seen.insert(part);
        result.append(part);
    };
    for (const QString& kind : TEXT_PART_KINDS) {
        for (const PackageRelationship& relationship : relationships)
            if (relationship_kind(relationship.type) == kind && zip.contains(relationship.target))
                add(relationship.target);
        for (const QString& name : names) {
            if (!name.startsWith(directory)) continue;
            const QStringView file = QStringView(name).mid(directory.size());
            if (!file.contains(QLatin1Char('/')) && named_as(file, kind)) add(name);
        }
    }
    return result;
}

class DocxTextReader {
public:
    // The paragraphs of the part. A damaged optional part adds nothing; the caps hold for every part.
    void read(const ZipArchive& zip, const QString& part, bool optional);
    QString take() { return std::move(m_result); }

private:
    struct Paragraph {
        QString text;
        bool has_content = false;
    };
    void parse(QXmlStreamReader& xml, const ZipEntryDevice& entry, const QString& part);
    void end_paragraph(Paragraph paragraph);

    QString m_result;
    bool m_first = true;
    std::int64_t m_inflated_left = INFLATED_LIMIT;
};

void DocxTextReader::read(const ZipArchive& zip, const QString& part, bool optional) {
    std::unique_ptr<QIODevice> device;
    try {
        device = zip.open(part, m_inflated_left);
    } catch (const DocumentError&) {
        if (!optional) throw;
        return;  // a part the archive cannot give (encrypted, unknown compression)
    }
    const auto& entry = static_cast<const ZipEntryDevice&>(*device);
    const qsizetype size_before = m_result.size();
    const bool first_before = m_first;
    QXmlStreamReader xml(device.get());
    try {
        parse(xml, entry, part);
        m_inflated_left -= entry.total();
    } catch (const DamagedPart&) {
        m_inflated_left -= entry.total();
        if (!optional) throw;
        m_result.truncate(size_before);
        m_first = first_before;
    }
}

void DocxTextReader::parse(QXmlStreamReader& xml, const ZipEntryDevice& entry, const QString& part) {
    std::vector<Paragraph> open_paragraphs;
    int depth = 0;      // of the open elements
    int run_depth = 0;  // of the open runs: a tab outside one is a tab stop, not a character
    while (!xml.atEnd()) {
        const auto token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (++depth > MAX_ELEMENT_DEPTH) throw DamagedPart("document XML is nested too deeply");
            const QStringView name = xml.name();
            if (name == QLatin1String("Fallback") &&
                xml.namespaceUri() == QLatin1String("http://schemas.openxmlformats.org/markup-compatibility/2006")) {
                xml.skipCurrentElement();
                --depth;
                continue;
            }
            if (!is_wordprocessing(xml.namespaceUri())) continue;
            if (name == QLatin1String("rt")) {
                // The reading guide printed above ruby text: the text itself is the ruby's base.
                xml.skipCurrentElement();
                --depth;
                continue;
            }
            if (name == QLatin1String("p")) {
                open_paragraphs.emplace_back();
                continue;
            }
            if (name == QLatin1String("r")) {
                ++run_depth;
                continue;
            }
            if (open_paragraphs.empty()) continue;
            Paragraph& paragraph = open_paragraphs.back();
            if (name == QLatin1String("t")) {
                paragraph.text += xml.readElementText(QXmlStreamReader::SkipChildElements);
                paragraph.has_content = true;
                if (m_result.size() + paragraph.text.size() > MAX_TEXT_SIZE)
                    throw DocumentError("document text is too large");
                --depth;
            } else if (name == QLatin1String("br") || name == QLatin1String("cr")) {
                paragraph.text += QLatin1Char('\n');
                paragraph.has_content = true;
            } else if (run_depth > 0 && (name == QLatin1String("tab") || name == QLatin1String("ptab"))) {
                paragraph.text += QLatin1Char('\t');
                paragraph.has_content = true;
            } else if (name == QLatin1String("noBreakHyphen")) {
                paragraph.text += QLatin1Char('-');  // as in phone numbers
                paragraph.has_content = true;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
            if (!is_wordprocessing(xml.namespaceUri())) continue;
            if (xml.name() == QLatin1String("r")) {
                run_depth = std::max(0, run_depth - 1);
            } else if (xml.name() == QLatin1String("p") && !open_paragraphs.empty()) {
                Paragraph paragraph = std::move(open_paragraphs.back());
                open_paragraphs.pop_back();
                end_paragraph(std::move(paragraph));
            }
        }
    }
    if (xml.hasError()) {
        if (entry.over_limit()) throw DocumentError("document part is too large: " + part.toStdString());
        throw DamagedPart("damaged document XML in " + part.toStdString() + ": " + xml.errorString().toStdString());
    }
}

void DocxTextReader::end_paragraph(Paragraph paragraph) {
    if (!paragraph.has_content) return;
    if (!m_first) m_result += QLatin1String("\r\n");
    m_result += paragraph.text;
    m_first = false;
    if (m_result.size() > MAX_TEXT_SIZE) throw DocumentError("document text is too large");
}

}  // namespace

QString docx_text(const QString& path) {
    const std::unique_ptr<ZipArchive> package = open_office_package(path);
    const ZipArchive& zip = *package;
    const QString main = main_part(zip);
    DocxTextReader reader;
    reader.read(zip, main, false);
    for (const QString& part : secondary_parts(zip, main)) reader.read(zip, part, true);
    return reader.take();
}

}  // namespace korval
