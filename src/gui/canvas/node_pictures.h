#pragma once
// Node pictures and the three brushes made from each: one picture file read once, and each
// (picture, size, opacity) composed once and shared by every node that shows it. Brushes are
// always composed from the source picture, so shrinking and growing a node never coarsens it.

#include <QBrush>
#include <QHash>
#include <QImage>
#include <QString>

#include <memory>

namespace korval {

class GraphSettings;

struct NodeBrushes {
    QBrush normal;
    QBrush hover;
    QBrush select;
};

// Where pictures are read and where pictures for user-defined types are made.
struct CanvasFolders {
    // The program's resource folder (holds "pictures/nodes_backgrounds" and "pictures/icon.png").
    QString resources;
    // A writable folder for the pictures of user-defined types (never the resource folder).
    QString user_pictures;

    // Empty members become the program folder and the application's data folder.
    static CanvasFolders with_defaults(CanvasFolders folders);
};

class NodePictures {
public:
    static constexpr int BOX = 200;
    static constexpr double OTHER_PICTURES_OPACITY = 0.65;

    NodePictures(CanvasFolders folders, const GraphSettings& settings);

    QString nodes_folder() const;
    QString default_picture() const;
    // The picture of a type for single nodes or groups: the type's own, else the default picture;
    // empty when even that is missing (the node keeps the plain look). A type that is neither
    // built-in nor user-defined takes the pictures of "Пользовательский".
    QString type_picture(const QString& type, bool group);
    // The brushes of a picture at a size; `opacity` is the default brush's, `base_opacity` that of
    // the hover and select brushes. Null when the picture cannot be read.
    std::shared_ptr<const NodeBrushes> brushes(const QString& path, int size, double opacity, double base_opacity,
                                               bool smooth = true);
    // The opacity of type pictures and node icons (the setting, 0.65 by default).
    double base_opacity() const;

private:
    const QImage* source(const QString& path);
    QString user_type_picture(const QString& type, bool group);

    CanvasFolders m_folders;
    const GraphSettings& m_settings;
    QHash<QString, QImage> m_sources;
    QHash<QString, std::shared_ptr<const NodeBrushes>> m_composed;
    QHash<QString, QString> m_type_pictures;
};

}  // namespace korval
