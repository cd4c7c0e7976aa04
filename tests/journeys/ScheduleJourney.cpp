// A monthly schedule as a person keeps it: made through its sheet with a start two months back, its due occurrences
// shown in the Scheduled Entries sheet, "Remind me again: Never" chosen there and kept while the person moves between
// accounts and after a restart, then one occurrence skipped and the others committed. The schedules tab's columns and
// selection come back after the restart as the person left them.

#include "journeys/JourneySteps.h"

#include "foundation/QKUIIDAdditions.h"
#include "interface/views/LGRColumnWidths.h"
#include "platform/LWKeyedArchiver.h"
#include "register/schedules/LGRScheduleTableModel.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDate>
#include <QHeaderView>
#include <QLocale>
#include <QMenu>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

using namespace journey;

namespace {

// A day as the sheets and lists show it in the C locale ("15 Oct 2026").
QString shown(const QDate& day) { return QLocale::c().toString(day, QStringLiteral("d MMM yyyy")); }

qint64 dateNumber(const QDate& day) { return day.year() * 10000 + day.month() * 100 + day.day(); }

// The schedules tab's table on screen.
QTableView* scheduleTable()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        for (auto* table : window->findChildren<QTableView*>(QStringLiteral("schedule_Table")))
            if (table->isVisible())
                return table;
    return nullptr;
}

// What the schedules table shows: the width the person gave its To/From column (-1 for none) and the parties of the
// selected rows.
struct ScheduleTableLook {
    int toFromWidth = -1;
    QStringList selected;
};

ScheduleTableLook lookAtScheduleTable(Journey& j)
{
    return j.gui([] {
        ScheduleTableLook look;
        if (QTableView* table = scheduleTable()) {
            look.toFromWidth
                = LGRColumnWidths::personWidth(table->horizontalHeader(), LGRScheduleTableModel::ToFromColumn);
            for (const QModelIndex& row : table->selectionModel()->selectedRows(LGRScheduleTableModel::ToFromColumn))
                look.selected << row.data().toString();
        }
        return look;
    });
}

// The account's stored view of its schedules table.
QVariantMap storedScheduleTable(const Database& db, const QString& account)
{
    const QVariant blob = db.value("SELECT p.preferences FROM accountpreferences p JOIN accounts a "
                                   "ON a.creator = p.accountCreator AND a.number = p.accountNumber WHERE a.name = ?",
        { account });
    const std::optional<QVariant> root = LWKeyedArchiver::unarchiveObjectWithData(blob.toByteArray());
    for (const QVariant& table : root ? root->toMap().value("tables").toList() : QVariantList())
        if (table.toMap().value("identifier").toString() == "schedule")
            return table.toMap();
    return {};
}

QVariantMap columnOf(const QVariantMap& table, const QString& identifier)
{
    for (const QVariant& column : table.value("columns").toList())
        if (column.toMap().value("identifier").toString() == identifier)
            return column.toMap();
    return {};
}

} // namespace

TEST(ScheduleJourney, MonthlyScheduleRemindNeverKeptThenOneSkippedAndTheOthersCommitted)
{
    Launch launch;
    launch.environment = { { "LC_ALL", "C" }, { "LANG", "C" } };
    // The first occurrence two months back, so that three are due today; a start on a day every month has.
    const QDate today = QDate::currentDate();
    const QDate first = QDate(today.year(), today.month(), std::min(today.day(), 28)).addMonths(-2);
    const QDate second = first.addMonths(1);
    const QDate third = first.addMonths(2);

    Journey j;
    j.session([&] {
        makeDocument(j, "Bills", "Checking", "1000.00");
        addAccount(j, "Savings");
        showAccount(j, "Bills", "Checking");

        j.menu({ "Schedule", "New Scheduled Debit..." });
        j.waitForWindow("Scheduled Debit");
        // The sheet opens with the start date ready for typing.
        j.type(shown(first));
        j.field("Amount:");
        j.type("42.00");
        j.field("To:");
        j.type("Landlord");
        j.click("Schedule");
        j.choose("Repeat:", "Monthly");
        j.button("OK");
        j.waitForWindowToClose("Scheduled Debit");

        // The reminder lists the three due occurrences; the person asks never to be reminded again and leaves it.
        j.menu({ "Schedule", "Scheduled Entries..." });
        j.waitForWindow("Scheduled Entries");
        for (const QDate& day : { first, second, third })
            EXPECT_TRUE(j.showsText(shown(day))) << shown(day).toStdString() << " in "
                                                 << j.visibleTexts().join(" | ").toStdString();
        j.choose("Remind me again:", "Never");
        j.button("Later");
        j.waitForWindowToClose("Scheduled Entries");

        // Moving between the accounts and making a folder store each account's view, never over the choice.
        for (const bool folder : { true, false }) {
            showAccount(j, "Bills", "Savings");
            // Once Checking has its folder it comes back narrowed to it, and the title names the folder.
            j.menu({ "Account", "Show", "Checking" });
            j.waitForWindow(folder ? "Bills:  Checking" : "Bills:  Checking:  Folder");
            if (folder)
                makeFolder(j);
        }

        // A second schedule, next year's: the schedules tab lists it after the rent. The person selects it and widens
        // its To/From column by the divider.
        j.menu({ "Schedule", "New Scheduled Debit..." });
        j.waitForWindow("Scheduled Debit");
        j.type(shown(today.addYears(1)));
        j.field("Amount:");
        j.type("30.00");
        j.field("To:");
        j.type("Insurer");
        j.button("OK");
        j.waitForWindowToClose("Scheduled Debit");
        j.menu({ "View", "Schedules" });
        j.click("Insurer");
        j.gui([] {
            QTableView* table = scheduleTable();
            if (!table)
                return;
            QHeaderView* header = table->horizontalHeader();
            const int column = LGRScheduleTableModel::ToFromColumn;
            const QPoint divider(
                header->sectionViewportPosition(column) + header->sectionSize(column) - 1, header->height() / 2);
            QTest::mousePress(header->viewport(), Qt::LeftButton, Qt::NoModifier, divider);
            QTest::mouseMove(header->viewport(), divider + QPoint(60, 0));
            QTest::mouseRelease(header->viewport(), Qt::LeftButton, Qt::NoModifier, divider + QPoint(60, 0));
        });
        const ScheduleTableLook widened = lookAtScheduleTable(j);
        EXPECT_GT(widened.toFromWidth, 0) << "the person's width is the To/From column's";
        EXPECT_EQ(widened.selected, QStringList({ "Insurer" }));
    }, launch);
    {
        const Database db = j.db();
        const auto schedule
            = db.query("SELECT amount, toFrom, date, repeatIntervalType FROM schedules WHERE toFrom = 'Landlord'");
        ASSERT_EQ(schedule.size(), 1);
        EXPECT_DOUBLE_EQ(schedule[0][0].toDouble(), -42.00);
        EXPECT_EQ(schedule[0][1].toString(), "Landlord");
        EXPECT_EQ(schedule[0][2].toLongLong(), dateNumber(first));
        EXPECT_EQ(db.value("SELECT COUNT(*) FROM entries").toInt(), 0) << "nothing is committed by Later";

        // The schedules table as the person left it: its columns with the width given, the row and schedule selected.
        const QVariantMap table = storedScheduleTable(db, "Checking");
        const QVariantMap toFrom = columnOf(table, "toFrom");
        EXPECT_GT(toFrom.value("width").toDouble(), 0) << "the width the person gave";
        EXPECT_TRUE(toFrom.value("show").toBool());
        EXPECT_EQ(table.value("selectedRow").toInt(), 1);
        const QVariantList selected = table.value("selectedIdees").toList();
        const auto insurer = db.query("SELECT creator, number FROM schedules WHERE toFrom = 'Insurer'");
        ASSERT_EQ(selected.size(), 1);
        ASSERT_EQ(insurer.size(), 1);
        const std::optional<UIID> idee = QKNSDataAdditions::asUIID(selected[0].toByteArray());
        ASSERT_TRUE(idee);
        EXPECT_EQ(idee->creator, insurer[0][0].toInt());
        EXPECT_EQ(idee->number, insurer[0][1].toInt());
    }

    j.session([&] {
        j.waitForWindow("Bills:  Checking");
        // The schedules tab comes back as it was left.
        j.menu({ "View", "Schedules" });
        const ScheduleTableLook restored = lookAtScheduleTable(j);
        const QVariantMap toFrom = columnOf(storedScheduleTable(j.db(), "Checking"), "toFrom");
        EXPECT_EQ(restored.toFromWidth, int(toFrom.value("width").toDouble()));
        EXPECT_EQ(restored.selected, QStringList({ "Insurer" }));
        // Back to the entries: the schedules tab's own button is named as the sheet below is.
        j.menu({ "View", "Entries" });
        j.menu({ "Schedule", "Scheduled Entries..." });
        j.waitForWindow("Scheduled Entries");
        EXPECT_TRUE(j.showsText("Never")) << "Remind me again: " << j.visibleTexts().join(" | ").toStdString();
        // The second occurrence is skipped (asked first), the others committed.
        j.click(shown(second));
        j.button("Skip");
        j.waitForWindow("Are you sure you want to skip this Scheduled Entry?");
        j.button("OK");
        j.waitForWindowToClose("Are you sure you want to skip this Scheduled Entry?");
        EXPECT_FALSE(j.showsText(shown(second)));
        j.button("OK");
        j.waitForWindowToClose("Scheduled Entries");

        // Nothing of the three is offered again.
        j.menu({ "Schedule", "Scheduled Entries..." });
        j.waitForWindow("Scheduled Entries");
        for (const QDate& day : { first, second, third })
            EXPECT_FALSE(j.showsText(shown(day))) << shown(day).toStdString();
        EXPECT_TRUE(j.showsText("Never"));
        j.button("Later");
        j.waitForWindowToClose("Scheduled Entries");
    }, launch);

    const Database db = j.db();
    const auto entries = db.query("SELECT date, amount, toFrom, entryFlags FROM entries ORDER BY date");
    ASSERT_EQ(entries.size(), 2);
    for (const auto& [row, day] : { std::pair { entries[0], first }, std::pair { entries[1], third } }) {
        EXPECT_EQ(row[0].toLongLong(), dateNumber(day));
        EXPECT_DOUBLE_EQ(row[1].toDouble(), -42.00);
        EXPECT_EQ(row[2].toString(), "Landlord");
        EXPECT_TRUE(row[3].toLongLong() & 0x20) << "marked as made by a schedule";
    }
    // Every committed and the skipped date are recorded on the schedule; the skipped one names no entry.
    EXPECT_EQ(db.column("SELECT committedDate FROM schedulecommittedentries ORDER BY committedDate"),
        QVariantList({ dateNumber(first), dateNumber(second), dateNumber(third) }));
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM schedulecommittedentries c JOIN entries e ON e.creator = c.entryCreator "
                       "AND e.number = c.entryNumber")
                  .toInt(),
        2);
    EXPECT_DOUBLE_EQ(db.value("SELECT balance FROM accounts WHERE name = 'Checking'").toDouble(), 916.00);
}

// The schedules table answers the Edit menu as the register's list does: with a schedule chosen, Copy, Paste and
// Select All are there; Paste puts a copy into the account. Its context menu offers Copy and Paste above the Schedule
// menu's commands.
TEST(ScheduleJourney, EditMenuAndContextMenuCopyAndPasteSchedules)
{
    Launch launch;
    launch.environment = { { "LC_ALL", "C" }, { "LANG", "C" } };
    const QDate next = QDate::currentDate().addMonths(1);
    Journey j;
    j.session([&] {
        makeDocument(j, "Household", "Nationwide FlexAccount", "124500.00");
        j.menu({ "Schedule", "New Scheduled Debit..." });
        j.waitForWindow("Scheduled Debit");
        j.type(shown(next));
        j.field("Amount:");
        j.type("1850.00");
        j.field("To:");
        j.type("Halifax Mortgage");
        j.button("OK");
        j.waitForWindowToClose("Scheduled Debit");
        j.menu({ "View", "Schedules" });
        j.click("Halifax Mortgage");
        for (const char* item : { "Copy", "Select All" })
            EXPECT_TRUE(j.menuItemEnabled({ "Edit", item })) << item;
        EXPECT_FALSE(j.menuItemEnabled({ "Edit", "Paste" })) << "nothing copied yet";
        j.menu({ "Edit", "Copy" });
        ASSERT_TRUE(j.menuItemEnabled({ "Edit", "Paste" }));
        j.menu({ "Edit", "Paste" });
        j.waitUntil([] { return scheduleTable() && scheduleTable()->model()->rowCount() == 2; }, "the pasted schedule");
        j.menu({ "Edit", "Select All" });
        EXPECT_EQ(lookAtScheduleTable(j).selected.size(), 2);

        // The context menu of a chosen row: its Paste adds a third.
        j.click("Halifax Mortgage");
        j.gui([] {
            QTableView* table = scheduleTable();
            const QPoint at = table->visualRect(table->currentIndex()).center();
            QContextMenuEvent event(QContextMenuEvent::Mouse, at, table->viewport()->mapToGlobal(at));
            QApplication::sendEvent(table->viewport(), &event);
        });
        const auto items = j.gui([] {
            QList<QPair<QString, bool>> shownItems;
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget()))
                for (QAction* action : menu->actions())
                    if (!action->isSeparator())
                        shownItems.append({ action->text(), action->isEnabled() });
            return shownItems;
        });
        ASSERT_GE(items.size(), 3) << "the context menu is open";
        EXPECT_EQ(items[0], (QPair<QString, bool> { "Copy", true }));
        EXPECT_EQ(items[1], (QPair<QString, bool> { "Paste", true }));
        EXPECT_TRUE(items.contains(QPair<QString, bool> { "Change Schedule...", true }));
        const auto menu = j.gui([] { return QPointer<QWidget>(QApplication::activePopupWidget()); });
        const QPoint paste = j.gui([] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            return menu ? menu->actionGeometry(menu->actions().at(1)).center() : QPoint();
        });
        j.clickControl(menu, "Paste", paste);
        j.waitUntil([] { return scheduleTable() && scheduleTable()->model()->rowCount() == 3; }, "the second paste");
    }, launch);
    EXPECT_EQ(j.db().column("SELECT date FROM schedules WHERE toFrom = 'Halifax Mortgage'"),
        QVariantList({ dateNumber(next), dateNumber(next), dateNumber(next) }));
}
