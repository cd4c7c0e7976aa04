// Every save a person asks for (a backup, a new name, a move) holds the program until the document is in its package;
// meanwhile the "Saving Document" panel is drawn over the window, and it goes when the save is done. A package renamed
// by another program is followed, title and saves, and nothing of the program's stays beside the packages after Quit.

#include "journeys/JourneySteps.h"

#include "interface/controls/QKErrorWindow.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QEvent>
#include <QFile>
#include <QScopeGuard>
#include <QStorageInfo>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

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
    const QString renamed = j.home() + QStringLiteral("/Renamed Books.lwaccounts");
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

        // Renamed by another program while open: the window names the package as it is now, and saves follow it.
        ASSERT_TRUE(QDir().rename(moved, renamed));
        j.waitForWindow("Renamed Books");
        enterEntry(j, "New Deposit...", { { "Amount:", "75.25" }, { "From:", "Lodger" } });
    });
    EXPECT_EQ(j.db(renamed).value("SELECT toFrom FROM entries WHERE amount = -1200").toString(),
        QStringLiteral("City Apartments"));
    EXPECT_EQ(
        j.db(renamed).value("SELECT toFrom FROM entries WHERE amount = 75.25").toString(), QStringLiteral("Lodger"));
    // Nothing of the program's is left beside the packages once it has quit, nor its own temporary folder and lock
    // (once both stayed after every Quit).
    for (const QString& folder : { j.documents(), j.home() }) {
        const QStringList hidden = QDir(folder).entryList(
            { QStringLiteral(".*.lock"), QStringLiteral(".*.open") }, QDir::Files | QDir::Hidden);
        EXPECT_TRUE(hidden.isEmpty()) << folder.toStdString() << ": " << hidden.join(", ").toStdString();
    }
    QStringList left;
    QDirIterator locks(j.home(), { QStringLiteral("*.lock"), QStringLiteral(".lock") },
        QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (locks.hasNext())
        left << locks.next();
    const QString temporaryItems = j.home() + QStringLiteral("/.local/share/Orlix Software, Inc./Temporary Items");
    left << QDir(temporaryItems).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    EXPECT_TRUE(left.isEmpty()) << left.join(", ").toStdString();
}

namespace {

// How the person answers the error window: Return on the keyboard, or a click on its OK.
enum class Answer { Keyboard, Mouse };

// The error window's text once it says this, then the window closed with Return or a click on OK: it closes with the
// first answer and does not come again until something changes (once a click made the program try the save again at
// once, and the same window came a second time).
QString errorsSaying(Journey& j, const QString& text, Answer answer = Answer::Keyboard)
{
    const auto closed = std::make_shared<std::atomic<int>>(0);
    const QMetaObject::Connection counting = j.gui([closed] {
        return QObject::connect(QKErrorWindow::instance(), &QKErrorWindow::windowClosed, [closed] { ++*closed; });
    });
    const auto saying = [&] { return j.visibleTexts().join(u'\n').contains(text); };
    j.waitUntil(saying, QStringLiteral("the error window saying \"%1\"").arg(text));
    const QString shown = j.visibleTexts().join(u'\n');
    // A person reads it, then presses Return on the keyboard: under a window manager the key goes where the window
    // manager put the keyboard, which is the error window only if it took the keys when it came.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    if (answer == Answer::Mouse)
        j.buttonOnScreen("OK");
    else
        j.pressOnKeyboard(Qt::Key_Return);
    j.waitUntil([&] { return !saying(); }, QStringLiteral("the error window to close"));
    // Time for a second window to come, had the answer reached anything but the error window or made the program try
    // again.
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    j.waitUntil([] { return true; }, QStringLiteral("the program to settle"));
    EXPECT_FALSE(saying()) << text.toStdString() << ": the error window came again";
    EXPECT_EQ(closed->load(), 1) << text.toStdString() << ": error windows closed";
    j.gui([counting] { QObject::disconnect(counting); });
    return shown;
}

} // namespace

// A document on a volume that became read-only, then on one that is full, then in a package folder that alone became
// read-only: the Quit's save is refused and says why (once a read-only volume was said to be another program using the
// document, a full disk's cause came after the database's own errors, and the read-only folder was a failed copy).
// Made writable again, nothing typed is lost.
TEST(SavingPanelJourney, ASaveRefusedByItsVolumeSaysWhy)
{
    Journey j;
    const QString volume = j.home() + QStringLiteral("/Volume");
    if (!mayMountVolumes(j.home() + QStringLiteral("/Probe")))
        GTEST_SKIP() << "this machine lets the tests mount no volume";
    const QString package = volume + QStringLiteral("/Household.lwaccounts");
    const QString filler = volume + QStringLiteral("/filler");
    const auto unmount = qScopeGuard([&] {
        while (::umount2(QFile::encodeName(volume).constData(), MNT_DETACH) == 0) { }
    });
    j.session([&] {
        ASSERT_TRUE(mountVolume(volume));
        makeDocument(j, "Household", "Checking", "100");
        j.menu({ "File", "Move To..." });
        choosePath(j, "Move To...", package);
        j.waitForWindowToClose("Move To...");
        enterEntry(j, "New Debit...", { { "Amount:", "1200.00" }, { "To:", "City Apartments" } });

        ASSERT_TRUE(makeVolumeReadOnly(volume, true));
        j.menu({ "Ledgerwick", "Quit Ledgerwick" });
        const QString readOnly = errorsSaying(j, QStringLiteral("read-only"));
        EXPECT_FALSE(readOnly.contains(QStringLiteral("Another program may be using it"))) << readOnly.toStdString();
        // Every refusal by that volume names it (once the second one spoke of permissions instead).
        j.menu({ "Ledgerwick", "Quit Ledgerwick" });
        const QString again = errorsSaying(j, QStringLiteral("read-only"));
        EXPECT_FALSE(again.contains(QStringLiteral("Check the permissions"))) << again.toStdString();
        ASSERT_TRUE(makeVolumeReadOnly(volume, false));

        // Full: what is left of the volume taken by a file.
        {
            QFile fill(filler);
            ASSERT_TRUE(fill.open(QIODevice::WriteOnly));
            const QByteArray block(64 * 1024, 'x');
            while (fill.write(block) == block.size() && fill.flush()) { }
        }
        j.menu({ "Ledgerwick", "Quit Ledgerwick" });
        const QString full = errorsSaying(j, QStringLiteral("No space left on device"), Answer::Mouse);
        // Said in a sentence, with what is kept, above the list of the files concerned.
        EXPECT_TRUE(full.contains(QStringLiteral("The disk is full, so what you just did can't be saved.")))
            << full.toStdString();
        EXPECT_TRUE(full.contains(QStringLiteral("your work stays open here"))) << full.toStdString();
        const qsizetype cause = full.indexOf(QStringLiteral("No space left on device"));
        const qsizetype savepoint = full.indexOf(QStringLiteral("savepoint"), 0, Qt::CaseInsensitive);
        EXPECT_TRUE(savepoint < 0 || cause < savepoint) << full.toStdString();
        QFile::remove(filler);

        // The package's folder alone read-only: said as plainly as the volume (once a failed copy of the working
        // copy, with its paths and their file systems).
        enterEntry(j, "New Debit...", { { "Amount:", "61.30" }, { "To:", "Thames Water" } });
        ASSERT_TRUE(makeVolumeReadOnly(package, true));
        j.menu({ "Ledgerwick", "Quit Ledgerwick" });
        const QString folder = errorsSaying(j, QStringLiteral("read-only"), Answer::Mouse);
        EXPECT_FALSE(folder.contains(QStringLiteral("Unable to copy a file"))) << folder.toStdString();
        ASSERT_TRUE(makeVolumeReadOnly(package, false));
    });
    EXPECT_EQ(j.db(package).value("SELECT toFrom FROM entries WHERE amount = -1200").toString(),
        QStringLiteral("City Apartments"));
    EXPECT_EQ(j.db(package).value("SELECT count(*) FROM entries WHERE toFrom = 'Thames Water'").toInt(), 1);
}

// The disk that holds the program's working copies is full when an entry is stored: the error window names the full
// disk and nothing else (once the savepoints the database had already undone came before it, as "no such savepoint").
// With room again, the entry is stored.
TEST(SavingPanelJourney, AFullDiskIsNamedAsTheCause)
{
    Journey j;
    if (!mayMountVolumes(j.home() + QStringLiteral("/Probe")))
        GTEST_SKIP() << "this machine lets the tests mount no volume";
    // The maker's folder, where the working copies are kept, on a small volume of its own from the first start.
    const QString maker = j.home() + QStringLiteral("/.local/share/Orlix Software, Inc.");
    QDir().mkpath(maker);
    if (QStorageInfo(maker).rootPath() != maker)
        ASSERT_TRUE(mountVolume(maker));
    const auto unmount = qScopeGuard([&] {
        while (::umount2(QFile::encodeName(maker).constData(), MNT_DETACH) == 0) { }
    });
    const QString filler = maker + QStringLiteral("/filler");
    j.session([&] {
        makeDocument(j, "Household", "Checking", "100");
        {
            QFile fill(filler);
            ASSERT_TRUE(fill.open(QIODevice::WriteOnly));
            const QByteArray block(4 * 1024, 'x');
            while (fill.write(block) == block.size() && fill.flush()) { }
        }
        j.menu({ "Entry", "New Debit..." });
        j.field("Amount:");
        j.type("12.00");
        j.field("To:");
        j.type("Kiosk");
        j.button("OK");
        const QString full = errorsSaying(j, QStringLiteral("database or disk is full"), Answer::Mouse);
        EXPECT_TRUE(full.contains(QStringLiteral("The disk is full, so what you just did can't be saved.")))
            << full.toStdString();
        EXPECT_FALSE(full.contains(QStringLiteral("savepoint"), Qt::CaseInsensitive)) << full.toStdString();
        QFile::remove(filler);
        if (j.frontWindowTitle() != QStringLiteral("Household"))
            j.button("OK");
        enterEntry(j, "New Debit...", { { "Amount:", "7.50" }, { "To:", "Bakery" } });
    });
    EXPECT_EQ(j.db().value("SELECT count(*) FROM entries WHERE toFrom = 'Bakery'").toInt(), 1);
}
