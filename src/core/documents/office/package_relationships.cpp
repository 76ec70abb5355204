/*
 * Locates the relationships part of an Open Packaging part and turns each internal target into a
 * normalized part name. read_package_relationships derives the ".rels" name and reads it from the
 * zip with a size cap. It then resolves every Target against the source part's directory through
 * resolve_package_target. A source part with no ".rels" part yields an empty list.
 */
#include "documents/office/package_relationships.h"

#include "documents/document_error.h"
#include "documents/office/zip_archive.h"

#include <QStringList>
#include <QXmlStreamReader>

#include <cstdint>

namespace korval {

namespace {

// A relationships part lists a few dozen targets; a megabyte-sized one is already hostile.
constexpr std::int64_t RELATIONSHIPS_LIMIT = std::int64_t{16} << 20;
// Beyond this many relationships a part refers to nothing a reader needs.
constexpr size_t MAX_RELATIONSHIPS = 100000;

// For "word/document.xml" this gives "word/_rels/document.xml.rels"; for an empty part name it
// gives "_rels/.rels", the package's own relationships.
QString relationships_part(const QString& part) {
    const QString directory = package_part_directory(part);
    return directory + QStringLiteral("_rels/") + part.mid(directory.size()) + QStringLiteral(".rels");
}

}  // namespace

QString package_part_directory(const QString& part) {
    const int slash = part.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : part.left(slash + 1);
}

QString resolve_package_target(const QString& base_directory, const QString& target) {
    // A leading slash makes the target absolute from the package root. Empty and "." segments
    // vanish, and a ".." at the root is dropped rather than rejected, so "word/" with
    // "../../media/a.png" resolves to "media/a.png" and no result climbs out of the package.
    const QString joined = target.startsWith(QLatin1Char('/')) ? target.mid(1) : base_directory + target;
    QStringList segments;
    for (const QString& segment : joined.split(QLatin1Char('/'))) {
        if (segment.isEmpty() || segment == QLatin1String(".")) continue;
        if (segment == QLatin1String("..")) {
            if (!segments.isEmpty()) segments.removeLast();
            continue;
        }
        segments << segment;
    }
    return segments.join(QLatin1Char('/'));
}

std::vector<PackageRelationship> read_package_relationships(const ZipArchive& zip, const QString& source_part) {
    std::vector<PackageRelationship> result;
    const QString rels = relationships_part(source_part);
    if (!zip.contains(rels)) return result;
    QXmlStreamReader xml(zip.read(rels, RELATIONSHIPS_LIMIT));
    const QString base = package_part_directory(source_part);
    // Reading stops without error after MAX_RELATIONSHIPS entries.
    while (!xml.atEnd() && result.size() < MAX_RELATIONSHIPS) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != QLatin1String("Relationship")) continue;
        const QXmlStreamAttributes attributes = xml.attributes();
        if (attributes.value(QLatin1String("TargetMode")) == QLatin1String("External")) continue;
        result.push_back({attributes.value(QLatin1String("Id")).toString(),
                          attributes.value(QLatin1String("Type")).toString(),
                          resolve_package_target(base, attributes.value(QLatin1String("Target")).toString())});
    }
    // Damage is checked only after the loop, so relationships read before it are thrown away with
    // the exception.
    if (xml.hasError())
        throw DocumentError("damaged XML in " + rels.toStdString() + ": " + xml.errorString().toStdString());
    return result;
}

// Without a slash lastIndexOf gives -1, and the whole type is returned.
QString relationship_kind(const QString& type) {
    return type.mid(type.lastIndexOf(QLatin1Char('/')) + 1);
}

}  // namespace korval
