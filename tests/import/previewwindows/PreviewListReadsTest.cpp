// What the preview's list reads to measure its columns: once when the preview opens, then only the rows whose texts
// change. A click, a selection or a mark toggled reads no other row.

#include "PreviewWindowTestSupport.h"

#include "import/previewwindows/LGRImportPreviewListView.h"
#include "interface/views/LGRColumnNeeds.h"

namespace previewwindowtest {
namespace {

using previewtest::importLine;

class PreviewListReadsTest : public PreviewWindowTest {
protected:
    static constexpr int entries = 300;

    void SetUp() override
    {
        PreviewWindowTest::SetUp();
        QVariantList lines;
        for (int at = 0; at < entries; ++at)
            lines << importLine(20240101 + at % 28, -(at + 1) - 0.25, QStringLiteral("Payee %1").arg(at));
        showPreview(resultOf(lines));
        window->resize(900, 500);
        window->preRun();
        QApplication::processEvents();
        QTest::qWait(30);
        needs = LGRColumnNeeds::of(window->list());
        ASSERT_NE(needs, nullptr);
        ASSERT_EQ(window->listModel()->rowCount(), entries);
    }

    LGRImportPreviewListView* list() const { return window->list(); }
    QRect cell(int row, const char* identifier) const
    {
        return list()->visualRect(
            list()->rowIndex(row, window->listModel()->columnForIdentifier(QString::fromLatin1(identifier))));
    }

    // The rows read while the step runs and the window settles (its columns shared out again), and whether the
    // list's needs were told of a change (every row's stamp is then taken again).
    struct Reads {
        qint64 rows = 0;
        int changes = 0;
    };
    Reads readsDuring(const std::function<void()>& step)
    {
        (void)needs->needs();
        QApplication::processEvents();
        const qint64 before = needs->rowsRead();
        int changes = 0;
        const QMetaObject::Connection counting = QObject::connect(needs, &LGRColumnNeeds::changed, [&] { ++changes; });
        step();
        QApplication::processEvents();
        QTest::qWait(30);
        (void)needs->needs();
        QObject::disconnect(counting);
        return { needs->rowsRead() - before, changes };
    }

    LGRColumnNeeds* needs = nullptr;
};

TEST_F(PreviewListReadsTest, ClicksMarksAndTheKeyboardReadNoRow)
{
    QWidget* viewport = list()->viewport();
    const auto box = [&](int row, const char* column) {
        return LGRImportPreviewListView::checkBoxRect(cell(row, column)).center();
    };
    struct Step {
        const char* what;
        std::function<void()> run;
    };
    const Step steps[] = {
        { "the first click on a row",
            [&] { QTest::mouseClick(viewport, Qt::LeftButton, {}, cell(3, "toFrom").center()); } },
        { "a wider selection",
            [&] { QTest::mouseClick(viewport, Qt::LeftButton, Qt::ShiftModifier, cell(7, "description").center()); } },
        { "the keyboard to the list", [&] { list()->setFocus(Qt::MouseFocusReason); } },
        { "the arrow key", [&] { QTest::keyClick(list(), Qt::Key_Down); } },
        { "the keyboard elsewhere", [&] { window->okButton()->setFocus(Qt::TabFocusReason); } },
        { "an import mark", [&] { QTest::mouseClick(viewport, Qt::LeftButton, {}, box(10, "import")); } },
        { "a resolved mark", [&] { QTest::mouseClick(viewport, Qt::LeftButton, {}, box(11, "cleared")); } },
        { "a tax mark", [&] { QTest::mouseClick(viewport, Qt::LeftButton, {}, box(12, "taxDeductible")); } },
        { "a click on a row after the marks",
            [&] { QTest::mouseClick(viewport, Qt::LeftButton, {}, cell(14, "amount").center()); } },
    };
    for (const Step& step : steps) {
        const Reads reads = readsDuring(step.run);
        EXPECT_EQ(reads.rows, 0) << step.what;
        EXPECT_EQ(reads.changes, 0) << step.what << ": every row's stamp taken again";
        // Clicks far enough apart not to make a double click.
        QTest::qWait(QApplication::doubleClickInterval() + 50);
    }
    // The marks were set.
    EXPECT_FALSE(window->listModel()->importEntryAt(list()->rowIndex(10, 0))->import());
    EXPECT_TRUE(window->listModel()->importEntryAt(list()->rowIndex(11, 0))->cleared());
    EXPECT_TRUE(window->listModel()->importEntryAt(list()->rowIndex(12, 0))->isTaxDeductible());
    EXPECT_EQ(window->listModel()->selectedImportEntries().size(), 1);

    // A payee changed and the list drawn again: that row is read, and the two whose resolved and tax marks changed
    // (their stamps hold the entries' flags); no other.
    const auto changed = window->listModel()->importEntryAt(list()->rowIndex(20, 0));
    const Reads edited = readsDuring([&] {
        changed->setToFrom(QStringLiteral("A payee far longer than any other in the statement"));
        window->listModel()->redraw();
    });
    EXPECT_EQ(edited.rows, 3);
}

} // namespace
} // namespace previewwindowtest
