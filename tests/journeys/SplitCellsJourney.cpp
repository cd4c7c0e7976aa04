// The cells of a split line as a person edits them: a double-clicked Amount cell takes the amount typed over it whole,
// a line whose amount is no amount keeps the sheet open, and a reconciled entry's line amounts stay as reconciled.

#include "journeys/JourneySteps.h"
#include "register/LGRAccountEntryOutlineView.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QToolTip>
#include <gtest/gtest.h>

using namespace journey;

namespace splitcells {

// The control of the split line's cell under the column titled `column` in the front window's split table.
QPointer<QWidget> lineCell(Journey& j, int row, const QString& column)
{
    QPointer<QWidget> found;
    j.waitUntil(
        [&] {
            const QPointer<QWidget> front = j.frontWindowWidget();
            for (auto* table : front ? front->findChildren<QTableView*>(QStringLiteral("Split_Table")) : QList<QTableView*>()) {
                QAbstractItemModel* model = table->model();
                if (!table->isVisible() || !model || row >= model->rowCount())
                    continue;
                for (int c = 0; c < model->columnCount(); ++c)
                    if (model->headerData(c, Qt::Horizontal).toString() == column)
                        found = table->indexWidget(model->index(row, c));
            }
            return !found.isNull();
        },
        QStringLiteral("the %1 cell of split line %2").arg(column).arg(row + 1));
    return found;
}

// What a split line's cell shows.
QString lineCellText(Journey& j, int row, const QString& column)
{
    const QPointer<QWidget> cell = lineCell(j, row, column);
    return j.gui([cell] {
        const auto* field = qobject_cast<const QLineEdit*>(cell.data());
        return field ? field->text() : QString();
    });
}

// A double-click at a hand's pace: the program has turned its event loop between the first click and the second
// press (a step alone would send the four events at once).
void doubleClickLineCell(Journey& j, int row, const QString& column)
{
    const QPointer<QWidget> cell = lineCell(j, row, column);
    const QString what = QStringLiteral("the %1 cell of split line %2").arg(column).arg(row + 1);
    j.clickControl(cell, what);
    QTest::qWait(QApplication::doubleClickInterval() / 3);
    j.gui([cell] {
        if (!cell)
            return;
        QTest::mouseDClick(cell, Qt::LeftButton, Qt::NoModifier, cell->rect().center());
        if (cell)
            QTest::mouseRelease(cell, Qt::LeftButton, Qt::NoModifier, cell->rect().center());
    });
}

struct Region {
    const char* name;
    const char* locale;
    bool automatic; // "Enter the decimal separator automatically"
    const char* thirty; // the keys of 30 in the region, as typed
    const char* shownThirty; // a split line's 30 as its cell shows it
};

class SplitCellsJourney : public ::testing::TestWithParam<Region> { };

// A region's test is named by the region (any of the region tables here).
template <class AnyRegion> std::string regionName(const ::testing::TestParamInfo<AnyRegion>& info)
{
    return info.param.name;
}
void PrintTo(const Region& region, std::ostream* out)
{
    *out << region.name;
}

} // namespace splitcells

using splitcells::SplitCellsJourney;

// A double-click on a line's Amount cell selects its whole amount: what is typed replaces it. A line left with what
// is no amount keeps the sheet open on that cell until the amount is typed.
TEST_P(SplitCellsJourney, ADoubleClickedLineAmountTakesTheTypedAmountAndNoAmountStopsOK)
{
    const splitcells::Region region = GetParam();
    using namespace splitcells;
    Journey j;
    Launch launch;
    launch.environment = { { "LC_ALL", region.locale }, { "LANG", region.locale } };
    j.session(
        [&] {
            makeDocument(j, "Haushalt", "Girokonto");
            setEntryPreference(j, "Enter the decimal separator automatically", region.automatic);
            // The lists of earlier names stay closed while a cell is typed into (see ReconcileJourney).
            setEntryPreference(j, "Pop up entry detail menus automatically", false);

            j.menu({ "Entry", "New Debit..." });
            j.waitForWindow("Debit");
            j.field("To:");
            j.type("Stadtwerke München");
            j.click("Split");
            j.button("+");
            j.type("Strom");
            j.press(Qt::Key_Tab);
            j.type("Stadtwerke München");
            // The line is the chosen one: the double-click goes straight into its Amount cell.
            doubleClickLineCell(j, 0, "Amount");
            j.type(QString::fromUtf8(region.thirty));
            j.press(Qt::Key_Tab);
            EXPECT_EQ(lineCellText(j, 0, "Amount").toStdString(), region.shownThirty);

            // A second line. Typing by hand, what is no amount can stand in its cell: OK then leaves the sheet open
            // on that cell, saying why.
            j.press(Qt::Key_Tab);
            j.type("Gas");
            doubleClickLineCell(j, 1, "Amount");
            if (!region.automatic) {
                j.type("zwölf");
                j.button("OK");
                EXPECT_EQ(j.frontWindowTitle().toStdString(), "Debit") << "OK went on with a line whose amount is no amount";
                const QString tip = j.gui([] { return QToolTip::isVisible() ? QToolTip::text() : QString(); });
                EXPECT_TRUE(tip.contains("zwölf")) << "the reason shown: " << tip.toStdString();
                // The cell was put back with its text selected: the amount is typed over it.
            }
            j.type(QString::fromUtf8(region.thirty));
            j.button("OK");
            waitForSheetToClose(j, "Debit");
        },
        launch);
    const Database db = j.db();
    const auto lines = db.query("SELECT amount FROM splitlineitems ORDER BY rowid");
    ASSERT_EQ(lines.size(), 2);
    EXPECT_DOUBLE_EQ(lines[0][0].toDouble(), -30.0);
    EXPECT_DOUBLE_EQ(lines[1][0].toDouble(), -30.0);
    EXPECT_DOUBLE_EQ(db.value("SELECT amount FROM entries WHERE toFrom = 'Stadtwerke München'").toDouble(), -60.0);
}

INSTANTIATE_TEST_SUITE_P(SplitCells, SplitCellsJourney,
    ::testing::Values(splitcells::Region { "GermanTypedDecimals", "de_DE.UTF-8", false, "30,00", "30,00 €" },
        splitcells::Region { "CanadianFrenchAutomaticDecimals", "fr_CA.UTF-8", true, "3000", "30,00 $" },
        splitcells::Region { "AutomaticDecimals", "en_US.UTF-8", true, "3000", "$ 30.00" }),
    splitcells::regionName<splitcells::Region>);

// A reconciled entry's lines keep their amounts: the Amount cell takes no keys and says why, and OK stores the entry as
// it was reconciled.
TEST(SplitCellsJourney, AReconciledEntrysLineAmountsRefuseEditing)
{
    using namespace splitcells;
    Journey j;
    j.session([&] {
        makeDocument(j, "Household", "Nationwide Building Society", "1000.00");
        setEntryPreference(j, "Pop up entry detail menus automatically", false);
        j.menu({ "Entry", "New Debit..." });
        j.waitForWindow("Debit");
        j.field("To:");
        j.type("Tesco");
        j.click("Split");
        j.button("+");
        for (const char* cell : { "Food", "Tesco", "Weekly shop", "40.00", "Household", "Tesco", "Bin bags", "16.18" }) {
            j.type(cell);
            j.press(Qt::Key_Tab);
        }
        j.button("OK");
        waitForSheetToClose(j, "Debit");

        reconcileEntry(j, "943.82", "Tesco");
        j.click("Tesco");
        j.press(Qt::Key_Return);
        j.waitForWindow("Debit");
        j.click("Split");
        const QString before = lineCellText(j, 0, "Amount");
        doubleClickLineCell(j, 0, "Amount");
        const QString why = j.gui([] { return QToolTip::isVisible() ? QToolTip::text() : QString(); });
        j.type("56.18");
        j.press(Qt::Key_Tab);
        EXPECT_EQ(lineCellText(j, 0, "Amount").toStdString(), before.toStdString()) << "the reconciled line's amount took keys";
        const QString tip = j.gui([cell = lineCell(j, 0, "Amount")] { return cell ? cell->toolTip() : QString(); });
        EXPECT_EQ(tip.toStdString(), "This Entry is reconciled so its amounts can't be changed.");
        EXPECT_EQ(why.toStdString(), tip.toStdString()) << "the double-click on the locked amount says why";
        // The line's other cells still take what is typed.
        doubleClickLineCell(j, 0, "Description");
        j.press(Qt::Key_A, Qt::ControlModifier);
        j.type("Weekly shop and milk");
        j.press(Qt::Key_Tab);
        j.button("OK");
        waitForSheetToClose(j, "Debit");
    });
    const Database db = j.db();
    const auto lines = db.query("SELECT description, amount FROM splitlineitems ORDER BY amount DESC");
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0][0].toString().toStdString(), "Bin bags");
    EXPECT_DOUBLE_EQ(lines[0][1].toDouble(), -16.18);
    EXPECT_EQ(lines[1][0].toString().toStdString(), "Weekly shop and milk");
    EXPECT_DOUBLE_EQ(lines[1][1].toDouble(), -40.00);
    EXPECT_DOUBLE_EQ(db.value("SELECT amount FROM entries WHERE toFrom = 'Tesco'").toDouble(), -56.18);
}

namespace splitcells {

// The rows the open completion list shows, each as it reads; none while no list is open.
QStringList shownListRows(Journey& j)
{
    return j.gui([] {
        QStringList rows;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() != QLatin1String("QKComboBoxListWindow") || !widget->isVisible())
                continue;
            auto* table = widget->findChild<QTableView*>();
            for (int row = 0; table && row < table->model()->rowCount(); ++row)
                rows << table->model()->index(row, 0).data().toString();
        }
        return rows;
    });
}

// In a split line's empty Category cell: Down opens the whole list and writes nothing; Down again shows the first
// category in the cell, and Escape closes the list with the cell empty again. The cell's arrow does the same.
void lookAtTheCategoryListAndLeaveIt(Journey& j)
{
    j.press(Qt::Key_Down);
    const QStringList rows = shownListRows(j);
    EXPECT_TRUE(rows.contains("Utilities:Water Rates")) << "the list shows: " << rows.join(" | ").toStdString();
    EXPECT_EQ(j.focusedText().toStdString(), "") << "opening the list wrote into the cell";
    j.press(Qt::Key_Down);
    EXPECT_FALSE(j.focusedText().isEmpty()) << "Down in the open list shows its item in the cell";
    j.press(Qt::Key_Escape);
    EXPECT_TRUE(shownListRows(j).isEmpty()) << "Escape closes the list";
    EXPECT_EQ(j.focusedText().toStdString(), "") << "Escape leaves the cell as it was before the list opened";
    const QPointer<QWidget> cell = lineCell(j, 0, "Category");
    const QPoint arrow = j.gui([cell] { return cell ? QPoint(cell->width() - 6, cell->height() / 2) : QPoint(); });
    j.clickControl(cell, "the arrow of the Category cell", arrow);
    EXPECT_FALSE(shownListRows(j).isEmpty()) << "the arrow opens the list";
    EXPECT_EQ(j.focusedText().toStdString(), "") << "opening the list wrote into the cell";
    j.press(Qt::Key_Escape);
    EXPECT_EQ(j.focusedText().toStdString(), "");
}

// The rest of the line: its payee and amount, Tab after Tab from the Category cell, then OK.
void finishLineWithoutCategory(Journey& j, const QString& sheet)
{
    j.press(Qt::Key_Tab);
    j.type("Thames Water");
    j.press(Qt::Key_Tab);
    j.press(Qt::Key_Tab);
    j.type("61.20");
    j.press(Qt::Key_Tab);
    j.button("OK");
    waitForSheetToClose(j, sheet);
}

} // namespace splitcells

// Looking at a line's completion list writes nothing into the line: in the register's entry sheet, a schedule's
// sheet and the import preview's sheet, with the lists showing every item (matching items not asked for).
TEST(SplitCellsJourney, LookingAtALinesListWritesNothing)
{
    using namespace splitcells;
    Journey j;
    const QString statement = writeDownload(j, "water.qif", "!Type:Bank\nD12/14/2025\nPThames Water\nT-61.20\n^\n");
    j.session([&] {
        makeDocument(j, "Household", "Nationwide Building Society");
        setEntryPreference(j, "Pop up entry detail menus automatically", false);
        setEntryPreference(j, "Show matching items in entry detail menus", false);
        enterEntry(j, "New Debit...",
            { { "Amount:", "45.00" }, { "To:", "Severn Trent Water" }, { "Category:", "Utilities:Water Rates" } });
        waitForSheetToClose(j, "Debit");

        for (const QString& menu : { "Entry", "Schedule" }) {
            const QString sheet = menu == "Entry" ? "Debit" : "Scheduled Debit";
            SCOPED_TRACE(sheet.toStdString());
            j.menu({ menu, menu == "Entry" ? "New Debit..." : "New Scheduled Debit..." });
            j.waitForWindow(sheet);
            j.field("To:");
            j.type("Thames Water");
            j.click("Split");
            j.button("+");
            lookAtTheCategoryListAndLeaveIt(j);
            finishLineWithoutCategory(j, sheet);
        }

        SCOPED_TRACE("import preview");
        chooseImport(j, "QIF File...", statement, "QIF Import Options");
        j.waitForWindow("Importing From:  water.qif");
        j.click("Thames Water");
        j.button("Change");
        j.waitForWindow("Debit");
        j.click("Split");
        j.button("+");
        lookAtTheCategoryListAndLeaveIt(j);
        finishLineWithoutCategory(j, "Debit");
        commitImportPreview(j, "water.qif", true);
    });
    const Database db = j.db();
    for (const char* table : { "splitlineitems", "schedulesplitlineitems" }) {
        SCOPED_TRACE(table);
        const auto lines = db.query(QStringLiteral("SELECT c.name, s.toFrom FROM %1 s LEFT JOIN categories c "
                                                   "ON c.number = s.categoryNumber").arg(table));
        ASSERT_FALSE(lines.isEmpty());
        for (const auto& line : lines) {
            EXPECT_EQ(line[1].toString().toStdString(), "Thames Water");
            EXPECT_TRUE(line[0].isNull()) << "a category was stored: " << line[0].toString().toStdString();
        }
    }
}

namespace splitcells {

// A region's statement with one shopping trip split in two lines, and what a person of that region types.
struct PreviewRegion {
    const char* name;
    const char* locale;
    const char* statement;
    const char* firstLine; // the first line's new amount, as typed
    const char* shownFirstLine; // and as its cell shows it
    const char* openedLine; // the second line's amount as its cell opens for typing
    const char* slip; // what is no amount in the region
    const char* secondLine; // the second line's amount, typed over the slip
};

class PreviewSplitCellsJourney : public ::testing::TestWithParam<PreviewRegion> { };

void PrintTo(const PreviewRegion& region, std::ostream* out)
{
    *out << region.name;
}

// The middle of the cell under the column titled `column` in the row of the front window's entry list that shows
// `rowText` in any column, split lines included: the list's viewport and the point in it, waited for.
std::pair<QPointer<QWidget>, QPoint> entryListCell(Journey& j, const QString& column, const QString& rowText)
{
    std::pair<QPointer<QWidget>, QPoint> found;
    j.waitUntil(
        [&] {
            const QPointer<QWidget> front = j.frontWindowWidget();
            for (auto* list :
                front ? front->findChildren<LGRAccountEntryOutlineView*>() : QList<LGRAccountEntryOutlineView*>()) {
                if (!list->isVisible())
                    continue;
                int titled = -1;
                for (int c = 0; c < list->model()->columnCount(); ++c)
                    if (list->model()->headerData(c, Qt::Horizontal).toString() == column)
                        titled = c;
                for (int row = 0; titled >= 0 && row < list->shownRowCount(); ++row)
                    for (int c = 0; c < list->model()->columnCount(); ++c)
                        if (list->rowIndex(row, c).data().toString() == rowText) {
                            found = { list->viewport(), list->visualRect(list->rowIndex(row, titled)).center() };
                            return true;
                        }
            }
            return false;
        },
        QStringLiteral("the %1 cell of the row showing \"%2\"").arg(column, rowText));
    return found;
}

} // namespace splitcells

using splitcells::PreviewSplitCellsJourney;

// The import preview's sheet edits a split line's amount as the register's does: the double-clicked Amount cell takes
// the amount typed over it whole, as does the cell the sheet opens on from a double-click on the line in the preview's
// list, and a line left with what is no amount keeps the sheet open on that cell, in red with its reason, until an
// amount is typed; the import then stores what was typed.
TEST_P(PreviewSplitCellsJourney, ALineAmountOfAnImportedEntryStoresWhatWasTypedOrStopsOK)
{
    const splitcells::PreviewRegion region = GetParam();
    using namespace splitcells;
    Journey j;
    const Launch launch { {},
        regionEnvironment(j, QString::fromLatin1(region.locale), { QString::fromLatin1(region.locale) }), {} };
    const QString statement = writeDownload(j, QStringLiteral("shopping.qif"), QByteArray(region.statement));
    const auto cellToolTip = [&](int row) {
        return j.gui([cell = lineCell(j, row, "Amount")] { return cell ? cell->toolTip() : QString(); });
    };
    j.session(
        [&] {
            makeDocument(j, "Household", "Nationwide Building Society");
            setEntryPreference(j, "Enter the decimal separator automatically", false);
            setEntryPreference(j, "Pop up entry detail menus automatically", false);
            chooseImport(j, "QIF File...", statement, "QIF Import Options");
            j.waitForWindow("Importing From:  shopping.qif");
            j.click("Sainsbury's");
            j.button("Change");
            j.waitForWindow("Debit");
            j.click("Split");

            doubleClickLineCell(j, 0, "Amount");
            j.type(QString::fromUtf8(region.firstLine));
            j.press(Qt::Key_Tab);
            EXPECT_EQ(lineCellText(j, 0, "Amount").toStdString(), region.shownFirstLine);
            j.button("OK");
            waitForSheetToClose(j, "Debit");

            // The entry's lines shown in the preview's list: a double-click on a line's amount opens the sheet on
            // that cell, its amount selected, and what is typed replaces it.
            if (!j.showsText("Bin bags")) {
                j.click("Sainsbury's");
                j.press(Qt::Key_Right);
            }
            const auto [list, cell] = entryListCell(j, "Amount", "Bin bags");
            j.doubleClickControl(list, "the amount of the line \"Bin bags\"", cell);
            j.waitForWindow("Debit");
            EXPECT_EQ(j.focusedText().toStdString(), region.openedLine)
                << "the sheet opened elsewhere than the line's amount";
            j.type(QString::fromUtf8(region.slip));
            j.press(Qt::Key_Tab);
            EXPECT_EQ(lineCellText(j, 1, "Amount").toStdString(), region.slip) << "what was typed left its cell";
            EXPECT_TRUE(cellToolTip(1).contains(QStringLiteral("is not an amount"))) << cellToolTip(1).toStdString();

            j.button("OK");
            EXPECT_EQ(j.frontWindowTitle().toStdString(), "Debit")
                << "OK went on with a line whose amount is no amount";
            const QString tip = j.gui([] { return QToolTip::isVisible() ? QToolTip::text() : QString(); });
            EXPECT_TRUE(tip.contains(QString::fromUtf8(region.slip))) << "the reason shown: " << tip.toStdString();
            // Back in the cell with its text selected: the amount is typed over it.
            j.type(QString::fromUtf8(region.secondLine));
            j.button("OK");
            waitForSheetToClose(j, "Debit");
            commitImportPreview(j, "shopping.qif", true);
        },
        launch);
    const Database db = j.db();
    const auto lines = db.query("SELECT description, amount FROM splitlineitems ORDER BY rowid");
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0][0].toString().toStdString(), "Weekly shop");
    EXPECT_DOUBLE_EQ(lines[0][1].toDouble(), -160.40);
    EXPECT_EQ(lines[1][0].toString().toStdString(), "Bin bags");
    EXPECT_DOUBLE_EQ(lines[1][1].toDouble(), -45.00);
    EXPECT_DOUBLE_EQ(db.value("SELECT amount FROM entries WHERE toFrom = 'Sainsbury''s'").toDouble(), -205.40);
}

INSTANTIATE_TEST_SUITE_P(PreviewSplitCells, PreviewSplitCellsJourney,
    ::testing::Values(
        splitcells::PreviewRegion { "American", "en_US.UTF-8",
            "!Type:Bank\nD10/25/2026\nPSainsbury's\nT-186.40\nSGroceries\nEWeekly shop\n$-156.40\nSHousehold\n"
            "EBin bags\n$-30.00\n^\n",
            "160.40", "$ 160.40", "30.00", "1e3", "45.00" },
        splitcells::PreviewRegion { "German", "de_DE.UTF-8",
            "!Type:Bank\nD10/25/2026\nPSainsbury's\nT-186,40\nSGroceries\nEWeekly shop\n$-156,40\nSHousehold\n"
            "EBin bags\n$-30,00\n^\n",
            "160,40", "160,40 €", "30,00", "30,00,00", "45,00" }),
    splitcells::regionName<splitcells::PreviewRegion>);
