// Every save a person asks for (a backup, a new name, a move) holds the program until the document is in its package;
// meanwhile the "Saving Document" panel is drawn over the window, and it goes when the save is done.

#include "journeys/JourneySteps.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

using namespace journey;

namespace {

// Counts the saving panel's drawings on a window the screen shows, and notes whether the panel is up.
class SavingPanelWatch : public QObject {
public:
    int drawn = 0;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->objectName() == QStringLiteral("savingIndicator")) {
            const auto* panel = static_cast<QWidget*>(watched);
            if (panel->windowHandle() && panel->windowHandle()->isExposed())
                ++drawn;
        }
        return false;
    }
};

SavingPanelWatch* watch()
{
    static SavingPanelWatch* made = [] {
        auto* w = new SavingPanelWatch;
        qApp->installEventFilter(w);
        return w;
    }();
    return made;
}

// Starts counting anew.
void startWatching(Journey& j)
{
    j.gui([] { watch()->drawn = 0; });
}

// The panel was drawn on the screen during the save and is no longer up.
void expectPanelDrawnAndGone(Journey& j, const char* save)
{
    EXPECT_GT(j.gui([] { return watch()->drawn; }), 0) << save << ": the panel was never drawn";
    EXPECT_FALSE(j.gui([] {
        for (QWidget* widget : QApplication::allWidgets())
            if (widget->objectName() == QStringLiteral("savingIndicator") && widget->isVisible())
                return true;
        return false;
    })) << save
        << ": the panel is still up";
}

} // namespace

TEST(SavingPanelJourney, EachSaveAskedForDrawsTheSavingPanel)
{
    Journey j;
    const QString backup = j.documents() + QStringLiteral("/Household Backup.lwaccounts");
    const QString moved = j.home() + QStringLiteral("/Home Books.lwaccounts");
    j.session([&] {
        makeDocument(j, "Household", "Checking", "100");
        enterEntry(j, "New Debit...", { { "Amount:", "1200.00" }, { "To:", "City Apartments" } });

        startWatching(j);
        j.menu({ "File", "Backup..." });
        choosePath(j, "Backup...", backup);
        j.waitForWindowToClose("Backup...");
        expectPanelDrawnAndGone(j, "File > Backup...");

        startWatching(j);
        j.menu({ "File", "Rename..." });
        j.waitForWindow("Name:");
        j.field("Name:");
        j.type("Home Books");
        j.press(Qt::Key_Return);
        j.waitForWindow("Home Books");
        expectPanelDrawnAndGone(j, "File > Rename...");

        startWatching(j);
        j.menu({ "File", "Move To..." });
        choosePath(j, "Move To...", moved);
        j.waitForWindowToClose("Move To...");
        expectPanelDrawnAndGone(j, "File > Move To...");
    });
    EXPECT_EQ(j.db(moved).value("SELECT toFrom FROM entries WHERE amount = -1200").toString(),
        QStringLiteral("City Apartments"));
}
