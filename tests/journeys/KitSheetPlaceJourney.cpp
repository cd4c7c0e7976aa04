// The kit's own sheets on a laptop's screen under a window manager: the Scheduled Entries sheet shows its buttons'
// pictures and its long names on one line each.

#include "journeys/JourneySteps.h"

#include "interface/views/VELMSheetService.h"
#include "interface/views/VELMTableView.h"
#include "register/schedules/LGRScheduleReminderSheet.h"

#include <QAbstractButton>
#include <QApplication>
#include <QScreen>
#include <QThread>
#include <gtest/gtest.h>

using namespace journey;

namespace {

// Waits until the kit's sheet with this title is up and still.
void waitForKitSheet(Journey& j, const QString& title)
{
    j.waitForWindow(title);
    j.waitUntil(
        [title] {
            for (QWidget* sheet : VELMSheetService::sheets())
                if (sheet->isVisible() && sheet->windowTitle() == title)
                    return !VELMSheetService::isAnimating();
            return false;
        },
        QStringLiteral("the %1 sheet shown as the kit's sheet").arg(title));
}

void makeHouseholdWithCustomSheets(Journey& j)
{
    makeDocument(j, "Household", "Nationwide Building Society FlexDirect", "152340.17");
    j.menu({ "Schedule", "New Scheduled Debit..." });
    j.waitForWindow("Scheduled Debit");
    j.field("Amount:");
    j.type("1187.45");
    j.field("To:");
    j.type("Halifax Mortgage Repayment for the House in Gateshead");
    j.field("Description:");
    j.type("Monthly repayment on the twenty-five year fixed rate mortgage");
    j.button("OK");
    waitForSheetToClose(j, "Scheduled Debit");
    j.menuByKeys({ "Help", "Use Custom Sheets" }, Qt::AltModifier);
    j.waitUntil([] { return VELMSheetService::useCustomSheets(); }, "custom sheets on");
}

} // namespace

// The Scheduled Entries sheet gives Commit, Commit All and Skip their pictures, and a name longer than its column ends
// with "…" on the row's one line.
TEST(KitSheetPlaceJourney, TheScheduledEntriesSheetShowsItsButtonsPicturesAndLongNamesOnOneLine)
{
    Journey j;
    j.session([&] {
        makeHouseholdWithCustomSheets(j);
        j.menu({ "Schedule", "Scheduled Entries..." });
        waitForKitSheet(j, "Scheduled Entries");
        const auto [pictures, wraps, cut] = j.gui([] {
            QStringList pictures;
            bool wraps = true;
            bool cut = false;
            for (QWidget* window : QApplication::topLevelWidgets()) {
                auto* sheet = qobject_cast<LGRScheduleReminderSheet*>(window);
                if (!sheet || !sheet->isVisible())
                    continue;
                const std::pair<const char*, QAbstractButton*> buttons[] = { { "Commit", sheet->commitButton() },
                    { "Commit All", sheet->commitAllButton() }, { "Skip", sheet->skipButton() } };
                for (const auto& [name, button] : buttons)
                    if (!button->icon().isNull() && button->iconSize().width() >= 32)
                        pictures << QString::fromLatin1(name);
                VELMTableView* list = sheet->list();
                wraps = list->wordWrap();
                // The long payee does not fit its column, so it must show cut.
                for (int column = 0; column < list->model()->columnCount(); ++column) {
                    const QString text = list->model()->index(0, column).data().toString();
                    if (text.startsWith(QLatin1String("Halifax Mortgage")))
                        cut = list->fontMetrics().horizontalAdvance(text) > list->columnWidth(column);
                }
            }
            return std::tuple(pictures, wraps, cut);
        });
        EXPECT_EQ(pictures, QStringList({ "Commit", "Commit All", "Skip" })) << pictures.join(", ").toStdString();
        EXPECT_TRUE(cut) << "the long payee fits its column: nothing here shows how a cut name is drawn";
        EXPECT_FALSE(wraps) << "a long name wraps onto a second line the row cannot show";
        j.button("Later");
        waitForSheetToClose(j, "Scheduled Entries");
    });
}
