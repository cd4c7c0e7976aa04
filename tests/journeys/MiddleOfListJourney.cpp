// An entry chosen out of sight comes to the middle of the register's list, whichever road chose it: Select Today's
// Entry, a new entry, a search that keeps it, and the selection the document comes back with when started again.

#include "journeys/JourneySteps.h"
#include "journeys/Walks.h"

#include "register/LGRAccountEntryOutlineView.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDate>
#include <QItemSelectionModel>
#include <QScrollBar>
#include <QThread>
#include <gtest/gtest.h>

using namespace journey;

namespace {

// Ten months of a household's current account as the bank exports it: three hundred entries, one a day around today,
// with the water bill paid today and supermarket shopping the other days.
QByteArray yearOfEntries()
{
    const QDate today = QDate::currentDate();
    QByteArray qif("!Type:Bank\n");
    for (int day = -150; day < 150; ++day) {
        const QDate date = today.addDays(day);
        const char* payee = day == 0 ? "Severn Trent Water" : (day % 3 == 0 ? "Tesco Superstore" : "Sainsbury's");
        const QByteArray amount = day % 10 == 0 ? QByteArray("2450.00") : QByteArray::number(-(12.5 + day % 7), 'f', 2);
        qif += "D" + date.toString("MM/dd/yyyy").toLatin1() + "\nP" + payee + "\nT" + amount + "\n^\n";
    }
    return qif;
}

struct Place {
    bool shown = false;       // a row is selected and the list is on screen
    double middle = -1;       // the selected row's middle, as a share of the list's visible height (0 top, 1 bottom)
    QString text;             // what the selected row shows
};

// Where the first selected row of the register's list sits in what the list shows.
Place placeOfSelection(Journey& j)
{
    return j.gui([] {
        Place place;
        for (QWidget* window : QApplication::topLevelWidgets())
            for (auto* list : window->findChildren<LGRAccountEntryOutlineView*>()) {
                if (!list->isVisible() || !list->selectionModel())
                    continue;
                QModelIndexList rows = list->selectionModel()->selectedRows();
                if (rows.isEmpty())
                    return place;
                std::sort(rows.begin(), rows.end(),
                    [list](const QModelIndex& a, const QModelIndex& b) {
                        return list->visualRect(a).top() < list->visualRect(b).top();
                    });
                const QRect rect = list->visualRect(rows.first());
                place.shown = true;
                place.middle = (rect.top() + rect.height() / 2.0) / list->viewport()->height();
                for (int column = 0; column < list->model()->columnCount(rows.first().parent()); ++column)
                    place.text += rows.first().siblingAtColumn(column).data().toString() + " ";
                return place;
            }
        return place;
    });
}

// The list scrolled to its top by Home, so that the entries around today are out of sight.
void toTop(Journey& j)
{
    j.click("Sainsbury's");
    j.press(Qt::Key_Home);
    walks::settle(j);
    const Place top = placeOfSelection(j);
    ASSERT_TRUE(top.shown);
    ASSERT_LT(top.middle, 0.2) << "Home left the first entry at " << top.middle;
}

void expectMiddle(Journey& j, const QString& road, const QString& rowText)
{
    // A smooth scroll runs for a moment; give the row time to settle.
    walks::settle(j);
    Place place;
    for (int look = 0; look < 20; ++look) {
        place = placeOfSelection(j);
        if (place.shown && place.middle > 0.3 && place.middle < 0.7)
            break;
        QThread::msleep(50);
    }
    place = placeOfSelection(j);
    EXPECT_TRUE(place.shown) << road.toStdString();
    EXPECT_GT(place.middle, 0.3) << road.toStdString() << ": " << place.text.toStdString();
    EXPECT_LT(place.middle, 0.7) << road.toStdString() << ": " << place.text.toStdString();
    EXPECT_TRUE(place.text.contains(rowText)) << road.toStdString() << ": " << place.text.toStdString();
}

} // namespace

TEST(MiddleOfListJourney, AnEntryChosenOutOfSightComesToTheMiddle)
{
    Journey j;
    const QString file = writeDownload(j, "current-account.qif", yearOfEntries());
    j.session([&] {
        j.close("What's New in Ledgerwick 2");
        makeDocumentFromQIF(j, file, "current-account");

        toTop(j);
        j.menu({ "Entry", "Select Today's Entry" });
        expectMiddle(j, "Select Today's Entry", "Severn Trent Water");

        toTop(j);
        enterEntry(j, "New Debit...", { { "Amount:", "64.20" }, { "To:", "British Gas" } });
        expectMiddle(j, "a new entry", "British Gas");

        // A search that keeps the chosen entry among a hundred others shows it in the middle of what it leaves,
        // and so does clearing the search.
        toTop(j);
        j.menu({ "Entry", "Select Today's Entry" });
        expectMiddle(j, "Select Today's Entry", "Severn Trent Water");
        j.shortcut(QKeySequence::Find);
        j.type("er");
        j.waitUntil([&] { return !j.showsText("Sainsbury's"); }, "the search narrowing the list");
        expectMiddle(j, "a search", "Severn Trent Water");
        j.shortcut(QKeySequence::SelectAll);
        j.press(Qt::Key_Backspace);
        j.waitUntil([&] { return j.showsText("Sainsbury's"); }, "the whole list back");
        expectMiddle(j, "the search cleared", "Severn Trent Water");
    });
    // Started again, the document comes back with today's entry chosen, in the middle of the list.
    j.session([&] {
        j.waitUntil([&] { return placeOfSelection(j).shown; }, "the register's list with a chosen row");
        expectMiddle(j, "the selection kept from the last time", "Severn Trent Water");
    });
}
