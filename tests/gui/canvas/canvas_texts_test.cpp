// Label texts: shortening, escaping, and cutting link texts without breaking markup.

#include "canvas/canvas_texts.h"
#include "documents/picture_formats.h"

#include <gtest/gtest.h>

namespace korval {
namespace {

// A name of exactly forty characters comes back unchanged, forty-one become the first forty plus
// "...", and an empty name stays empty, so the cut falls after the fortieth character.
TEST(CanvasTexts, NodeNamesAreShortenedAfterFortyCharacters) {
    const QString forty(40, QLatin1Char('a'));
    EXPECT_EQ(shortened_node_name(forty), forty);
    EXPECT_EQ(shortened_node_name(forty + "b"), forty + "...");
    EXPECT_EQ(shortened_node_name(""), "");
}

TEST(CanvasTexts, EdgeLabelsFollowTheLimitAndNeverBreakMarkup) {
    const QString a97(97, QLatin1Char('a'));
    struct Case {
        const char* what;
        QString text;
        int count;
        QString html;
    };
    // Limit 100 in each row: 250 x's become 100 x's plus "..."; 97 a's then "<br>" would cross
    // 100, so the separator is dropped whole rather than cut; 99 c's then "&&&" keep the first
    // ampersand as a complete "&amp;" at the limit, then "..." and " (3)" because count 3 is above
    // one.
    const Case cases[] = {
        {"long text without parts", QString(250, QLatin1Char('x')), 1, QString(100, QLatin1Char('x')) + "..."},
        {"two short parts stay whole", "first<br>second", 1, "first<br>second"},
        {"count above one is added", "first", 2, "first (2)"},
        {"a separator across the limit is dropped", a97 + "<br>" + QString(10, QLatin1Char('b')), 1, a97 + "..."},
        {"markup in a part is shown as text", "<i>x</i> & y", 1, "&lt;i&gt;x&lt;/i&gt; &amp; y"},
        {"an escaped character at the limit stays whole", QString(99, QLatin1Char('c')) + "&&&", 3,
         QString(99, QLatin1Char('c')) + "&amp;... (3)"},
    };
    // Each row uses the same limit of 100; the row's description is printed when its expectation
    // fails.
    for (const Case& c : cases) EXPECT_EQ(edge_label_html(c.text, c.count, 100), c.html) << c.what;
}

TEST(PictureFormats, EndingsAreMatchedWhateverTheCase) {
    // Only the final ending counts: "png" alone has no ending, and "archive.png.zip" ends in
    // ".zip".
    const std::pair<const char*, bool> cases[] = {
        {"photo.JPG", true}, {"scan.png", true}, {"a.JpEg", true}, {"x.TIFF", true}, {"x.bmp", true},
        {"notes.txt", false}, {"png", false}, {"archive.png.zip", false},
    };
    for (const auto& [path, picture] : cases) EXPECT_EQ(is_picture_path(path), picture) << path;
}

}  // namespace
}  // namespace korval
