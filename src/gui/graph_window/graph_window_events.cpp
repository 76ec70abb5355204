// Keys and drops on the canvas window.

#include "graph_window/graph_visualization.h"

#include "app_shell/setting_names.h"
#include "documents/picture_formats.h"
#include "graph_window/graph_window_texts.h"
#include "search/folder_walk.h"

#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMimeData>
#include <QRegularExpression>
#include <QUrl>

namespace korval {

// Only Delete and Backspace are handled; any other key returns false so the caller can treat it as
// usual. Each selected name is checked with has_node first, so a name that is no longer in the
// graph by its turn is skipped.
bool GraphVisualization::window_key_press_event(QKeyEvent* event) {
    if (event->key() != Qt::Key_Delete && event->key() != Qt::Key_Backspace) return false;
    for (const QString& name : get_selected_nodes_names())
        if (has_node(name)) remove_node(name);
    // Cards are refreshed and the graph autosaved once per key press, after all removals, not once
    // per node.
    refresh_cards();
    autosave();
    return true;
}

void GraphVisualization::drop_documents(const QMimeData& data) {
    // Dropped folders are expanded with the window's own parser settings: its document formats,
    // and whether subfolders are read.
    const bool subfolders = m_inputs.search_settings.flag(setting_names::READ_SUBFOLDERS);
    QStringList documents;
    QStringList images;
    const QList<QUrl> urls = data.urls();
    for (const QUrl& url : urls) {
        // Links that are not local files are skipped.
        if (!url.isLocalFile()) continue;
        const QString local = QDir::toNativeSeparators(url.toLocalFile());
        QStringList paths;
        if (QFileInfo(local).isDir()) {
            for (const QString& path : get_paths_from_directory(local, m_inputs.search_settings.formats, subfolders))
                paths.push_back(QDir::toNativeSeparators(path));
        } else {
            paths.push_back(local);
        }
        // Each path goes to the pictures or to the documents by is_picture_path, so the whole drop
        // costs at most one add_documents and one add_images call.
        for (const QString& path : paths) (is_picture_path(path) ? images : documents).push_back(path);
    }
    if (!documents.isEmpty()) add_documents(documents);
    if (!images.isEmpty()) add_images(images);
    // Text counts only for a drop of text: a drop of files carries their addresses as text too.
    if (documents.isEmpty() && images.isEmpty() && urls.isEmpty() && data.hasText()) {
        // Runs of whitespace, newlines included, collapse to one space: "a\n\n  b" becomes "a b".
        // Text of only whitespace ends up empty and adds nothing.
        static const QRegularExpression spaces(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
        const QString text = data.text().split(spaces, Qt::SkipEmptyParts).join(QLatin1Char(' '));
        if (!text.isEmpty()) add_temp_document(text);
    }
}

}  // namespace korval
