/*
 * Stacks fields in one window, moves the focus and types into them, and reads the outcome from
 * signals, palettes and grabbed images. Tests create their fields through the fixture's add() and
 * then call show(), because focus and drawing need a window that is on screen. pixelsOf() counts
 * exact colour matches, so a count of 0 means that the colour was not drawn at all.
 */
#include "interface/controls/QKSmallTextFields.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// How many pixels of the image have the colour (alpha ignored).
int pixelsOf(const QImage& image, QRgb colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += (image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF);
    return count;
}

struct SmallFields : ::testing::Test {
    void SetUp() override
    {
        window.resize(300, 200);
        layout = new QVBoxLayout(&window);
    }
    template <typename Field> Field* add()
    {
        auto* field = new Field;
        layout->addWidget(field);
        return field;
    }
    void show()
    {
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    // Owns the layout and, once add() has put them into the layout, the fields too; they are
    // deleted with the fixture.
    QWidget window;
    QVBoxLayout* layout = nullptr;
};

TEST_F(SmallFields, ATextFieldTellsItsOwnerWhenItGainsTheFocus)
{
    auto* first = add<LGRTextField>();
    auto* second = add<LGRTextField>();
    show();
    // The spy watches the second field alone, so focusing the first must leave it at 0. Tab then
    // moves on in the order of creation.
    QSignalSpy spy(second, &LGRTextField::didBecomeFirstResponder);
    first->setFocus();
    EXPECT_EQ(spy.count(), 0);
    QTest::keyClick(first, Qt::Key_Tab);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.first().first().value<LGRTextField*>(), second);
}

TEST_F(SmallFields, ASecureFieldShowsNothingUntilItIsTypedInto)
{
    auto* secure = add<QKSecureTextField>();
    auto* empty = add<QKSecureTextField>();
    auto* other = add<QLineEdit>();
    show();
    secure->setText(QStringLiteral("hunter2"));
    EXPECT_EQ(secure->echoMode(), QLineEdit::Password);
    other->setFocus();
    // The empty field serves as the reference picture. The focus sits in a third field, so neither
    // of the two compared has a caret to draw.
    EXPECT_EQ(secure->grab().toImage(), empty->grab().toImage()) << "nothing drawn, not even its bullets";
    secure->setFocus();
    EXPECT_NE(secure->grab().toImage(), empty->grab().toImage()) << "the field being edited shows its bullets";
}

TEST_F(SmallFields, ADisabledFieldDimsItsTextAndKeepsItsOwnColourForLater)
{
    auto* field = add<QKDimsWhenDisabledTextField>();
    QPalette red = field->palette();
    red.setColor(QPalette::Text, QColor(200, 0, 0));
    field->setPalette(red);
    QFont big = field->font();
    big.setPixelSize(20);
    field->setFont(big);
    // Full blocks at 20 pixels give areas of one flat colour; thin letters might consist of
    // blended edge pixels that an exact match misses.
    field->setText(QStringLiteral("████"));
    show();

    EXPECT_GT(pixelsOf(field->grab().toImage(), qRgb(200, 0, 0)), 0);
    field->setEnabled(false);
    const QImage dimmed = field->grab().toImage();
    EXPECT_EQ(pixelsOf(dimmed, qRgb(200, 0, 0)), 0);
    EXPECT_EQ(field->palette().color(QPalette::Disabled, QPalette::Text),
        QKDimsWhenDisabledTextField::dimmedTextColor());
    field->setEnabled(true);
    EXPECT_GT(pixelsOf(field->grab().toImage(), qRgb(200, 0, 0)), 0) << "its own colour comes back";
}

TEST_F(SmallFields, ATextViewShowsItsPlaceholderOnlyWhileEmpty)
{
    auto* view = add<QKTextView>();
    auto* elsewhere = add<QLineEdit>();
    QFont big = view->font();
    big.setPixelSize(20);
    view->setFont(big);
    show();
    const QRgb grey = QColor(Qt::lightGray).rgb();
    const auto placeholderPixels = [&] { return pixelsOf(view->grab().toImage(), grey); };
    // A count of 0 before the placeholder is set shows that nothing else in the view uses this
    // grey.
    EXPECT_EQ(placeholderPixels(), 0);
    view->setPlaceholderString(QStringLiteral("████"));
    EXPECT_TRUE(view->placeholderString().isNull()) << "the placeholder is no text of the view";
    EXPECT_GT(placeholderPixels(), 0);
    // Leaves the view again after the key, so the following grab shows it without the focus and
    // its content alone decides about the placeholder.
    const auto type = [&](Qt::Key key) {
        view->setFocus();
        QTest::keyClick(view, key);
        elsewhere->setFocus();
    };
    type(Qt::Key_A);
    EXPECT_EQ(placeholderPixels(), 0) << "hidden once something is typed";
    type(Qt::Key_Backspace);
    EXPECT_GT(placeholderPixels(), 0) << "back once the last character is gone";
}

} // namespace
