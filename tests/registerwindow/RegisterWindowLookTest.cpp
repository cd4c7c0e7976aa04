// How the register window looks: row heights from the list fonts, the balance backdrop coloured or plain, the
// buttons of the shown tab only, the frame the drawer remembered, and speech stopped by the user.
#include "RegisterWindowFixture.h"

#include "interface/controls/LGRPictureButton.h"
#include "interface/controls/QKSegmentedControl.h"
#include "interface/controls/VELMChiseledTextPopUpButton.h"
#include "platform/LWNotificationCenter.h"
#include "interface/controls/VELMSpeechSynthesizer.h"
#include "interface/views/QKDrawer.h"
#include "interface/views/VELMOutlineView.h"
#include "register/LGRAccountEntryOutlineView.h"
#include "register/LGRAccountEntryOutlineViewController.h"
#include "register/LGRAccountsListModel.h"
#include "register/sheets/LGRBalanceScoop.h"
#include "register/sheets/LGRSheetSupport.h"
#include "register/accounts/LGRAccountCommands.h"
#include "register/accounts/LGRAllAccountsRegister.h"
#include "register/schedules/LGRScheduleSheets.h"
#include "register/schedules/LGRScheduleTableView.h"
#include "registerwindow/LGRRegisterWindowLook.h"
#include "register/LGRRegisterEntrySheets.h"
#include "register/sheets/LGREntrySheet.h"
#include "register/sheets/LGREntrySheetsController.h"
#include "support/ImagePixels.h"
#include "support/KitPopUps.h"

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStackedWidget>
#include <QWindow>
#include <functional>

namespace windowtest {
namespace {

namespace look = LGRRegisterWindowLook;

// What the preferences window tells the application when the user changed a preference.
void preferencesChanged()
{
    LWNotificationCenter::defaultCenter().postNotificationName(QStringLiteral("LGRPreferencesDidChangeNotification"), nullptr);
}

const QList<FixtureAccount> accounts = {
    { "Checking", false, { { 20240301, 100.0, "Employer" }, { 20240305, -30.0, "Grocer" } } },
    { "Card", false, { { 20240302, -75.0, "Garage" } } },
};

TEST(RegisterWindowLook, RowHeightsFollowTheTextHeight)
{
    struct Case {
        int text, row, adjustment;
    };
    // A third of the text as margin, made even, never under 4.
    for (const Case& c : { Case { 3, 7, -2 }, Case { 12, 16, -2 }, Case { 15, 21, -3 }, Case { 20, 28, -4 } }) {
        const look::RegularRows rows = look::regularRows(c.text);
        EXPECT_EQ(rows.rowHeight, c.row) << c.text;
        EXPECT_EQ(rows.baselineAdjustment, c.adjustment) << c.text;
    }
    struct AccountsCase {
        int allAccounts, accounts, row, allAdjustment, accountsAdjustment;
    };
    for (const AccountsCase& c : { AccountsCase { 6, 6, 24, -9, -9 }, AccountsCase { 13, 15, 24, -5, -4 },
             AccountsCase { 20, 14, 28, -4, -7 } }) {
        const look::AccountsRows rows = look::accountsRows(c.allAccounts, c.accounts);
        EXPECT_EQ(rows.rowHeight, c.row) << c.allAccounts;
        EXPECT_EQ(rows.allAccountsBaselineAdjustment, c.allAdjustment) << c.allAccounts;
        EXPECT_EQ(rows.accountsBaselineAdjustment, c.accountsAdjustment) << c.allAccounts;
    }
}

// The search label's blue: 8 points wide, two taller than the text, deep blue at the top and lighter at the foot;
// asked again for the same height it is the same brush.
TEST(RegisterWindowLook, BlueTextGradientShadesDownTheText)
{
    const QBrush brush = look::blueTextGradient(11);
    const QImage image = brush.textureImage();
    ASSERT_EQ(image.size(), QSize(8, 13));
    const QColor top = image.pixelColor(4, 0);
    EXPECT_NEAR(top.red(), 0, 3);
    EXPECT_NEAR(top.green(), 0, 10);
    EXPECT_NEAR(top.blue(), 240, 3);
    const QColor foot = image.pixelColor(4, 12);
    EXPECT_NEAR(foot.red(), 31, 3);
    EXPECT_NEAR(foot.green(), 126, 10);
    EXPECT_NEAR(foot.blue(), 213, 3);
    EXPECT_EQ(look::blueTextGradient(11).textureImage().cacheKey(), image.cacheKey());
    EXPECT_EQ(look::blueTextGradient(15).textureImage().height(), 17);
}

// The lists' rows are as tall as their fonts ask, also after the font changes in the preferences.
TEST_F(RegisterWindowTest, ListRowsFollowTheListFonts)
{
    LGRRegisterWindow* window = openWindow(makeFixture("Rows", accounts, "Checking"));
    ASSERT_TRUE(window);
    LGRAccountsDocumentController* register_ = window->controller();
    for (const int size : { 0, 26 }) {
        if (size > 0) {
            LGRPreferences::sharedPreferences()->setEntryFontSize(size);
            preferencesChanged();
        }
        const int expected = look::regularRows(look::textCellHeight(register_->regularTableFont())).rowHeight;
        LGRAccountEntryOutlineView* list = register_->controls()->entryList_Outline();
        ASSERT_GT(list->model()->rowCount(), 0);
        EXPECT_EQ(list->visualRect(list->model()->index(0, 0)).height(), expected) << size;
        EXPECT_EQ(window->scheduleTable()->verticalHeader()->defaultSectionSize(), expected) << size;
        VELMOutlineView* drawer = register_->controls()->accountsDrawer_Accounts_Outline();
        ASSERT_GT(drawer->model()->rowCount(), 0);
        const int accountsRow = look::accountsRows(look::textCellHeight(register_->allAccountsListFont()),
            look::textCellHeight(register_->accountsListFont())).rowHeight;
        EXPECT_GE(accountsRow, 24);
        EXPECT_EQ(drawer->visualRect(drawer->model()->index(0, 0)).height(), accountsRow) << size;
    }
    EXPECT_GE(look::textCellHeight(register_->regularTableFont()), 19);
}

// The entry and reconcile lists are ruled in the user's grid colour and striped in the user's row colours, below the
// last entry too, and follow a change of either; their headers, like the other lists', are 17 points tall.
TEST_F(RegisterWindowTest, ListsAreRuledAndStripedInTheUsersColours)
{
    LGRRegisterWindow* window = openWindow(makeFixture("Ruled", accounts, "Checking"));
    ASSERT_TRUE(window);
    LGRAccountsDocumentController* register_ = window->controller();
    struct Case {
        LGRRGBAColor grid;
        QByteArray rows;
        bool alternating;
    };
    const Case cases[] = {
        { { 1.0, 0.0, 0.0, 1.0 }, "1,1,1,1\n0,0,1,1", true },
        { { 0.0, 0.5, 0.0, 1.0 }, "1,1,0,1", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alternating);
        LGRPreferences::sharedPreferences()->setEntryListsGridColor(c.grid);
        LGRPreferences::sharedPreferences()->setAlternatingRowColors(c.rows);
        preferencesChanged();
        for (LGRAccountEntryOutlineView* list : { register_->controls()->entryList_Outline(), register_->controls()->reconcileList_Outline() }) {
            EXPECT_EQ(list->gridColour(), LGRColourOf(c.grid));
            EXPECT_EQ(list->alternatingRowColors(), c.alternating);
            if (c.alternating) {
                EXPECT_EQ(list->alternatingRowBackgroundColors(), std::make_pair(QColor(Qt::white), QColor(Qt::blue)));
            }
            EXPECT_EQ(list->header()->height(), std::max(17, QFontMetrics(list->header()->font()).height() + 2));
        }
        LGRAccountEntryOutlineView* list = register_->controls()->entryList_Outline();
        list->clearSelection();
        QApplication::processEvents();
        ASSERT_EQ(list->model()->rowCount(), 2);
        const QImage shot = list->viewport()->grab().toImage();
        const QRect first = list->visualRect(list->model()->index(0, 0));
        const QRgb grid = LGRColourOf(c.grid).rgb();
        EXPECT_EQ(shot.pixel(first.center().x(), first.bottom()), grid) << "the line below a row";
        EXPECT_EQ(shot.pixel(first.right(), first.center().y()), grid) << "the line right of a column";
        const QRect empty = first.translated(0, 3 * first.height());
        EXPECT_EQ(shot.pixel(empty.center().x(), empty.bottom()), grid) << "a ruled row below the last entry";
        if (c.alternating) {
            // Beside the text, not under it: the cell's left edge, where the outline leaves room for a disclosure.
            const QRect second = first.translated(0, first.height());
            EXPECT_EQ(shot.pixel(second.left() + 2, second.center().y()), QColor(Qt::blue).rgb());
            EXPECT_EQ(shot.pixel(empty.center()), QColor(Qt::blue).rgb()) << "the fourth row's stripe";
        }
    }
    QHeaderView* schedules = window->scheduleTable()->horizontalHeader();
    EXPECT_EQ(schedules->height(), std::max(17, QFontMetrics(schedules->font()).height() + 2));
}

// The first pixel row, from the top of the rectangle, holding a pixel unlike the rectangle's top left one; -1 if none.
int firstInkRow(const QImage& image, const QRect& area)
{
    const QColor background = image.pixelColor(area.topLeft());
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixelColor(x, y) != background)
                return y;
    return -1;
}

// The drawer's rows draw their text where the window's baseline adjustment for the accounts font puts it, not
// where the style would centre it: a larger adjustment moves the text down by the difference.
TEST_F(RegisterWindowTest, AccountsListTextFollowsTheBaselineAdjustment)
{
    LGRRegisterWindow* window = openWindow(makeFixture("Baseline", accounts, "Checking"));
    ASSERT_TRUE(window);
    VELMOutlineView* drawer = window->controller()->controls()->accountsDrawer_Accounts_Outline();
    auto* drawing = dynamic_cast<LGRAccountsListDelegate*>(drawer->itemDelegate());
    ASSERT_TRUE(drawing);
    EXPECT_EQ(drawing->baselineAdjustment(drawer->model()->index(0, 0)), window->accountsListFontBaselineAdjustment());
    EXPECT_EQ(drawing->rowHeight(), drawer->visualRect(drawer->model()->index(0, 0)).height());

    drawing->setRowHeight(40);
    drawer->doItemsLayout();
    // The balances in view: a drawer narrower than its names' first words beside them scrolls sideways to them.
    drawer->horizontalScrollBar()->setValue(drawer->header()->sectionPosition(1));
    const auto inkTop = [&](int adjustment) {
        drawing->setBaselineAdjustments(0, adjustment);
        // The second row: the first is the current account's, drawn selected.
        const QRect cell = drawer->visualRect(drawer->model()->index(1, 1));
        return firstInkRow(drawer->viewport()->grab().toImage(), cell.adjusted(0, 1, 0, -1));
    };
    const int high = inkTop(-2);
    const int low = inkTop(-12);
    ASSERT_GE(high, 0);
    EXPECT_EQ(low - high, 10);
}

// Each account's picture sits in the 40 x 20 box at the left of its name, centred in the row; a locked account shows
// the lock image in place of its balance, and shows its amount again once unlocked.
TEST_F(RegisterWindowTest, AccountsListShowsPicturesAndTheLockOfALockedAccount)
{
    LGRRegisterWindow* window = openWindow(makeFixture("Pictures", accounts, "Checking"));
    ASSERT_TRUE(window);
    LGRAccountsDocumentController* register_ = window->controller();
    QImage square(32, 32, QImage::Format_ARGB32_Premultiplied);
    square.fill(QColor(255, 0, 0));
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        square.save(&buffer, "PNG");
    }
    account("Card")->setIcon(png);
    account("Card")->setAuthenticated(false);
    register_->AccountsList_Redraw();
    VELMOutlineView* drawer = register_->controls()->accountsDrawer_Accounts_Outline();
    QApplication::processEvents();

    // The second row, Card: the picture (the icon matted into 40 x 20) fitted into its box and drawn nowhere else.
    const QRect name = drawer->visualRect(drawer->model()->index(1, 0));
    const QImage shot = drawer->viewport()->grab().toImage();
    const double k = shot.devicePixelRatio();
    const auto at = [&](int x, int y) { return shot.pixelColor(int(x * k), int(y * k)); };
    const int middle = name.top() + name.height() / 2;
    EXPECT_EQ(at(name.left() + 2 + 20, middle), QColor(255, 0, 0)) << "the box's centre";
    EXPECT_NE(at(name.left() + 1, middle), QColor(255, 0, 0)) << "the box starts 2 points in";
    const QRect pastBox(name.left() + 44, name.top(), name.width() - 44, name.height());
    EXPECT_EQ(lwtest::pixelsOfColour(shot.copy(QRect(pastBox.topLeft() * k, pastBox.size() * k)), QColor(255, 0, 0)), 0)
        << "the picture is drawn once, in its box only";

    // The lock: the cell's text is a space, the image drawn right-aligned after it.
    const QModelIndex balance = drawer->model()->index(1, 1);
    EXPECT_EQ(balance.data().toString(), QStringLiteral(" "));
    const QRect cell = drawer->visualRect(balance);
    const QImage lock = shot.copy(QRect(cell.topLeft() * k, cell.size() * k));
    int dark = 0;
    for (int y = 0; y < lock.height(); ++y)
        for (int x = lock.width() / 2; x < lock.width(); ++x)
            dark += qGray(lock.pixel(x, y)) < 110 ? 1 : 0;
    EXPECT_GT(dark, 10) << "the lock shows at the cell's right";
    EXPECT_EQ(LGRAccountsListDelegate::lockBaselineOffset(18, QImage(9, 12, QImage::Format_ARGB32)), QPointF(0, -2));

    account("Card")->setAuthenticated(true);
    register_->AccountsList_Redraw();
    EXPECT_TRUE(drawer->model()->index(1, 1).data().toString().contains(QStringLiteral("75.00")));
}

// The balance chooser is the embossed pop-up: as tall as its title, its menu choosing the figure shown below the
// entries and the title following the choice.
TEST_F(RegisterWindowTest, TheBalanceChooserIsAnEmbossedPopUpChosenFromItsMenu)
{
    LGRRegisterWindow* window = openWindow(makeFixture("Chooser", accounts, "Checking"));
    ASSERT_TRUE(window);
    LGRAccountsDocumentController* register_ = window->controller();
    VELMChiseledTextPopUpButton* chooser = register_->controls()->accountBalance_PopUp();
    EXPECT_EQ(chooser->title(), QStringLiteral("Balance"));
    EXPECT_EQ(chooser->height(), chooser->titleField().sizeHint().height() + 4);
    EXPECT_TRUE(lwtest::chooseTagFromKitPopUp(chooser, 1));
    EXPECT_EQ(register_->accountBalanceMode(), 1);
    EXPECT_EQ(chooser->title(), QStringLiteral("Today's Balance"));
    EXPECT_TRUE(chooser->itemWithTag(1)->isChecked());
    EXPECT_FALSE(chooser->itemWithTag(0)->isChecked());
}

// Closing saves the document; meanwhile the floating panel says so, a child window centred over the register window.
TEST_F(RegisterWindowTest, ClosingShowsTheFloatingSavingPanelOverTheWindow)
{
    ASSERT_TRUE(openWindow(makeFixture("Closing", accounts, "Checking")));
    QWidget* frame = controller->documentController().window();
    ASSERT_TRUE(frame);
    struct Watch : QObject {
        bool shown = false;
        QString message;
        QPoint centre;
        bool childWindow = false;
        bool eventFilter(QObject* object, QEvent* event) override
        {
            if (event->type() == QEvent::Show && object->objectName() == QStringLiteral("savingIndicator")) {
                auto* panel = static_cast<QWidget*>(object);
                shown = true;
                centre = panel->frameGeometry().center();
                childWindow = panel->isWindow() && panel->parentWidget();
                if (auto* label = panel->findChild<QLabel*>())
                    message = label->text();
            }
            return false;
        }
    } watch;
    const QPoint windowCentre = frame->frameGeometry().center();
    qApp->installEventFilter(&watch);
    frame->close();
    qApp->removeEventFilter(&watch);
    EXPECT_TRUE(watch.shown);
    EXPECT_EQ(watch.message, QStringLiteral("Saving Document"));
    EXPECT_TRUE(watch.childWindow) << "it floats over its window";
    EXPECT_LE((watch.centre - windowCentre).manhattanLength(), 2);
}

// Every explicit save (asked for by a command, or made by closing) shows the panel before its work: while the save
// prepares the package the panel is on screen over the register window with its message drawn, and it goes when the
// save is done.
TEST_F(RegisterWindowTest, EveryExplicitSaveShowsTheSavingPanelDrawnBeforeItsWork)
{
    const struct {
        const char* name;
        bool closes;
    } cases[] = { { "a command's save", false }, { "closing", true } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(openWindow(makeFixture(QString::fromLatin1(c.name).replace(' ', '-'), accounts, "Checking")));
        QWidget* frame = controller->documentController().window();
        LGRDocumentSaving* saving = controller->documentController().saving();
        ASSERT_TRUE(frame && saving);
        struct Seen {
            bool visible = false;
            bool exposed = false;
            int darkPixels = 0;
        } seen;
        QPointer<QWidget> panel;
        // Asked on this thread while the save prepares the package, before the copy or merge.
        const std::function<bool()> prepare = saving->accountPreferencesSaveIfNecessary;
        saving->accountPreferencesSaveIfNecessary = [&] {
            panel = frame->findChild<QWidget*>(QStringLiteral("savingIndicator"));
            if (panel) {
                seen.visible = panel->isVisible();
                seen.exposed = panel->windowHandle() && panel->windowHandle()->isExposed();
                const QImage shown = panel->screen()->grabWindow(panel->winId()).toImage();
                if (const QLabel* message = panel->findChild<QLabel*>())
                    seen.darkPixels = lwtest::darkPixels(shown, message->geometry());
            }
            return prepare ? prepare() : true;
        };
        if (c.closes)
            frame->close();
        else
            EXPECT_TRUE(saving->save());
        EXPECT_TRUE(seen.visible);
        EXPECT_TRUE(seen.exposed);
        EXPECT_GT(seen.darkPixels, 10) << "the message is drawn on screen";
        ASSERT_TRUE(panel);
        EXPECT_FALSE(panel->isVisible()) << "it goes when the save is done";
        if (!c.closes) {
            frame->close();
            ASSERT_TRUE(QTest::qWaitFor([&] { return !controller->documentController().document(); }, 5000));
        }
    }
}

// The colour of the backdrop's middle as drawn on screen.
QColor backdropColour(QWidget* scoop)
{
    const QImage picture = scoop->grab().toImage();
    return picture.pixelColor(picture.width() / 2, picture.height() - 3);
}

// With coloured balances the backdrop behind the balance takes the debits colour below zero and the deposits colour
// otherwise, in the register and in the all-accounts register alike; plain balances show the plain backdrop and
// black text, and turning colours on again keeps that backdrop until a figure is shown.
TEST_F(RegisterWindowTest, TheBalanceBackdropTakesTheColourOfTheFigure)
{
    LGRPreferences* preferences = LGRPreferences::sharedPreferences();
    preferences->setDebitsColor({ 1.0, 0.0, 0.0, 1.0 });
    preferences->setDepositsColor({ 0.0, 0.0, 1.0, 1.0 });
    preferences->setUseColorsForAccountBalancesAndTotals(true);
    LGRRegisterWindow* window = openWindow(makeFixture("Scoop", accounts, "Checking"));
    ASSERT_TRUE(window);
    LGRAccountsDocumentController* register_ = window->controller();
    LGRBalanceScoop* scoop = LGRBalanceScoop::of(register_->controls()->accountBalance_Field());
    ASSERT_TRUE(scoop);
    EXPECT_EQ(scoop->objectName(), QStringLiteral("accountBalance_Scoop"));
    const auto blue = [](const QColor& c) { return c.blue() > 150 && c.red() < 100; };
    const auto red = [](const QColor& c) { return c.red() > 150 && c.blue() < 100; };
    EXPECT_PRED1(blue, backdropColour(scoop)); // 70.00
    EXPECT_TRUE(register_->controls()->accountBalance_Field()->font().bold());

    register_->selectAccount(account("Card"));
    EXPECT_PRED1(red, backdropColour(scoop)); // −75.00

    preferences->setUseColorsForAccountBalancesAndTotals(false);
    preferencesChanged();
    const QColor plain = backdropColour(scoop);
    EXPECT_LT(std::abs(plain.red() - plain.blue()), 20) << plain.name().toStdString();
    EXPECT_FALSE(register_->controls()->accountBalance_Field()->font().bold());
    EXPECT_EQ(register_->controls()->accountBalance_Field()->palette().color(QPalette::WindowText), QColor(Qt::black));
    register_->AccountBalance_Field_Update();
    EXPECT_EQ(backdropColour(scoop), plain) << "plain balances leave the backdrop plain";

    preferences->setUseColorsForAccountBalancesAndTotals(true);
    preferencesChanged();
    EXPECT_EQ(backdropColour(scoop), plain);
    EXPECT_TRUE(register_->controls()->accountBalance_Field()->font().bold());
    register_->AccountBalance_Field_Update();
    EXPECT_PRED1(red, backdropColour(scoop));

    LGRAllAccountsRegister& all = LGRAccountCommands::of(*register_).allAccounts();
    all.allAccounts_Enter();
    LGRBalanceScoop* allScoop = LGRBalanceScoop::of(all.allAccounts_AccountBalance_Field());
    ASSERT_TRUE(allScoop);
    EXPECT_EQ(allScoop->objectName(), QStringLiteral("allAccounts_AccountBalance_Scoop"));
    all.allAccounts_AccountBalance_Field_Update();
    EXPECT_PRED1(red, backdropColour(allScoop)); // all accounts together: 100 − 30 − 75
}

// The entry buttons stand above the entries only: the schedules tab, reached here by the hidden key of a new scheduled
// deposit, shows its own buttons alone; back on the entries they return.
TEST_F(RegisterWindowTest, OnlyTheShownTabsButtonsShow)
{
    LGRRegisterWindow* window = openWindow(makeFixture("Tabs", accounts, "Checking"));
    ASSERT_TRUE(window);
    LGRAccountsDocumentController* register_ = window->controller();
    LGRDocumentWindow* shown = documentController().window();
    const QList<QPushButton*> entryButtons = { register_->controls()->depositEntry_Button(), register_->controls()->debitEntry_Button(),
        register_->controls()->transferEntry_Button(), register_->controls()->editEntry_Button(), register_->controls()->deleteEntry_Button() };
    QPushButton* scheduleDeposit = window->scheduleButton(QStringLiteral("schedule_Deposit_Button"));
    for (QPushButton* button : entryButtons)
        EXPECT_TRUE(button->isVisible()) << button->text().toStdString();
    EXPECT_FALSE(scheduleDeposit->isVisible());

    register_->controls()->entryList_Outline()->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Plus, Qt::ControlModifier | Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([shown] { return shown->hasAttachedSheet(); }, 3000));
    QWidget* sheet = window->scheduleSheets()->depositSheet;
    ASSERT_TRUE(QTest::qWaitFor([sheet] { return sheet->isVisible(); }, 3000));
    sheet->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([sheet] { return sheet->isActiveWindow(); }, 3000));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([shown] { return !shown->hasAttachedSheet(); }, 3000));
    EXPECT_EQ(register_->controls()->accountModeControl()->selectedSegmentTag(), 2);
    for (QPushButton* button : entryButtons)
        EXPECT_FALSE(button->isVisible()) << button->text().toStdString();
    EXPECT_TRUE(scheduleDeposit->isVisible());

    register_->accountModeControlSelected(0);
    for (QPushButton* button : entryButtons)
        EXPECT_TRUE(button->isVisible()) << button->text().toStdString();
    EXPECT_FALSE(scheduleDeposit->isVisible());
}

// The entry buttons above the list show their pictures together and give them up together: with room for every
// picture each shows its picture; one of them squeezed below its picture, every one shows its title alone.
TEST_F(RegisterWindowTest, TheEntryButtonsKeepOrDropTheirPicturesTogether)
{
    LGRRegisterWindow* window = openWindow(makeFixture("Bar", accounts, "Checking"));
    ASSERT_TRUE(window);
    LGRRegisterControls* controls = window->controller()->controls();
    QList<LGRPictureButton*> bar;
    for (QPushButton* button : { controls->depositEntry_Button(), controls->debitEntry_Button(),
             controls->transferEntry_Button(), controls->editEntry_Button(), controls->deleteEntry_Button() }) {
        auto* pictured = qobject_cast<LGRPictureButton*>(button);
        ASSERT_TRUE(pictured && !pictured->icon().isNull()) << button->text().toStdString();
        bar << pictured;
    }
    const auto shows = [&] {
        QString shown;
        for (LGRPictureButton* button : bar)
            shown += button->text() + (button->showsTitleOnly() ? QStringLiteral(": title ") : QStringLiteral(": picture "));
        return shown.trimmed().toStdString();
    };
    // Each as wide as its picture and title ask, as on a wide screen.
    for (LGRPictureButton* button : bar)
        button->setGeometry(QRect(button->pos(), QSize(button->sizeHint().width(), button->height())));
    EXPECT_EQ(shows(), "Deposit: picture Debit: picture Transfer: picture Edit: picture Delete: picture");
    // The Debit button a little narrower than that, as a layout short of room leaves it.
    LGRPictureButton* debit = bar.at(1);
    debit->setGeometry(QRect(debit->pos(), QSize(debit->sizeHint().width() - 8, debit->height())));
    EXPECT_EQ(shows(), "Deposit: title Debit: title Transfer: title Edit: title Delete: title");
}

// The schedule buttons show a picture of their own where the entry buttons show the account's, not a blank base:
// coloured or dark ink left of the badge, where the grey base has none.
TEST_F(RegisterWindowTest, TheScheduleButtonsShowAPictureBesideTheirBadges)
{
    LGRRegisterWindow* window = openWindow(makeFixture("Pictures", accounts, "Checking"));
    ASSERT_TRUE(window);
    const auto inkLeftOfBadge = [](const QPushButton* button) {
        const QImage image = button->icon().pixmap(QSize(48, 32)).toImage();
        const double k = image.width() / 48.0;
        int ink = 0;
        for (int y = int(4 * k); y < int(26 * k); ++y)
            for (int x = int(8 * k); x < int(27 * k); ++x)
                if (const QColor c = image.pixelColor(x, y);
                    c.alpha() > 200 && (c.lightness() < 150 || c.hslSaturation() > 80))
                    ++ink;
        return ink;
    };
    for (const char* name : { "schedule_Deposit_Button", "schedule_Debit_Button", "schedule_Transfer_Button",
             "schedule_Edit_Button", "schedule_Delete_Button", "schedule_ScheduledEntries_Button" })
        EXPECT_GT(inkLeftOfBadge(window->scheduleButton(QString::fromLatin1(name))), 0) << name;
}

// The drawer that had to make room remembers the window's frame and gives it back when it closes, even though its
// own placement moved the window; once the user moved or resized the window (through the window system), closing the
// drawer leaves it where the user put it.
TEST_F(RegisterWindowTest, MovingTheWindowForgetsTheFrameTheDrawerRemembered)
{
    LGRRegisterWindow* window = openWindow(makeFixture("Frame", accounts, "Checking"));
    ASSERT_TRUE(window);
    LGRAccountsDocumentController* register_ = window->controller();
    LGRDocumentWindow* shown = documentController().window();
    const QRect screen = shown->screen()->availableGeometry();
    struct Case {
        const char* name;
        QPoint userMove;
        QSize userResize;
    };
    // A default QSize is (-1, -1), not nothing: the cases spell out a change of none.
    for (const Case& c : { Case { "left alone", { 0, 0 }, { 0, 0 } }, Case { "moved", { 0, 25 }, { 0, 0 } },
             Case { "resized", { 0, 0 }, { 0, 20 } } }) {
        // The window starts closed-drawered where it is put; a slow build takes more than a moment to settle both.
        const QRect start(screen.left() + 20, screen.top() + 20, screen.width() - 40, screen.height() - 80);
        QTest::qWaitFor([&] {
            if (register_->accountsDrawerIsOpen())
                register_->toggleAccountsDrawer();
            if (shown->geometry().topLeft() != start.topLeft())
                shown->setGeometry(start);
            QTest::qWait(LGRRegisterWindow::programFrameEchoMilliseconds);
            return !register_->accountsDrawerIsOpen() && shown->geometry().topLeft() == start.topLeft();
        }, 8000);
        const QRect before = shown->geometry();
        register_->toggleAccountsDrawer();
        ASSERT_TRUE(register_->accountsDrawerIsOpen()) << c.name;
        ASSERT_TRUE(register_->hasNoAccountsDrawerMainWindowFrame()) << c.name << ": the drawer had to make room";
        // What the window system reports of the drawer's own placement is not the user's.
        QTest::qWait(LGRRegisterWindow::programFrameEchoMilliseconds + 100);
        EXPECT_TRUE(register_->hasNoAccountsDrawerMainWindowFrame()) << c.name;
        const QRect placed = shown->geometry();
        const QRect user(placed.topLeft() + c.userMove, placed.size() + c.userResize);
        if (user != placed) {
            shown->windowHandle()->setGeometry(user);
            ASSERT_TRUE(QTest::qWaitFor([&] { return shown->geometry() == user; }, 3000)) << c.name;
        }
        register_->toggleAccountsDrawer();
        const QRect expected = user == placed ? before : user;
        QTest::qWaitFor([&] { return shown->geometry() == expected; }, 2000);
        EXPECT_EQ(shown->geometry(), expected) << c.name;
    }
}

// The sheets' mode segments show pictures in the deposit and debit colours and take a new colour as soon as the
// preferences change; the schedule sheets show the entry sheets' pictures beside their own schedule picture; the
// pictures leave the words as tool tips, and Ctrl+1 to Ctrl+3 still choose the pages. The small buttons show their
// glyph, their word as tool tip, and while held down the glyph under the pressed overlay.
TEST_F(RegisterWindowTest, SheetModePicturesFollowTheColours)
{
    LGRPreferences* preferences = LGRPreferences::sharedPreferences();
    preferences->setDebitsColor({ 1.0, 0.0, 0.0, 1.0 });
    preferences->setDepositsColor({ 0.0, 0.0, 1.0, 1.0 });
    LGRRegisterWindow* window = openWindow(makeFixture("Pictures", accounts, "Checking"));
    ASSERT_TRUE(window);
    LGREntrySheetsController* entry = window->entrySheets()->sheets();
    LGRScheduleSheetsController* schedule = window->scheduleSheets();
    const QColor red(255, 0, 0), blue(0, 0, 255), green(0, 153, 0);
    const auto shows = [](const QKSegmentedControl* control, int tag, const QColor& colour) {
        return lwtest::pixelsOfColour(control->imageForSegment(control->segmentWithTag(tag)), colour) > 10;
    };
    const auto checkSheets = [&](const QColor& deposits, const QColor& debits, const QColor& gone) {
        for (int tag = 0; tag < 3; ++tag) {
            SCOPED_TRACE(tag);
            EXPECT_TRUE(shows(entry->depositSheet->Mode_Control, tag, deposits));
            EXPECT_FALSE(shows(entry->depositSheet->Mode_Control, tag, gone));
            EXPECT_TRUE(shows(entry->debitSheet->Mode_Control, tag, debits));
            const QKSegmentedControl* controls[][2] = { { entry->depositSheet->Mode_Control,
                                                            schedule->depositSheet->Mode_Control },
                { entry->debitSheet->Mode_Control, schedule->debitSheet->Mode_Control } };
            for (const auto& [from, to] : controls)
                EXPECT_EQ(to->imageForSegment(to->segmentWithTag(tag)), from->imageForSegment(from->segmentWithTag(tag)));
        }
        EXPECT_TRUE(shows(schedule->depositSheet->Mode_Control, 5, deposits));
        EXPECT_FALSE(shows(schedule->depositSheet->Mode_Control, 5, gone));
        EXPECT_TRUE(shows(schedule->debitSheet->Mode_Control, 5, debits));
    };
    {
        SCOPED_TRACE("opened");
        checkSheets(blue, red, red);
    }
    preferences->setDepositsColor({ 0.0, 0.6, 0.0, 1.0 });
    preferencesChanged();
    {
        SCOPED_TRACE("deposits made green");
        checkSheets(green, red, blue);
    }
    QAbstractButton* first = entry->depositSheet->Mode_Control->segmentAt(0);
    EXPECT_EQ(first->toolTip(), QStringLiteral("Deposit"));

    // The keys, with the sheet up.
    LGREntrySheet* sheet = entry->depositSheet;
    activate();
    window->controller()->controls()->entryList_Outline()->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Plus, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([sheet] { return sheet->isVisible(); }, 3000));
    sheet->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([sheet] { return sheet->isActiveWindow(); }, 3000));
    for (const int page : { 1, 2, 0 }) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(Qt::Key_1 + page), Qt::ControlModifier);
        EXPECT_EQ(sheet->Mode_Control->selectedSegmentTag(), page);
        EXPECT_EQ(sheet->TabView->currentIndex(), page);
    }

    auto* drawerAdd = documentController().window()->findChild<QAbstractButton*>(QStringLiteral("accountsDrawer_Add_Button"));
    ASSERT_TRUE(drawerAdd);
    EXPECT_TRUE(drawerAdd->text().isEmpty());
    EXPECT_EQ(drawerAdd->toolTip(), QStringLiteral("Add"));
    EXPECT_FALSE(drawerAdd->icon().isNull());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_2, Qt::ControlModifier);
    QPushButton* add = sheet->Split_AddLineItem_Button;
    ASSERT_TRUE(add->isVisible());
    EXPECT_EQ(add->accessibleName(), QStringLiteral("+"));
    // The face a little inside the glyph's corner, off its sign: darker while held down.
    const auto face = [add] { return add->grab().toImage().pixelColor(add->rect().center() + QPoint(-4, -4)).lightness(); };
    const int up = face();
    QTest::mousePress(add, Qt::LeftButton);
    const int down = face();
    QTest::mouseRelease(add, Qt::LeftButton);
    EXPECT_GT(up - down, 30) << up << " " << down;
    EXPECT_EQ(face(), up);
    QTest::mouseClick(sheet->Cancel_Button, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([sheet] { return !sheet->isVisible(); }, 3000));
}

// Entries read aloud stop at the user's next key or click, wherever in the window it lands.
TEST_F(RegisterWindowTest, SpeechStopsAtTheUsersKeyOrClick)
{
    struct Voice : QKSpeechEngine {
        QStringList spoken;
        void speak(const QString& text) override { spoken.append(text); }
        void stop() override { }
        bool isSpeaking() const override { return false; }
    };
    LGRRegisterWindow* window = openWindow(makeFixture("Speech", accounts, "Checking"));
    ASSERT_TRUE(window);
    LGRAccountsDocumentController* register_ = window->controller();
    auto voice = std::make_shared<Voice>();
    VELMSpeechSynthesizer::sharedSpeechSynthesizer()->setEngine(voice);
    LGRPreferences::sharedPreferences()->setPauseBetweenSpokenEntries(0.05f);
    auto* search = documentController().window()->findChild<QLineEdit*>(QStringLiteral("search_Field"));
    ASSERT_TRUE(search);
    // Left alone, it speaks.
    register_->SpeakEntries();
    ASSERT_TRUE(QTest::qWaitFor([&voice] { return !voice->spoken.isEmpty(); }, 4000));
    register_->stopSpeaking();
    const std::pair<const char*, std::function<void()>> inputs[] = {
        { "a key in the search field", [search] { QTest::keyClick(search, Qt::Key_Shift); } },
        { "a click on the balance",
            [register_] { QTest::mouseClick(register_->controls()->accountBalance_Field(), Qt::LeftButton); } },
    };
    // Reading the selection starts after a short pause, and so does a reading of entries after a longer one; input
    // within either pause cancels it.
    register_->currentOutlineViewController()->selectEntryIndex(0);
    voice->spoken.clear();
    register_->SpeakEntry();
    ASSERT_TRUE(QTest::qWaitFor([&voice] { return !voice->spoken.isEmpty(); }, 2000));
    const std::pair<const char*, std::function<void()>> starts[] = {
        { "entries", [register_] { register_->SpeakEntries(); } },
        { "the selection", [register_] { register_->SpeakEntry(); } },
    };
    for (const auto& [what, start] : starts)
        for (const auto& [name, input] : inputs) {
            register_->currentOutlineViewController()->selectEntryIndex(0);
            voice->spoken.clear();
            start();
            QTest::qWait(100); // the person's key or click comes a moment after the start
            input();
            QTest::qWait(2600); // the first entry would be spoken 2 s after the start
            EXPECT_TRUE(voice->spoken.isEmpty())
                << what << ", " << name << ": " << voice->spoken.join(" | ").toStdString();
        }
    VELMSpeechSynthesizer::sharedSpeechSynthesizer()->setEngine(nullptr);
}

} // namespace
} // namespace windowtest
