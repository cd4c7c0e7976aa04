// Split lines between the preview's sheets through the clipboard form, what a foreign clipboard may not bring, and
// the highlight of a selected entry's split lines.

#include "PreviewWindowTestSupport.h"

#include "interface/controls/QKSegmentedControl.h"
#include "interface/views/VELMTableView.h"
#include "model/LGRImportEntry.h"
#include "platform/LWPropertyList.h"

#include <QMimeData>
#include <cmath>
#include <limits>

namespace previewwindowtest {
namespace {

using previewtest::importLine;

// Moves split lines from a debit sheet to a deposit sheet by way of QMimeData, feeds the paste
// clipboard contents it must refuse, and checks how the highlight behind split lines is drawn. The
// fixture imports one debit of 25 and one deposit of 40, and tests find an entry by its amount.
// openOn selects the entry, opens its sheet and changes tab; edits then go through the sheet's
// split model. Results are read either as shown texts or from editLines, and on a debit sheet the
// two differ in sign.
class PreviewSheetPasteTest : public PreviewWindowTest {
protected:
    void SetUp() override
    {
        PreviewWindowTest::SetUp();
        showPreview(resultOf({ importLine(20240102, -25.0, QStringLiteral("Market")),
            importLine(20240103, 40.0, QStringLiteral("Refund")) }));
    }

    // The amount is the key to the entry, so it must be one that SetUp imported. modeControl
    // receives nothing but the sheet, which is why the segment is chosen before the call.
    LGREntrySheet& openOn(double amount, int tab)
    {
        window->listModel()->selectEntry(entryOf(amount));
        // An ASSERT macro returns void and cannot be used in a function that returns a reference,
        // hence EXPECT.
        EXPECT_TRUE(window->importEntryChange());
        LGREntrySheet& sheet = *window->sheets()->openSheet();
        sheet.Mode_Control->selectSegmentWithTag(tab);
        window->sheets()->modeControl(sheet);
        return sheet;
    }

    QStringList shownAmounts(LGREntrySheet& sheet) const
    {
        QStringList shown;
        LGRImportPreviewSplitModel* model = window->sheets()->splitModel(sheet);
        for (int row = 0; row < model->rowCount(); ++row)
            shown << model->data(model->index(row, 3)).toString();
        return shown;
    }

    // An invalid QVariant leaves its format out of the clipboard altogether, which is how a
    // missing version is made. Lines that cannot be written as a property list become a broken
    // plist text, so such a case still carries data of the right type. The caller owns the result.
    static QMimeData* clipboard(const QVariant& version, const QVariant& lines)
    {
        auto* data = new QMimeData;
        if (version.isValid())
            data->setData(LGRImportPreviewSplitLines::versionType, *LWPropertyList::toXMLData(version));
        if (lines.isValid()) {
            const auto bytes = LWPropertyList::toXMLData(lines);
            data->setData(LGRImportPreviewSplitLines::dataType, bytes ? *bytes : QByteArray("<plist>"));
        }
        return data;
    }
};

TEST_F(PreviewSheetPasteTest, TwoDebitLinesPastedIntoAnEmptyDepositTableFlipSign)
{
    LGREntrySheet& debit = openOn(-25.0, 1);
    window->sheets()->splitAddLineItem(debit);
    window->sheets()->splitAddLineItem(debit);
    LGRImportPreviewSplitModel* model = window->sheets()->splitModel(debit);
    model->setData(model->index(0, 0), QStringLiteral("Food:Groceries"));
    model->setData(model->index(0, 3), QStringLiteral("10"));
    model->setData(model->index(1, 3), QStringLiteral("15"));
    EXPECT_EQ(shownAmounts(debit), (QStringList { money(10), money(15) }));
    debit.Split_Table->selectAll();
    // Declared outside the sheet's own state, so the copied lines outlive the cancel that closes
    // the debit sheet.
    QMimeData copied;
    ASSERT_TRUE(window->sheets()->copySplitLines(debit, &copied));
    window->sheets()->cancel(debit);
    EXPECT_TRUE(entryOf(-25.0)->splitLineItems().isEmpty()) << "Cancel keeps the entry as it was";

    LGREntrySheet& deposit = openOn(40.0, 1);
    ASSERT_TRUE(window->sheets()->canPasteSplitLines(deposit, &copied));
    window->sheets()->pasteSplitLines(deposit, &copied);
    // A debit line typed as 10 is held as -10. The deposit sheet shows amounts with the sign they
    // are held with, so the same two lines read -10 and -15 here.
    EXPECT_EQ(shownAmounts(deposit), (QStringList { money(-10), money(-15) }));
    EXPECT_EQ(window->sheets()->editLines()->first().value("category").toString(), QStringLiteral("Food:Groceries"));
    EXPECT_EQ(deposit.Split_Table->selectionModel()->selectedRows().size(), 2);
    // With split lines present the entry's amount is their sum, so it may not be typed as well.
    EXPECT_FALSE(deposit.Amount_Field->isEnabled());
}

TEST_F(PreviewSheetPasteTest, AMalformedClipboardPastesNothing)
{
    const QVariantMap good { { "category", "Food" }, { "amount", -5.0 } };
    QVariantList tooMany;
    // The loop includes the limit itself, giving exactly one line more than is allowed.
    for (int i = 0; i <= LGRImportPreviewSplitLines::maximumLines; ++i)
        tooMany << good;
    struct Case {
        const char* name;
        QVariant version;
        QVariant lines;
    };
    // The version cases carry a good line and the line cases carry the good version 1, so a
    // refusal can be put down to the one thing that is wrong.
    const Case cases[] = {
        { "no version", QVariant(), QVariantList { good } },
        { "version 2", QVariant(qint64(2)), QVariantList { good } },
        { "version as text", QVariant(QStringLiteral("1")), QVariantList { good } },
        { "not a list", QVariant(qint64(1)), QVariant(good) },
        { "a line that is no dictionary", QVariant(qint64(1)), QVariantList { good, QStringLiteral("line") } },
        { "an amount as text", QVariant(qint64(1)),
            QVariantList { QVariantMap { { "category", "Food" }, { "amount", QStringLiteral("5") } } } },
        { "an infinite amount", QVariant(qint64(1)),
            QVariantList { QVariantMap { { "amount", std::numeric_limits<double>::infinity() } } } },
        { "a huge amount", QVariant(qint64(1)), QVariantList { QVariantMap { { "amount", 1e300 } } } },
        { "a category as a number", QVariant(qint64(1)),
            QVariantList { QVariantMap { { "category", 7 }, { "amount", 1.0 } } } },
        { "too many lines", QVariant(qint64(1)), tooMany },
        { "no lines", QVariant(qint64(1)), QVariantList {} },
    };
    LGREntrySheet& sheet = openOn(-25.0, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QMimeData> data(clipboard(c.version, c.lines));
        EXPECT_FALSE(window->sheets()->canPasteSplitLines(sheet, data.get()));
        // Pasted even though canPasteSplitLines has said no: the paste must make the check itself
        // and not rely on its caller.
        window->sheets()->pasteSplitLines(sheet, data.get());
        EXPECT_TRUE(window->sheets()->editLines()->isEmpty());
    }
    // Keys other than the line's own are dropped; a missing text is empty.
    std::unique_ptr<QMimeData> data(clipboard(QVariant(qint64(1)),
        QVariantList { QVariantMap { { "amount", 2.125 }, { "splitRow", 9 }, { "toFrom", "Kiosk" } } }));
    // The same sheet that refused the cases above still takes a valid clipboard.
    window->sheets()->pasteSplitLines(sheet, data.get());
    ASSERT_EQ(window->sheets()->editLines()->size(), 1);
    const QVariantMap line = window->sheets()->editLines()->first();
    // QVariantMap returns its keys sorted, so the order is alphabetical. splitRow is gone, while
    // category, description and exchangedAmount were added.
    EXPECT_EQ(line.keys(), (QStringList { "amount", "category", "description", "exchangedAmount", "toFrom" }));
    // 2.125 is exact in binary and so a true tie between cents; it must go up to 2.13, where
    // rounding half to even would give 2.12.
    EXPECT_EQ(line.value("amount").toDouble(), 2.13);
}

TEST_F(PreviewSheetPasteTest, ASelectedEntrysSplitLinesDrawAsOneBlock)
{
    const QColor fill(40, 90, 200), outline(10, 20, 120);
    const QImage middle = LGRAccountEntryOutlineView::splitLineHighlight(QSize(120, 21), true, fill, outline);
    const QImage last = LGRAccountEntryOutlineView::splitLineHighlight(QSize(120, 21), false, fill, outline);
    // The image is one pixel lower than the 21 pixel row, so y = 19 is its bottom line in the
    // checks below.
    ASSERT_EQ(middle.size(), QSize(120, 20));
    // A line with more below is open at the bottom and filled to its corners; the last one rounds them off.
    EXPECT_EQ(QColor(middle.pixel(60, 19)).rgb(), fill.rgb());
    EXPECT_EQ(qAlpha(middle.pixel(0, 19)), 255);
    EXPECT_EQ(qAlpha(last.pixel(0, 19)), 0);
    EXPECT_GT(qAlpha(last.pixel(60, 19)), 0);
    // Only the lower corners are rounded; the upper one stays mostly opaque, so the last line
    // joins the block above it.
    EXPECT_GT(qAlpha(last.pixel(0, 0)), 128);

    const QColor lighter = LGRAccountEntryOutlineView::splitLineHighlightFill(QColor::fromHsvF(0.6f, 0.8f, 0.7f));
    EXPECT_NEAR(lighter.hsvSaturationF(), 0.65, 0.01);
    EXPECT_NEAR(lighter.valueF(), 0.85, 0.01);
    EXPECT_NEAR(lighter.alphaF(), 0.75, 0.01);

    // As the list draws them: the entry's two lines, the first open below, the last rounded.
    LGRImportEntry& entry = *entryOf(-25.0);
    entry.addSplitLineItemWithCategoryDescriptionToFromAmount(LGRNewRandomIdee(), "a", "", -10.0);
    entry.addSplitLineItemWithCategoryDescriptionToFromAmount(LGRNewRandomIdee(), "b", "", -15.0);
    window->listModel()->redraw();
    // Looked up before expanding; the split lines open below the entry, so its own row number
    // still holds and they are row + 1 and row + 2.
    const int row = window->listModel()->rowForEntry(&entry);
    window->list()->expand(window->list()->rowIndex(row));
    // The entry's own row has no split line highlight, so the optional is empty.
    EXPECT_FALSE(window->list()->splitLineHighlightImage(row));
    const auto first = window->list()->splitLineHighlightImage(row + 1);
    const auto second = window->list()->splitLineHighlightImage(row + 2);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(qAlpha(first->pixel(0, first->height() - 1)), 255);
    EXPECT_EQ(qAlpha(second->pixel(0, second->height() - 1)), 0);
}

} // namespace
} // namespace previewwindowtest
