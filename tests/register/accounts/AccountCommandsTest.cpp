#include "AccountsFixture.h"

#include "interface/views/VELMAccountIconImages.h"
#include "interface/views/VELMNSImageAdditions.h"
#include "interface/views/VELMOutlineView.h"
#include "register/LGRAccountEntryOutlineViewController.h"
#include "register/LGRAccountsListModel.h"
#include "register/LGRRegisterControls.h"
#include "register/LGRRegisterEntrySheets.h"
#include "register/accounts/LGRFolderSheets.h"
#include "register/sheets/LGREntrySheet.h"
#include "register/sheets/LGREntrySheetsController.h"
#include "support/LabelText.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QLabel>
#include <QMap>
#include <QMenu>
#include <QWindow>

namespace {

using lwtest::AccountsFixture;
using lwtest::shownText;

class AccountCommandsTest : public AccountsFixture { };

void waitAndActivate(QWidget* sheet)
{
    ASSERT_TRUE(QTest::qWaitFor([sheet] { return sheet->isVisible(); }, 3000));
    sheet->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([sheet] { return sheet->isActiveWindow(); }, 3000));
}

// Beside "Account 1" and "Account 3" a new account is offered as "Account 4"; the name typed and Return store it,
// make it current, and the first entry typed into it lands in it.
TEST_F(AccountCommandsTest, AddByKeyboardStoresTheNamedAccountAndItsFirstEntry)
{
    const auto first = addAccount(*document, QStringLiteral("Account 1"));
    addAccount(*document, QStringLiteral("Account 3"));
    LGRAccountsDocumentController& window = showRegister(first);
    auto* bridge = new LGRRegisterEntrySheets(window);

    window.Account_Add();
    waitAndActivate(&sheet());
    EXPECT_EQ(sheet().Name_Field->text(), QStringLiteral("Account 4"));
    EXPECT_EQ(document->canSaveOrSyncCount(), 1) << "the sheet holds the gate";
    typeInto(sheet().Name_Field, QStringLiteral("Holiday"));
    QTest::keyClick(sheet().Name_Field, Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] { return !sheet().isVisible(); }));

    EXPECT_EQ(accountRows(QStringLiteral("Holiday")), 1);
    const auto added = window.currentAccount();
    ASSERT_TRUE(added);
    EXPECT_EQ(added->name(), QStringLiteral("Holiday"));
    EXPECT_TRUE(document->accounts().contains(added));
    // The default icon the sheet showed is stored with the account, small and large, for the drawer to draw.
    const auto reopened = reopenCopy();
    ASSERT_TRUE(reopened);
    const auto stored = reopened->accountWithIdee(added->idee());
    ASSERT_TRUE(stored);
    for (const auto& [data, name] : { std::pair { stored->icon(), "accounticon_default" },
             std::pair { stored->highResolutionIcon(), "accounticon_default_128" } }) {
        const QImage image = VELMAccountIconImages::iconFromData(data);
        const QImage named = VELMNSImageAdditions::imageNamed(name);
        ASSERT_FALSE(image.isNull()) << name;
        EXPECT_EQ(image.deviceIndependentSize().toSize(), named.deviceIndependentSize().toSize()) << name;
    }

    window.Entry_Deposit(false);
    LGREntrySheet* deposit = bridge->sheets()->depositSheet;
    waitAndActivate(deposit);
    deposit->Amount_Field->setFocus();
    deposit->Amount_Field->selectAll();
    QTest::keyClicks(deposit->Amount_Field, QStringLiteral("25.50"));
    QTest::keyClick(deposit->Amount_Field, Qt::Key_Return);
    ASSERT_TRUE(waitFor([deposit] { return !deposit->isVisible(); }));
    EXPECT_EQ(storedNumber(*document,
                  "SELECT count(*) FROM entries WHERE amount=25.5 AND accountCreator=? AND "
                  "accountNumber=?",
                  added->idee()),
        1);
}

// Cancel on a new account leaves no trace, and the next new account takes the identity the cancelled one had.
TEST_F(AccountCommandsTest, CancelOnANewAccountHandsItsIdentityOutAgain)
{
    const auto only = addAccount(*document, QStringLiteral("Checking"));
    showRegister(only);
    controller->Account_Add();
    ASSERT_TRUE(waitFor([&] { return sheet().isVisible(); }));
    const UIID offered = commands().editAccount()->idee();
    typeInto(sheet().Name_Field, QStringLiteral("Never"));
    sheet().Cancel_Button->click();
    ASSERT_TRUE(waitFor([&] { return !sheet().isVisible(); }));
    EXPECT_EQ(accountRows(QStringLiteral("Never")), 0);
    EXPECT_EQ(document->accounts().size(), 1);
    EXPECT_EQ(document->canSaveOrSyncCount(), 0);

    controller->Account_Add();
    ASSERT_TRUE(waitFor([&] { return sheet().isVisible(); }));
    EXPECT_EQ(commands().editAccount()->idee(), offered);
    sheet().Cancel_Button->click();
    ASSERT_TRUE(waitFor([&] { return !sheet().isVisible(); }));
}

// The first account of an empty document can only be finished with OK.
TEST_F(AccountCommandsTest, TheFirstAccountOfAnEmptyDocumentCannotBeCancelled)
{
    showRegister(nullptr);
    controller->Account_Add();
    ASSERT_TRUE(waitFor([&] { return sheet().isVisible(); }));
    EXPECT_FALSE(sheet().Cancel_Button->isEnabled());
    QTest::keyClick(&sheet(), Qt::Key_Escape);
    EXPECT_TRUE(sheet().isVisible());
    EXPECT_EQ(sheet().Name_Field->text(), QStringLiteral("Account 1"));
    sheet().OK_Button->click();
    ASSERT_TRUE(waitFor([&] { return !sheet().isVisible(); }));
    ASSERT_EQ(document->accounts().size(), 1);
    EXPECT_EQ(controller->currentAccount(), document->accounts().first());
    EXPECT_EQ(accountRows(QStringLiteral("Account 1")), 1);
}

TEST_F(AccountCommandsTest, NewAccountNameIsTheFirstFreeOneComparedExactly)
{
    const auto named = [](QStringList names) {
        QList<std::shared_ptr<LGRAccount>> accounts;
        for (const QString& name : names) {
            accounts.append(std::make_shared<LGRAccount>());
            accounts.last()->setName(name);
        }
        return LGRAccountCommands::newAccountName(accounts);
    };
    EXPECT_EQ(named({ "Account 1", "Account 3" }), QStringLiteral("Account 4"));
    EXPECT_EQ(named({ "account 2" }), QStringLiteral("Account 2"));
    EXPECT_EQ(named({}), QStringLiteral("Account 1"));
}

// A password set in the sheet is stored as its SHA-1 digest; a locked account asks for it (holding the gate), a
// wrong one is refused with the message and the right one shows the account; Lock leaves it; cleared fields remove
// the password. A placeholder of bullets typed as a new password is a password like any other.
TEST_F(AccountCommandsTest, PasswordIsStoredAsDigestAndGuardsTheAccount)
{
    const auto checking = addAccount(*document, QStringLiteral("Checking"));
    const auto savings = addAccount(*document, QStringLiteral("Savings"));
    addEntry(*checking, 20260301, 40.0);
    showRegister(checking);

    controller->Account_Edit();
    ASSERT_TRUE(waitFor([&] { return sheet().isVisible(); }));
    EXPECT_TRUE(sheet().Security_Password_Field->text().isEmpty());
    sheet().modeControlAction(4);
    typeInto(sheet().Security_Password_Field, QStringLiteral("secret"));
    typeInto(sheet().Security_RetypePassword_Field, QStringLiteral("secreT"));
    sheet().OK_Button->click();
    EXPECT_TRUE(sheet().isVisible()) << "different texts cannot pass OK";
    EXPECT_EQ(sheet().Security_PasswordAlert_Field->text(),
        QStringLiteral("Account Password and Re-typed Password do not match!"));
    typeInto(sheet().Security_RetypePassword_Field, QStringLiteral("secret"));
    sheet().OK_Button->click();
    ASSERT_TRUE(waitFor([&] { return !sheet().isVisible(); }));
    const QByteArray digest = QCryptographicHash::hash("secret", QCryptographicHash::Sha1);
    EXPECT_EQ(storedPassword(checking->idee()), digest);

    // Reopened elsewhere, the account is locked and counts in no total.
    {
        const auto reopened = reopenCopy();
        ASSERT_TRUE(reopened);
        const auto locked = reopened->accountWithIdee(checking->idee());
        ASSERT_TRUE(locked);
        EXPECT_FALSE(locked->authenticated());
        EXPECT_DOUBLE_EQ(locked->balance(), 0.0);
        EXPECT_DOUBLE_EQ(reopened->allAccountsBalance(), 0.0);
    }

    controller->Account_Lock();
    EXPECT_FALSE(controller->currentAccount());
    EXPECT_FALSE(checking->authenticated());
    controller->selectAccountAsking(savings);
    controller->selectAccountAsking(checking);
    LGRAccountAuthenticationSheet* prompt = commands().authenticationSheet();
    ASSERT_TRUE(waitFor([&] { return prompt->isVisible(); }));
    EXPECT_EQ(controller->currentAccount(), savings) << "the previous account stays until the password is given";
    EXPECT_EQ(document->canSaveOrSyncCount(), 1);
    // The prompt's picture (the account's icon under the lock) is an image view: drawn whole inside its 64-point
    // square, and dimmed while another window is the active one.
    ASSERT_FALSE(prompt->Icon_View->image().isNull());
    EXPECT_TRUE(QRectF(prompt->Icon_View->rect()).contains(prompt->Icon_View->imageDestination()));
    ASSERT_TRUE(waitFor([&] { return prompt->isActiveWindow(); }));
    EXPECT_DOUBLE_EQ(prompt->Icon_View->drawingFraction(), 1.0);
    {
        QWidget other;
        other.show();
        other.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
        EXPECT_DOUBLE_EQ(prompt->Icon_View->drawingFraction(), 0.7);
    }
    prompt->activateWindow();
    ASSERT_TRUE(waitFor([&] { return prompt->isActiveWindow(); }));
    EXPECT_DOUBLE_EQ(prompt->Icon_View->drawingFraction(), 1.0);
    typeInto(prompt->Password_Field, QStringLiteral("wrong"));
    prompt->OK_Button->click();
    EXPECT_TRUE(prompt->isVisible());
    EXPECT_EQ(prompt->PasswordAlert_Field->text(), QStringLiteral("The entered password is incorrect."));
    EXPECT_EQ(document->canSaveOrSyncCount(), 1) << "the gate stays held";
    typeInto(prompt->Password_Field, QStringLiteral("secret"));
    prompt->OK_Button->click();
    ASSERT_TRUE(waitFor([&] { return !prompt->isVisible(); }));
    EXPECT_EQ(controller->currentAccount(), checking);
    EXPECT_EQ(document->canSaveOrSyncCount(), 0);

    // The bullets shown for a stored password, left alone, keep it; typed as a new password, they are one.
    controller->Account_Edit();
    ASSERT_TRUE(waitFor([&] { return sheet().isVisible(); }));
    EXPECT_EQ(sheet().Security_Password_Field->text(), QString(8, QChar(0x2022)));
    sheet().OK_Button->click();
    ASSERT_TRUE(waitFor([&] { return !sheet().isVisible(); }));
    EXPECT_EQ(storedPassword(checking->idee()), digest);
    controller->Account_Edit();
    ASSERT_TRUE(waitFor([&] { return sheet().isVisible(); }));
    sheet().modeControlAction(4);
    typeInto(sheet().Security_Password_Field, QString(8, QChar(0x2022)));
    typeInto(sheet().Security_RetypePassword_Field, QString(8, QChar(0x2022)));
    sheet().OK_Button->click();
    ASSERT_TRUE(waitFor([&] { return !sheet().isVisible(); }));
    EXPECT_EQ(storedPassword(checking->idee()),
        QCryptographicHash::hash(QString(8, QChar(0x2022)).toUtf8(), QCryptographicHash::Sha1));

    // Cleared fields remove the password.
    controller->Account_Edit();
    ASSERT_TRUE(waitFor([&] { return sheet().isVisible(); }));
    sheet().modeControlAction(4);
    typeInto(sheet().Security_Password_Field, QString());
    typeInto(sheet().Security_RetypePassword_Field, QString());
    sheet().OK_Button->click();
    ASSERT_TRUE(waitFor([&] { return !sheet().isVisible(); }));
    EXPECT_EQ(storedPassword(checking->idee()), LGRAccount::emptyPasswordDigest());
    EXPECT_FALSE(checking->hasPassword());
    controller->Account_Lock();
    controller->selectAccountAsking(checking);
    EXPECT_EQ(controller->currentAccount(), checking) << "no password, no prompt";
}

// A prompt cancelled after the account it would return to was removed selects nothing, never the removed account.
TEST_F(AccountCommandsTest, CancelledPromptNeverSelectsARemovedAccount)
{
    const auto first = addAccount(*document, QStringLiteral("First"));
    const auto locked = addAccount(*document, QStringLiteral("Locked"));
    locked->setPassword(LGRAccount::passwordDigestOfText(QStringLiteral("pw")));
    locked->authenticate(std::nullopt);
    showRegister(first);
    // Removing First selects the account after it, which is locked: its prompt opens.
    answerAlerts({ { 0, {}, 1500 } });
    controller->Account_Remove();
    LGRAccountAuthenticationSheet* prompt = commands().authenticationSheet();
    ASSERT_TRUE(waitFor([&] { return prompt->isVisible(); }));
    prompt->Cancel_Button->click();
    ASSERT_TRUE(waitFor([&] { return !prompt->isVisible(); }));
    EXPECT_FALSE(controller->currentAccount());
    EXPECT_FALSE(document->accounts().contains(first));
    EXPECT_EQ(document->canSaveOrSyncCount(), 0);
}

// Removal: which account is shown next, the last account refused, a transfer's other half left leading nowhere.
TEST_F(AccountCommandsTest, RemoveSelectsTheNextAccountAndUnlinksPartners)
{
    struct Case {
        const char* name;
        int removed; // index among A, B, C (C hidden when hiddenCase)
        bool hiddenCase;
        const char* expected; // name of the account shown afterwards, or empty for none
    };
    const QList<Case> cases = {
        { "first of three", 0, false, "B" },
        { "last of three", 2, false, "B" },
        { "only hidden", 2, true, "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        controller.reset();
        document.reset();
        QTemporaryDir folder;
        ASSERT_TRUE(openDocument(folder.filePath("Remove.lwaccounts"), document));
        const auto a = addAccount(*document, QStringLiteral("A"));
        const auto b = addAccount(*document, QStringLiteral("B"));
        const auto hiddenOrNot = addAccount(*document, QStringLiteral("C"));
        if (c.hiddenCase) {
            hiddenOrNot->setHidden(true);
            document->rebuildVisibleAndHiddenAccounts();
        }
        const QList<std::shared_ptr<LGRAccount>> all = { a, b, hiddenOrNot };
        const auto removed = all.at(c.removed);
        const auto other = removed == b ? a : b;
        const auto own = addEntry(*removed, 20260301, -30.0);
        const auto partner = addEntry(*other, 20260301, 30.0);
        link(own, partner);
        showRegister(removed);
        alertsSeen = 0;
        answerAlerts({ { 0,
            [](QKAlert& alert) {
                EXPECT_FALSE(alert.buttonAtIndex(0)->isEnabled());
                EXPECT_FALSE(alert.icon().isNull()) << "the layered removal icon, not the alert's own";
            },
            1500 } });
        controller->Account_Remove();
        EXPECT_FALSE(document->accounts().contains(removed));
        EXPECT_EQ(
            storedNumber(*document, "SELECT count(*) FROM accounts WHERE creator=? AND number=?", removed->idee()), 0);
        EXPECT_EQ(entryRows(own->idee()), 0);
        EXPECT_EQ(entryRows(partner->idee()), 1) << "the other half stays";
        EXPECT_EQ(partner->linkedAccount().creator, QKNullCreator) << "and leads nowhere";
        const auto shown = controller->currentAccount();
        EXPECT_EQ(shown ? shown->name() : QString(), QString::fromLatin1(c.expected));
        EXPECT_EQ(document->canSaveOrSyncCount(), 0);
        if (shown)
            EXPECT_TRUE(controller->window()->windowTitle().endsWith(":  " + shown->name()));
        // A click on the other visible account in the drawer shows it.
        const auto clicked = document->accounts_Visible().first() == shown ? document->accounts_Visible().last()
                                                                           : document->accounts_Visible().first();
        VELMOutlineView* drawer = controller->controls()->accountsDrawer_Accounts_Outline();
        drawer->setCurrentIndex(
            drawer->model()->index(controller->accountsListModel()->rowOfAccount(clicked.get()), 0));
        EXPECT_EQ(controller->currentAccount(), clicked);
        EXPECT_TRUE(controller->window()->windowTitle().endsWith(":  " + clicked->name()));
        controller->close();
        controller.reset();
    }
}

// The removal questions show what goes: the plate, the account's (or folder's) own icon over it, and the removal
// mark over both.
TEST(RemovalAlertIcon, LayersTheSubjectBetweenThePlateAndTheMark)
{
    const QImage plateOnly = LGRRemovalAlertIcon(QImage()).convertToFormat(QImage::Format_ARGB32);
    QImage subject(16, 16, QImage::Format_ARGB32);
    subject.fill(Qt::blue);
    const QImage layered = LGRRemovalAlertIcon(subject).convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(plateOnly.isNull());
    ASSERT_EQ(layered.size(), plateOnly.size());
    const QPoint centre(layered.width() / 2, layered.height() / 2);
    EXPECT_EQ(layered.pixelColor(centre), QColor(Qt::blue)) << "the subject is fitted over the whole plate";
    EXPECT_NE(plateOnly.pixelColor(centre), QColor(Qt::blue));
    // The mark's centre, in its lower right, is drawn last: the same over the subject as over the bare plate.
    const QPoint mark(layered.width() * 51 / 64, layered.height() * 51 / 64);
    EXPECT_EQ(layered.pixelColor(mark), plateOnly.pixelColor(mark));
    EXPECT_NE(layered.pixelColor(mark), QColor(Qt::blue));
    EXPECT_FALSE(LGRSubAccountRemovalIcon(true).isNull());
    EXPECT_NE(LGRSubAccountRemovalIcon(true), LGRSubAccountRemovalIcon(false));
}

// An account without a readable large icon (an old document, a lost image) shows its own small icon instead.
TEST(RemovalAlertIcon, AnAccountWithoutALargeIconShowsItsOwnIcon)
{
    const auto png = [](Qt::GlobalColor colour) {
        QImage image(16, 16, QImage::Format_ARGB32);
        image.fill(colour);
        QByteArray data;
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return data;
    };
    const QImage plateOnly = LGRRemovalAlertIcon(QImage()).convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(plateOnly.isNull());
    const QPoint centre(plateOnly.width() / 2, plateOnly.height() / 2);
    const struct {
        QByteArray large, small;
        QColor expected;
    } cases[] = {
        { png(Qt::blue), png(Qt::green), QColor(Qt::blue) },
        { QByteArray(), png(Qt::green), QColor(Qt::green) },
        { QByteArray("not an image"), png(Qt::green), QColor(Qt::green) },
        { QByteArray(), QByteArray(), plateOnly.pixelColor(centre) },
    };
    for (const auto& c : cases) {
        LGRAccount account;
        account.setHighResolutionIcon(c.large);
        account.setIcon(c.small);
        const QImage shown = LGRAccountRemovalIcon(account).convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(shown.size(), plateOnly.size());
        EXPECT_EQ(shown.pixelColor(centre), c.expected) << c.large.size() << " " << c.small.size();
    }
}

TEST_F(AccountCommandsTest, TheLastAccountCannotBeRemoved)
{
    const auto only = addAccount(*document, QStringLiteral("Only"));
    showRegister(only);
    answerAlerts({ { 0, [](QKAlert& alert) {
                        EXPECT_EQ(alert.statement(), QStringLiteral("Unable to remove the Account \"Only\"."));
                    } } });
    controller->Account_Remove();
    EXPECT_TRUE(document->accounts().contains(only));
    EXPECT_EQ(controller->currentAccount(), only);
    EXPECT_EQ(controller->alertsPresented(), 1);
}

// The Show submenu lists the visible accounts, the toggle when hidden ones exist, then the hidden ones once shown;
// choosing an item shows exactly that account.
TEST_F(AccountCommandsTest, ShowSubmenuListsAndSelectsAccounts)
{
    const auto a = addAccount(*document, QStringLiteral("A"));
    const auto b = addAccount(*document, QStringLiteral("B"));
    const auto h = addAccount(*document, QStringLiteral("H"));
    h->setHidden(true);
    document->rebuildVisibleAndHiddenAccounts();
    showRegister(a);
    QMenu menu;
    controller->Account_Menu_Show_Menu_Populate(&menu);
    const auto titles = [&] {
        QStringList list;
        for (QAction* item : menu.actions())
            list.append(item->isSeparator() ? QStringLiteral("-") : item->text());
        return list;
    };
    EXPECT_EQ(titles(), (QStringList { "A", "B", "Show Hidden Accounts" }));
    EXPECT_TRUE(menu.actions().first()->isChecked());
    menu.actions().at(2)->trigger();
    EXPECT_EQ(titles(), (QStringList { "A", "B", "Hide Hidden Accounts", "-", "H" }));
    menu.actions().at(4)->trigger();
    EXPECT_EQ(controller->currentAccount(), h);
    EXPECT_TRUE(menu.actions().at(4)->isChecked());
}

// A failed removal on disk keeps the account, in memory and on disk, shown, with the errors shown.
class AccountRemovalRefusedTest : public AccountsFixture {
protected:
    QString refusal() const override
    {
        return QStringLiteral("CREATE TEMP TRIGGER refuseRemoval BEFORE DELETE ON main.accounts BEGIN "
                              "SELECT RAISE(ABORT, 'refused'); END");
    }
};

TEST_F(AccountRemovalRefusedTest, AFailedRemovalKeepsTheAccount)
{
    const auto a = addAccount(*document, QStringLiteral("A"));
    const auto b = addAccount(*document, QStringLiteral("B"));
    const auto entry = addEntry(*a, 20260301, 12.0);
    showRegister(a);
    answerAlerts({ { 0, {}, 1500 } });
    controller->Account_Remove();
    EXPECT_EQ(errorWindowsShown, 1);
    EXPECT_TRUE(document->accounts().contains(a));
    EXPECT_TRUE(document->accounts_Visible().contains(a));
    EXPECT_EQ(accountRows(QStringLiteral("A")), 1);
    EXPECT_EQ(entryRows(entry->idee()), 1);
    EXPECT_EQ(controller->currentAccount(), a);
    EXPECT_EQ(document->canSaveOrSyncCount(), 0);
}

// An account's name is shown as the person typed it wherever it goes: never read as markup in a label or an alert,
// nor as the modified mark's place in the window title.
TEST_F(AccountCommandsTest, AnAccountsNameIsShownAsTyped)
{
    const QString name = QStringLiteral("<b>Big</b> [*] Checking");
    addAccount(*document, QStringLiteral("Savings"));
    const auto big = addAccount(*document, name);
    showRegister(big);
    QMap<QString, QString> shown;
    shown[QStringLiteral("the window's title")] = controller->window()->windowHandle()->title();

    answerAlerts({ { 1,
        [&](QKAlert& alert) { shown[QStringLiteral("the removal alert")] = shownText(alert.statementField()); } } });
    controller->Account_Remove();
    ASSERT_TRUE(document->accounts().contains(big)) << "the removal was cancelled";

    big->setPassword(LGRAccount::passwordDigestOfText(QStringLiteral("pw")));
    big->authenticate(std::nullopt);
    controller->Account_Deselect();
    controller->selectAccountAsking(big);
    LGRAccountAuthenticationSheet* prompt = commands().authenticationSheet();
    ASSERT_TRUE(waitFor([&] { return prompt->isVisible(); }));
    shown[QStringLiteral("the password prompt")] = shownText(prompt->Title_Field);
    prompt->Cancel_Button->click();
    ASSERT_TRUE(waitFor([&] { return !prompt->isVisible(); }));

    for (const QString& place : { QStringLiteral("the window's title"), QStringLiteral("the removal alert"),
             QStringLiteral("the password prompt") }) {
        SCOPED_TRACE(place.toStdString());
        ASSERT_TRUE(shown.contains(place));
        EXPECT_TRUE(shown.value(place).contains(name)) << shown.value(place).toStdString();
    }
}

} // namespace
