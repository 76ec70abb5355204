#pragma once
// The relationships of an Open Packaging part ("word/_rels/document.xml.rels" and the like): which
// other parts it uses, in the order the package lists them.

#include <QString>

#include <vector>

namespace korval {

class ZipArchive;

struct PackageRelationship {
    QString id;
    QString type;    // the full relationship type URI
    QString target;  // the resolved part name, without a leading "/"
};

// "word/document.xml" → "word/".
QString package_part_directory(const QString& part);
// A relationship target, relative to the directory or absolute ("/word/x.xml"), as a part name.
QString resolve_package_target(const QString& base_directory, const QString& target);
// The internal relationships of a part (the package's own for an empty name), external ones left out.
// A part without relationships has none; throws DocumentError when they are damaged.
std::vector<PackageRelationship> read_package_relationships(const ZipArchive& zip, const QString& source_part);
// The last segment of a relationship type: ".../relationships/header" → "header".
QString relationship_kind(const QString& type);

}  // namespace korval
