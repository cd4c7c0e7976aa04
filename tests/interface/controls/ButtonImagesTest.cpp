#include "interface/controls/LGRButtonImages.h"
#include "interface/controls/LGRPictureButton.h"
#include "interface/views/QKNSBitmapImageRepAdditions.h"
#include "interface/views/VELMNSImageAdditions.h"
#include "support/ImagePixels.h"

#include <QApplication>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QPainter>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

// A solid image of the point size at pixel ratio 1.
QImage solid(const QSizeF& size, const QColor& color)
{
    QImage image(size.toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

// The colour at a point (in points) of an image of any pixel ratio.
TEST(ButtonImages, BadgedImagePlacesTheBadgeAndGrowsOnlyForLeftAndUpwardOffsets)
{
    const QImage base = solid(QSizeF(30, 20), Qt::blue);
    const QImage badge = solid(QSizeF(10, 10), Qt::red);

    const QImage grown = LGRBadgedImage(base, QPointF(-6, 4), badge, QString());
    EXPECT_EQ(VELMNSImageAdditions::pointSize(grown), QSizeF(36, 24));
    EXPECT_EQ(lwtest::pixelAt(grown, 35, 23), QColor(Qt::blue)) << "the base sits at the bottom right";
    EXPECT_EQ(lwtest::pixelAt(grown, 1, 1), QColor(Qt::red)) << "the badge at the top left, moved out by the offset";
    EXPECT_EQ(lwtest::pixelAt(grown, 3, 20).alpha(), 0) << "below the badge and left of the base nothing is drawn";

    const QImage cut = LGRBadgedImage(base, QPointF(4, -4), badge, QString());
    EXPECT_EQ(VELMNSImageAdditions::pointSize(cut), QSizeF(30, 20));
    EXPECT_EQ(lwtest::pixelAt(cut, 1, 1), QColor(Qt::blue)) << "the badge moved right and down";
    EXPECT_EQ(lwtest::pixelAt(cut, 5, 5), QColor(Qt::red));
    EXPECT_EQ(lwtest::pixelAt(cut, 15, 15), QColor(Qt::blue));

    EXPECT_EQ(LGRBadgedImage(base, QPointF(4, -4), QImage(), QString()), base) << "no badge: the base itself";
    EXPECT_TRUE(LGRBadgedImage(QImage(), QPointF(), badge, QString()).isNull());
}

TEST(ButtonImages, TextBadgeIsFourteenPointsWiderThanItsTextWithTheTextWhiteInTheMiddle)
{
    // A transparent base as wide as any badge: whatever holds colour in its top 20 points is the badge.
    const QImage base = solid(QSizeF(80, 30), Qt::transparent);
    const QImage badged = LGRBadgedImage(base, QPointF(0, 0), solid(QSizeF(20, 20), Qt::red), QStringLiteral("8"));
    int right = 0;
    while (right < 80 && lwtest::pixelAt(badged, right + 0.5, 2).alpha() > 0)
        ++right;
    EXPECT_GE(right, 14 + 4) << "the badge is its text's width plus 14";
    EXPECT_LE(right, 14 + 9);
    EXPECT_EQ(lwtest::pixelAt(badged, 1, 19.5), QColor(Qt::red)) << "20 points high";
    EXPECT_EQ(lwtest::pixelAt(badged, 1, 20.5).alpha(), 0);
    bool white = false;
    for (double x = 7; x < right - 7; x += 0.5)
        for (double y = 5; y < 15; y += 0.5)
            white = white || lwtest::pixelAt(badged, x, y) == QColor(Qt::white);
    EXPECT_TRUE(white) << "the text is drawn white inside the badge";

    // Without a badge image the named starburst is stretched behind the text.
    EXPECT_FALSE(VELMNSImageAdditions::imageNamed(QStringLiteral("starburst")).isNull());
    const QImage starred = LGRBadgedImage(base, QPointF(0, 0), QImage(), QStringLiteral("12"));
    EXPECT_GT(lwtest::pixelAt(starred, 10, 10).alpha(), 0);
    EXPECT_TRUE(VELMNSImageAdditions::imageNamed(QStringLiteral("no such image")).isNull());
    EXPECT_TRUE(VELMNSImageAdditions::imageNamed(QStringLiteral("../starburst")).isNull());
}

TEST(ButtonImages, TintsLayersAndShadedIcons)
{
    const QImage base = solid(QSizeF(48, 36), Qt::transparent);
    const QImage mask = solid(QSizeF(48, 36), QColor(0, 128, 0));

    EXPECT_EQ(lwtest::pixelAt(LGRTintedImageAtBackingScale(base, QImage(), QColor(), mask), 10, 10), QColor(0, 128, 0))
        << "a mask without a colour is drawn as it is";
    EXPECT_EQ(
        lwtest::pixelAt(LGRTintedImageAtBackingScale(base, QImage(), Qt::magenta, mask), 10, 10), QColor(Qt::magenta));
    EXPECT_EQ(lwtest::pixelAt(
                  LGRTintedImage(solid(QSizeF(8, 8), Qt::transparent), solid(QSizeF(8, 8), Qt::white), Qt::cyan), 4, 4),
        QColor(Qt::cyan));

    const QImage one = solid(QSizeF(12, 6), Qt::yellow);
    const QImage layered = LGRLayeredImage({ one });
    EXPECT_EQ(VELMNSImageAdditions::pointSize(layered), QSizeF(12, 6));
    EXPECT_EQ(lwtest::pixelAt(layered, 6, 3), QColor(Qt::yellow));
    EXPECT_TRUE(LGRLayeredImage({}).isNull());

    // A square icon is 20 points high against the right edge of the 40-point box at (4, 8) from the bottom left:
    // base x 24..44, y 8..28 from the top. It fades in from x = 4 and is whole from x = 32 of the box.
    const QImage shaded = LGRShadedImage(base, solid(QSizeF(10, 10), Qt::red), QImage(), QColor(), QImage());
    EXPECT_EQ(lwtest::pixelAt(shaded, 42, 18).alpha(), 255);
    const int fading = lwtest::pixelAt(shaded, 26, 18).alpha();
    EXPECT_GT(fading, 140);
    EXPECT_LT(fading, 200);
    EXPECT_EQ(lwtest::pixelAt(shaded, 22, 18).alpha(), 0) << "left of the icon";
    EXPECT_EQ(lwtest::pixelAt(shaded, 42, 30).alpha(), 0) << "below the box";
    // A wide icon fills the box's width.
    const QImage wide = LGRShadedImage(base, solid(QSizeF(100, 20), Qt::red), QImage(), QColor(), QImage());
    EXPECT_EQ(lwtest::pixelAt(wide, 6, 18).alpha() < lwtest::pixelAt(wide, 20, 18).alpha(), true);
    EXPECT_EQ(lwtest::pixelAt(wide, 43, 18).alpha(), 255);

    // The top image coloured through its own shape over the icon.
    const QImage top = solid(QSizeF(48, 36), Qt::transparent);
    QImage shape = top;
    QPainter(&shape).fillRect(QRectF(0, 0, 10, 10), Qt::black);
    const QImage button = LGRIconButtonImage(base, QImage(), shape, Qt::green);
    EXPECT_EQ(lwtest::pixelAt(button, 5, 5), QColor(Qt::green));
    EXPECT_EQ(lwtest::pixelAt(button, 20, 20).alpha(), 0);

    const QImage alert = LGRAlertIconWithBadge(solid(QSizeF(32, 32), Qt::blue), solid(QSizeF(16, 16), Qt::red));
    EXPECT_EQ(VELMNSImageAdditions::pointSize(alert), QSizeF(64, 64));
    EXPECT_EQ(lwtest::pixelAt(alert, 4, 4), QColor(Qt::red));
    EXPECT_EQ(lwtest::pixelAt(alert, 40, 40), QColor(Qt::blue)) << "the icon fitted to 64 points";
}

} // namespace

// Run again in a process whose screen has pixel ratio 2 (Qt's scale factor), as on a high-resolution screen.
TEST(ButtonImages, AtPixelRatioTwoTheBitmapsHaveTwiceThePixelsAndReportTheirPointSize)
{
    if (qEnvironmentVariable("LW_TEST_PIXEL_RATIO") != QLatin1String("2")) {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_SCALE_FACTOR", "2");
        environment.insert("LW_TEST_PIXEL_RATIO", "2");
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
            {"--gtest_filter=ButtonImages.AtPixelRatioTwoTheBitmapsHaveTwiceThePixelsAndReportTheirPointSize"});
        ASSERT_TRUE(child.waitForFinished(120000));
        const QString output = QString::fromLocal8Bit(child.readAll());
        EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
        EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
        return;
    }
    ASSERT_EQ(QKNSBitmapImageRepAdditions::largestBackingScaleFactor(), 2.0);
    const QImage base = solid(QSizeF(30, 20), Qt::blue);
    const QImage badged = LGRBadgedImage(base, QPointF(-6, 4), solid(QSizeF(10, 10), Qt::red), QString());
    EXPECT_EQ(badged.size(), QSize(72, 48));
    EXPECT_EQ(VELMNSImageAdditions::pointSize(badged), QSizeF(36, 24));
    EXPECT_EQ(lwtest::pixelAt(badged, 35, 23), QColor(Qt::blue));
    EXPECT_EQ(lwtest::pixelAt(badged, 1, 1), QColor(Qt::red));

    // A text badge keeps its size in points: 20 high and its text's width plus 14 wide.
    const QImage wide = solid(QSizeF(80, 30), Qt::transparent);
    const QImage counted = LGRBadgedImage(wide, QPointF(0, 0), solid(QSizeF(20, 20), Qt::red), QStringLiteral("8"));
    EXPECT_EQ(counted.size(), QSize(160, 60));
    EXPECT_EQ(lwtest::pixelAt(counted, 1, 19.75), QColor(Qt::red));
    EXPECT_EQ(lwtest::pixelAt(counted, 1, 20.25).alpha(), 0);
    int right = 0;
    while (right < 160 && counted.pixelColor(right, 4).alpha() > 0)
        ++right;
    EXPECT_GE(right / 2.0, 14 + 4);
    EXPECT_LE(right / 2.0, 14 + 9);

    const QImage tinted = LGRTintedImageAtBackingScale(base, QImage(), QColor(), QImage());
    EXPECT_EQ(tinted.size(), QSize(60, 40));
    EXPECT_EQ(tinted.devicePixelRatio(), 2.0);
}

// Which of its two pictures a button shows: the icon's image compared pixel by pixel with the two given.
TEST(ButtonImages, AButtonShowsItsPressedPictureOnlyWhileHeldHoweverThePressEnds)
{
    QPushButton button;
    button.resize(60, 30);
    button.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));
    const QImage normal = solid(QSizeF(16, 16), Qt::blue);
    const QImage pressed = solid(QSizeF(16, 16), Qt::red);
    LGRSetButtonImages(&button, normal, pressed);
    const auto shown = [&] {
        QCoreApplication::processEvents();
        return button.icon().pixmap(QSize(16, 16)).toImage().pixelColor(8, 8);
    };
    EXPECT_EQ(shown(), QColor(Qt::blue));

    const QPoint inside(30, 15);
    QTest::mousePress(&button, Qt::LeftButton, {}, inside);
    EXPECT_EQ(shown(), QColor(Qt::red)) << "held down";
    QTest::mouseRelease(&button, Qt::LeftButton, {}, inside);
    EXPECT_EQ(shown(), QColor(Qt::blue)) << "released over itself";

    // Released outside itself without a move in between: the button comes up without a signal of its own.
    QTest::mousePress(&button, Qt::LeftButton, {}, inside);
    ASSERT_EQ(shown(), QColor(Qt::red));
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(200, 200));
    EXPECT_FALSE(button.isDown());
    EXPECT_EQ(shown(), QColor(Qt::blue)) << "released outside";

    // Held by the space bar and let go when focus leaves.
    button.setFocus();
    QTest::keyPress(&button, Qt::Key_Space);
    EXPECT_EQ(shown(), QColor(Qt::red));
    button.clearFocus();
    EXPECT_FALSE(button.isDown());
    EXPECT_EQ(shown(), QColor(Qt::blue)) << "focus left while held";
}

// A row of picture buttons squeezed below their preferred widths: each keeps its whole title and shows it without the
// picture (the picture's red is nowhere on it); given its room again, the picture is back.
TEST(ButtonImages, APictureButtonGivesUpItsPictureBeforeItsTitle)
{
    QWidget row;
    auto* layout = new QHBoxLayout(&row);
    QList<LGRPictureButton*> buttons;
    for (const QString& title : { QStringLiteral("Deposit"), QStringLiteral("Transfer"), QStringLiteral("Delete") }) {
        auto* button = new LGRPictureButton(title);
        const QImage picture = solid(QSizeF(48, 32), Qt::red);
        LGRSetButtonImages(button, picture, picture);
        layout->addWidget(button);
        buttons << button;
    }
    buttons[1]->setMenu(new QMenu(buttons[1]));
    layout->addStretch(1);
    const auto hasRed = [](QWidget* button) {
        const QImage shot = button->grab().toImage();
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                if (shot.pixelColor(x, y) == QColor(Qt::red))
                    return true;
        return false;
    };
    row.resize(row.minimumSizeHint());
    row.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&row));
    for (LGRPictureButton* button : buttons) {
        SCOPED_TRACE(button->text().toStdString());
        EXPECT_LT(button->width(), button->sizeHint().width()) << "squeezed";
        EXPECT_GE(button->width(), button->fontMetrics().horizontalAdvance(button->text())) << "the title whole";
        EXPECT_TRUE(button->showsTitleOnly());
        EXPECT_FALSE(hasRed(button)) << "no picture while squeezed";
    }
    row.resize(row.sizeHint());
    QApplication::processEvents();
    for (LGRPictureButton* button : buttons) {
        SCOPED_TRACE(button->text().toStdString());
        EXPECT_FALSE(button->showsTitleOnly());
        EXPECT_TRUE(hasRed(button)) << "the picture back with room for it";
    }
}
