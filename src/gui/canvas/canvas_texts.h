#pragma once
// The literal texts of the canvas and the rules that turn names and link texts into label HTML.
// Names and values are escaped before they become HTML; the only markup a link text carries is its
// "<br>" separator, which stays a line break.

#include <QString>

namespace korval::canvas_texts {

inline constexpr int NAME_LABEL_LIMIT = 40;
inline constexpr const char* MORE = "...";
inline constexpr int EDGE_LABEL_HOVER_LIMIT = 150;
inline constexpr const char* EDGE_LABEL_TOOL_TIP = "Двойное нажатие ЛКМ на связи для информации";
inline constexpr const char* LABEL_HIGHLIGHT_OPEN = "<div style='background-color:rgb(167, 242, 167);'>";
inline constexpr const char* EDGE_HOVER_OPEN = "<div style='background-color:#D3D3D3;'>";
inline constexpr const char* DIV_CLOSE = "</div>";

inline constexpr const char* FONT_SIZE_SETTING = "Размер шрифта названий вершин";
inline constexpr const char* OPACITY_SETTING = "Прозрачность вершин с начальной значимостью";
inline constexpr const char* EDGE_TEXT_LIMIT_SETTING = "Лимит символов текста на ребрах";

inline constexpr const char* PATHS_TITLE = "Параметры поиска связей";
inline constexpr const char* PATHS_DEPTH = "Выберите глубину связи (выбирать пути с числом объектов не более этого)";
inline constexpr const char* PATHS_KIND = "Выберите тип поиска";
inline constexpr const char* PATHS_TYPES = "Выберите типы объектов для поиска";

}  // namespace korval::canvas_texts

namespace korval {

// The name as a node label shows it: the first 40 characters and "..." for a longer name.
QString shortened_node_name(const QString& name);

// A link text ("<br>"-separated parts) as label HTML: each part escaped, the parts joined by "<br>".
QString edge_text_html(const QString& text);

// The label HTML of a line: a text longer than `limit` is cut as the line-label rule says (never
// inside a "<br>" or a character entity, since parts are escaped after cutting) and followed by
// "..."; a count above 1 adds " (count)".
QString edge_label_html(const QString& text, int count, int limit);

}  // namespace korval
