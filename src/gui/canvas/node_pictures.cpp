/*
 * Finds the picture file for each node type and turns pictures into the three brushes a node
 * paints with. type_picture resolves a path per type and group flag and remembers the answer, even
 * an empty one. source reads each file once, and brushes scales that source to the box size and
 * composes the normal, hover and select images. Both keep their results in hashes for the object's
 * lifetime, so repeated calls with the same arguments return the stored path or the same shared
 * brushes.
 */
#include "canvas/node_pictures.h"

#include "app_shell/start_paths.h"
#include "canvas/canvas_texts.h"
#include "common/object_types.h"
#include "graph/graph_settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QStandardPaths>

namespace korval {

namespace {

constexpr const char* NODES_BACKGROUNDS_DIR = "pictures/nodes_backgrounds";
constexpr const char* DEFAULT_NODES_BACKGROUNDS_IMAGE = "pictures/icon.png";
const QString CUSTOM_TYPE = QStringLiteral("Пользовательский");

// Draws the picture at `opacity`. With a fill, the opaque grey used for the select brush covers
// that first pass, and the picture is drawn again at `overlay` on top. Without a fill, a positive
// `overlay` adds a second pass. For hover, base 0.65 plus overlay 0.7 leaves an opaque pixel at 1
// - 0.35 * 0.3 = 0.895 alpha.
QImage compose(const QImage& picture, int size, double opacity, double overlay, const QColor* fill) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setOpacity(opacity);
    painter.drawImage(0, 0, picture);
    if (fill) {
        painter.setOpacity(1.0);
        painter.fillRect(image.rect(), *fill);
        painter.setOpacity(overlay);
        painter.drawImage(0, 0, picture);
    } else if (overlay > 0.0) {
        painter.setOpacity(overlay);
        painter.drawImage(0, 0, picture);
    }
    return image;
}

}  // namespace

CanvasFolders CanvasFolders::with_defaults(CanvasFolders folders) {
    // Each empty folder is filled on its own, so a caller may set only one of them.
    if (folders.resources.isEmpty()) folders.resources = program_folder();
    if (folders.user_pictures.isEmpty())
        folders.user_pictures =
            QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/nodes_backgrounds");
    return folders;
}

NodePictures::NodePictures(CanvasFolders folders, const GraphSettings& settings)
    : m_folders(CanvasFolders::with_defaults(std::move(folders))), m_settings(settings) {}

QString NodePictures::nodes_folder() const {
    return m_folders.resources + QLatin1Char('/') + QLatin1String(NODES_BACKGROUNDS_DIR);
}

QString NodePictures::default_picture() const {
    return m_folders.resources + QLatin1Char('/') + QLatin1String(DEFAULT_NODES_BACKGROUNDS_IMAGE);
}

double NodePictures::base_opacity() const { return m_settings.number(canvas_texts::OPACITY_SETTING, 0.65); }

QString NodePictures::user_type_picture(const QString& type, bool group) {
    const QString file = type + (group ? QStringLiteral(" (группа).png") : QStringLiteral(".png"));
    const QString own = m_folders.user_pictures + QLatin1Char('/') + file;
    // The user's own copy wins over the packaged picture of the same name.
    if (QFileInfo::exists(own)) return own;
    const QString packaged = nodes_folder() + QLatin1Char('/') + file;
    if (QFileInfo::exists(packaged)) return packaged;
    // A new user-defined type gets a copy of the general user-type picture, which the user may
    // then replace; the copy goes to the writable folder, never into the program's resources.
    QString origin = nodes_folder() + QLatin1Char('/') + CUSTOM_TYPE +
                     (group ? QStringLiteral(" (группа).png") : QStringLiteral(".png"));
    if (!QFileInfo::exists(origin)) origin = default_picture();
    if (!QFileInfo::exists(origin)) return {};
    QDir().mkpath(m_folders.user_pictures);
    // If the copy cannot be made, the general picture is still shown, just without a per-type file
    // the user can replace.
    if (QFile::copy(origin, own)) return own;
    return origin;
}

QString NodePictures::type_picture(const QString& type, bool group) {
    // The group flag goes into the key after a newline, so a type's single and group pictures are
    // stored apart.
    const QString key = type + (group ? QStringLiteral("\n1") : QStringLiteral("\n0"));
    if (const auto found = m_type_pictures.constFind(key); found != m_type_pictures.constEnd()) return *found;
    QString path;
    if (m_settings.is_custom_type(type)) {
        path = user_type_picture(type, group);
    } else if (is_builtin_type(type)) {
        QString base = type;
        base.replace(QLatin1Char(' '), QLatin1Char('_'));
        // Built-in file names use underscores for spaces and the suffix "__группа_" for groups,
        // unlike the user-type names above.
        path = nodes_folder() + QLatin1Char('/') + base + (group ? QStringLiteral("__группа_.png") : QStringLiteral(".png"));
    } else {
        path = type_picture(CUSTOM_TYPE, group);
    }
    // The fallback to the default picture, and the empty path when even that is missing, are
    // stored too, so file checks run once per key.
    if (!QFileInfo::exists(path)) path = default_picture();
    if (!QFileInfo::exists(path)) path.clear();
    m_type_pictures.insert(key, path);
    return path;
}

const QImage* NodePictures::source(const QString& path) {
    auto found = m_sources.find(path);
    if (found == m_sources.end()) {
        QImage image(path);
        // Null images are stored as well, so an unreadable file is not read again; callers get
        // nullptr for it.
        if (!image.isNull()) image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        found = m_sources.insert(path, image);
    }
    return found->isNull() ? nullptr : &*found;
}

std::shared_ptr<const NodeBrushes> NodePictures::brushes(const QString& path, int size, double opacity,
                                                         double base_opacity, bool smooth) {
    // Opacities are rounded to thousandths in the key: 0.6504 and 0.6496 both become 650 and share
    // one set of brushes.
    const QString key = QStringLiteral("%1\n%2\n%3\n%4\n%5")
                            .arg(path)
                            .arg(size)
                            .arg(qRound(opacity * 1000))
                            .arg(qRound(base_opacity * 1000))
                            .arg(smooth ? 1 : 0);
    if (const auto found = m_composed.constFind(key); found != m_composed.constEnd()) return *found;
    const QImage* picture = source(path);
    // A missing picture or a non-positive size returns null without storing anything in the cache.
    if (!picture || size <= 0) return nullptr;
    const QImage scaled = picture->scaled(size, size, Qt::IgnoreAspectRatio,
                                          smooth ? Qt::SmoothTransformation : Qt::FastTransformation);
    auto made = std::make_shared<NodeBrushes>();
    const QColor grey(200, 200, 200);
    made->normal = QBrush(compose(scaled, size, opacity, 0.0, nullptr));
    made->hover = QBrush(compose(scaled, size, base_opacity, 0.7, nullptr));
    made->select = QBrush(compose(scaled, size, base_opacity, 0.9, &grey));
    m_composed.insert(key, made);
    return made;
}

}  // namespace korval
