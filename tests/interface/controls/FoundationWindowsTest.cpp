/*
 * Tests the warnings about backup volumes and the helper functions that hold a window's controls
 * while a sheet is up. The warning test runs real modal alerts, so each answer is queued on a
 * timer before the call that waits for it. The sheet tests build small widget trees, call the
 * save, disable, restore and resize functions in the order a sheet would, and compare states and
 * positions. Counters in the defaults and the registered main menu outlive a single call, so the
 * tests that set them also clear them.
 */
#include "foundation/LGRSheetFunctions.h"
#include "interface/controls/LGRSheetControls.h"
#include "interface/controls/QKVolumeWarnings.h"
#include "platform/LWUserDefaults.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTextDocument>
#include <QTimer>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <gtest/gtest.h>

using QKVolumeWarnings::Kind;

namespace {

// Answers the next alert: ticks its box when asked, then presses the button with the title.
void answerNextAlert(const QString& button, bool tickBox)
{
    // The timer must be started before the alert opens, because the call that shows it does not
    // return until it is answered. The captures are copies since this function has returned by the
    // time the callback runs.
    QTimer::singleShot(50, [=] {
        QWidget* alert = QApplication::activeModalWidget();
        // A failed assertion leaves only this callback, not the test that queued it.
        ASSERT_NE(alert, nullptr);
        if (tickBox)
            alert->findChild<QCheckBox*>()->setChecked(true);
        for (QPushButton* b : alert->findChildren<QPushButton*>()) {
            if (b->text() == button) {
                // Returning after the click keeps the failure below for the case where no button
                // carries the title.
                b->click();
                return;
            }
        }
        FAIL() << "no button " << button.toStdString();
    });
}

} // namespace

TEST(VolumeWarnings, KindsCountersBoxesAndAnswers)
{
    // Three families are told apart by the type name: cifs and smb3 both count as SMB, nfs4 as
    // file sharing, and vfat with a true first argument as a file system matter.
    EXPECT_EQ(QKVolumeWarnings::kindForVolume(true, "vfat"), Kind::FileSystem);
    EXPECT_EQ(QKVolumeWarnings::kindForVolume(false, "cifs"), Kind::SMB);
    EXPECT_EQ(QKVolumeWarnings::kindForVolume(false, "smb3"), Kind::SMB);
    EXPECT_EQ(QKVolumeWarnings::kindForVolume(false, "nfs4"), Kind::FileSharing);

    struct Case {
        Kind kind;
        // A value of 0 or more counts the alerts shown so far; -1 means the alert is never to show
        // again.
        qint64 counter; // before
        bool box;
        QString button; // empty: no alert shows
        bool answer;
        qint64 stored;
    };
    // Without the box, either answer adds one: 0 becomes 1 and 2 becomes 3. With the box ticked
    // the counter becomes -1 whatever it was and whichever button is pressed, so 5 does not become
    // 6. A stored -1 shows no alert, answers true and stays -1.
    const Case cases[] = {
        {Kind::FileSystem, 0, false, "Continue", true, 1},
        {Kind::FileSystem, 2, false, "Go Back", false, 3},
        {Kind::SMB, 0, true, "Continue", true, -1},
        {Kind::SMB, 5, true, "Go Back", false, -1},
        {Kind::FileSharing, -1, false, "", true, -1},
    };
    LWUserDefaults& defaults = LWUserDefaults::standardUserDefaults();
    for (const Case& c : cases) {
        SCOPED_TRACE(QKVolumeWarnings::defaultsKey(c.kind).toStdString() + " " + c.button.toStdString());
        defaults.setIntegerForKey(c.counter, QKVolumeWarnings::defaultsKey(c.kind));
        // An answer is queued only where an alert is expected. A timer left over from a silent row
        // would find no modal window and fail, or answer the alert of a later row.
        if (!c.button.isEmpty())
            answerNextAlert(c.button, c.box);
        const bool answer = QKVolumeWarnings::confirm(c.kind, "Backup", "SMB 3", "We strongly recommend selecting a "
            "different location.", "Go Back", "Continue");
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(defaults.integerForKey(QKVolumeWarnings::defaultsKey(c.kind)), c.stored);
        // Rows of the same kind share one key, and the defaults outlast the test, so nothing is
        // left behind.
        defaults.removeObjectForKey(QKVolumeWarnings::defaultsKey(c.kind));
    }

    QTextDocument shown;
    // The message is read back through an HTML document: escaped names come out with their angle
    // brackets, while unescaped ones would vanish into formatting.
    shown.setHtml(QKVolumeWarnings::message(Kind::SMB, "<b>Disk</b> & co", "<i>SMB</i>"));
    EXPECT_TRUE(shown.toPlainText().contains("\"<b>Disk</b> & co\"")) << "markup in a name shows as text";
    EXPECT_TRUE(shown.toPlainText().contains("<i>SMB</i>"));
    EXPECT_FALSE(QKVolumeWarnings::message(Kind::FileSystem, "x", "").contains("Finder"))
        << "the texts name this system's tools only";
}

TEST(SheetFunctions, TheDayClampFollowsTheGregorianCalendar)
{
    struct Case {
        int month, year, value, maximum, after;
    };
    // The year 2100 is divisible by 100 but not by 400, so February has 28 days; 2000 is divisible
    // by 400 and has 29. A day within the month is kept: 15 stays 15 while the maximum drops to
    // 28. Month 13 of 2024 is expected to give 29.
    const Case cases[] = {
        {2, 2024, 31, 29, 29}, {2, 2023, 15, 28, 15}, {2, 2100, 30, 28, 28}, {2, 2000, 30, 29, 29},
        {4, 2023, 31, 30, 30}, {12, 2023, 31, 31, 31}, {13, 2024, 31, 29, 29},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.month) + "/" + std::to_string(c.year));
        QSpinBox day;
        // The field starts with the widest range, so a smaller maximum afterwards can only come
        // from the clamp.
        day.setRange(1, 31);
        day.setValue(c.value);
        LGRClampDayFieldToMonth(&day, c.month, c.year);
        EXPECT_EQ(day.maximum(), c.maximum);
        EXPECT_EQ(day.value(), c.after);
    }

    QList<QVariant> first, second;
    // The function gets the address of this list of pointers and appends column 0 to the first
    // list and column 1 to the second. The rows 42, 7 and null, 7 give 42, 0 and 7, 7: a null
    // column counts as 0, which keeps both lists equally long.
    QList<QList<QVariant>*> lists {&first, &second};
    char c0[] = "42", c1[] = "7";
    char* row[] = {c0, c1};
    char* nullRow[] = {nullptr, c1};
    LGRSheetFunctions::appendNumberPairRow(&lists, 2, row, nullptr);
    LGRSheetFunctions::appendNumberPairRow(&lists, 2, nullRow, nullptr);
    EXPECT_EQ(first, (QList<QVariant> {qint32(42), qint32(0)}));
    EXPECT_EQ(second, (QList<QVariant> {qint32(7), qint32(7)}));
}

namespace {

// A sheet over a window: every control disabled, and afterwards each back as it was, a typed text undone.
TEST(SheetFunctions, ControlStatesComeBackAfterASheet)
{
    QWidget window;
    auto* form = new QWidget(&window);
    auto* name = new QLineEdit(QStringLiteral("Rent"), form);
    auto* off = new QLineEdit(form);
    off->setEnabled(false);
    auto* check = new QCheckBox(QStringLiteral("Cleared"), form);
    check->setChecked(true);
    auto* popUp = new QComboBox(form);
    popUp->addItems({ QStringLiteral("A"), QStringLiteral("B") });
    popUp->setCurrentIndex(1);
    auto* nested = new QWidget(form);
    auto* button = new QPushButton(QStringLiteral("OK"), nested);

    // No control means no saved states at all, not an empty list. The label stays a child of the
    // window, so the count of five below also shows that labels and plain containers are passed
    // over.
    EXPECT_FALSE(LGRSaveControlStates(new QLabel(QStringLiteral("no controls"), &window)));
    const auto states = LGRSaveControlStates(&window);
    ASSERT_TRUE(states);
    ASSERT_EQ(states->size(), 5);
    // The saved class names are the AppKit ones for the matching Qt widgets. Entries follow the
    // order of creation: name, off, check, popUp, then the button inside the nested view.
    EXPECT_EQ(states->at(0).className, QStringLiteral("NSTextField"));
    EXPECT_EQ(states->at(2).className, QStringLiteral("NSButton"));
    EXPECT_EQ(states->at(3).className, QStringLiteral("NSPopUpButton"));
    EXPECT_EQ(states->at(3).selectedItem, 1);
    EXPECT_EQ(states->at(4).object, button) << "depth first";

    LGRDisableControls(&window);
    for (QWidget* control : std::initializer_list<QWidget*> { name, off, check, popUp, button })
        EXPECT_FALSE(control->isEnabled());
    name->setText(QStringLiteral("typed meanwhile"));
    check->setChecked(false);
    // The fifth saved entry now refers to a widget that no longer exists, so the restore has to
    // notice this before touching it.
    delete button; // gone while the sheet was up: skipped
    LGRRestoreControlStates(&window, *states);
    EXPECT_TRUE(name->isEnabled());
    EXPECT_FALSE(off->isEnabled());
    EXPECT_EQ(name->text(), QStringLiteral("Rent"));
    EXPECT_TRUE(check->isChecked());
    EXPECT_TRUE(popUp->isEnabled());
}

// The main menu's top-level menus held disabled during a sheet and given back exactly as they were.
TEST(SheetFunctions, MainMenuItemsAreHeldAndGivenBack)
{
    QMenuBar bar;
    const QStringList titles { QStringLiteral("Ledgerwick"), QStringLiteral("File"), QStringLiteral("Edit"),
        QStringLiteral("Entry"), QStringLiteral("View") };
    for (const QString& title : titles)
        bar.addMenu(title);
    bar.actions().at(3)->setEnabled(false); // Entry was off before the sheet
    // The save, restore and by-title functions take no menu bar, so the one they work on must be
    // registered first.
    LGRSetMainMenu(&bar);
    ASSERT_TRUE(LGRMainMenuAutoenablesItems());

    LGRSaveAndDisableMainMenuItems();
    // The first two menus stay usable during the sheet; those from index 2 on are held. Entry is
    // at index 3 and was already off, which the restore must not mistake for its own doing.
    for (int i = 0; i < titles.size(); ++i)
        EXPECT_EQ(bar.actions().at(i)->isEnabled(), i < 2) << titles.at(i).toStdString();
    EXPECT_FALSE(LGRMainMenuAutoenablesItems());
    LGRRestoreMainMenuItems();
    EXPECT_TRUE(bar.actions().at(2)->isEnabled());
    EXPECT_FALSE(bar.actions().at(3)->isEnabled()) << "an item off before stays off";
    EXPECT_TRUE(bar.actions().at(4)->isEnabled());
    EXPECT_TRUE(LGRMainMenuAutoenablesItems()) << "the bar enables its items again as before";

    LGRDisableMainMenuItem(QStringLiteral("View"));
    EXPECT_FALSE(bar.actions().at(4)->isEnabled());
    LGREnableMainMenuItem(QStringLiteral("View"));
    EXPECT_TRUE(bar.actions().at(4)->isEnabled());
    LGRDisableMainMenuItem(QStringLiteral("No Such Menu")); // nothing happens
    // The bar is local to this test, so it is unregistered before it is destroyed.
    LGRSetMainMenu(nullptr);
}

} // namespace

// A sheet page swapping its to/from box for a taller panel and back: what is above or beside stays, what is below
// moves with the window's bottom edge, the window grows by the difference, focus runs through the new panel.
TEST(SheetFunctions, ASwappedOrResizedViewMovesOnlyWhatIsBelowIt)
{
    QWidget window;
    window.resize(300, 200);
    auto* page = new QWidget(&window);
    page->setGeometry(0, 0, 300, 200);
    const auto place = [page](QWidget* view, int x, int y, int height) {
        view->setParent(page);
        view->setGeometry(x, y, 120, height);
        return view;
    };
    QWidget* above = place(new QLineEdit, 10, 10, 20);
    QWidget* beside = place(new QLineEdit, 150, 40, 20);
    QWidget* toFrom = place(new QComboBox, 10, 40, 25);
    QWidget* below = place(new QLineEdit, 10, 80, 20);
    // The panel has no parent yet; the swap is what puts it into the page.
    auto* panel = new QWidget;
    panel->resize(120, 55);
    auto* first = new QLineEdit(panel);
    auto* last = new QLineEdit(panel);
    // A child of a hidden window never counts as visible, so the visibility checks below need the
    // window shown.
    window.show();

    // The panel is 55 high and the box 25, so the difference is 30: the field below goes from 80
    // to 110, and page and window from 200 to 230. The field beside starts at the same top edge as
    // the box, so it is not below and stays. The last four arguments link the focus order: above,
    // first, last, below.
    LGRResizeSheetView(toFrom, panel, page, first, last, above, below);
    EXPECT_FALSE(toFrom->isVisible());
    EXPECT_EQ(panel->parentWidget(), page);
    EXPECT_EQ(panel->geometry(), QRect(10, 40, 120, 55));
    EXPECT_EQ(above->pos(), QPoint(10, 10));
    EXPECT_EQ(beside->pos(), QPoint(150, 40));
    EXPECT_EQ(below->pos(), QPoint(10, 110));
    EXPECT_EQ(page->height(), 230);
    EXPECT_EQ(window.height(), 230);
    EXPECT_EQ(above->nextInFocusChain(), first);
    EXPECT_EQ(last->nextInFocusChain(), below);

    // The way back applies 25 - 55 = -30 and so undoes each move exactly. The focus arguments may
    // be left out.
    LGRResizeSheetView(panel, toFrom, page);
    EXPECT_TRUE(toFrom->isVisible());
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(toFrom->pos(), QPoint(10, 40));
    EXPECT_EQ(below->pos(), QPoint(10, 80));
    EXPECT_EQ(window.height(), 200);

    // Changing the height in place follows the same rule as a swap: 25 to 55 pushes what is below
    // down by 30.
    LGRSetSheetViewHeight(toFrom, page, 55);
    EXPECT_EQ(toFrom->geometry(), QRect(10, 40, 120, 55));
    EXPECT_EQ(beside->pos(), QPoint(150, 40));
    EXPECT_EQ(below->pos(), QPoint(10, 110));
    EXPECT_EQ(window.height(), 230);

    // Missing pieces, or one view for both, change nothing.
    LGRResizeSheetView(toFrom, toFrom, page);
    LGRResizeSheetView(nullptr, panel, page);
    LGRSetSheetViewHeight(toFrom, nullptr, 25);
    EXPECT_EQ(below->pos(), QPoint(10, 110));
    EXPECT_EQ(window.height(), 230);
}
