/*
 * Checks how an account's icon is picked: scaling a picture into a box, choosing a built-in icon
 * from the menu, adding custom pictures and reading a dropped file. The chooser fills a menu that
 * belongs to the well and keeps the choice as a small and a large picture. The tests therefore
 * call fill first, act through the menu or the chooser, and read the choice back from the chooser.
 */
#include "interface/views/VELMNSImageAdditions.h"
#include "register/accounts/LGRAccountIconChooser.h"

#include <QAction>
#include <QMenu>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(IconChooserTest, CustomIconsFitTheirBoxesWithTheirProportions)
{
    struct Case {
        QSize image, small, large;
    };
    // The tighter side sets the scale. For the 40 by 20 box, 400x100 is bound by its width (a
    // tenth, 40x10) and 100x400 by its height (a twentieth, 5x20). A 10x10 picture is enlarged,
    // here to 20x20.
    for (const Case& c : { Case { { 400, 100 }, { 40, 10 }, { 128, 32 } }, Case { { 100, 400 }, { 5, 20 }, { 16, 64 } },
             Case { { 10, 10 }, { 20, 20 }, { 64, 64 } } }) {
        EXPECT_EQ(LGRAccountIconChooser::fittedSize(c.image, { 40, 20 }), c.small);
        EXPECT_EQ(LGRAccountIconChooser::fittedSize(c.image, { 128, 64 }), c.large);
    }
}

// Every built-in icon exists in both sizes; choosing one records its own large picture.
TEST(IconChooserTest, BuiltInIconsExistAndAChoiceRecordsBothSizes)
{
    const QStringList names = LGRAccountIconChooser::builtInNames();
    EXPECT_EQ(names.size(), 92);
    for (const QString& name : names + QStringList { "default" }) {
        SCOPED_TRACE(name.toStdString());
        const QImage small = VELMNSImageAdditions::imageNamed("accounticon_" + name);
        // The size is compared in device-independent units, so a picture with more pixels for a
        // dense screen still counts as 40 by 20.
        EXPECT_EQ(small.deviceIndependentSize().toSize(), QSize(40, 20));
        EXPECT_FALSE(VELMNSImageAdditions::imageNamed("accounticon_" + name + "_128").isNull());
    }
    LGRAccountIconWell well;
    LGRAccountIconChooser chooser(&well);
    chooser.fill({}, {});
    EXPECT_FALSE(chooser.chosenIcon());
    // The colours of one icon are nested: the red car's item carries a submenu, and the blue car
    // is found only there, by its object name.
    auto* car = well.itemMenu()->findChild<QAction*>(QStringLiteral("accounticon_car_red"));
    ASSERT_TRUE(car && car->menu());
    auto* blue = car->menu()->findChild<QAction*>(QStringLiteral("accounticon_car_blue"));
    ASSERT_TRUE(blue);
    blue->trigger();
    ASSERT_TRUE(chooser.chosenIcon() && chooser.chosenHighResolutionIcon());
    // Comparing with the blue car's own large picture rules out that the red parent's was
    // recorded.
    EXPECT_EQ(chooser.chosenHighResolutionIcon()->size(),
        VELMNSImageAdditions::imageNamed(QStringLiteral("accounticon_car_blue_128")).size());
    EXPECT_EQ(*chooser.chosenHighResolutionIcon(), VELMNSImageAdditions::imageNamed("accounticon_car_blue_128"));
    EXPECT_EQ(*chooser.chosenIcon(), VELMNSImageAdditions::imageNamed("accounticon_car_blue"));
}

// The first custom icon comes between two separators below the account's own; the next goes above it; removing
// the well's picture goes back to the account's icon.
TEST(IconChooserTest, CustomIconsStackBelowTheAccountsIcon)
{
    LGRAccountIconWell well;
    LGRAccountIconChooser chooser(&well);
    chooser.fill({}, {});
    // Describes the first five menu items only; a custom icon is told by the "custom" key in its
    // item's data.
    const auto kinds = [&] {
        QStringList list;
        for (QAction* item : well.itemMenu()->actions().mid(0, 5))
            list.append(item->isSeparator() ? "-" : item->data().toMap().contains("custom") ? "custom" : "icon");
        return list;
    };
    QImage picture(400, 100, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    chooser.addCustomIcon(picture);
    EXPECT_EQ(kinds(), (QStringList { "icon", "-", "custom", "-", "icon" }));
    EXPECT_EQ(chooser.chosenIcon()->size(), QSize(40, 10));
    chooser.addCustomIcon(picture);
    // The second custom icon pushes the closing separator to the fifth place, so the built-in icon
    // that stood there drops out of the five items looked at.
    EXPECT_EQ(kinds(), (QStringList { "icon", "-", "custom", "custom", "-" }));
    // A null image is how the well reports that its picture was removed. fill was given no icon of
    // the account's own, so the choice falls back to the default one.
    chooser.wellChanged(QImage());
    EXPECT_EQ(chooser.chosenIcon()->size(), VELMNSImageAdditions::imageNamed("accounticon_default").size());
}

// A dropped file is read with a bound on the memory it may claim; what is no picture gives nothing.
TEST(IconChooserTest, DroppedFilesAreReadAsPicturesOrRefused)
{
    QTemporaryDir dir;
    QImage picture(30, 30, QImage::Format_ARGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(dir.filePath("icon.png")));
    // The text file really exists and can be read, so the refusal comes from its content and not
    // from a missing file.
    QFile text(dir.filePath("notes.txt"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a picture");
    text.close();
    QMimeData drop;
    drop.setUrls({ QUrl::fromLocalFile(dir.filePath("notes.txt")) });
    EXPECT_TRUE(LGRAccountIconWell::imageOfDrop(&drop).isNull());
    drop.setUrls({ QUrl::fromLocalFile(dir.filePath("icon.png")) });
    // The picture comes back at its own 30 by 30; reading a drop does not fit it to the icon
    // boxes.
    EXPECT_EQ(LGRAccountIconWell::imageOfDrop(&drop).size(), QSize(30, 30));
}

} // namespace
