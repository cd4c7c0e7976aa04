/*
 * Checks the schedule list: its sort order, its selection, its colours and the width of its amount
 * column. The fixture fills an account with six schedules and opens them in a model and a view,
 * with an account preferences object holding the view state. Header clicks change the sort state
 * there, and a stored selection is found again through schedule identities. The colours come from
 * the shared application preferences instead, so the test that changes them puts the old values
 * back.
 */
#include "ScheduleFixture.h"

#include "preferences/LGRAccountPreferences.h"
#include "preferences/LGRPreferences.h"
#include "platform/LWNotificationCenter.h"
#include "platform/LWPropertyList.h"
#include "register/schedules/LGRScheduleTableModel.h"
#include "register/schedules/LGRScheduleTableView.h"

#include <QHeaderView>
#include <QTableView>
#include <QTest>

namespace {

class ScheduleTableTest : public scheduletest::ScheduleDocumentTest {
protected:
    void SetUp() override
    {
        ScheduleDocumentTest::SetUp();
        // The dates are deliberately out of order, so a list left in insertion order would fail
        // the sort checks. Amounts of both signs show whether sorting goes by signed value.
        const std::tuple<int32_t, double, const char*> rows[]
            = { { 20240401, -40.0, "Power" }, { 20240325, -900.0, "Rent" }, { 20240501, 2500.0, "Salary" },
                  { 20240322, -15.5, "Cloud" }, { 20240410, -60.0, "Internet" } };
        for (const auto& [date, amount, description] : rows)
            addMonthlySchedule(*document, *checking, date, amount, QString::fromLatin1(description));
        // Ran out: a single occurrence already committed.
        auto once = addMonthlySchedule(*document, *checking, 20240301, -5.0, QStringLiteral("Fee"));
        // Committing the sole occurrence leaves nothing further to come. The list then shows
        // "Complete" as the date and places the schedule after those still running, although
        // 20240301 is the earliest date here.
        once->setRepeatIntervalType(LGRRepeatInterval::Once);
        once->commitEntry(once->entryForDate(20240301).get());
        preferences = std::make_shared<LGRAccountPreferences>();
        open(model, view, preferences, checking->schedules());
    }

    // Takes the model and table as arguments so that a test can open a second list beside the
    // fixture's own. The preferences go in before the schedules, the same order in which the tests
    // bring back a stored selection. The caller must keep the table alive while the model uses it.
    void open(LGRScheduleTableModel& into, QTableView& table, std::shared_ptr<LGRAccountPreferences> state,
        const QList<std::shared_ptr<LGRAccountSchedule>>& schedules)
    {
        into.setDocument(document.get());
        into.setTableView(&table);
        into.setAccountPreferences(std::move(state));
        into.setSchedules(schedules);
    }

    // Reads the texts through data() row by row, so the result is the displayed order and not that
    // of the account's own list.
    QStringList descriptions(const LGRScheduleTableModel& from) const
    {
        QStringList texts;
        for (int row = 0; row < from.rowCount(); ++row)
            texts.append(from.data(from.index(row, LGRScheduleTableModel::DescriptionColumn)).toString());
        return texts;
    }
    // Sorted by text, so that comparisons tell which schedules are selected whatever rows they
    // occupy.
    static QStringList selectedDescriptions(const LGRScheduleTableModel& from)
    {
        QStringList texts;
        for (const auto& schedule : from.selectedSchedules())
            texts.append(schedule->description());
        texts.sort();
        return texts;
    }

    std::shared_ptr<LGRAccountPreferences> preferences;
    LGRScheduleTableModel model;
    QTableView view;
};

} // namespace

TEST_F(ScheduleTableTest, HeaderClicksSortAndFlipTheDirection)
{
    // Fresh preferences start out sorted by date, ascending.
    EXPECT_EQ(preferences->selectedColumnIdentifierForTableIdentifier("schedule"), QStringLiteral("date"));
    EXPECT_EQ(descriptions(model), (QStringList { "Cloud", "Rent", "Power", "Internet", "Salary", "Fee" }));
    EXPECT_EQ(model.data(model.index(5, LGRScheduleTableModel::DateColumn)).toString(), QStringLiteral("Complete"));

    struct Click {
        int column;
        QStringList order;
        bool descending;
    };
    // One direction flag serves the whole table, and a click on any of these columns flips it.
    // From ascending, the four clicks give descending, ascending, descending, ascending. Amounts
    // compare with their sign: descending runs from 2500.00 down to -900.00, so Rent comes last
    // although its size exceeds that of most others.
    const Click clicks[] = {
        { LGRScheduleTableModel::DescriptionColumn, { "Salary", "Rent", "Power", "Internet", "Fee", "Cloud" }, true },
        { LGRScheduleTableModel::DescriptionColumn, { "Cloud", "Fee", "Internet", "Power", "Rent", "Salary" }, false },
        // Another column flips the direction too.
        { LGRScheduleTableModel::AmountColumn, { "Salary", "Fee", "Cloud", "Power", "Internet", "Rent" }, true },
        { LGRScheduleTableModel::DateColumn, { "Cloud", "Rent", "Power", "Internet", "Salary", "Fee" }, false },
    };
    for (const Click& click : clicks) {
        SCOPED_TRACE(click.column);
        // Emits the header's signal directly, so the view need not be shown or receive mouse
        // events.
        view.horizontalHeader()->sectionClicked(click.column);
        EXPECT_EQ(descriptions(model), click.order);
        EXPECT_EQ(preferences->sortDescendingForTableIdentifier("schedule"), click.descending);
        EXPECT_EQ(preferences->selectedColumnIdentifierForTableIdentifier("schedule"),
            LGRScheduleTableModel::identifierOfColumn(click.column));
    }
    // The rows must disappear without another setSchedules call. Authentication is restored
    // afterwards, so the test leaves the document unlocked.
    document->setAuthenticated(false);
    EXPECT_EQ(model.rowCount(), 0) << "a locked document shows no rows";
    document->setAuthenticated(true);
}

TEST_F(ScheduleTableTest, SelectedSchedulesSurviveResortingAnAccountSwitchAndReopening)
{
    const auto& schedules = checking->schedules();
    // These are Power, Salary and Internet, in the order SetUp added them.
    model.selectSchedules({ schedules.at(0), schedules.at(2), schedules.at(4) });
    const QStringList chosen { "Internet", "Power", "Salary" };
    EXPECT_EQ(selectedDescriptions(model), chosen);

    // The selection follows the schedules and not the row numbers: Power, Internet and Salary move
    // from rows 2, 3 and 4 to rows 3, 4 and 0 when the list sorts by descending amount.
    view.horizontalHeader()->sectionClicked(LGRScheduleTableModel::AmountColumn);
    EXPECT_EQ(selectedDescriptions(model), chosen);

    // The register stores the selection with the view state; then another account is shown and this one again.
    preferences->setSelectedIdeesForTableIdentifier(model.selectedSchedulesIdees(), "schedule");
    // The rows are emptied before the preferences are exchanged, so schedules of one account are
    // not shown with the view state of another. The savings list gets new preferences with no
    // stored selection.
    model.setSchedules({});
    model.setAccountPreferences(nullptr);
    model.setAccountPreferences(std::make_shared<LGRAccountPreferences>());
    model.setSchedules(savings->schedules());
    EXPECT_TRUE(model.selectedSchedules().isEmpty());
    model.setSchedules({});
    model.setAccountPreferences(preferences);
    model.setSchedules(checking->schedules());
    EXPECT_EQ(selectedDescriptions(model), chosen);

    // Reopened: the view state read back from its stored form, the schedules made anew with the same identities.
    const auto stored = LWPropertyList::toXMLData(preferences->asDictionary());
    ASSERT_TRUE(stored);
    const auto readBack = LWPropertyList::dictionaryFromData(*stored);
    ASSERT_TRUE(readBack);
    // Copies are different objects, so the selection can be found again through the stored
    // identities but not by comparing pointers.
    QList<std::shared_ptr<LGRAccountSchedule>> reloaded;
    for (const auto& schedule : checking->schedules())
        reloaded.append(schedule->scheduleCopy());
    LGRScheduleTableModel reopened;
    QTableView reopenedView;
    open(reopened, reopenedView, LGRAccountPreferences::accountPreferencesWithDictionary(*readBack), reloaded);
    EXPECT_EQ(selectedDescriptions(reopened), chosen);
    // The sort state must survive as well: new preferences would list by ascending date, while
    // this list was left at descending amount.
    EXPECT_EQ(descriptions(reopened), descriptions(model));

    // One of them gone: the first row alone, not a partial selection.
    reloaded.removeIf([](const auto& schedule) { return schedule->description() == QStringLiteral("Power"); });
    // Two of the three stored identities still exist, yet neither match is kept as such. Row 0 is
    // Salary, itself one of the chosen, so it is the size of 1 that tells this fallback from a
    // partial selection.
    reopened.setSchedules(reloaded);
    ASSERT_EQ(reopened.selectedSchedules().size(), 1);
    EXPECT_EQ(reopened.selectedSchedules().first(), reopened.rowToSchedule(0));
}

TEST_F(ScheduleTableTest, TheListTakesTheGridAndRowColoursOfThePreferencesAndFollowsTheirChanges)
{
    // These preferences are shared by the whole process, so the old colours are kept for putting
    // back at the end.
    LGRPreferences* shared = LGRPreferences::sharedPreferences();
    const LGRRGBAColor oldGrid = shared->entryListsGridColor();
    const QByteArray oldRows = shared->alternatingRowColors();
    // Builds the stored form of the row colours: one colour string per line, the even rows' colour
    // first.
    const auto rowsOf = [](const LGRRGBAColor& even, const LGRRGBAColor& odd) {
        return (even.asCalibratedRGBString() + QLatin1Char('\n') + odd.asCalibratedRGBString()).toUtf8();
    };
    shared->setEntryListsGridColor({ 1.0, 0.0, 0.0, 1.0 });
    shared->setAlternatingRowColors(rowsOf({ 1.0, 1.0, 1.0, 1.0 }, { 0.0, 0.0, 1.0, 1.0 }));

    LGRScheduleTableModel listed;
    LGRScheduleTableView table;
    table.resize(600, 300);
    table.setScheduleModel(&listed);
    open(listed, table, std::make_shared<LGRAccountPreferences>(), checking->schedules());
    table.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&table));

    // Samples the bottom pixel line of the first row, where the table view draws its horizontal
    // grid line, halfway across the first column. grab() renders the viewport anew, so the second
    // call needs no wait for a repaint.
    const auto gridPixel = [&] {
        const QImage shot = table.viewport()->grab().toImage();
        const int y = table.rowViewportPosition(0) + table.rowHeight(0) - 1;
        return shot.pixelColor(table.columnViewportPosition(0) + table.columnWidth(0) / 2, y);
    };
    EXPECT_TRUE(table.usesAlternatingRowBackgroundColors());
    EXPECT_EQ(table.alternatingRowBackgroundColors(), std::make_pair(QColor(Qt::white), QColor(Qt::blue)));
    EXPECT_EQ(gridPixel(), QColor(Qt::red));

    // Changed in the preferences sheet: the open list redraws in the new colours; fewer than two row colours mean
    // plain rows.
    shared->setEntryListsGridColor({ 0.0, 0.5, 0.0, 1.0 });
    // A single line holds one colour, too few to alternate. The notification is posted after both
    // setters, so a list that reads the preferences on hearing it finds both new values.
    shared->setAlternatingRowColors(QByteArray("1,1,1,1"));
    LWNotificationCenter::defaultCenter().postNotificationName(QStringLiteral("LGRPreferencesDidChangeNotification"),
        nullptr);
    EXPECT_FALSE(table.usesAlternatingRowBackgroundColors());
    // A green of 0.5 becomes 127.5 on the 0 to 255 scale and is rounded to 128.
    EXPECT_EQ(gridPixel(), QColor(0, 128, 0));

    shared->setEntryListsGridColor(oldGrid);
    shared->setAlternatingRowColors(oldRows);
}

// The amount column makes room for the largest figure it shows, and at least for "-$ 1,234,567.89".
TEST_F(ScheduleTableTest, TheAmountColumnShowsItsLargestFigureWhole)
{
    // This figure has more digits than the sample text that sets the minimum, so a column sized
    // for the minimum alone would cut it off.
    addMonthlySchedule(*document, *checking, 20240415, -12345678.9, QStringLiteral("Mortgage"));
    model.setSchedules(checking->schedules());
    view.resize(500, 300);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    const int column = LGRScheduleTableModel::columnOfIdentifier(QStringLiteral("amount"));
    QFontMetrics metrics(view.font());
    int widest = metrics.horizontalAdvance(QStringLiteral("-$ 1,234,567.89"));
    for (int row = 0; row < model.rowCount(); ++row)
        widest = std::max(widest, metrics.horizontalAdvance(model.index(row, column).data().toString()));
    // The column may be resized from the event loop after the rows change, hence the wait of up to
    // a second. The 8 pixels leave room around the text.
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.columnWidth(column) >= widest + 8; }, 1000))
        << view.columnWidth(column) << " for " << widest;
}
