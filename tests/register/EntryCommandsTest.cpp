#include "RegisterFixture.h"

#include "support/ConnectionFaults.h"

#include "preferences/LGRPreferences.h"
#include "foundation/QKErrorController.h"
#include "interface/controls/VELMSpeechSynthesizer.h"
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>

using lwtest::RegisterFixture;

namespace {

int errorWindowsShown = 0;
// Stands for the error window: counts what would be shown, and empties the collector as showing does.
void countErrors(QKErrorController* controller, void*)
{
    if (controller->hasActualErrors())
        ++errorWindowsShown;
    controller->removeAllErrors();
}

} // namespace

class EntryCommands : public RegisterFixture { };

// Removing a transfer asks about its other half: No unlinks the partner on disk, Yes removes both (two tombstones),
// Cancel changes nothing at all.
TEST_F(EntryCommands, RemoveTransferTable)
{
    struct Case {
        const char* name;
        int answer; // 0 Yes, 1 No, 2 Cancel
    };
    for (const Case& c : { Case { "No", 1 }, Case { "Yes", 0 }, Case { "Cancel", 2 } }) {
        SCOPED_TRACE(c.name);
        auto a = addAccount(*document, QString("A %1").arg(c.name));
        auto b = addAccount(*document, QString("B %1").arg(c.name));
        auto out = addEntry(*a, 20260301, -40.0, "B");
        auto in = addEntry(*b, 20260301, 40.0, "A");
        link(out, in);
        addEntry(*a, 20260302, -1.0);
        auto& window = showRegister(a);
        window.entryOutlineViewController()->selectEntry(out);
        const QByteArray before = databaseBytes();
        alertsSeen = 0;
        answerAlerts({ { c.answer, [](QKAlert& alert) {
                            EXPECT_TRUE(
                                alert.statement().startsWith("This Transfer Entry is to an Entry in another Account."));
                        } } });
        window.Entry_Delete();
        EXPECT_EQ(alertsSeen, 1);
        if (c.answer == 2) {
            EXPECT_EQ(databaseBytes(), before);
            EXPECT_EQ(a->entries().size(), 2);
            EXPECT_TRUE(in->isLinked());
        } else {
            EXPECT_EQ(entryRows(out->idee()), 0);
            EXPECT_EQ(tombstones(out->idee()), 1);
            EXPECT_FALSE(a->entries().contains(out));
            EXPECT_FALSE(window.entryOutlineViewController()->entries().contains(out));
            EXPECT_FALSE(document->allAccountsEntries().contains(out));
        }
        if (c.answer == 1) {
            EXPECT_EQ(entryRows(in->idee()), 1);
            EXPECT_EQ(storedFlags(in->idee()) & LGREntryFlags::Linked, 0);
            EXPECT_EQ(storedNumber(
                          *document, "SELECT linkedEntryCreator FROM entries WHERE creator=? AND number=?", in->idee()),
                QKNullCreator);
            EXPECT_FALSE(in->isLinked());
        }
        if (c.answer == 0) {
            EXPECT_EQ(entryRows(in->idee()), 0);
            EXPECT_EQ(tombstones(in->idee()), 1);
            EXPECT_FALSE(b->entries().contains(in));
        }
        EXPECT_EQ(document->canSaveOrSyncCount(), 0);
        controller->close();
        controller.reset();
    }
}

// The Delete key in the register removes the selected entries as the menu does: its confirmation answers Escape by
// keeping them and Return (its default button) by removing them; with nothing selected the key does nothing.
TEST_F(EntryCommands, DeleteKeyRemovesTheSelectionThroughTheMenusConfirmation)
{
    auto a = addAccount(*document, "Checking");
    auto one = addEntry(*a, 20260301, -1.0);
    auto two = addEntry(*a, 20260302, -2.0);
    auto& window = showRegister(a);
    window.window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&window] { return window.window()->isActiveWindow(); }, 3000));
    LGRPreferences::sharedPreferences()->setEntryRemoveConfirm(true);
    LGRAccountEntryOutlineView* view = window.controls()->entryList_Outline();
    window.entryOutlineViewController()->selectEntries({ one });
    view->setFocus();
    QStringList statements;
    QStringList messages;
    const auto answerWithKey = [&](Qt::Key key) {
        QTimer::singleShot(0, [&, key] {
            ASSERT_TRUE(QTest::qWaitFor([&] {
                QKAlert* alert = controller->presentedAlert();
                return alert && alert->window()->isVisible();
            }, 3000));
            QKAlert* alert = controller->presentedAlert();
            statements.append(alert->statement());
            messages.append(alert->message());
            QTest::keyClick(alert->window(), key);
            if (key == Qt::Key_Return) {
                // Return does not confirm a removal: the alert stays until its OK is pressed.
                QTest::qWait(300);
                EXPECT_TRUE(alert->window()->isVisible()) << "Return removed the entry";
                alert->buttonAtIndex(0)->click();
            }
        });
    };
    // The list has the keys again once an alert is answered.
    const auto focusList = [&] {
        window.window()->activateWindow();
        view->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return window.window()->isActiveWindow() && view->hasFocus(); }, 3000));
    };
    answerWithKey(Qt::Key_Escape);
    QTest::keyClick(view, Qt::Key_Delete);
    EXPECT_EQ(entryRows(one->idee()), 1) << "Escape keeps the entry";
    focusList();
    answerWithKey(Qt::Key_Return);
    QTest::keyClick(view, Qt::Key_Delete);
    EXPECT_EQ(statements, QStringList(2, "Are you sure you want to permanently remove this Entry?"));
    // The question names the entry the key chose: its payee and amount.
    EXPECT_TRUE(messages.value(1).contains(QStringLiteral("\u201CPayee\u201D")) && messages.value(1).contains(QStringLiteral("1.00")))
        << messages.value(1).toStdString();
    EXPECT_EQ(entryRows(one->idee()), 0);
    EXPECT_EQ(entryRows(two->idee()), 1);
    EXPECT_EQ(window.entryOutlineViewController()->entries(), (LGRAccountEntryList { two }));

    focusList();
    window.entryOutlineViewController()->selectEntries({});
    const int presented = controller->alertsPresented();
    QTest::keyClick(view, Qt::Key_Delete);
    EXPECT_EQ(controller->alertsPresented(), presented);
    EXPECT_EQ(entryRows(two->idee()), 1);
    LGRPreferences::sharedPreferences()->setEntryRemoveConfirm(false);
}

// Reconciled entries in two accounts: one alert naming both, whose Continue counts down 5 seconds first.
TEST_F(EntryCommands, RemoveReconciledInTwoAccountsWaitsForContinue)
{
    auto a = addAccount(*document, "Checking");
    auto b = addAccount(*document, "Savings");
    auto out = addEntry(*a, 20260301, -40.0, "Savings");
    auto in = addEntry(*b, 20260301, 40.0, "Checking");
    out->setReconciled(true);
    in->setReconciled(true);
    link(out, in);
    auto& window = showRegister(a);
    window.entryOutlineViewController()->selectEntry(out);
    QElapsedTimer clock;
    clock.start();
    bool continueWasDisabled = false;
    answerAlerts({ { 0 },
        { 0,
            [&](QKAlert& alert) {
                continueWasDisabled = !alert.buttonAtIndex(0)->isEnabled();
                EXPECT_TRUE(alert.message().contains(QString::fromUtf8("•  Checking\n")));
                EXPECT_TRUE(alert.message().contains(QString::fromUtf8("•  Savings\n")));
            },
            7000 } });
    window.Entry_Delete();
    EXPECT_EQ(alertsSeen, 2);
    EXPECT_TRUE(continueWasDisabled);
    EXPECT_GE(clock.elapsed(), 4500);
    EXPECT_EQ(entryRows(out->idee()), 0);
    EXPECT_EQ(entryRows(in->idee()), 0);
}

// A write that fails keeps every row and every list as it was, and the errors are collected for the user.
TEST_F(EntryCommands, RemoveThatFailsKeepsRowsAndMemory)
{
    controller.reset();
    document.reset();
    lwtest::TemporaryTriggerOnOpenedConnections refuse(
        "CREATE TEMP TRIGGER refuseRemoval BEFORE DELETE ON main.entries BEGIN SELECT RAISE(ABORT, 'refused'); END");
    ASSERT_TRUE(openDocument(dir.filePath("Refusing.lwaccounts"), document));
    auto a = addAccount(*document, "Checking");
    auto first = addEntry(*a, 20260301, -1.0);
    auto second = addEntry(*a, 20260302, -2.0);
    auto& window = showRegister(a);
    window.entryOutlineViewController()->selectEntries({ first, second });
    const double balance = a->balance();
    QKErrorController::setDisplayHandler(&countErrors);
    errorWindowsShown = 0;
    window.Entry_Delete();
    QKErrorController::setDisplayHandler(nullptr);
    EXPECT_EQ(entryRows(first->idee()), 1);
    EXPECT_EQ(entryRows(second->idee()), 1);
    EXPECT_EQ(a->entries(), (LGRAccountEntryList { first, second }));
    EXPECT_EQ(window.entryOutlineViewController()->entries().size(), 2);
    EXPECT_EQ(a->balance(), balance);
    EXPECT_EQ(errorWindowsShown, 1);
    controller->close();
    controller.reset();
    document->closeDatabase();
}

// A new deposit or debit needs a current account; without one nothing happens and the gate stays as it was.
TEST_F(EntryCommands, NewEntryWithoutAccountDoesNothing)
{
    auto a = addAccount(*document, "Checking");
    auto& window = showRegister(a);
    int opened = 0;
    QObject::connect(&window, &LGRAccountsDocumentController::entrySheetRequested, &window, [&] { ++opened; });
    window.Account_Deselect();
    window.Entry_Deposit(false);
    window.Entry_Debit(true);
    window.Entry_Edit(); // nothing selected
    window.Entry_Duplicate();
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(document->canSaveOrSyncCount(), 0);
    EXPECT_FALSE(window.editEntry());

    // With an account the command prepares the entry, raises the gate for the sheet, and the sheet lowers it.
    window.selectAccount(a);
    LGRPreferences::sharedPreferences()->setNumberChecksAutomatically(true);
    window.Entry_Debit(false);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(document->canSaveOrSyncCount(), 1);
    ASSERT_TRUE(window.editEntry());
    EXPECT_TRUE(window.editEntry()->isDebit());
    EXPECT_TRUE(window.editEntryIsNew());
    EXPECT_EQ(window.editEntry()->date(), today);
    EXPECT_FALSE(a->entries().contains(window.editEntry()));
    window.entrySheetDidClose();
    EXPECT_EQ(document->canSaveOrSyncCount(), 0);
}

// Void and tax-deductible act on the selection at once; the Types and Categories choices write every selected entry.
TEST_F(EntryCommands, QuickEditsWriteAtOnce)
{
    auto a = addAccount(*document, "Checking");
    auto valid = addEntry(*a, 20260301, -1.0);
    auto voided = addEntry(*a, 20260302, -2.0);
    voided->setVoid(true);
    ASSERT_TRUE(voided->writeToSQLite3(document->database()));
    auto& window = showRegister(a);
    window.entryOutlineViewController()->selectEntries({ valid, voided });
    window.Entry_Void();
    EXPECT_EQ(storedFlags(valid->idee()) & LGREntryFlags::Void, LGREntryFlags::Void);
    EXPECT_EQ(storedFlags(voided->idee()) & LGREntryFlags::Void, LGREntryFlags::Void);
    window.entryOutlineViewController()->selectEntries({ valid, voided });
    window.Entry_TaxDeductibleToggle();
    EXPECT_EQ(storedFlags(valid->idee()) & LGREntryFlags::TaxDeductible, LGREntryFlags::TaxDeductible);

    const auto category = document->addCategoryWithFullName("Home:Repairs");
    window.entryMenu_Categories_Menu_Populate();
    QAction* repairs = nullptr;
    for (QAction* item : window.entryMenu_Categories_Menu()->actions()) {
        if (item->text() == "Home:Repairs")
            repairs = item;
    }
    ASSERT_TRUE(repairs);
    window.entryOutlineViewController()->selectEntries({ valid, voided });
    repairs->trigger();
    EXPECT_EQ(storedNumber(*document, "SELECT categoryNumber FROM entries WHERE creator=? AND number=?", valid->idee()),
        category->idee().number);
    EXPECT_TRUE(repairs->isChecked());

    // The Types submenu lists the side's types with "None" last; a mixed selection leaves it empty.
    window.entryOutlineViewController()->selectEntries({ valid });
    window.entryMenu_Types_Menu_Populate();
    ASSERT_FALSE(window.entryMenu_Types_Menu()->actions().isEmpty());
    EXPECT_EQ(window.entryMenu_Types_Menu()->actions().last()->text(), "None");
    auto deposit = addEntry(*a, 20260303, 5.0);
    window.entryOutlineViewController()->setEntries(a->entries());
    window.entryOutlineViewController()->selectEntries({ valid, deposit });
    window.entryMenu_Types_Menu_Populate();
    EXPECT_TRUE(window.entryMenu_Types_Menu()->actions().isEmpty());
}

namespace {

// A voice that notes what it is given and is silent at once.
struct NotingVoice : QKSpeechEngine {
    QStringList spoken;
    void speak(const QString& text) override { spoken.append(text); }
    void stop() override { }
    bool isSpeaking() const override { return false; }
};

} // namespace

// Speak Entries starts at the list's first entry and goes on entry by entry to the last; a key stops it.
TEST_F(EntryCommands, SpeakEntriesReadsTheListInTurn)
{
    auto a = addAccount(*document, "Checking");
    addEntry(*a, 20260301, -1.0);
    addEntry(*a, 20260302, -2.0);
    auto last = addEntry(*a, 20260303, -3.0);
    auto& window = showRegister(a);
    auto voice = std::make_shared<NotingVoice>();
    VELMSpeechSynthesizer::sharedSpeechSynthesizer()->setEngine(voice);
    LGRPreferences::sharedPreferences()->setPauseBetweenSpokenEntries(0.05f);
    window.SpeakEntries();
    EXPECT_TRUE(QTest::qWaitFor([&] { return voice->spoken.size() == 3; }, 9000));
    EXPECT_EQ(window.entryOutlineViewController()->selectedEntry(), last);
    EXPECT_EQ(voice->spoken.last(), last->asSpeakableString());

    QTest::qWait(2000); // the chain ends at the last entry
    const qsizetype spoken = voice->spoken.size();
    window.SpeakEntries();
    QTest::keyClick(window.controls()->entryList_Outline(), Qt::Key_Shift);
    QTest::qWait(4000); // longer than the first entry would take to be spoken: nothing may be
    EXPECT_EQ(voice->spoken.size(), spoken) << voice->spoken.join(" | ").toStdString();
    EXPECT_EQ(
        window.entryOutlineViewController()->selectedEntry(), window.entryOutlineViewController()->entries().first());
    VELMSpeechSynthesizer::sharedSpeechSynthesizer()->setEngine(nullptr);
}

// The Entry menu's items follow the account, the number of accounts and the selection; the list's Copy and Paste
// follow the selection and the clipboard.
TEST_F(EntryCommands, MenuValidation)
{
    auto a = addAccount(*document, "Checking");
    auto one = addEntry(*a, 20260301, -1.0);
    auto two = addEntry(*a, 20260302, -2.0);
    auto& window = showRegister(a);
    window.window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&window] { return window.window()->isActiveWindow(); }, 3000));
    QAction item;
    const auto valid = [&](int tag) {
        item.setData(tag);
        return window.validateMenuItem(LGRMenu::entry, &item);
    };
    window.entryOutlineViewController()->selectEntries({ one, two });
    LGRPreferences::sharedPreferences()->setEntryRemoveConfirm(true);
    EXPECT_TRUE(valid(0));
    EXPECT_FALSE(valid(2)); // one account
    EXPECT_TRUE(valid(10));
    EXPECT_EQ(item.text(), "Change Entries...");
    EXPECT_TRUE(valid(11));
    EXPECT_EQ(item.text(), "Remove Entries...");
    EXPECT_FALSE(valid(12));
    LGRPreferences::sharedPreferences()->setEntryRemoveConfirm(false);
    window.entryOutlineViewController()->selectEntries({ one });
    EXPECT_TRUE(valid(11));
    EXPECT_EQ(item.text(), "Remove Entry");
    EXPECT_TRUE(valid(12));
    addAccount(*document, "Savings");
    EXPECT_TRUE(valid(3));

    LGRAccountEntryOutlineView* view = window.controls()->entryList_Outline();
    QApplication::clipboard()->clear();
    EXPECT_TRUE(view->validateCommand("copy"));
    EXPECT_FALSE(view->validateCommand("paste"));
    view->copySelectedEntries();
    EXPECT_TRUE(view->validateCommand("paste"));
    EXPECT_TRUE(view->validateCommand("selectAll"));
    EXPECT_FALSE(view->validateCommand("delete"));
    window.Account_Deselect();
    EXPECT_FALSE(valid(0));
    EXPECT_FALSE(view->validateCommand("copy"));
}

// A double-click on a split line opens the sheet on that line, with the clicked column when it is one of the line's.
TEST_F(EntryCommands, EditFromASplitLine)
{
    auto a = addAccount(*document, "Checking");
    auto split = addEntry(*a, 20260302, -30.0);
    split->addSplitLineItemWithCategoryDescriptionToFromAmount(LGRNewRandomIdee(), "one", "A", -10.0);
    split->addSplitLineItemWithCategoryDescriptionToFromAmount(LGRNewRandomIdee(), "two", "B", -20.0);
    split->setIsExpandedInEntry(true);
    ASSERT_TRUE(split->writeToSQLite3(document->database()));
    auto& window = showRegister(a);
    std::optional<LGREntrySheetKind> kind;
    LGREntrySheetStart start;
    QObject::connect(&window, &LGRAccountsDocumentController::entrySheetRequested, &window,
        [&](LGREntrySheetKind k, const LGREntrySheetStart& s) {
            kind = k;
            start = s;
        });
    LGRAccountEntryOutlineView* view = window.controls()->entryList_Outline();
    window.entryOutlineViewController()->redraw();
    ASSERT_EQ(view->shownRowCount(), 3);
    struct Case {
        const char* column;
        QString expected;
    };
    for (const Case& c : { Case { "amount", "amount" }, Case { "date", QString() } }) {
        const int column = window.entryOutlineViewController()->columnForIdentifier(c.column);
        const QRect cell = view->visualRect(view->rowIndex(2, column));
        // A double click as a mouse gives it: press, release, then the second press as a double click.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
        QMouseEvent twice(QEvent::MouseButtonDblClick, cell.center(), view->viewport()->mapToGlobal(cell.center()),
            Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &twice);
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, cell.center());
        ASSERT_TRUE(kind) << c.column;
        EXPECT_EQ(*kind, LGREntrySheetKind::Debit);
        EXPECT_EQ(window.editEntry(), split);
        EXPECT_EQ(window.editSplitLineItemIndex(), 1);
        EXPECT_EQ(window.editIdentifier(), c.expected) << c.column;
        EXPECT_FALSE(window.editEntryIsNew());
        EXPECT_EQ(document->canSaveOrSyncCount(), 1);
        window.entrySheetDidClose();
        kind.reset();
    }
}
