// The preview's sheets show their mode segments as the register's sheets do: pictures in the deposit and debit
// colours, recoloured when the preferences change.

#include "PreviewWindowTestSupport.h"

#include "interface/controls/QKSegmentedControl.h"
#include "platform/LWNotificationCenter.h"
#include "support/ImagePixels.h"

namespace previewwindowtest {
namespace {

// Sets pure red and blue as the debit and deposit colours, opens the preview and looks for those
// colours in the pictures of the three mode segments of both sheets. It then changes the debit
// colour, posts the preferences notification and looks again. The deposit sheet serves as the
// control that must stay blue.
TEST_F(PreviewWindowTest, SheetModePicturesTakeThePreferenceColours)
{
    LGRPreferences* preferences = LGRPreferences::sharedPreferences();
    preferences->setDebitsColor({ 1.0, 0.0, 0.0, 1.0 });
    preferences->setDepositsColor({ 0.0, 0.0, 1.0, 1.0 });
    showPreview(resultOf({ previewtest::importLine(20240102, -12.50, QStringLiteral("Corner Grocer")) }));
    const auto shows = [](const LGREntrySheet* sheet, int tag, const QColor& colour) {
        const QKSegmentedControl* control = sheet->Mode_Control;
        // Counts pixels rather than comparing whole pictures, so the test does not depend on the
        // shapes drawn.
        return lwtest::pixelsOfColour(control->imageForSegment(control->segmentWithTag(tag)), colour) > 10;
    };
    LGREntrySheet* debit = window->sheets()->debitSheet();
    LGREntrySheet* deposit = window->sheets()->depositSheet();
    for (int tag = 0; tag < 3; ++tag) {
        EXPECT_TRUE(shows(debit, tag, QColor(255, 0, 0))) << tag;
        EXPECT_TRUE(shows(deposit, tag, QColor(0, 0, 255))) << tag;
    }
    EXPECT_EQ(debit->Mode_Control->segmentAt(0)->toolTip(), QStringLiteral("Debit"));

    preferences->setDebitsColor({ 0.0, 0.6, 0.0, 1.0 });
    LWNotificationCenter::defaultCenter().postNotificationName(QStringLiteral("LGRPreferencesDidChangeNotification"), nullptr);
    for (int tag = 0; tag < 3; ++tag) {
        // The green component 0.6 is 153 of 255.
        EXPECT_TRUE(shows(debit, tag, QColor(0, 153, 0))) << tag;
        // The old red must be gone too, so the picture is replaced and not drawn over.
        EXPECT_FALSE(shows(debit, tag, QColor(255, 0, 0))) << tag;
        EXPECT_TRUE(shows(deposit, tag, QColor(0, 0, 255))) << tag;
    }
}

} // namespace
} // namespace previewwindowtest
