// The account icons: one picture per motif and colour, drawn on a 40 × 20-point canvas (the large ones are the same
// drawing at 128 × 64 points), named "accounticon_<motif>[_<colour>]" and "..._128".

#include <QDir>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QString>
#include <functional>

// Paints the account icons from code, with no source pictures. A list of names drives everything:
// a name is split into a motif and an optional colour, and a closure that paints that pair is
// handed to the caller's draw function once per size. The closure scales the painter first, so the
// painting code below works in 40 × 20 units whatever the real size. Small helpers for outlined
// shapes, text, coins and bills build up the motifs; they change the painter's pen, brush and font
// and do not restore them, so later steps set their own.
bool drawAccountIcons(const QDir& folder,
    const std::function<bool(
        const QDir&, const QString&, const QSizeF&, const std::function<void(QPainter&, const QSizeF&)>&)>& draw);

namespace {

// The fallback is returned for an empty name and equally for one missing from the table, so a
// misspelt colour gives no error.
QColor colourNamed(const QString& name, const QColor& fallback)
{
    static const QHash<QString, QColor> colours = {
        { "white", QColor(246, 246, 240) },
        { "blue", QColor(52, 104, 196) },
        { "gray", QColor(140, 144, 150) },
        { "green", QColor(54, 150, 74) },
        { "purple", QColor(128, 72, 170) },
        { "red", QColor(200, 48, 44) },
        { "yellow", QColor(236, 196, 40) },
        { "coal", QColor(58, 60, 64) },
        { "orange", QColor(236, 130, 36) },
        { "sand", QColor(214, 190, 142) },
        { "silver", QColor(196, 200, 206) },
        { "gold", QColor(218, 170, 40) },
        { "brown", QColor(134, 86, 46) },
        { "tan", QColor(196, 160, 110) },
        { "black", QColor(36, 36, 40) },
    };
    return colours.value(name, fallback);
}

// The edge is derived from the fill, so a motif needs only one colour. Its width is in canvas
// units and grows with the icon: 0.8 becomes 2.56 at the 128-point size, where the scale is 3.2.
// The pen and brush stay set afterwards.
void outline(QPainter& p, const QPainterPath& path, const QColor& fill)
{
    p.setPen(QPen(fill.darker(170), 0.8));
    p.setBrush(fill);
    p.drawPath(path);
}

void glyph(QPainter& p, const QRectF& box, const QString& text, const QColor& colour, double size)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    // Qt takes only pixel sizes above zero, hence the lower bound. The fraction is dropped: a coin
    // of radius 8.5 asks for 11.9 and gets 11. The size is in canvas units, so the text scales
    // with the drawing.
    font.setPixelSize(qMax(1, int(size)));
    p.setFont(font);
    p.setPen(colour);
    p.drawText(box, Qt::AlignCenter, text);
}

void coin(QPainter& p, const QPointF& centre, double radius, const QColor& colour, const QString& text)
{
    QPainterPath disc;
    disc.addEllipse(centre, radius, radius);
    outline(p, disc, colour);
    // Wheels, the knot of the money bag and the loose coin pass an empty text and stay plain
    // discs.
    if (!text.isEmpty())
        glyph(p, QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius), text, colour.darker(200),
            radius * 1.4);
}

// The text height follows the bill's: a height of 12 asks for 9.6 and gets 9. An empty text leaves
// a blank bill, which the stacks use for the ones behind.
void bill(QPainter& p, const QRectF& r, const QColor& colour, const QString& text)
{
    QPainterPath path;
    path.addRoundedRect(r, 1.2, 1.2);
    outline(p, path, colour);
    glyph(p, r, text, colour.darker(220), r.height() * 0.8);
}

// Any kind other than "car" and "SUV" is drawn as a truck. All three bodies end at y = 14, so the
// same wheels fit them.
void vehicle(QPainter& p, const QString& kind, const QColor& colour)
{
    QPainterPath body;
    if (kind == "car") {
        body.moveTo(4, 14);
        body.lineTo(4, 10);
        body.lineTo(11, 9);
        body.lineTo(15, 5);
        body.lineTo(26, 5);
        body.lineTo(31, 9);
        body.lineTo(36, 10);
        body.lineTo(36, 14);
        body.closeSubpath();
    } else if (kind == "SUV") {
        body.addRoundedRect(QRectF(5, 4, 30, 10), 2, 2);
    } else {
        // The load box and the cab meet at x = 25 without overlapping. The path's default odd-even
        // fill would leave an overlap unpainted.
        body.addRect(QRectF(4, 3, 21, 11));
        body.addRect(QRectF(25, 7, 10, 7));
    }
    outline(p, body, colour);
    p.setBrush(QColor(170, 210, 240));
    // outline() left its dark pen set; without this the window would get an edge too.
    p.setPen(Qt::NoPen);
    if (kind == "car")
        p.drawRect(QRectF(16, 6.2, 9, 3));
    else if (kind == "SUV")
        p.drawRect(QRectF(8, 5.5, 22, 3.5));
    else
        p.drawRect(QRectF(29, 8, 4, 3));
    // The wheels come last so that they cover the body's lower edge: they reach from y = 12.2 to
    // 17.8.
    for (const double x : { 11.0, 29.0 })
        coin(p, QPointF(x, 15), 2.8, QColor(40, 40, 44), QString());
}

// Later shapes cover earlier ones, so the order within a motif is part of the picture. A motif
// that matches no branch paints nothing and reports nothing.
void paintMotif(QPainter& p, const QString& motif, const QString& colourName)
{
    // An invalid colour stands for "none given or not known"; the branches that can be coloured
    // test isValid() and otherwise use their motif's own default.
    const QColor colour = colourNamed(colourName, QColor());
    if (motif == "default") {
        bill(p, QRectF(8, 4, 24, 12), QColor(150, 196, 140), QStringLiteral("$"));
    } else if (motif == "dollar" || motif == "euro") {
        coin(p, QPointF(20, 10), 8.5, QColor(120, 184, 110),
            motif == "dollar" ? QStringLiteral("$") : QString(QChar(0x20AC)));
    } else if (motif == "dollarstack" || motif == "eurostack") {
        const QString sign = motif == "dollarstack" ? QStringLiteral("$") : QString(QChar(0x20AC));
        // Runs from back to front: the bills start at (11, 8), (9, 5.5) and (7, 3), and only the
        // last, uncovered one carries the sign.
        for (int i = 2; i >= 0; --i)
            bill(p, QRectF(7 + i * 2, 3 + i * 2.5, 22, 10), QColor(140, 190, 130), i == 0 ? sign : QString());
    } else if (motif == "check") {
        QPainterPath paper;
        paper.addRect(QRectF(3, 4, 34, 13));
        outline(p, paper, colour.isValid() ? colour : colourNamed("white", Qt::white));
        p.setPen(QPen(QColor(60, 60, 70), 0.8));
        p.drawLine(QPointF(6, 13), QPointF(22, 13));
        p.drawLine(QPointF(25, 9), QPointF(34, 9));
        p.drawLine(QPointF(6, 8), QPointF(18, 8));
    } else if (motif == "credit") {
        QPainterPath card;
        card.addRoundedRect(QRectF(6, 2, 28, 16), 2, 2);
        outline(p, card, colour.isValid() ? colour : colourNamed("gray", Qt::gray));
        p.fillRect(QRectF(6, 5, 28, 3), QColor(30, 30, 30));
        p.fillRect(QRectF(9, 11, 6, 4), QColor(226, 196, 90));
    } else if (motif == "coins") {
        // Chosen by the name itself, so anything but "silver" gives gold.
        const QColor metal = colourName == "silver" ? colourNamed("silver", Qt::gray) : colourNamed("gold", Qt::yellow);
        // Built upwards, with tops at y = 13, 10.5, 8 and 5.5. Each rim is 5 high and hides the
        // upper half of the one below, which leaves the look of a pile.
        for (int i = 0; i < 4; ++i) {
            QPainterPath rim;
            rim.addEllipse(QRectF(10, 13 - i * 2.5, 14, 5));
            outline(p, rim, metal);
        }
        coin(p, QPointF(29, 10), 6, metal, QString());
    } else if (motif == "house") {
        QPainterPath walls;
        walls.addRect(QRectF(11, 9, 18, 9));
        outline(p, walls, colour.isValid() ? colour : colourNamed("yellow", Qt::yellow));
        // The roof's base at y = 10 lies below the top of the walls at 9, so it must be drawn
        // after them to hide their upper edge.
        QPainterPath roof;
        roof.moveTo(8, 10);
        roof.lineTo(20, 2);
        roof.lineTo(32, 10);
        roof.closeSubpath();
        outline(p, roof, QColor(150, 60, 50));
        p.fillRect(QRectF(18, 12, 4, 6), QColor(100, 70, 40));
    } else if (motif == "loan") {
        QPainterPath paper;
        paper.addRect(QRectF(12, 1, 16, 18));
        outline(p, paper, colour.isValid() ? colour : QColor(240, 240, 232));
        glyph(p, QRectF(12, 1, 16, 18), QStringLiteral("%"), QColor(60, 60, 70), 12);
    } else if (motif == "moneybag") {
        QPainterPath bag;
        bag.moveTo(17, 5);
        // The two curves mirror each other about x = 20, meeting at the bottom in (20, 19).
        bag.cubicTo(6, 9, 8, 19, 20, 19);
        bag.cubicTo(32, 19, 34, 9, 23, 5);
        bag.closeSubpath();
        outline(p, bag, colour.isValid() ? colour : colourNamed("tan", Qt::darkYellow));
        // Drawn after the bag: the knot reaches down to y = 5.7 and so covers the middle of the
        // bag's straight top edge at 5.
        coin(p, QPointF(20, 3.5), 2.2, colour.isValid() ? colour.darker(130) : QColor(150, 120, 80), QString());
        glyph(p, QRectF(12, 8, 16, 11), QStringLiteral("$"), QColor(40, 40, 40), 9);
    } else if (motif == "pig") {
        const QColor pink = colour.isValid() ? colour : QColor(240, 160, 180);
        QPainterPath body;
        body.addEllipse(QRectF(8, 4, 24, 13));
        body.addEllipse(QRectF(30, 8, 4, 5));
        outline(p, body, pink);
        p.fillRect(QRectF(17, 5, 6, 1.2), pink.darker(200));
        p.fillRect(QRectF(12, 16, 3, 3), pink.darker(120));
        p.fillRect(QRectF(25, 16, 3, 3), pink.darker(120));
    } else if (motif == "college") {
        const QColor cap = colour.isValid() ? colour : colourNamed("black", Qt::black);
        QPainterPath board;
        board.moveTo(6, 8);
        board.lineTo(20, 3);
        board.lineTo(34, 8);
        board.lineTo(20, 13);
        board.closeSubpath();
        outline(p, board, cap);
        QPainterPath crown;
        crown.addRect(QRectF(13, 10, 14, 6));
        outline(p, crown, cap.darker(115));
        // The tassel starts at the middle of the board and passes over the crown's corner, so it
        // follows both.
        p.setPen(QPen(QColor(230, 190, 40), 1));
        p.drawLine(QPointF(20, 8), QPointF(31, 12));
        p.drawLine(QPointF(31, 12), QPointF(31, 17));
    } else if (motif == "SUV" || motif == "car" || motif == "truck") {
        vehicle(p, motif, colour.isValid() ? colour : colourNamed("red", Qt::red));
    } else if (motif == "chest") {
        const QColor wood = colour.isValid() ? colour : colourNamed("brown", Qt::darkYellow);
        QPainterPath box;
        box.addRect(QRectF(8, 8, 24, 10));
        outline(p, box, wood);
        QPainterPath lid;
        lid.addRoundedRect(QRectF(8, 3, 24, 6), 3, 3);
        outline(p, lid, wood.lighter(115));
        // The clasp spans y = 7 to 11, across the lid's lower edge at 9, and therefore needs both
        // parts drawn first.
        p.fillRect(QRectF(18.5, 7, 3, 4), QColor(226, 196, 90));
    } else if (motif == "vacation") {
        p.setBrush(QColor(250, 200, 60));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(30, 6), 4, 4);
        p.setBrush(QColor(120, 180, 230));
        p.drawRect(QRectF(2, 15, 36, 4));
        // Lines are drawn with the pen alone, which was switched off for the sun and the water.
        // The trunk starts at y = 16, inside the water that begins at 15.
        p.setPen(QPen(QColor(120, 80, 40), 1.6));
        p.drawLine(QPointF(14, 16), QPointF(16, 6));
        p.setPen(QPen(QColor(50, 150, 60), 1.6));
        p.drawLine(QPointF(16, 6), QPointF(10, 8));
        p.drawLine(QPointF(16, 6), QPointF(22, 8));
        p.drawLine(QPointF(16, 6), QPointF(12, 3));
        p.drawLine(QPointF(16, 6), QPointF(20, 3));
    } else if (motif == "hospital") {
        QPainterPath sign;
        sign.addRoundedRect(QRectF(11, 1, 18, 18), 2, 2);
        outline(p, sign, QColor(250, 250, 250));
        // Two bars centred on (20, 10), 4 × 12 and 12 × 4, make the cross.
        p.fillRect(QRectF(18, 4, 4, 12), QColor(210, 40, 40));
        p.fillRect(QRectF(14, 8, 12, 4), QColor(210, 40, 40));
    }
}

} // namespace

// Goes on to the remaining icons after a failure; the result is true only if every draw call
// succeeded.
bool drawAccountIcons(const QDir& folder,
    const std::function<bool(
        const QDir&, const QString&, const QSizeF&, const std::function<void(QPainter&, const QSizeF&)>&)>& draw)
{
    // The part before the underscore must be a motif that paintMotif() knows, or the icon comes
    // out empty. The part after it should be in colourNamed()'s table, or the motif's default
    // colour is used without notice.
    const QStringList names = { "default", "dollar", "euro", "dollarstack", "eurostack", "check_blue", "check_gray",
        "check_green", "check_purple", "check_red", "check_white", "check_yellow", "credit_blue", "credit_coal",
        "credit_gray", "credit_green", "credit_orange", "credit_purple", "credit_red", "credit_sand", "credit_white",
        "credit_yellow", "coins", "coins_silver", "house_blue", "house_brown", "house_gray", "house_green", "house_red",
        "house_tan", "house_white", "house_yellow", "loan_blue", "loan_green", "loan_purple", "loan_red", "loan_yellow",
        "loan", "moneybag_blue", "moneybag_gray", "moneybag_green", "moneybag_purple", "moneybag_red", "moneybag",
        "moneybag_yellow", "pig_blue", "pig_gold", "pig_green", "pig_orange", "pig", "pig_purple", "pig_silver",
        "college", "college_blue", "college_green", "college_purple", "college_red", "college_white", "college_yellow",
        "SUV_black", "SUV_blue", "SUV_gray", "SUV_green", "SUV_red", "SUV_tan", "SUV_white", "SUV_yellow", "car_black",
        "car_blue", "car_gray", "car_green", "car_red", "car_tan", "car_white", "car_yellow", "truck_black",
        "truck_blue", "truck_gray", "truck_green", "truck_red", "truck_tan", "truck_white", "truck_yellow",
        "chest_black", "chest_blue", "chest_brown", "chest_gray", "chest_green", "chest_purple", "chest_red",
        "chest_yellow", "vacation", "hospital" };
    bool ok = true;
    for (const QString& name : names) {
        // "coins_silver" has its underscore at 5 and gives "coins" and "silver"; "loan" has none,
        // so indexOf() returns -1 and the colour stays empty.
        const int underscore = name.indexOf(QLatin1Char('_'));
        const QString motif = underscore < 0 ? name : name.left(underscore);
        const QString colour = underscore < 0 ? QString() : name.mid(underscore + 1);
        // The strings are captured by value, so the closure does not depend on this turn of the
        // loop.
        const auto paint = [motif, colour](QPainter& p, const QSizeF& size) {
            // Both sizes keep the canvas's 2:1 shape, so the scale is even: 1 for 40 × 20, and 3.2
            // each way for 128 × 64.
            p.scale(size.width() / 40.0, size.height() / 20.0);
            paintMotif(p, motif, colour);
        };
        // The call stands before "&& ok" on purpose: the other way round, the first failure would
        // keep all later icons from being drawn.
        ok = draw(folder, QStringLiteral("accounticon_") + name, QSizeF(40, 20), paint) && ok;
        ok = draw(folder, QStringLiteral("accounticon_") + name + QStringLiteral("_128"), QSizeF(128, 64), paint) && ok;
    }
    return ok;
}
