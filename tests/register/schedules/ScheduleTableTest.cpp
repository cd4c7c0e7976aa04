#include "ScheduleFixture.h"

#include "app/prefs/LGRAccountPreferences.h"
#include "platform/LWPropertyList.h"
#include "register/schedules/LGRScheduleTableModel.h"

#include <QHeaderView>
#include <QTableView>
#include <QTest>

namespace {

class ScheduleTableTest : public scheduletest::ScheduleDocumentTest {
protected:
    void SetUp() override
    {
        ScheduleDocumentTest::SetUp();
        const std::tuple<int32_t, double, const char*> rows[]
            = { { 20240401, -40.0, "Power" }, { 20240325, -900.0, "Rent" }, { 20240501, 2500.0, "Salary" },
                  { 20240322, -15.5, "Cloud" }, { 20240410, -60.0, "Internet" } };
        for (const auto& [date, amount, description] : rows)
            addMonthlySchedule(*document, *checking, date, amount, QString::fromLatin1(description));
        // Ran out: a single occurrence already committed.
        auto once = addMonthlySchedule(*document, *checking, 20240301, -5.0, QStringLiteral("Fee"));
        once->setRepeatIntervalType(LGRRepeatInterval::Once);
        once->commitEntry(once->entryForDate(20240301).get());
        preferences = std::make_shared<LGRAccountPreferences>();
        open(model, view, preferences, checking->schedules());
    }

    void open(LGRScheduleTableModel& into, QTableView& table, std::shared_ptr<LGRAccountPreferences> state,
        const QList<std::shared_ptr<LGRAccountSchedule>>& schedules)
    {
        into.setDocument(document.get());
        into.setTableView(&table);
        into.setAccountPreferences(std::move(state));
        into.setSchedules(schedules);
    }

    QStringList descriptions(const LGRScheduleTableModel& from) const
    {
        QStringList texts;
        for (int row = 0; row < from.rowCount(); ++row)
            texts.append(from.data(from.index(row, LGRScheduleTableModel::DescriptionColumn)).toString());
        return texts;
    }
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
    EXPECT_EQ(preferences->selectedColumnIdentifierForTableIdentifier("schedule"), QStringLiteral("date"));
    EXPECT_EQ(descriptions(model), (QStringList { "Cloud", "Rent", "Power", "Internet", "Salary", "Fee" }));
    EXPECT_EQ(model.data(model.index(5, LGRScheduleTableModel::DateColumn)).toString(), QStringLiteral("Complete"));

    struct Click {
        int column;
        QStringList order;
        bool descending;
    };
    const Click clicks[] = {
        { LGRScheduleTableModel::DescriptionColumn, { "Salary", "Rent", "Power", "Internet", "Fee", "Cloud" }, true },
        { LGRScheduleTableModel::DescriptionColumn, { "Cloud", "Fee", "Internet", "Power", "Rent", "Salary" }, false },
        // Another column flips the direction too.
        { LGRScheduleTableModel::AmountColumn, { "Salary", "Fee", "Cloud", "Power", "Internet", "Rent" }, true },
        { LGRScheduleTableModel::DateColumn, { "Cloud", "Rent", "Power", "Internet", "Salary", "Fee" }, false },
    };
    for (const Click& click : clicks) {
        SCOPED_TRACE(click.column);
        view.horizontalHeader()->sectionClicked(click.column);
        EXPECT_EQ(descriptions(model), click.order);
        EXPECT_EQ(preferences->sortDescendingForTableIdentifier("schedule"), click.descending);
        EXPECT_EQ(preferences->selectedColumnIdentifierForTableIdentifier("schedule"),
            LGRScheduleTableModel::identifierOfColumn(click.column));
    }
    document->setAuthenticated(false);
    EXPECT_EQ(model.rowCount(), 0) << "a locked document shows no rows";
    document->setAuthenticated(true);
}

TEST_F(ScheduleTableTest, SelectedSchedulesSurviveResortingAnAccountSwitchAndReopening)
{
    const auto& schedules = checking->schedules();
    model.selectSchedules({ schedules.at(0), schedules.at(2), schedules.at(4) });
    const QStringList chosen { "Internet", "Power", "Salary" };
    EXPECT_EQ(selectedDescriptions(model), chosen);

    view.horizontalHeader()->sectionClicked(LGRScheduleTableModel::AmountColumn);
    EXPECT_EQ(selectedDescriptions(model), chosen);

    // The register stores the selection with the view state; then another account is shown and this one again.
    preferences->setSelectedIdeesForTableIdentifier(model.selectedSchedulesIdees(), "schedule");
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
    QList<std::shared_ptr<LGRAccountSchedule>> reloaded;
    for (const auto& schedule : checking->schedules())
        reloaded.append(schedule->scheduleCopy());
    LGRScheduleTableModel reopened;
    QTableView reopenedView;
    open(reopened, reopenedView, LGRAccountPreferences::accountPreferencesWithDictionary(*readBack), reloaded);
    EXPECT_EQ(selectedDescriptions(reopened), chosen);
    EXPECT_EQ(descriptions(reopened), descriptions(model));

    // One of them gone: the first row alone, not a partial selection.
    reloaded.removeIf([](const auto& schedule) { return schedule->description() == QStringLiteral("Power"); });
    reopened.setSchedules(reloaded);
    ASSERT_EQ(reopened.selectedSchedules().size(), 1);
    EXPECT_EQ(reopened.selectedSchedules().first(), reopened.rowToSchedule(0));
}
