/*
 * Checks the embossed text widgets and the image button by grabbing them and looking for exact
 * colours. Most text tests draw a full block glyph without antialiasing, so that its lowest row
 * and the shadow row under it can be found with lowestRowIn(). Which colour applies depends on
 * whether the window is active and the widget enabled, so the tests switch between two windows
 * before they grab. The rest covers default colour sets, in-place editing, dimming, the pressed
 * image and scrolling.
 */
#include "interface/controls/VELMButton.h"
#include "interface/controls/VELMChiseledTextField.h"
#include "TwoWindows.h"

#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Every colour is distinct and opaque, because lowestRowIn() compares for equality and a blended
// pixel would not count.
const QColor red(255, 0, 0), green(0, 160, 0), blue(0, 0, 255), black(0, 0, 0), brown(120, 60, 0), white(255, 255, 255);

// The lowest row of column x drawn in `colour`; −1 when none.
int lowestRowIn(const QImage& image, int x, const QColor& colour)
{
    // Going upwards from the last row makes the first hit the lowest one.
    for (int y = image.height() - 1; y >= 0; --y) {
        if (image.pixelColor(x, y) == colour)
            return y;
    }
    return -1;
}

} // namespace

TEST(Embossed, ABlockGlyphTakesTheStateColourOverAShadowOnePixelBelow)
{
    TwoWindows w;
    auto* label = new VELMChiseledTextField(QString::fromUtf8("\u2588"), &w.window);
    QFont font = label->font();
    font.setPixelSize(30);
    font.setStyleStrategy(QFont::NoAntialias); // hard glyph edges, so whole rows can be compared
    label->setFont(font);
    label->setGeometry(10, 10, 60, 60);
    // colors() hands out the label's own set, so these assignments change this label alone and not
    // the defaults of its class.
    label->colors().activeColor = red;
    label->colors().inactiveColor = green;
    label->colors().disabledColor = blue;
    label->colors().shadowActiveColor = black;
    label->colors().shadowInactiveColor = brown;
    label->show();

    struct Case {
        const char* state;
        QColor text;
        QColor shadow; // invalid: the background shows below the glyph
    };
    // The disabled case has no shadow, and its invalid colour equals neither black nor brown, so
    // both checks below then expect -1.
    const Case cases[] = {{"active", red, black}, {"inactive", green, brown}, {"disabled", blue, QColor()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        if (QString(c.state) == "inactive")
            w.activate(w.other);
        else
            w.activate(w.window);
        // The disabled case runs in the active window, so isActive() stays true there: it follows
        // the window and not the enabled state.
        label->setEnabled(QString(c.state) != "disabled");
        const QImage image = label->grab().toImage();
        // Eight pixels left of the middle, which is column 22 in a grab 60 pixels wide, falls on
        // the glyph.
        const int x = image.width() / 2 - 8;
        EXPECT_EQ(label->isActive(), QString(c.state) != "inactive");
        const int bottom = lowestRowIn(image, x, c.text);
        ASSERT_GT(bottom, 0) << "the glyph is drawn in the state colour";
        // Only one row of shadow shows below the glyph: with the text ending at row 40, the shadow
        // ends at 41. Looking for both shadow colours in each case also catches the shadow of the
        // wrong state.
        EXPECT_EQ(lowestRowIn(image, x, black), c.shadow == black ? bottom + 1 : -1);
        EXPECT_EQ(lowestRowIn(image, x, brown), c.shadow == brown ? bottom + 1 : -1);
    }
    w.activate(w.other);
    EXPECT_FALSE(label->isActive());
}

TEST(Embossed, LinksKeepTheirColourAndTheClassSetsHoldTheirGreys)
{
    TwoWindows w;
    auto* label = new VELMChiseledTextField(&w.window);
    // Two equal glyphs, the second inside a link with a blue style of its own, so only the first
    // may take the active colour.
    label->setText(QString::fromUtf8("\u2588<a href=\"x\" style=\"color:#0000ff\">\u2588</a>"));
    QFont font = label->font();
    font.setPixelSize(30);
    label->setFont(font);
    label->setGeometry(10, 10, 100, 50);
    label->colors().activeColor = red;
    label->show();
    w.activate(w.window);
    const QImage image = label->grab().toImage();
    bool sawRed = false, sawBlue = false;
    // All columns are searched because the place of the two glyphs does not matter, only that both
    // colours occur.
    for (int x = 0; x < image.width(); ++x) {
        sawRed |= lowestRowIn(image, x, red) >= 0;
        sawBlue |= lowestRowIn(image, x, blue) >= 0;
    }
    EXPECT_TRUE(sawRed);
    EXPECT_TRUE(sawBlue) << "the link keeps its own colour";

    LGRChiseledTextField field;
    EXPECT_EQ(field.colors().activeColor, QColor::fromRgbF(0.96f, 0.96f, 0.96f, 1.0f));
    EXPECT_EQ(field.colors().shadowInactiveColor, QColor::fromRgbF(0.1f, 0.1f, 0.1f, 0.7f));

    LGRChiseledTextButton button("Show");
    // Setting one colour leaves the others of the set at their defaults, and an invalid colour
    // puts the default grey back instead of being stored.
    button.setActiveColor(Qt::white);
    EXPECT_EQ(button.colors().disabledColor, QColor::fromRgbF(0.33f, 0.33f, 0.33f, 0.9f));
    button.setActiveColor(QColor());
    EXPECT_EQ(button.colors().activeColor, QColor::fromRgbF(0.149f, 0.149f, 0.149f, 1.0f));
}

TEST(Button, DimsToSevenTenthsInABackgroundWindowOnly)
{
    TwoWindows w;
    auto* button = new VELMButton(&w.window);
    QImage solid(20, 20, QImage::Format_ARGB32_Premultiplied);
    solid.fill(red);
    button->setImage(solid);
    button->setGeometry(10, 10, 20, 20);
    button->show();
    w.activate(w.window);
    EXPECT_EQ(button->currentOpacity(), 1.0);
    EXPECT_EQ(button->grab().toImage().pixelColor(10, 10), red);

    w.activate(w.other);
    EXPECT_DOUBLE_EQ(button->currentOpacity(), 0.7);
    // At 0.7 over white, red stays at 255, while green lets 0.3 of the white through, about 77.
    const QColor dimmed = button->grab().toImage().pixelColor(10, 10);
    EXPECT_NEAR(dimmed.red(), 255, 1);
    EXPECT_NEAR(dimmed.green(), qRound(0.3 * 255), 2) << "red at 0.7 over the white window";

    // The other window is still active here, so full opacity comes from the disabled state and,
    // further down, from the switched-off dimming.
    button->setEnabled(false);
    EXPECT_EQ(button->currentOpacity(), 1.0) << "a disabled button never dims";
    button->setEnabled(true);
    button->setDimsInBackground(false);
    EXPECT_EQ(button->currentOpacity(), 1.0);
}

TEST(Button, ThePressedImageIsDarkenedByAFifthOverOpaquePixelsOnly)
{
    QImage image(2, 1, QImage::Format_ARGB32);
    // A fifth darker means times 0.8: 200, 100 and 50 become 160, 80 and 40. The second pixel is
    // fully transparent and must not gain a dark veil.
    image.setPixelColor(0, 0, QColor(200, 100, 50, 255));
    image.setPixelColor(1, 0, QColor(0, 0, 0, 0));
    const QImage pressed = VELMButton::darkenedImage(image);
    const QColor dark = pressed.pixelColor(0, 0);
    EXPECT_NEAR(dark.red(), 160, 1);
    EXPECT_NEAR(dark.green(), 80, 1);
    EXPECT_NEAR(dark.blue(), 40, 1);
    EXPECT_EQ(dark.alpha(), 255);
    EXPECT_EQ(pressed.pixelColor(1, 0).alpha(), 0);

    VELMButton button;
    // Setting an image also fills the pressed one, which is why alternateImage() has something to
    // keep before the null image arrives.
    button.setImage(image);
    const QImage kept = button.alternateImage();
    button.setImage(QImage());
    EXPECT_EQ(button.alternateImage(), kept) << "no image leaves the pressed image as it was";
}

TEST(Embossed, EndingAnEditKeepsTheTextTellsTheOwnerAndDrawsEmbossedAgain)
{
    TwoWindows w;
    auto* field = new VELMChiseledTextField(QString::fromUtf8("\u2588"), &w.window);
    field->setEditable(true);
    QFont font = field->font();
    font.setPixelSize(30);
    font.setStyleStrategy(QFont::NoAntialias);
    field->setFont(font);
    field->setGeometry(10, 10, 80, 40);
    field->colors().activeColor = red;
    field->colors().shadowActiveColor = black;
    field->show();
    w.activate(w.window);
    int finished = 0;
    QObject::connect(field, &VELMChiseledTextField::editingFinished, [&] { ++finished; });

    // The double click opens the field editor; it exists only during the edit and is gone again
    // after Return.
    QTest::mouseDClick(field, Qt::LeftButton);
    ASSERT_NE(field->fieldEditor(), nullptr);
    EXPECT_TRUE(field->suspendsDrawing()) << "only the editor's text shows while editing";
    // The final text has two blocks and not three, so the insert replaces the old one.
    field->fieldEditor()->insert(QString::fromUtf8("\u2588\u2588")); // typed (QTest types ASCII only)
    QTest::keyClick(field->fieldEditor(), Qt::Key_Return);
    EXPECT_EQ(field->text(), QString::fromUtf8("\u2588\u2588"));
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(field->fieldEditor(), nullptr);
    const QImage image = field->grab().toImage();
    // Two pixels right of the field's left edge at 10 would not do as a reason here: the column is
    // in field coordinates, near the left end where the first glyph is drawn.
    const int x = 12;
    const int bottom = lowestRowIn(image, x, red);
    ASSERT_GT(bottom, 0) << "the edited text is drawn embossed again";
    EXPECT_EQ(lowestRowIn(image, x, black), bottom + 1);
}

TEST(Embossed, TheBrighterColourSetsAndTheMultiLineViewWhichKeepsItsColourWhenDisabled)
{
    struct Case {
        const char* name;
        VELMChiseledColors colors;
        double active, shadowActive, inactive, shadowInactive, disabled;
        double inactiveAlpha, disabledAlpha;
    };
    // The values follow the order of the fields: five grey levels, then the alphas of the inactive
    // and disabled colours. In "_3" the inactive and disabled text are equal, opaque and nearly as
    // bright as the active one.
    const Case cases[] = {
        {"_2", LGRChiseledTextField_2().colors(), 0.975, 0.05, 0.7, 0.05, 0.3, 0.9, 0.7},
        {"_3", LGRChiseledTextField_3().colors(), 0.975, 0.05, 0.95, 0.05, 0.95, 1.0, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(c.colors.activeColor.redF(), c.active, 1e-4);
        EXPECT_NEAR(c.colors.shadowActiveColor.redF(), c.shadowActive, 1e-4);
        EXPECT_NEAR(c.colors.inactiveColor.redF(), c.inactive, 1e-4);
        EXPECT_NEAR(c.colors.inactiveColor.alphaF(), c.inactiveAlpha, 1e-4);
        EXPECT_NEAR(c.colors.shadowInactiveColor.redF(), c.shadowInactive, 1e-4);
        EXPECT_NEAR(c.colors.disabledColor.redF(), c.disabled, 1e-4);
        EXPECT_NEAR(c.colors.disabledColor.alphaF(), c.disabledAlpha, 1e-4);
    }

    TwoWindows w;
    auto* view = new VELMChiseledTextView(&w.window);
    QFont font = view->font();
    font.setPixelSize(30);
    font.setStyleStrategy(QFont::NoAntialias);
    view->setFont(font);
    view->setGeometry(10, 10, 60, 190);
    // Four lines at 30 pixels fit into the height of 190, so the lowest red row belongs to the
    // last line and its shadow is not cut off.
    view->setStringValue(QString::fromUtf8("\u2588\n\u2588\n\u2588\n\u2588"));
    view->colors().activeColor = red;
    view->colors().shadowActiveColor = black;
    view->colors().disabledColor = blue;
    view->show();
    w.activate(w.window);
    view->setEnabled(false);
    // The text is painted on the viewport, so that is grabbed and x counts from its left edge.
    const QImage image = view->viewport()->grab().toImage();
    const int x = 8;
    const int bottom = lowestRowIn(image, x, red);
    ASSERT_GT(bottom, 0) << "a disabled text view keeps its active colour";
    EXPECT_EQ(lowestRowIn(image, x, blue), -1);
    EXPECT_EQ(lowestRowIn(image, x, black), bottom + 1) << "and its shadow";

    // Four lines do not fit in 60 points: without scrolling the text stays at its top left whatever asks it to move.
    view->setEnabled(true);
    view->resize(60, 60);
    // While scrolling is off, even a direct request to the scroll bar must end at 0; the same call
    // after setScrollingEnabled(true) moves the text, which proves that there was something to
    // scroll.
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
    EXPECT_EQ(view->verticalScrollBar()->value(), 0);
    view->setScrollingEnabled(true);
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
    EXPECT_GT(view->verticalScrollBar()->value(), 0);
}
