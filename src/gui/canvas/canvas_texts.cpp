#include "canvas/canvas_texts.h"

#include "graph/graph_texts.h"

#include <QStringList>

namespace korval {

namespace {

const QString& separator() {
    static const QString text = QString::fromLatin1(graph_keys::EDGE_TEXT_SEPARATOR);
    return text;
}

// A cut never splits a surrogate pair.
QString left_whole(const QString& text, int count) {
    QString kept = text.left(count);
    if (!kept.isEmpty() && kept.at(kept.size() - 1).isHighSurrogate()) kept.chop(1);
    return kept;
}

QString count_suffix(int count) { return count > 1 ? QStringLiteral(" (%1)").arg(count) : QString(); }

}  // namespace

QString shortened_node_name(const QString& name) {
    if (name.size() <= canvas_texts::NAME_LABEL_LIMIT) return name;
    return left_whole(name, canvas_texts::NAME_LABEL_LIMIT) + QLatin1String(canvas_texts::MORE);
}

QString edge_text_html(const QString& text) {
    QStringList parts = text.split(separator());
    for (QString& part : parts) part = part.toHtmlEscaped();
    return parts.join(separator());
}

QString edge_label_html(const QString& text, int count, int limit) {
    if (text.size() <= limit) return edge_text_html(text) + count_suffix(count);

    // Parts are appended with a separator after each; once the short text and four more characters
    // pass the limit, it is cut at the limit. The cut is made on the raw parts, so a separator cut
    // in two is dropped rather than left as a broken tag.
    const int separator_size = static_cast<int>(separator().size());
    QStringList shown;
    bool trailing_separator = false;
    int length = 0;
    for (const QString& part : text.split(separator())) {
        const int grown = length + static_cast<int>(part.size()) + separator_size;
        if (grown + 4 > limit) {
            const int keep = limit - length;
            if (keep <= part.size()) {
                shown.push_back(left_whole(part, std::max(keep, 0)));
            } else {
                shown.push_back(part);
                trailing_separator = keep >= part.size() + separator_size;
            }
            break;
        }
        shown.push_back(part);
        length = grown;
        trailing_separator = true;
    }
    QString html;
    for (int i = 0; i < shown.size(); ++i) {
        if (i > 0) html += separator();
        html += shown[i].toHtmlEscaped();
    }
    if (trailing_separator) html += separator();
    return html + QLatin1String(canvas_texts::MORE) + count_suffix(count);
}

}  // namespace korval
