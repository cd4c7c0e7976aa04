// The preview's entry sheet on its split tab: every column of the lines whole at the section's first size and at the
// sheet's least size, the amounts never cut and never behind a sideways scroll bar.

#include "PreviewWindowTestSupport.h"

#include "platform/LWUserDefaults.h"
#include "support/SheetTabs.h"

namespace previewwindowtest {
namespace {

using previewtest::importLine;

TEST_F(PreviewWindowTest, SplitLinesShowEveryColumnWholeAtTheFirstAndLeastSizes)
{
    LGRPreferences* preferences = LGRPreferences::sharedPreferences();
    const QSizeF kept = preferences->entrySplitSectionSize();
    LWUserDefaults::standardUserDefaults().removeObjectForKey(QStringLiteral("entrySplitSectionSize"));
    showPreview(resultOf({ importLine(20240102, -12.50, QStringLiteral("Corner Grocer")) }));
    select({ -12.50 });
    ASSERT_TRUE(window->importEntryChange());
    LGREntrySheet* sheet = window->sheets()->debitSheet();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
    lwtest::clickSegment(sheet->Mode_Control, 1);
    ASSERT_EQ(sheet->TabView->currentIndex(), 1);
    QTest::mouseClick(sheet->Split_AddLineItem_Button, Qt::LeftButton);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    LGRImportPreviewSplitModel* model = window->sheets()->splitModel(*sheet);
    ASSERT_EQ(model->rowCount(), 1);
    ASSERT_TRUE(model->setData(model->index(0, 3), QStringLiteral("1234567.89"), Qt::EditRole));
    ASSERT_EQ(model->index(0, 3).data().toString(), positive(1234567.89));

    EXPECT_EQ(sheet->Split_View->size(), preferences->entrySplitSectionSize().toSize());
    {
        SCOPED_TRACE("first size");
        lwtest::expectSplitColumnsWhole(sheet->Split_Table, 3);
    }
    sheet->resize(1, 1);
    ASSERT_TRUE(QTest::qWaitFor([sheet] { return sheet->size() == sheet->minimumSize(); }, 2000));
    EXPECT_EQ(sheet->minimumSize(), QSize(400, 300));
    {
        SCOPED_TRACE("least size");
        lwtest::expectSplitColumnsWhole(sheet->Split_Table, 3);
    }
    window->sheets()->cancel(*sheet);
    preferences->setEntrySplitSectionSize(kept);
}

} // namespace
} // namespace previewwindowtest
