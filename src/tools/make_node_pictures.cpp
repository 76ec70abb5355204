// Draws the node pictures of the graph canvas: one 200 x 200 picture per built-in object type and
// its group version, the templates of user-defined types and the default picture (also the window
// icon). Run it once after changing the drawing and commit the pictures it writes:
//   korval-make-node-pictures <resources/pictures>
//
// Every picture is a rounded tile in the colour of the type's family with a white pictogram; types
// of one family that share a pictogram carry a short caption. Groups show the tile stacked on two
// others with a badge, so they read as "many" even at 50 x 50.

#include "common/object_types.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <cstdio>
#include <functional>
#include <map>

namespace {

// Side of every picture in pixels. The badge in draw() is placed relative to SIZE, but the tile
// rectangles there are fixed numbers for 200.
constexpr int SIZE = 200;
// Colour of every pictogram and the default pen colour of stroke().
const QColor WHITE(255, 255, 255);

using Pictogram = std::function<void(QPainter&, const QRectF&)>;

// Holds only the tile colour. draw() derives the lighter back tiles and the darker outline and
// badge shades from it.
struct Family {
    QColor colour;
};

// One constant per family of types in looks(). The window icon in main() uses a colour outside
// this set.
const Family PERSON{QColor(52, 120, 214)};
const Family COMPANY{QColor(124, 77, 196)};
const Family NUMBER{QColor(84, 99, 122)};
const Family PHONE{QColor(121, 85, 72)};
const Family MAIL{QColor(224, 122, 30)};
const Family WEB{QColor(0, 160, 190)};
const Family PLACE{QColor(206, 58, 58)};
const Family DATE{QColor(190, 140, 20)};
const Family MONEY{QColor(46, 125, 50)};
const Family TAG{QColor(196, 62, 140)};
const Family CUSTOM{QColor(110, 110, 110)};

// Pen for outline pictograms. Round caps and joins soften line ends and corners. Callers pass
// widths as fractions of the pictogram side s, so strokes scale with it.
QPen stroke(double width, const QColor& colour = WHITE) {
    QPen pen(colour, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

// Pictograms are drawn into the square `r` (white on the tile).

void person(QPainter& p, const QRectF& r) {
    // All coordinates are fractions of the side s, so the shape scales with the square draw()
    // gives. On the single tile without a caption, s = 180 * 0.62 = 111.6 and the head radius is
    // about 21 px.
    p.setPen(Qt::NoPen);
    p.setBrush(WHITE);
    const double s = r.width();
    p.drawEllipse(QPointF(r.center().x(), r.top() + s * 0.30), s * 0.19, s * 0.19);
    QPainterPath body;
    // The shoulders are the top half of an ellipse whose rect reaches past r.bottom(). arcTo
    // sweeps -180 degrees from the left end over the top to the right end, and the two short lines
    // down to 0.04 s above the bottom close the bust.
    const QRectF shoulders(r.left() + s * 0.16, r.top() + s * 0.56, s * 0.68, s * 0.70);
    body.moveTo(shoulders.left(), r.bottom() - s * 0.04);
    body.arcTo(shoulders, 180, -180);
    body.lineTo(shoulders.right(), r.bottom() - s * 0.04);
    body.closeSubpath();
    p.drawPath(body);
}

void company(QPainter& p, const QRectF& r) {
    const double s = r.width();
    p.setPen(Qt::NoPen);
    p.setBrush(WHITE);
    const QRectF tower(r.left() + s * 0.22, r.top() + s * 0.08, s * 0.38, s * 0.84);
    const QRectF wing(r.left() + s * 0.60, r.top() + s * 0.38, s * 0.22, s * 0.54);
    p.drawRect(tower);
    p.drawRect(wing);
    // Windows and door are punched out with CompositionMode_Clear, which erases the white already
    // drawn. The holes show the tile only because draw() paints pictograms on a separate
    // transparent layer.
    p.setBrush(QColor(0, 0, 0, 0));
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    // Four rows by two columns of windows, 0.09 s square at a 0.16 s pitch, starting 0.06 s and
    // 0.07 s inside the tower.
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 2; ++col)
            p.drawRect(QRectF(tower.left() + s * (0.06 + col * 0.16), tower.top() + s * (0.07 + row * 0.16), s * 0.09, s * 0.09));
    p.drawRect(QRectF(wing.left() + s * 0.065, wing.top() + s * 0.08, s * 0.09, s * 0.09));
    p.drawRect(QRectF(wing.left() + s * 0.065, wing.top() + s * 0.24, s * 0.09, s * 0.09));
    // The door is 0.10 s wide, centred on the tower and standing on its bottom edge.
    p.drawRect(QRectF(tower.center().x() - s * 0.05, tower.bottom() - s * 0.14, s * 0.10, s * 0.14));
    // Normal blending must be restored, because draw() keeps using this painter for the caption,
    // which Clear mode would erase instead of drawing.
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void title_quotes(QPainter& p, const QRectF& r) {
    // A name plate with quotes: the title of an organisation or a thing.
    const double s = r.width();
    // Only the plate is outlined (no brush). The guillemets are then written inside it as bold
    // text 0.42 s high.
    p.setPen(stroke(s * 0.07));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(r.left() + s * 0.06, r.top() + s * 0.22, s * 0.88, s * 0.56), s * 0.08, s * 0.08);
    // The point size is replaced by a pixel size, so the glyph scales with s rather than with
    // screen resolution.
    QFont font("DejaVu Sans", 10, QFont::Bold);
    font.setPixelSize(static_cast<int>(s * 0.42));
    p.setFont(font);
    p.setPen(WHITE);
    // The text rect is shifted up by 0.02 s relative to the plate before centring.
    p.drawText(r.adjusted(0, -s * 0.02, 0, 0), Qt::AlignCenter, QString::fromUtf8("«»"));
}

void document(QPainter& p, const QRectF& r) {
    const double s = r.width();
    // Size of the dog-ear. The outline cuts the top-right corner diagonally from page.right() -
    // fold on the top edge to page.top() + fold on the right edge.
    const double fold = s * 0.22;
    const QRectF page(r.left() + s * 0.18, r.top() + s * 0.04, s * 0.64, s * 0.92);
    QPainterPath outline;
    outline.moveTo(page.left(), page.top());
    outline.lineTo(page.right() - fold, page.top());
    outline.lineTo(page.right(), page.top() + fold);
    outline.lineTo(page.right(), page.bottom());
    outline.lineTo(page.left(), page.bottom());
    outline.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(WHITE);
    p.drawPath(outline);
    // Text lines and the crease are erased, not drawn. Under Clear the pen's black colour does not
    // matter, only the area it covers.
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.setPen(stroke(s * 0.05, QColor(0, 0, 0)));
    for (int line = 0; line < 4; ++line) {
        const double y = page.top() + s * (0.36 + line * 0.14);
        // The last of the four lines is short, running from 0.12 s to 0.34 s past the page's left
        // edge. The others stop 0.12 s before the right edge. Rows lie at 0.36, 0.50, 0.64 and
        // 0.78 s below the page top.
        const double end = line == 3 ? page.left() + s * 0.34 : page.right() - s * 0.12;
        p.drawLine(QPointF(page.left() + s * 0.12, y), QPointF(end, y));
    }
    QPainterPath corner;
    corner.moveTo(page.right() - fold, page.top());
    corner.lineTo(page.right() - fold, page.top() + fold);
    corner.lineTo(page.right(), page.top() + fold);
    p.setPen(stroke(s * 0.035, QColor(0, 0, 0)));
    p.setBrush(Qt::NoBrush);
    p.drawPath(corner);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void passport(QPainter& p, const QRectF& r) {
    const double s = r.width();
    const QRectF book(r.left() + s * 0.20, r.top() + s * 0.04, s * 0.60, s * 0.92);
    p.setPen(Qt::NoPen);
    p.setBrush(WHITE);
    p.drawRoundedRect(book, s * 0.07, s * 0.07);
    // A ring and two lines of decreasing length are erased from the white cover. The second line
    // is inset 0.20 s from each side, the first 0.14 s.
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.setPen(stroke(s * 0.05, QColor(0, 0, 0)));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(book.center().x(), book.top() + s * 0.36), s * 0.15, s * 0.15);
    p.drawLine(QPointF(book.left() + s * 0.14, book.top() + s * 0.70), QPointF(book.right() - s * 0.14, book.top() + s * 0.70));
    p.drawLine(QPointF(book.left() + s * 0.20, book.top() + s * 0.80), QPointF(book.right() - s * 0.20, book.top() + s * 0.80));
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void number_sign(QPainter& p, const QRectF& r) {
    QFont font("DejaVu Sans", 10, QFont::Bold);
    // The square given by draw() makes height equal width. The white glyph fills 0.80 of it, with
    // no cut-outs.
    font.setPixelSize(static_cast<int>(r.height() * 0.80));
    p.setFont(font);
    p.setPen(WHITE);
    p.drawText(r, Qt::AlignCenter, QString::fromUtf8("№"));
}

void phone(QPainter& p, const QRectF& r) {
    const double s = r.width();
    const QRectF body(r.left() + s * 0.26, r.top() + s * 0.02, s * 0.48, s * 0.96);
    p.setPen(Qt::NoPen);
    p.setBrush(WHITE);
    p.drawRoundedRect(body, s * 0.09, s * 0.09);
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    // The screen spans the body width less 0.06 s on each side and is 0.62 s tall from 0.12 s
    // below the top. The button hole sits 0.10 s above the bottom.
    p.drawRoundedRect(QRectF(body.left() + s * 0.06, body.top() + s * 0.12, body.width() - s * 0.12, s * 0.62), s * 0.02, s * 0.02);
    p.drawEllipse(QPointF(body.center().x(), body.bottom() - s * 0.10), s * 0.05, s * 0.05);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void mail(QPainter& p, const QRectF& r) {
    const double s = r.width();
    const QRectF envelope(r.left() + s * 0.04, r.top() + s * 0.18, s * 0.92, s * 0.64);
    p.setPen(Qt::NoPen);
    p.setBrush(WHITE);
    p.drawRoundedRect(envelope, s * 0.06, s * 0.06);
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    // The flap is a V stroked in Clear mode from 0.08 s inside each top corner down to the
    // envelope's centre line at 0.38 s.
    p.setPen(stroke(s * 0.06, QColor(0, 0, 0)));
    QPainterPath flap;
    flap.moveTo(envelope.left() + s * 0.08, envelope.top() + s * 0.10);
    flap.lineTo(envelope.center().x(), envelope.top() + s * 0.38);
    flap.lineTo(envelope.right() - s * 0.08, envelope.top() + s * 0.10);
    p.setBrush(Qt::NoBrush);
    p.drawPath(flap);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void globe(QPainter& p, const QRectF& r) {
    const double s = r.width();
    const QRectF ball = r.adjusted(s * 0.06, s * 0.06, -s * 0.06, -s * 0.06);
    // Drawn only in strokes with no fill, so the tile colour shows inside the globe.
    p.setPen(stroke(s * 0.065));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(ball);
    // The narrow ellipse, 0.44 of the ball's width, draws the meridians. The two short lines at
    // 0.24 of the height from the top and bottom are inset 0.10 s, which keeps their ends inside
    // the rim.
    p.drawEllipse(QRectF(ball.center().x() - ball.width() * 0.22, ball.top(), ball.width() * 0.44, ball.height()));
    p.drawLine(QPointF(ball.center().x(), ball.top()), QPointF(ball.center().x(), ball.bottom()));
    p.drawLine(QPointF(ball.left(), ball.center().y()), QPointF(ball.right(), ball.center().y()));
    p.drawLine(QPointF(ball.left() + s * 0.10, ball.top() + ball.height() * 0.24),
               QPointF(ball.right() - s * 0.10, ball.top() + ball.height() * 0.24));
    p.drawLine(QPointF(ball.left() + s * 0.10, ball.bottom() - ball.height() * 0.24),
               QPointF(ball.right() - s * 0.10, ball.bottom() - ball.height() * 0.24));
}

void pin(QPainter& p, const QRectF& r) {
    const double s = r.width();
    const QPointF centre(r.center().x(), r.top() + s * 0.36);
    const double radius = s * 0.30;
    QPainterPath drop;
    // The drop starts at its tip near the bottom and runs to the circle point at 210 degrees (x -
    // 0.86 r, y + 0.5 r in screen coordinates). It then sweeps -240 degrees over the top to 330
    // degrees, and closeSubpath returns to the tip.
    drop.moveTo(r.center().x(), r.bottom() - s * 0.02);
    drop.lineTo(centre.x() - radius * 0.86, centre.y() + radius * 0.5);
    drop.arcTo(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius), 210, -240);
    drop.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(WHITE);
    p.drawPath(drop);
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    // The hole has 0.42 of the head's radius and is cut with Clear so the tile shows through.
    p.drawEllipse(centre, radius * 0.42, radius * 0.42);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void folded_map(QPainter& p, const QRectF& r) {
    // A folded map: the region around an address.
    const double s = r.width();
    const double top = r.top() + s * 0.14;
    const double bottom = r.bottom() - s * 0.14;
    // Edges of the three panels: 0.04 s in from each side with inner folds at 0.34 s and 0.66 s.
    const double x[4] = {r.left() + s * 0.04, r.left() + s * 0.34, r.left() + s * 0.66, r.right() - s * 0.04};
    QPainterPath panels;
    for (int i = 0; i < 3; ++i) {
        // Even panels fall 0.08 s from left to right and the odd one rises, so the edges meet in a
        // zigzag. Panel 0's right edge runs from top to bottom - 0.08 s, exactly like panel 1's
        // left edge.
        const double lift = (i % 2 == 0) ? 0 : s * 0.08;
        panels.moveTo(x[i], top + (i % 2 == 0 ? s * 0.08 : 0));
        panels.lineTo(x[i + 1], top + lift);
        panels.lineTo(x[i + 1], bottom - (i % 2 == 0 ? 0 : s * 0.08) + (i % 2 == 0 ? -s * 0.08 : s * 0.08));
        panels.lineTo(x[i], bottom - (i % 2 == 0 ? 0 : s * 0.08));
        panels.closeSubpath();
    }
    p.setPen(stroke(s * 0.05));
    // A fill with alpha 230 lets a little of the tile through, while the opaque white stroke marks
    // the folds.
    p.setBrush(QColor(255, 255, 255, 230));
    p.drawPath(panels);
}

void calendar(QPainter& p, const QRectF& r) {
    const double s = r.width();
    const QRectF sheet(r.left() + s * 0.08, r.top() + s * 0.14, s * 0.84, s * 0.80);
    p.setPen(Qt::NoPen);
    p.setBrush(WHITE);
    p.drawRoundedRect(sheet, s * 0.08, s * 0.08);
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    // A full-width band 0.22 s below the top separates the header, then three rows of four day
    // cells are cut out at 0.18 s and 0.14 s pitch.
    p.drawRect(QRectF(sheet.left(), sheet.top() + s * 0.22, sheet.width(), s * 0.04));
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 4; ++col)
            p.drawRect(QRectF(sheet.left() + s * (0.09 + col * 0.18), sheet.top() + s * (0.33 + row * 0.14), s * 0.10, s * 0.08));
    // Blending is restored before the two rings, which are white strokes from above the sheet down
    // into its header.
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setPen(stroke(s * 0.08));
    p.drawLine(QPointF(sheet.left() + s * 0.22, r.top() + s * 0.04), QPointF(sheet.left() + s * 0.22, sheet.top() + s * 0.12));
    p.drawLine(QPointF(sheet.right() - s * 0.22, r.top() + s * 0.04), QPointF(sheet.right() - s * 0.22, sheet.top() + s * 0.12));
}

void card(QPainter& p, const QRectF& r) {
    const double s = r.width();
    const QRectF plate(r.left() + s * 0.02, r.top() + s * 0.20, s * 0.96, s * 0.62);
    p.setPen(Qt::NoPen);
    p.setBrush(WHITE);
    p.drawRoundedRect(plate, s * 0.08, s * 0.08);
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    // A full-width band, a small rounded rectangle and a thin bar are cut out of the white plate,
    // so all three show the tile colour.
    p.drawRect(QRectF(plate.left(), plate.top() + s * 0.12, plate.width(), s * 0.12));
    p.drawRoundedRect(QRectF(plate.left() + s * 0.10, plate.top() + s * 0.38, s * 0.20, s * 0.12), s * 0.02, s * 0.02);
    p.drawRect(QRectF(plate.left() + s * 0.40, plate.top() + s * 0.42, s * 0.40, s * 0.05));
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void account(QPainter& p, const QRectF& r) {
    // A coin with the rouble sign: an account number.
    const double s = r.width();
    p.setPen(Qt::NoPen);
    p.setBrush(WHITE);
    p.drawEllipse(r.center(), s * 0.46, s * 0.46);
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    // The sign is written as text in Clear mode, so it is cut out of the coin and shows the tile
    // colour.
    QFont font("DejaVu Sans", 10, QFont::Bold);
    font.setPixelSize(static_cast<int>(s * 0.62));
    p.setFont(font);
    p.setPen(QColor(0, 0, 0));
    p.drawText(r, Qt::AlignCenter, QString::fromUtf8("₽"));
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void tag(QPainter& p, const QRectF& r) {
    const double s = r.width();
    QPainterPath label;
    // Five points form a label pointed toward the lower right. The 0.04 s white stroke around the
    // white fill widens it slightly, and a hole of radius 0.08 s is punched near the square
    // corner.
    label.moveTo(r.left() + s * 0.08, r.top() + s * 0.08);
    label.lineTo(r.left() + s * 0.50, r.top() + s * 0.08);
    label.lineTo(r.right() - s * 0.06, r.top() + s * 0.52);
    label.lineTo(r.left() + s * 0.52, r.bottom() - s * 0.04);
    label.lineTo(r.left() + s * 0.08, r.top() + s * 0.50);
    label.closeSubpath();
    p.setPen(stroke(s * 0.04));
    p.setBrush(WHITE);
    p.drawPath(label);
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.drawEllipse(QPointF(r.left() + s * 0.28, r.top() + s * 0.28), s * 0.08, s * 0.08);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void star(QPainter& p, const QRectF& r) {
    const double s = r.width();
    QPainterPath shape;
    for (int i = 0; i < 10; ++i) {
        // The ten vertices alternate between radius 0.48 s and 0.21 s, 36 degrees apart, starting
        // straight up at -90 degrees. The whole star is moved 0.04 s below the centre.
        const double angle = -M_PI / 2 + i * M_PI / 5;
        const double radius = (i % 2 == 0 ? 0.48 : 0.21) * s;
        const QPointF at(r.center().x() + radius * std::cos(angle), r.center().y() + s * 0.04 + radius * std::sin(angle));
        if (i == 0)
            shape.moveTo(at);
        else
            shape.lineTo(at);
    }
    shape.closeSubpath();
    p.setPen(stroke(s * 0.04));
    p.setBrush(WHITE);
    p.drawPath(shape);
}

void graph_mark(QPainter& p, const QRectF& r) {
    // Three linked nodes: the program's own mark and the picture of any node without one.
    const double s = r.width();
    const QPointF a(r.left() + s * 0.20, r.top() + s * 0.72);
    const QPointF b(r.left() + s * 0.50, r.top() + s * 0.20);
    const QPointF c(r.right() - s * 0.18, r.top() + s * 0.66);
    // Edges are drawn first so the node discs, radius 0.15 s, cover their ends.
    p.setPen(stroke(s * 0.08));
    p.drawLine(a, b);
    p.drawLine(b, c);
    p.drawLine(a, c);
    p.setPen(Qt::NoPen);
    p.setBrush(WHITE);
    p.drawEllipse(a, s * 0.15, s * 0.15);
    p.drawEllipse(b, s * 0.15, s * 0.15);
    p.drawEllipse(c, s * 0.15, s * 0.15);
}

// Everything draw() needs for one type. A non-empty caption makes the pictogram smaller and moves
// it up to leave room for the text.
struct Look {
    Family family;
    Pictogram pictogram;
    QString caption;  // for types whose family shares one pictogram
};

// Built once on first call. main() looks up each type name from fields_names() here by exact
// string, blanks included, and stops with an error for a name that has no entry.
const std::map<QString, Look>& looks() {
    static const std::map<QString, Look> table{
        {"Документ", {NUMBER, document, {}}},
        {"ИНН ЮЛ", {NUMBER, number_sign, "ИНН ЮЛ"}},
        {"ИНН ФЛ", {NUMBER, number_sign, "ИНН ФЛ"}},
        {"ОГРН", {NUMBER, number_sign, "ОГРН"}},
        {"Паспорт РФ", {NUMBER, passport, {}}},
        {"ФИО", {PERSON, person, "ФИО"}},
        {"Инициалы", {PERSON, person, "И. О."}},
        {"Фамилия", {PERSON, person, "Ф"}},
        {"Фамилия и имя", {PERSON, person, "Ф И"}},
        {"Компания", {COMPANY, company, {}}},
        {"Наименование", {COMPANY, title_quotes, {}}},
        {"E-mail", {MAIL, mail, {}}},
        {"Домен сайта", {WEB, globe, {}}},
        {"Номер телефона", {PHONE, phone, {}}},
        {"Адрес", {PLACE, pin, {}}},
        {"Регион", {PLACE, folded_map, {}}},
        {"Дата", {DATE, calendar, {}}},
        {"Счет", {MONEY, account, {}}},
        {"Банковская карта", {MONEY, card, {}}},
        {"Теги", {TAG, tag, {}}},
        {"Пользовательский", {CUSTOM, star, {}}},
    };
    return table;
}

// Vertical gradient from lighter(112) at the top to darker(112) at the bottom, with a 3 px
// darker(140) outline. The corner radius is 0.2 of the width, for example 36 px on the 180 px
// single tile.
void tile(QPainter& p, const QRectF& r, const QColor& colour) {
    QLinearGradient shade(r.topLeft(), r.bottomLeft());
    shade.setColorAt(0, colour.lighter(112));
    shade.setColorAt(1, colour.darker(112));
    p.setPen(QPen(colour.darker(140), 3));
    p.setBrush(shade);
    p.drawRoundedRect(r, r.width() * 0.2, r.width() * 0.2);
}

QImage draw(const Look& look, bool group) {
    QImage image(SIZE, SIZE, QImage::Format_ARGB32_Premultiplied);
    // Starts fully transparent, so everything outside the rounded tiles stays clear in the PNG.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // A single tile fills the picture with a 10 px margin on every side.
    QRectF front(10, 10, 180, 180);
    if (group) {
        // Two tiles behind, to the upper right: the same kind of thing, many times.
        front = QRectF(6, 34, 160, 160);
        tile(p, front.translated(28, -28), look.family.colour.lighter(150));
        tile(p, front.translated(14, -14), look.family.colour.lighter(125));
    }
    tile(p, front, look.family.colour);
    // The pictogram is drawn on its own layer, so its cut-outs show the tile, not the background.
    QImage layer(SIZE, SIZE, QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        QPainter q(&layer);
        q.setRenderHint(QPainter::Antialiasing);
        q.setRenderHint(QPainter::TextAntialiasing);
        // Without a caption the pictogram takes 0.62 of the tile and is centred. With one it takes
        // 0.50 and starts 0.12 of the height from the top. On the single tile that is 111.6 px
        // centred versus 90 px from y 31.6.
        const double side = front.width() * (look.caption.isEmpty() ? 0.62 : 0.50);
        const double top = look.caption.isEmpty() ? front.center().y() - side / 2 : front.top() + front.height() * 0.12;
        look.pictogram(q, QRectF(front.center().x() - side / 2, top, side, side));
        if (!look.caption.isEmpty()) {
            QFont font("DejaVu Sans", 10, QFont::Bold);
            // Captions longer than four characters get the smaller font, 0.16 instead of 0.19 of
            // the tile height. On the single tile that is 28 or 34 px, so "ОГРН" stays large and
            // "ИНН ЮЛ" shrinks.
            font.setPixelSize(static_cast<int>(front.height() * (look.caption.size() > 4 ? 0.16 : 0.19)));
            q.setFont(font);
            q.setPen(WHITE);
            // In a group the badge takes the lower right corner: the caption keeps clear of it.
            const double right = group ? 36 : 0;
            // The caption band starts at 0.66 of the tile height and is 0.26 tall, below a
            // captioned pictogram, which ends at 0.62.
            q.drawText(QRectF(front.left(), front.top() + front.height() * 0.66, front.width() - right, front.height() * 0.26),
                       Qt::AlignCenter, look.caption);
        }
    }
    // Normal blending: pixels cleared on the layer leave the tile beneath unchanged, and white
    // pixels cover it.
    p.drawImage(0, 0, layer);
    if (group) {
        // A badge with a stack of bars in the free corner.
        const QPointF centre(SIZE - 30, SIZE - 30);
        p.setPen(QPen(look.family.colour.darker(140), 3));
        p.setBrush(WHITE);
        p.drawEllipse(centre, 24, 24);
        p.setPen(stroke(5, look.family.colour.darker(115)));
        // Three 22 px bars at -9, 0 and +9 px from the badge centre.
        for (int i = -1; i <= 1; ++i) p.drawLine(centre + QPointF(-11, i * 9), centre + QPointF(11, i * 9));
    }
    return image;
}

bool save(const QImage& image, const QString& path) {
    // On failure only a message is printed and false returned, so main() keeps writing the other
    // pictures.
    if (image.save(path, "PNG")) return true;
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    // Selects the offscreen platform before QGuiApplication is created, so the tool runs without a
    // display. The application object is still needed for QFont and text drawing.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <pictures folder>\n", argv[0]);
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    const QString nodes = root + "/nodes_backgrounds";
    // mkpath also creates missing parent folders and succeeds when the folder already exists.
    if (!QDir().mkpath(nodes)) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(nodes));
        return 1;
    }
    bool ok = true;
    // Each built-in type gets a single and a group picture. A type missing from looks() ends the
    // run with 1, after the pictures of earlier types have already been written.
    for (const QString& type : korval::fields_names()) {
        const auto found = looks().find(type);
        if (found == looks().end()) {
            std::fprintf(stderr, "no picture is drawn for the type %s\n", qPrintable(type));
            return 1;
        }
        // Blanks become underscores in a copy of the name, so "Номер телефона" yields
        // Номер_телефона.png and Номер_телефона__группа_.png.
        const QString base = nodes + "/" + QString(type).replace(' ', '_');
        ok &= save(draw(found->second, false), base + ".png");
        ok &= save(draw(found->second, true), base + "__группа_.png");
    }
    // Templates copied for user-defined types (their names keep their blanks).
    const Look& custom = looks().at("Пользовательский");
    ok &= save(draw(custom, true), nodes + "/Пользовательский (группа).png");
    // The default picture is a single tile with the graph mark in a colour of its own. It is
    // written to the pictures root, not to nodes_backgrounds.
    ok &= save(draw(Look{Family{QColor(35, 92, 110)}, graph_mark, {}}, false), root + "/icon.png");
    // Each save was combined with &=, so one failed write gives exit code 1 while every other
    // picture was still attempted.
    return ok ? 0 : 1;
}
