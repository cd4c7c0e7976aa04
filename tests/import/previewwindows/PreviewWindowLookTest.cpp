// How the preview window looks: its list drawn as the register's lists are, in the user's colours and font, the check
// columns and the tax header, and the totals over their scoops.

#include "PreviewWindowTestSupport.h"

#include "import/previewwindows/LGRImportPreviewListView.h"
#include "interface/controls/VELMChiseledTextField.h"
#include "interface/views/VELMNSImageAdditions.h"
#include "platform/LWNotificationCenter.h"
#include "register/LGRAccountsDocumentController.h"
#include "register/LGRTextCellHeight.h"
#include "register/sheets/LGRBalanceScoop.h"
#include "register/sheets/LGREntrySheet.h"
#include "register/sheets/LGRSheetSupport.h"

#include <QFontMetrics>
#include <QHeaderView>

namespace previewwindowtest {
namespace {

using previewtest::importLine;

// Colours compared as the screen shows them, eight bits a channel.
QRgb rgb(const QColor& colour)
{
    // QColor compares its channels at 16 bits, so a colour built from fractions and the same
    // colour read back from a pixel can differ; rgba() brings both to the same 8-bit form.
    return colour.rgba();
}

// Posted by hand after a batch of setters, so whatever listens takes up all the new values at
// once. The checks that follow read the views after this notice.
void preferencesChanged()
{
    LWNotificationCenter::defaultCenter().postNotificationName(QStringLiteral("LGRPreferencesDidChangeNotification"),
        nullptr);
}

// The preferences are shared by the whole process, so this fixture saves the four it changes and
// puts them back, or one test's colours and font would leak into the next.
class PreviewWindowLookTest : public PreviewWindowTest {
protected:
    void SetUp() override
    {
        PreviewWindowTest::SetUp();
        LGRPreferences* preferences = LGRPreferences::sharedPreferences();
        oldGrid = preferences->entryListsGridColor();
        oldRows = preferences->alternatingRowColors();
        oldFontSize = preferences->entryFontSize();
        oldColoured = preferences->useColorsForAccountBalancesAndTotals();
        // The three amounts add up to 80.25 (-12.50 + 100.00 - 7.25), and to -19.75 without the
        // 100.00. The total and scoop checks below rest on these two figures and their opposite
        // signs.
        showPreview(resultOf({ importLine(20240102, -12.50, QStringLiteral("Corner Grocer")),
            importLine(20240103, 100.0, QStringLiteral("Employer")),
            importLine(20240104, -7.25, QStringLiteral("Kiosk")) }));
        // The pixel checks sample a row beyond the three entries, and the clicks need whole cells
        // in view, so the window is given a size instead of keeping its own.
        window->resize(900, 500);
    }
    void TearDown() override
    {
        LGRPreferences* preferences = LGRPreferences::sharedPreferences();
        preferences->setEntryListsGridColor(oldGrid);
        preferences->setAlternatingRowColors(oldRows);
        preferences->setEntryFontSize(oldFontSize);
        preferences->setUseColorsForAccountBalancesAndTotals(oldColoured);
        // The restored values are announced too, before the base fixture takes its parts down.
        preferencesChanged();
        PreviewWindowTest::TearDown();
    }

    LGRImportPreviewListView* list() const { return window->list(); }
    // Columns are found by identifier, so the tests hold whatever order the list shows them in.
    int column(const char* identifier) const
    {
        return window->listModel()->columnForIdentifier(QString::fromLatin1(identifier));
    }
    // The rectangle is in viewport coordinates, the same ones the grabbed image and the simulated
    // clicks use, so it needs no mapping.
    QRect cell(int row, const char* identifier) const
    {
        return list()->visualRect(list()->rowIndex(row, column(identifier)));
    }

    LGRRGBAColor oldGrid;
    QByteArray oldRows;
    int32_t oldFontSize = 0;
    bool oldColoured = false;
};

TEST_F(PreviewWindowLookTest, ListFollowsTheUsersGridRowColoursAndFont)
{
    struct Case {
        int fontSize;
        LGRRGBAColor grid;
        QByteArray rows;
        bool alternating;
        QColor even, odd;
    };
    // The rows text holds one colour a line. The first case has two, white and blue, and so
    // stripes; the second has a single one, so no striping is expected and its even and odd
    // colours stay unset.
    const Case cases[] = {
        { 10, { 1.0, 0.0, 0.0, 1.0 }, "1,1,1,1\n0,0,1,1", true, Qt::white, Qt::blue },
        { 20, { 0.0, 0.5, 0.0, 1.0 }, "1,1,0,1", false, {}, {} },
    };
    // Starting from zero lets the first case pass the "taller than before" check; the second then
    // has to beat the height measured at size 10.
    int previousRowHeight = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fontSize);
        LGRPreferences* preferences = LGRPreferences::sharedPreferences();
        preferences->setEntryFontSize(c.fontSize);
        preferences->setEntryListsGridColor(c.grid);
        preferences->setAlternatingRowColors(c.rows);
        preferencesChanged();
        // A selected row is drawn differently, which would spoil the pixels compared below.
        list()->clearSelection();
        QApplication::processEvents();

        // The header's height, or a line of its titles where that is taller.
        const int header = std::max(17, QFontMetrics(list()->header()->font()).height() + 2);
        EXPECT_EQ(list()->header()->height(), header);
        EXPECT_EQ(list()->viewport()->geometry().top() - list()->contentsRect().top(), header);
        // Every row is "Xy" in the register's list font plus 4, whatever the font.
        const int rowHeight
            = LGRRegisterWindowLook::textCellHeight(LGRAccountsDocumentController::regularTableFont()) + 4;
        EXPECT_EQ(cell(0, "date").height(), rowHeight);
        // The third row starts exactly two row heights down, so there is no gap between rows and
        // the list is not scrolled.
        EXPECT_EQ(cell(2, "date").top(), 2 * rowHeight);
        EXPECT_GT(rowHeight, previousRowHeight) << "a larger font makes taller rows";
        previousRowHeight = rowHeight;
        // The columns are measured in the rows' font: a figure is never cut, bold as a selected row draws it.
        QApplication::processEvents();
        QFont bold = LGRAccountsDocumentController::regularTableFont();
        bold.setBold(true);
        for (int row = 0; row < 3; ++row) {
            const QString amount = list()->rowIndex(row, column("amount")).data().toString();
            EXPECT_GE(list()->header()->sectionSize(column("amount")), QFontMetrics(bold).horizontalAdvance(amount))
                << amount.toStdString();
        }

        EXPECT_EQ(list()->alternatingRowColors(), c.alternating);
        const QImage shot = list()->viewport()->grab().toImage();
        const QRgb grid = rgb(LGRColourOf(c.grid));
        // Row 1 is an odd row, so with striping its cell shows the second colour.
        const QRect check = cell(1, "check");
        // Lines below each row and right of each column, in the grid colour.
        EXPECT_EQ(shot.pixel(check.center().x(), check.bottom()), grid);
        EXPECT_EQ(shot.pixel(check.right(), check.center().y()), grid);
        // Past the last entry the rows go on, ruled and striped.
        const QRect empty = check.translated(0, 3 * rowHeight);
        EXPECT_EQ(shot.pixel(empty.center().x(), empty.bottom()), grid);
        EXPECT_EQ(shot.pixel(empty.right(), empty.center().y()), grid);
        if (c.alternating) {
            EXPECT_EQ(list()->alternatingRowBackgroundColors(), std::make_pair(c.even, c.odd));
            EXPECT_EQ(shot.pixel(check.center()), rgb(c.odd));
            EXPECT_EQ(shot.pixel(check.translated(0, rowHeight).center()), rgb(c.even));
            EXPECT_EQ(shot.pixel(empty.center()), rgb(c.even)) << "the fifth row's stripe, as if it held an entry";
        } else {
            // With one colour only the sameness of two neighbouring rows is checked, not which
            // colour it is.
            EXPECT_EQ(shot.pixel(check.center()), shot.pixel(check.translated(0, rowHeight).center()));
        }
    }
}

TEST_F(PreviewWindowLookTest, CheckColumnsAreCentredBoxesAndTheTaxHeaderIsAnImage)
{
    // A click on the box in the middle of the cell flips it; one in the cell's corner, beside the box, does not.
    const QRect box = LGRImportPreviewListView::checkBoxRect(cell(1, "import"));
    const QRect whole = cell(1, "import");
    EXPECT_EQ(box.center().x(), whole.center().x());
    // The box is centred, so this much spare width leaves at least two pixels on each side, and a
    // click one pixel in from the left edge misses it. A box 14 wide in a cell 19 wide starts at
    // offset 2, while the click lands at offset 1.
    ASSERT_GT(whole.width(), box.width() + 4);
    EXPECT_EQ(importChecks(), QList<bool>({ true, true, true }));
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, QPoint(whole.left() + 1, whole.center().y()));
    EXPECT_EQ(importChecks(), QList<bool>({ true, true, true }));
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, box.center());
    EXPECT_EQ(importChecks(), QList<bool>({ true, false, true }));
    // Unmarking the 100.00 leaves -12.50 and -7.25, so the total follows the click at once.
    EXPECT_EQ(window->totalField()->text(), money(-19.75));
    // A double click on the box flips it back and forth and opens no sheet.
    QTest::mouseDClick(list()->viewport(), Qt::LeftButton, {}, box.center());
    EXPECT_EQ(window->sheets()->openSheet(), nullptr);
    const QModelIndex index = list()->rowIndex(1, column("import"));
    EXPECT_FALSE(index.data(Qt::DisplayRole).isValid()) << "the box has no title";

    const int tax = column("taxDeductible");
    QAbstractItemModel* model = list()->header()->model();
    EXPECT_TRUE(model->headerData(tax, Qt::Horizontal, Qt::DisplayRole).toString().isEmpty());
    const QPixmap image = model->headerData(tax, Qt::Horizontal, Qt::DecorationRole).value<QPixmap>();
    ASSERT_FALSE(image.isNull());
    // On a dense screen the pixmap may hold more pixels than its nominal size, so the size is
    // compared in device-independent units.
    EXPECT_EQ(image.deviceIndependentSize().toSize(), QSize(12, 11));
    // QImage equality also looks at the pixel format, so both sides are converted to one format
    // first.
    EXPECT_EQ(image.toImage().convertToFormat(QImage::Format_ARGB32),
        VELMNSImageAdditions::imageNamed(QStringLiteral("taxrelated_12x11")).convertToFormat(QImage::Format_ARGB32));
}

TEST_F(PreviewWindowLookTest, TotalsFollowTheColouredTotalsPreference)
{
    LGRBalanceScoop* scoop = LGRBalanceScoop::of(window->totalField());
    ASSERT_NE(scoop, nullptr);
    EXPECT_EQ(scoop->objectName(), QStringLiteral("importTotal_Scoop"));
    auto* total = qobject_cast<VELMChiseledTextField*>(window->totalField());
    ASSERT_NE(total, nullptr) << "the total is embossed";
    // The window's total and the split totals of both sheets must follow the preference alike, so
    // they are checked in one loop.
    QList<QLabel*> totals { window->totalField() };
    for (LGREntrySheet* sheet : { window->sheets()->debitSheet(), window->sheets()->depositSheet() }) {
        ASSERT_NE(LGRBalanceScoop::of(sheet->Split_Total_Field), nullptr);
        totals << sheet->Split_Total_Field;
    }
    // The preference is turned off before the plain scoop is made, so that its image is the
    // untinted one the loop compares with.
    LGRPreferences::sharedPreferences()->setUseColorsForAccountBalancesAndTotals(false);
    const QImage plain = LGRBalanceScoop(new QLabel).image();
    ASSERT_FALSE(plain.isNull());

    // Coloured comes twice so that the change is seen in both directions, and so that the loop
    // ends with colours on, as the checks after it need.
    for (const bool coloured : { true, false, true }) {
        SCOPED_TRACE(coloured);
        LGRPreferences::sharedPreferences()->setUseColorsForAccountBalancesAndTotals(coloured);
        preferencesChanged();
        for (QLabel* field : totals) {
            EXPECT_EQ(field->font().bold(), coloured);
            EXPECT_EQ(field->font().pointSize(), 11);
        }
        // Reads both ways: the text must be black when plain and must not be black when coloured.
        EXPECT_EQ(total->colors().activeColor == QColor(Qt::black), !coloured);
        // Coloured, the scoop is tinted by the total's sign; plain, it is the plain scoop.
        EXPECT_EQ(scoop->image(), coloured ? LGRTintedScoopImage(80.25) : plain);
    }
    // The entry is toggled in the preview itself, not by a click in the list, so the window is
    // told to add up again. 80.25 less 100.00 gives -19.75.
    preview->toggleImport(entryOf(100.0));
    window->updateTotal();
    EXPECT_EQ(scoop->image(), LGRTintedScoopImage(-19.75));
    // If both signs gave the same tint, the scoop checks above would prove nothing about the sign.
    EXPECT_NE(LGRTintedScoopImage(-19.75), LGRTintedScoopImage(80.25));
}

} // namespace
} // namespace previewwindowtest
