// The Account Summary view's divider, dragged far either way by the mouse, keeps the summaries list and its balances
// between 165 and 320 points wide, in an account's register and in the all-accounts register alike; the width the
// person left the account's list at is the width both lists open with after Quit.

#include "journeys/JourneySteps.h"
#include "journeys/Walks.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLabel>
#include <QSplitter>
#include <QSplitterHandle>
#include <gtest/gtest.h>

using namespace journey;

namespace {

// The divider of the summary view on screen: the splitter whose first pane holds the "Account Summaries" list.
QSplitter* summarySplitter()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        for (auto* splitter : window->findChildren<QSplitter*>()) {
            if (!splitter->isVisible() || splitter->count() < 2)
                continue;
            for (auto* list : splitter->widget(0)->findChildren<QAbstractItemView*>())
                if (list->model() && list->model()->headerData(0, Qt::Horizontal).toString() == "Account Summaries")
                    return splitter;
        }
    return nullptr;
}

int listWidth(Journey& j)
{
    return j.gui([] {
        QSplitter* splitter = summarySplitter();
        return splitter ? splitter->widget(0)->width() : -1;
    });
}

// Which summary view is on screen: the account's ("accountSummary_Tab") or the all-accounts register's.
QString summaryViewShown(Journey& j)
{
    return j.gui([] {
        QSplitter* splitter = summarySplitter();
        return splitter && splitter->parentWidget() ? splitter->parentWidget()->objectName() : QString();
    });
}

// The balances beside the list that show less than their whole text.
QStringList cutBalances(Journey& j)
{
    return j.gui([] {
        QStringList cut;
        QSplitter* splitter = summarySplitter();
        if (!splitter)
            return QStringList { "no summary view" };
        for (auto* label : splitter->widget(0)->findChildren<QLabel*>())
            if (!label->isVisible() || label->width() < label->sizeHint().width())
                cut << QStringLiteral("%1 (%2 of %3)").arg(label->text()).arg(label->width()).arg(label->sizeHint().width());
        return cut;
    });
}

// The divider dragged by the mouse by dx points.
void dragDivider(Journey& j, int dx)
{
    const auto [handle, middle] = j.gui([] {
        QSplitter* splitter = summarySplitter();
        QSplitterHandle* handle = splitter ? splitter->handle(1) : nullptr;
        return std::pair { QPointer<QWidget>(handle), handle ? handle->rect().center() : QPoint() };
    });
    ASSERT_TRUE(handle) << "no summary divider on screen";
    j.dragControl(handle, "the summary divider", middle, middle + QPoint(dx, 0));
    walks::settle(j);
}

void expectDividerStops(Journey& j, const QString& where)
{
    j.waitUntil([&] { return listWidth(j) > 0; }, where + ": the summary view");
    dragDivider(j, -600);
    // The stop is 165 points, or the least width that shows every balance whole where they need more.
    const int least = listWidth(j);
    EXPECT_GE(least, 165) << where.toStdString() << ": dragged far left";
    EXPECT_LT(least, 320) << where.toStdString() << ": dragged far left";
    EXPECT_TRUE(cutBalances(j).isEmpty()) << where.toStdString() << ": " << cutBalances(j).join(", ").toStdString();
    dragDivider(j, 900);
    EXPECT_EQ(listWidth(j), 320) << where.toStdString() << ": dragged far right";
    dragDivider(j, -40);
    EXPECT_EQ(listWidth(j), 280) << where.toStdString() << ": dragged between the stops";
    // A wider window widens the report alone.
    j.gui([] { summarySplitter()->window()->resize(summarySplitter()->window()->size() + QSize(200, 0)); });
    walks::settle(j);
    EXPECT_EQ(listWidth(j), 280) << where.toStdString() << ": the window widened";
}

} // namespace

TEST(SummaryDividerJourney, TheSummariesListKeepsItsWidthBetweenTheStops)
{
    Journey j;
    j.session([&] {
        makeDocument(j, "Household", "Bank of Ireland Current Account", "126733.47");
        j.menu({ "View", "Account Summary" });
        expectDividerStops(j, "the account's summary");
        // The all-accounts register's own summary, by its Summary button (View > Account Summary is the account's).
        j.menu({ "Account", "All Accounts" });
        j.click("Summary");
        j.waitUntil([&] { return summaryViewShown(j) == "allaccountssummary"; }, "the all-accounts summary");
        expectDividerStops(j, "the all-accounts summary");
        // Back in the account, its list given a width of its own, then Quit.
        j.menu({ "Account", "Show", "Bank of Ireland Current Account" });
        j.menu({ "View", "Account Summary" });
        j.waitUntil([&] { return summaryViewShown(j) == "accountSummary_Tab"; }, "the account's summary");
        dragDivider(j, -50);
        EXPECT_EQ(listWidth(j), 230);
    });
    // Started again: both lists open as wide as the person left the account's.
    j.session([&] {
        j.waitForWindow("Household");
        j.menu({ "View", "Account Summary" });
        j.waitUntil([&] { return summaryViewShown(j) == "accountSummary_Tab"; }, "the account's summary");
        EXPECT_EQ(listWidth(j), 230) << "the account's summary after a relaunch";
        j.menu({ "Account", "All Accounts" });
        j.click("Summary");
        j.waitUntil([&] { return summaryViewShown(j) == "allaccountssummary"; }, "the all-accounts summary");
        EXPECT_EQ(listWidth(j), 230) << "the all-accounts summary after a relaunch";
    });
}
