/*
 * Checks the size, state images, hover, focus ring and kept arrow images of the embossed pop-up
 * button. Layout and colour are tested by reading single pixels from the state images, at
 * positions worked out from the cap, title and arrow widths. Hover and focus are tested with two
 * windows, since the highlight and the ring depend on which of them is active; enter() and leave()
 * send the hover events directly, so no test relies on the real pointer. shownState() tells which
 * image is up, while showsFocusRing() has stricter conditions of its own.
 */
#include "TwoWindows.h"
#include "interface/controls/VELMChiseledTextPopUpButton.h"
#include "interface/views/VELMNSImageAdditions.h"
#include "support/ImagePixels.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

using VELMNSImageAdditions::imageNamed;
using State = VELMChiseledTextPopUpButton::State;

namespace {

// Equal but for the rounding of premultiplied colours composited once more.
void expectSameColour(const QColor& actual, const QColor& expected)
{
    // A step of 3 out of 255 is allowed in each channel, alpha included.
    EXPECT_NEAR(actual.alpha(), expected.alpha(), 3);
    EXPECT_NEAR(actual.red(), expected.red(), 3);
    EXPECT_NEAR(actual.green(), expected.green(), 3);
    EXPECT_NEAR(actual.blue(), expected.blue(), 3);
}

// Records the presses that reach it.
struct Beneath : QWidget {
    using QWidget::QWidget;
    int presses = 0;
    // The base class is not called: QWidget would ignore the press and pass it on to the parent.
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

// Delivers the event synchronously, so the button's state can be checked on the next line. The
// three positions are the same point in widget, window and screen coordinates.
void enter(QWidget* widget)
{
    QEnterEvent event(QPointF(3, 3), widget->mapTo(widget->window(), QPointF(3, 3)), widget->mapToGlobal(QPointF(3, 3)));
    QCoreApplication::sendEvent(widget, &event);
}

void leave(QWidget* widget)
{
    QEvent event(QEvent::Leave);
    QCoreApplication::sendEvent(widget, &event);
}

// A text field to take focus from, and the button beside it.
std::pair<QLineEdit*, VELMChiseledTextPopUpButton*> balanceButton(QWidget& window)
{
    // Both widgets belong to the window and go away with it, so callers must not delete them.
    auto* field = new QLineEdit(&window);
    field->setGeometry(100, 70, 90, 24);
    field->show();
    auto* button = new VELMChiseledTextPopUpButton(&window);
    button->setTitle(QStringLiteral("Balance"));
    button->move(20, 20);
    button->show();
    return { field, button };
}

} // namespace

TEST(EmbossedPopUp, RetitlingKeepsTheAnchoredEdgeAndSizesToTitleCapsAndArrow)
{
    QWidget parent;
    auto* button = new LGRChiseledTextPopUpButton(&parent);
    button->move(200, 10);
    button->setTitle(QStringLiteral("Checking"));
    // Taken after the first title, as the edge to hold is that of a button already sized to its
    // text.
    const int right = button->geometry().right();
    const int height = button->height();
    const double caps = VELMNSImageAdditions::pointSize(imageNamed("chiseledPopUp_LeftCap_MouseDown")).width()
        + VELMNSImageAdditions::pointSize(imageNamed("chiseledPopUp_RightCap_MouseDown")).width();
    const double arrow = VELMNSImageAdditions::pointSize(imageNamed("chiseledPopUp_DownArrow")).width();
    ASSERT_GT(caps, 0);
    ASSERT_GT(arrow, 0);

    button->setTitle(QStringLiteral("A much longer account name"));
    EXPECT_EQ(button->geometry().right(), right) << "the right edge stays";
    // Four points come off because the title overlaps the caps. With a title 60 wide, caps of 10
    // each and an arrow of 7, the width is 60 + 20 + 7 - 4 = 83.
    EXPECT_EQ(button->width(), int(button->titleField().width() + caps + arrow) - 4);
    EXPECT_EQ(button->height(), height) << "the height stays unless it follows the title";
    EXPECT_EQ(button->calculatedFrame(), QRect(0, 0, button->width(), button->height()));
    EXPECT_EQ(button->accessibleDescription(), "A much longer account name");

    // Until now the default mask held the right edge; zero moves the growth and shrinkage to the
    // right side.
    button->setFrameAnchorMask(0);
    const int left = button->x();
    button->setTitle(QStringLiteral("Cash"));
    EXPECT_EQ(button->x(), left) << "with the anchor bit clear the left edge stays";

    button->setSizeHeightToFit(true);
    // A height of 60 is far from the fitted one, so the retitle has to replace it. The title is
    // the same "Cash" as before, which shows that setting an equal text still lays the button out
    // again.
    button->setFixedHeight(60);
    button->setTitle(QStringLiteral("Cash"));
    const int fitted = button->titleField().height() + 4;
    EXPECT_EQ(button->height(), fitted);
    // The arrow is centred in the height the button now has, not the one it had before the retitle.
    const QImage idle = button->stateImage(State::Idle);
    // The left cap takes 10 points, the title starts 4 points inside it, and 3.5 more reach the
    // arrow's middle: a title 40 wide gives column 49.5.
    const double column = 10 - 4 + button->titleField().width() + 3.5;
    double top = -1, bottom = -1;
    // Walks down the row centres and keeps the first and last covered one. An arrow covering rows
    // 7.5 to 11.5 would have its middle at 9.5.
    for (double y = 0.5; y < fitted; y += 1.0) {
        if (lwtest::pixelAt(idle, column, y).alpha() > 0) {
            top = top < 0 ? y : top;
            bottom = y;
        }
    }
    ASSERT_GE(top, 0) << "the arrow is drawn";
    EXPECT_NEAR((top + bottom) / 2, fitted / 2.0, 2.0);
}

TEST(EmbossedPopUp, StateImagesSpanTheirOwnCapsAndMiddleAndColourTheArrowByState)
{
    QWidget parent;
    auto* button = new LGRChiseledTextPopUpButton(&parent);
    // The caps are 18 points high: a button as high draws them unstretched, so pixels can be compared.
    button->setFixedSize(10, 18);
    // The title sets the width anew, so the 10 given above does not last, while the height of 18
    // does; the width is therefore read only after this call.
    button->setTitle(QStringLiteral("Savings"));
    ASSERT_EQ(button->height(), 18);
    const int width = button->width();
    for (const State state : {State::MouseOver, State::MouseDown}) {
        const QString look = state == State::MouseOver ? "MouseOver" : "MouseDown";
        SCOPED_TRACE(look.toStdString());
        const QImage image = button->stateImage(state);
        EXPECT_EQ(VELMNSImageAdditions::pointSize(image), QSizeF(width, 18));
        const QImage left = imageNamed("chiseledPopUp_LeftCap_" + look);
        const QImage middle = imageNamed("chiseledPopUp_Middle_" + look);
        const QImage right = imageNamed("chiseledPopUp_RightCap_" + look);
        // Each cap is sampled 1.5 points in from its outer end at mid height, where the title does
        // not reach.
        expectSameColour(lwtest::pixelAt(image, 1.5, 9), lwtest::pixelAt(left, 1.5, 9));
        expectSameColour(lwtest::pixelAt(image, width - 1.5, 9), lwtest::pixelAt(right, 10 - 1.5, 9));
        // The middle fills the gap between the caps, above and below the title.
        expectSameColour(lwtest::pixelAt(image, 12.5, 0.5), lwtest::pixelAt(middle, 0.5, 0.5));
        // 12.5 points in from either end is just past a 10-point cap. Rows 0.5 and 17.5 are the
        // first and last of the 18.
        expectSameColour(lwtest::pixelAt(image, width - 12.5, 17.5), lwtest::pixelAt(middle, 0.5, 17.5));
    }
    const QImage idle = button->stateImage(State::Idle);
    EXPECT_EQ(lwtest::pixelAt(idle, 1.5, 9).alpha(), 0) << "no highlight at rest";

    // The arrow's middle, right after the title, in the title's colour of each state.
    const double ax = 10 - 4 + button->titleField().width() + 3.5;
    // The arrow is 5 high and sits ceil(6.5) - 1 = 6 points above the bottom, so its top is at 18
    // - 6 - 5 = 7; adding 1.5 gives 8.5, the centre of its second row.
    const double ay = 18 - (std::ceil((18 - 5) / 2.0) - 1) - 5 + 1.5;
    const QColor active = LGRChiseledTextField::colorSet().activeColor;
    EXPECT_NEAR(lwtest::pixelAt(idle, ax, ay).redF(), active.redF(), 0.01);
    EXPECT_EQ(lwtest::pixelAt(button->stateImage(State::MouseOver), ax, ay), QColor(Qt::white));

    // Inactive: grey 0.7 at 0.9 over the shadow's 0.1 at 0.7, so a little darker than 0.7.
    button->deactivate();
    // The blend works out as 0.7 * 0.9 + 0.1 * 0.07 = 0.637 at a total alpha of 0.97, which is
    // about 0.66 once the alpha is divided out.
    const QColor dimmed = lwtest::pixelAt(button->stateImage(State::Idle), ax, ay);
    EXPECT_GT(dimmed.redF(), 0.6);
    EXPECT_LT(dimmed.redF(), 0.7);
    EXPECT_EQ(lwtest::pixelAt(button->stateImage(State::MouseOver), ax, ay), QColor(Qt::white))
        << "the highlight stays white";
}

TEST(EmbossedPopUp, HoverNeedsTheKeyWindowFocusHoldsTheHighlightAndADisabledButtonLetsClicksThrough)
{
    TwoWindows w;
    // Created before the button, so it lies under it in the stacking order, and its 200 by 100
    // area covers the button's corner at (20, 20).
    auto* beneath = new Beneath(&w.window);
    beneath->setGeometry(0, 0, 200, 100);
    beneath->show();
    const auto parts = balanceButton(w.window);
    QLineEdit* field = parts.first;
    VELMChiseledTextPopUpButton* button = parts.second;

    w.activate(w.other);
    enter(button);
    EXPECT_EQ(button->shownState(), State::Idle) << "no hover image in a background window";

    w.activate(w.window);
    // With the focus on the field, a highlight on the button can only come from the hover.
    field->setFocus();
    enter(button);
    EXPECT_EQ(button->shownState(), State::MouseOver);
    EXPECT_TRUE(button->isActive());
    EXPECT_FALSE(button->hasFocus());
    leave(button);
    EXPECT_EQ(button->shownState(), State::Idle);

    button->setFocus();
    // Focus may arrive only after events have run, so the state is read once the button really has
    // it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return button->hasFocus(); }));
    EXPECT_EQ(button->shownState(), State::MouseOver) << "keyboard focus shows the highlight";
    leave(button);
    EXPECT_EQ(button->shownState(), State::MouseOver) << "hovering changes nothing while it has focus";

    button->setButtonEnabled(false);
    EXPECT_FALSE(button->hasFocus());
    EXPECT_EQ(button->shownState(), State::Idle);
    enter(button);
    EXPECT_EQ(button->shownState(), State::Idle) << "a disabled button ignores hover";
    // (5, 5) in the button is (25, 25) in the window, well within the view beneath.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(beneath->presses, 1) << "the click goes to the view beneath";
    EXPECT_FALSE(button->titleField().isEnabled());
}

TEST(EmbossedPopUp, TheFocusRingFollowsTheShownImageOnlyWhileFocusedEnabledAndInTheActiveWindow)
{
    TwoWindows w;
    const auto parts = balanceButton(w.window);
    QLineEdit* field = parts.first;
    VELMChiseledTextPopUpButton* button = parts.second;
    w.activate(w.window);
    field->setFocus();

    // Hovered, it shows the same highlight it shows with focus, but no ring.
    enter(button);
    ASSERT_EQ(button->shownState(), State::MouseOver);
    EXPECT_FALSE(button->showsFocusRing());
    EXPECT_TRUE(button->focusRingMask().isNull());
    // Kept as the picture without a ring; the focused one is later compared with it pixel by
    // pixel.
    const QImage hovered = button->grab().toImage();
    leave(button);

    button->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return button->hasFocus(); }));
    ASSERT_TRUE(button->showsFocusRing());
    const QImage mask = button->focusRingMask();
    // Equal sizes let one column and row address the same spot in the mask and in the grabbed
    // pictures.
    ASSERT_EQ(mask.size(), button->image().size());
    // The first covered pixel of the middle row is on the outline: ring colour with focus, the highlight without.
    const int row = mask.height() / 2;
    int edge = 0;
    while (edge < mask.width() && qAlpha(mask.pixel(edge, row)) == 0)
        ++edge;
    // The margin of 8 keeps edge + 6, sampled below, inside the image.
    ASSERT_LT(edge + 8, mask.width()) << "the highlight covers the middle row";
    const QImage focused = button->grab().toImage();
    EXPECT_EQ(focused.pixelColor(edge, row), VELMChiseledTextPopUpButton::focusRingColor());
    EXPECT_NE(hovered.pixelColor(edge, row), VELMChiseledTextPopUpButton::focusRingColor());
    // Well inside the outline the image shows as it is.
    EXPECT_EQ(focused.pixelColor(edge + 6, row), hovered.pixelColor(edge + 6, row));

    w.activate(w.other);
    EXPECT_FALSE(button->showsFocusRing()) << "no ring in a background window";
    w.activate(w.window);
    // Reactivating the window must bring the ring back without a new setFocus(), and that can take
    // a few events.
    ASSERT_TRUE(QTest::qWaitFor([&] { return button->showsFocusRing(); }));
    button->setButtonEnabled(false);
    EXPECT_FALSE(button->showsFocusRing());
    EXPECT_NE(button->grab().toImage().pixelColor(edge, row), VELMChiseledTextPopUpButton::focusRingColor());
}

TEST(EmbossedPopUp, KeptArrowImagesFallBackToTheirDefaultsAndNeverChangeTheDrawing)
{
    VELMChiseledTextPopUpButton button;
    button.setTitle(QStringLiteral("Checking"));
    const QImage black = imageNamed(QStringLiteral("chiseledPopUp_DownArrow_Black"));
    const QImage white = imageNamed(QStringLiteral("chiseledPopUp_DownArrow_White"));
    ASSERT_FALSE(black.isNull());
    ASSERT_FALSE(white.isNull());
    EXPECT_EQ(button.downArrow_Idle_Image(), black);
    EXPECT_EQ(button.downArrow_MouseOver_Image(), white);
    EXPECT_EQ(button.downArrow_MouseDown_Image(), white);

    // Drawn before the custom arrows are set, so a red pixel from them would make the later
    // comparison fail.
    const QImage idle = button.constructImage(State::Idle);
    QImage custom(7, 5, QImage::Format_ARGB32);
    custom.fill(Qt::red);
    button.setDownArrow_Idle_Image(custom);
    button.setDownArrow_MouseOver_Image(custom);
    button.setDownArrow_MouseDown_Image(custom);
    EXPECT_EQ(button.downArrow_Idle_Image(), custom);
    EXPECT_EQ(button.downArrow_MouseDown_Image(), custom);
    EXPECT_EQ(button.constructImage(State::Idle), idle) << "the state images draw the shared arrow";

    // A null image does not stick as an empty arrow; it brings the default back, black at rest and
    // white for the other two states.
    button.setDownArrow_Idle_Image(QImage());
    button.setDownArrow_MouseOver_Image(QImage());
    button.setDownArrow_MouseDown_Image(QImage());
    EXPECT_EQ(button.downArrow_Idle_Image(), black);
    EXPECT_EQ(button.downArrow_MouseOver_Image(), white);
    EXPECT_EQ(button.downArrow_MouseDown_Image(), white);
}
