// The kit's own sheets on a laptop's screen under a window manager: a window the person parked partly off the screen
// moves only as far as its sheet needs and goes back after, and the Scheduled Entries sheet shows its buttons'
// pictures and its long names on one line each.

#include "journeys/JourneySteps.h"

#include "interface/views/VELMSheetService.h"
#include "interface/views/VELMTableView.h"
#include "register/schedules/LGRScheduleReminderSheet.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>
#include <QScreen>
#include <QThread>
#include <gtest/gtest.h>

using namespace journey;

namespace {

// The register window (the visible window with a menu bar and the title given).
QPointer<QWidget> registerWindow(Journey& j, const QString& title)
{
    return j.gui([title] {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible() && window->windowTitle() == title)
                return QPointer<QWidget>(window);
        return QPointer<QWidget>();
    });
}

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

QRect kitSheetFrame(Journey& j, const QString& title)
{
    return j.gui([title] {
        for (QWidget* sheet : VELMSheetService::sheets())
            if (sheet->isVisible() && sheet->windowTitle() == title)
                return sheet->frameGeometry();
        return QRect();
    });
}

// Where the person leaves the window: partly off the screen's left edge, moved as a window manager moves it.
void park(Journey& j, const QPointer<QWidget>& window, const QPoint& place)
{
    j.gui([window, place] {
        if (window)
            window->move(place);
    });
    j.waitUntil([window, place] { return window && window->frameGeometry().topLeft() == place; },
        "the window parked off the left edge");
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

// The register parked 350 px off the screen's left edge: a kit sheet too wide for the part on screen moves the window
// right just far enough for the sheet to lie wholly on the screen, no further, and the window goes back where the
// person left it when the sheet closes; on every sheet, the Debit and the Scheduled Entries.
TEST(KitSheetPlaceJourney, AWindowParkedOffTheLeftEdgeMovesOnlyAsFarAsItsSheetNeedsAndBack)
{
    Journey j;
    j.session([&] {
        makeHouseholdWithCustomSheets(j);
        const QString title = j.frontWindowTitle();
        const QPointer<QWidget> window = registerWindow(j, title);
        const QRect screen = j.gui([window] { return window->screen()->availableGeometry(); });
        const QPoint parked(screen.left() - 350, j.gui([window] { return window->frameGeometry().top(); }));
        park(j, window, parked);

        struct Sheet {
            QStringList menu;
            QString title;
        };
        for (const Sheet& sheet : { Sheet { { "Entry", "New Debit..." }, "Debit" },
                 Sheet { { "Schedule", "Scheduled Entries..." }, "Scheduled Entries" } }) {
            SCOPED_TRACE(sheet.title.toStdString());
            j.menu(sheet.menu);
            waitForKitSheet(j, sheet.title);
            const QRect shown = kitSheetFrame(j, sheet.title);
            const QRect moved = j.gui([window] { return window->frameGeometry(); });
            EXPECT_TRUE(screen.contains(shown)) << "the sheet wholly on the screen";
            // Where the sheet would have hung had the window stayed: the window moves only as far as that needs.
            const int shift = moved.left() - parked.x();
            const int hanging = std::max(0, screen.left() - (shown.left() - shift));
            EXPECT_EQ(shift, hanging) << "the window moved only as far as the sheet needs";
            EXPECT_EQ(moved.top(), parked.y());
            EXPECT_LT(moved.left(), screen.left()) << "the window itself stays partly off the screen";
            j.press(Qt::Key_Escape);
            waitForSheetToClose(j, sheet.title);
            j.waitUntil([window, parked] { return window && window->frameGeometry().topLeft() == parked; },
                "the window back where the person parked it");
            // It stays there.
            QThread::msleep(500);
            EXPECT_EQ(j.gui([window] { return window->frameGeometry().topLeft(); }), parked);
        }
    });
}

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
