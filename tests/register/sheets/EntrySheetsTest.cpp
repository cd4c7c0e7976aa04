#include "SheetsFixture.h"

#include "preferences/LGRPreferences.h"
#include "foundation/LGRAmountFormatter.h"
#include "platform/LWUserDefaults.h"
#include "interface/controls/QKComboBoxCell.h"
#include "interface/controls/QKPopUpButton.h"
#include "interface/controls/QKSegmentedControl.h"
#include "interface/controls/VELMSpeechSynthesizer.h"
#include "interface/controls/VELMTextDatePicker.h"
#include "interface/views/VELMTableView.h"
#include "model/LGRAccountEntryType.h"
#include "support/KitPopUps.h"
#include "model/LGRCategory.h"
#include "register/sheets/LGRCurrencyExchangeHelper.h"
#include "register/sheets/LGRSplitTableModel.h"
#include "../../support/ConnectionFaults.h"
#include "support/SheetInput.h"

#include <QAbstractSpinBox>
#include <QAccessible>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTabWidget>

using namespace sheetstest;

namespace {

void activate(QWidget* window)
{
    window->activateWindow();
    EXPECT_TRUE(QTest::qWaitFor([window] { return window->isActiveWindow(); }, 1000));
}

void keyTab(QWidget* focus = nullptr)
{
    QTest::keyClick(focus ? focus : QApplication::focusWidget(), Qt::Key_Tab);
}

} // namespace

// The whole road of a deposit by keyboard alone: the date, the amount, a completed payer, a description and a
// category that does not exist yet, then Return.
TEST_F(SheetsTest, KeyboardOnlyDepositWithCompletionAndNewCategory)
{
    addStoredEntry(checking, 40.0, QStringLiteral("Acme Corp"));
    host.startNewEntry(true);
    LGREntrySheet* sheet = sheets->depositSheet;
    lwtest::waitForSheet(sheet);
    ASSERT_EQ(QApplication::focusWidget(), sheet->DatePicker->datePicker());
    // The date typed section by section in the field's own order, Tab moving on where a section does not.
    lwtest::typeDate(sheet->DatePicker->datePicker(), QDate(2026, 3, 16));
    EXPECT_EQ(sheet->DatePicker->dateValue(), QDate(2026, 3, 16));
    // Tab goes on in the order an entry is filled: the amount, then the payer; the pop-ups beside them come later.
    keyTab();
    ASSERT_EQ(QApplication::focusWidget(), sheet->Amount_Field) << QApplication::focusWidget()->metaObject()->className();
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("12.34"));
    keyTab();
    ASSERT_EQ(QApplication::focusWidget(), sheet->Party_Box);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Ac"));
    EXPECT_EQ(sheet->Party_Box->text(), QStringLiteral("Acme Corp"));
    keyTab();
    if (QApplication::focusWidget() == sheet->Party_Box) // Tab first closed an open list
        keyTab();
    ASSERT_EQ(QApplication::focusWidget(), sheet->Description_Box);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Gutter fix"));
    keyTab();
    if (QApplication::focusWidget() == sheet->Description_Box)
        keyTab();
    ASSERT_EQ(QApplication::focusWidget(), sheet->Category_Box);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Home:Repairs"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    if (sheet->isVisible())
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); // the first Return closed the list
    ASSERT_TRUE(QTest::qWaitFor([sheet] { return !sheet->isVisible(); }, 2000));

    ASSERT_EQ(host.stored.size(), 1);
    const auto entry = host.stored.first();
    EXPECT_EQ(integer("SELECT COUNT(*) FROM entries WHERE amount=12.34"), 1);
    EXPECT_EQ(integer("SELECT date FROM entries" + entryWhere(*entry)), 20260316);
    EXPECT_EQ(texts("SELECT toFrom FROM entries" + entryWhere(*entry)), QStringList { "Acme Corp" });
    EXPECT_EQ(texts("SELECT description FROM entries" + entryWhere(*entry)), QStringList { "Gutter fix" });
    EXPECT_EQ(texts("SELECT name FROM categories WHERE name IN ('Home','Repairs') ORDER BY name"),
        (QStringList { "Home", "Repairs" }));
    const auto category = document->categoryWithFullName(QStringLiteral("Home:Repairs"));
    ASSERT_TRUE(category);
    EXPECT_EQ(entry->category(), category->idee());
    EXPECT_EQ(integer(QStringLiteral("SELECT COUNT(*) FROM entries WHERE categoryCreator=%1 AND categoryNumber=%2")
                          .arg(category->idee().creator)
                          .arg(category->idee().number)),
        1);
    EXPECT_DOUBLE_EQ(entry->cachedRunningBalance(), 52.34);
    EXPECT_DOUBLE_EQ(checking->balance(), 52.34);
    EXPECT_DOUBLE_EQ(real("SELECT balance FROM accounts WHERE name='Checking'"), 52.34);
    EXPECT_EQ(document->accountPreferencesForAccountWithIdee(checking->idee()).value("lastEntryDate").toInt(), 20260316);
    EXPECT_FALSE(sheets->editEntry);
}

// Escape in the sheet's completing boxes: a box whose text changed takes it back and keeps the sheet; a box with
// nothing to take back lets the key reach the sheet, which is cancelled and stores nothing.
TEST_F(SheetsTest, EscapeInABoxRestoresItsTextOrCancelsTheSheet)
{
    addStoredEntry(checking, 40.0, QStringLiteral("Acme Corp"));
    for (const char* boxName : { "From_Box", "Description_Box", "Category_Box" }) {
        SCOPED_TRACE(boxName);
        host.startNewEntry(true);
        LGREntrySheet* sheet = sheets->depositSheet;
        lwtest::waitForSheet(sheet);
        activate(sheet);
        sheet->Amount_Field->setText(QStringLiteral("5.00"));
        auto* box = sheet->findChild<QKComboBoxCell*>(QString::fromLatin1(boxName));
        ASSERT_NE(box, nullptr);
        box->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([box] { return box->hasFocus(); }, 1000));
        QTest::keyClicks(box, QStringLiteral("Zq"));
        if (box->editorListIsShowing())
            QTest::keyClick(box, Qt::Key_Escape); // an open list closes first
        QTest::keyClick(box, Qt::Key_Escape);
        EXPECT_EQ(box->text(), QString()) << "the typed text is taken back";
        EXPECT_TRUE(sheet->isVisible()) << "the sheet stays while a box had something to take back";
        QTest::keyClick(box, Qt::Key_Escape);
        EXPECT_TRUE(QTest::qWaitFor([sheet] { return !sheet->isVisible(); }, 2000)) << "nothing left to take back";
        EXPECT_EQ(host.stored.size(), 0);
        EXPECT_EQ(integer("SELECT COUNT(*) FROM entries WHERE amount=5"), 0);
    }
}

// The split page comes back at the size the person left it with, and that size never holds the first page (or the
// sheet) larger than its own controls need.
TEST_F(SheetsTest, TheSplitPageTakesItsStoredSizeWithoutHoldingTheFirstPage)
{
    LGRPreferences* preferences = LGRPreferences::sharedPreferences();
    const QSizeF kept = preferences->entrySplitSectionSize();
    const QSize stored(560, 380);
    preferences->setEntrySplitSectionSize(QSizeF(stored));
    host.startNewEntry(true);
    LGREntrySheet* sheet = sheets->depositSheet;
    lwtest::waitForSheet(sheet);
    activate(sheet);
    EXPECT_LT(sheet->minimumSizeHint().height(), stored.height()) << "the first page keeps its own size";
    QTest::keyClick(sheet, Qt::Key_2, Qt::ControlModifier);
    ASSERT_EQ(sheet->TabView->currentIndex(), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return sheet->Split_View->size() == stored; }, 2000))
        << sheet->Split_View->width() << "x" << sheet->Split_View->height();
    // Made smaller by the person: allowed, and kept for the next sheet.
    const QSize smaller = sheet->size() - QSize(60, 40);
    sheet->resize(smaller);
    EXPECT_TRUE(QTest::qWaitFor([&] { return sheet->size() == smaller; }, 2000));
    const QSize left = sheet->Split_View->size();
    QTest::keyClick(sheet, Qt::Key_1, Qt::ControlModifier);
    EXPECT_EQ(preferences->entrySplitSectionSize().toSize(), left);
    sheets->DepositSheet_Cancel();
    preferences->setEntrySplitSectionSize(kept);
}

// The first page walks, by Tab, through its controls as they are laid out: down the rows, left to right in each.
TEST_F(SheetsTest, TabWalksTheFirstPageInTheOrderItIsLaidOut)
{
    for (const bool deposit : { true, false }) {
        SCOPED_TRACE(deposit ? "deposit" : "debit");
        host.startNewEntry(deposit);
        LGREntrySheet* sheet = deposit ? sheets->depositSheet : sheets->debitSheet;
        lwtest::waitForSheet(sheet);
        activate(sheet);
        // Tab walks the date's sections first; from the last one it leaves the field.
        VELMDatePicker* date = sheet->DatePicker->datePicker();
        date->setFocus();
        date->setCurrentSectionIndex(date->sectionCount() - 1);
        QList<QWidget*> walked;
        for (int step = 0; step < 16; ++step) {
            QWidget* focus = QApplication::focusWidget();
            if (!focus || !sheet->Main_Tab->isAncestorOf(focus) || walked.contains(focus))
                break;
            walked.append(focus);
            keyTab(focus);
        }
        QStringList names;
        for (QWidget* widget : walked)
            names.append(widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                                                        : widget->objectName());
        // Each control lies below the one before it, or on the same row to its right.
        for (qsizetype i = 1; i < walked.size(); ++i) {
            const QRect before(walked[i - 1]->mapTo(sheet, QPoint()), walked[i - 1]->size());
            const QRect now(walked[i]->mapTo(sheet, QPoint()), walked[i]->size());
            const bool sameRow = now.center().y() >= before.top() && now.center().y() <= before.bottom();
            EXPECT_TRUE(sameRow ? now.left() > before.left() : now.top() >= before.bottom() - 2)
                << names.join(" > ").toStdString() << " at " << i;
        }
        EXPECT_TRUE(walked.contains(sheet->Amount_Field)) << names.join(" > ").toStdString();
        EXPECT_TRUE(walked.contains(sheet->Category_Box)) << names.join(" > ").toStdString();
        deposit ? sheets->DepositSheet_Cancel() : sheets->DebitSheet_Cancel();
        ASSERT_TRUE(QTest::qWaitFor([sheet] { return !sheet->isVisible(); }, 2000));
    }
}

// Every field of the sheets is named by the label beside it, as a screen reader reads it: the label is its buddy.
TEST_F(SheetsTest, EveryFieldIsNamedByItsLabel)
{
    for (const bool deposit : { true, false }) {
        SCOPED_TRACE(deposit ? "deposit" : "debit");
        LGREntrySheet* sheet = deposit ? sheets->depositSheet : sheets->debitSheet;
        const std::pair<QWidget*, QString> named[] = {
            { sheet->DatePicker->datePicker(), "Date:" },
            { sheet->Type_Button, "Type:" },
            { sheet->Amount_Field, "Amount:" },
            { sheet->Party_Box, deposit ? "From:" : "To:" },
            { sheet->Account_Exchanged_Field, "Exchanged As:" },
            { sheet->Description_Box, "Description:" },
            { sheet->Category_Box, "Category:" },
            { sheet->Notes_TextView, "Notes" },
        };
        for (const auto& [field, name] : named) {
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(field);
            ASSERT_NE(accessible, nullptr) << name.toStdString();
            EXPECT_EQ(accessible->text(QAccessible::Name), name);
        }
        // Whatever else takes typed text there is named too, by its label as its buddy where it has one.
        QStringList nameless;
        for (QWidget* field : sheet->Main_View->findChildren<QWidget*>()) {
            if (!qobject_cast<QLineEdit*>(field) || qobject_cast<QLineEdit*>(field->parentWidget()))
                continue;
            if (qobject_cast<QAbstractSpinBox*>(field->parentWidget()))
                field = field->parentWidget();
            if (QAccessible::queryAccessibleInterface(field)->text(QAccessible::Name).isEmpty())
                nameless << field->objectName();
        }
        EXPECT_TRUE(nameless.isEmpty()) << nameless.join(", ").toStdString();
        for (QLabel* label : sheet->Main_View->findChildren<QLabel*>())
            if (label->text() == "Amount:")
                EXPECT_EQ(label->buddy(), sheet->Amount_Field);
    }
}

// The debit sheet shows and takes amounts with the sign turned; a check type takes the account's next number, and the
// last check number goes to the account that holds the entry, not to the one shown.
TEST_F(SheetsTest, DebitSignAndCheckNumbers)
{
    auto old = addStoredEntry(checking, -10.0, QStringLiteral("Landlord"));
    old->setIsCheck(true);
    old->setCheckNumber(41);
    ASSERT_TRUE(old->writeToSQLite3(document->database()));
    checking->setLastCheckNumber(41);
    LGRPreferences::sharedPreferences()->setNumberChecksAutomatically(true);

    host.startNewEntry(false);
    LGREntrySheet* sheet = sheets->debitSheet;
    lwtest::waitForSheet(sheet);
    host.current = savings; // the register shows another account meanwhile
    sheet->Amount_Field->setText(QStringLiteral("12.34"));
    int checkType = -1;
    const auto types = checking->debitTypes();
    for (int i = 0; i < types.size(); ++i)
        if (types[i]->isCheck())
            checkType = i;
    ASSERT_GE(checkType, 0) << "the default types hold a check type";
    sheet->Type_Button->setCurrentIndex(checkType);
    Q_EMIT sheet->Type_Button->activated(checkType);
    EXPECT_TRUE(sheet->CheckNumber_Button->isChecked());
    EXPECT_EQ(sheet->CheckNumber_Field->text(), QStringLiteral("42"));
    QTest::mouseClick(sheet->OK_Button, Qt::LeftButton);
    ASSERT_FALSE(sheet->isVisible());

    const auto entry = host.stored.last();
    EXPECT_DOUBLE_EQ(real("SELECT amount FROM entries" + entryWhere(*entry)), -12.34);
    EXPECT_EQ(integer("SELECT checkNumber FROM entries" + entryWhere(*entry)), 42);
    EXPECT_EQ(checking->lastCheckNumber(), 42);
    EXPECT_EQ(document->accountPreferencesForAccountWithIdee(checking->idee()).value("lastCheckNumber").toInt(), 42);
    EXPECT_FALSE(document->accountPreferencesForAccountWithIdee(savings->idee()).contains("lastCheckNumber"));

    // A debit that is no check is stored with check number -1.
    host.current = checking;
    host.startNewEntry(false);
    lwtest::waitForSheet(sheet);
    sheet->Amount_Field->setText(QStringLiteral("1.00"));
    EXPECT_FALSE(sheet->CheckNumber_Button->isChecked());
    EXPECT_FALSE(sheet->CheckNumber_Field->isEnabled()) << "the number follows the check box";
    QTest::mouseClick(sheet->CheckNumber_Button, Qt::LeftButton);
    EXPECT_TRUE(sheet->CheckNumber_Field->isEnabled());
    EXPECT_EQ(sheet->focusWidget(), sheet->CheckNumber_Field) << "the number is typed next";
    QTest::mouseClick(sheet->CheckNumber_Button, Qt::LeftButton);
    EXPECT_FALSE(sheet->CheckNumber_Field->isEnabled());
    ASSERT_TRUE(sheets->DebitSheet_OK());
    EXPECT_EQ(integer("SELECT checkNumber FROM entries" + entryWhere(*host.stored.last())), -1);
}

// A transfer made, moved to an account in another currency through the calculator, and turned back into a party:
// the rows, the partners' tombstones, the links and the three balances at each step.
TEST_F(SheetsTest, TransferToAnotherAccountThenAnotherCurrencyThenBackToAParty)
{
    LGREntrySheet* sheet = sheets->debitSheet;
    sheets->beginEditingEntry(host.newEntry(false), true, -1, QString(), true);
    lwtest::waitForSheet(sheet);
    ASSERT_TRUE(sheets->editEntryDictionary->linked);
    const int savingsItem = sheet->Account_Accounts_Button->findText(QStringLiteral("Savings"));
    ASSERT_GT(savingsItem, 0);
    sheet->Account_Accounts_Button->setCurrentIndex(savingsItem);
    Q_EMIT sheet->Account_Accounts_Button->activated(savingsItem);
    EXPECT_FALSE(sheet->Account_Exchanged_Field->isVisible()) << "one currency needs no exchanged amount";
    sheet->Amount_Field->setText(QStringLiteral("50.00"));
    ASSERT_TRUE(sheets->DebitSheet_OK());

    const auto entry = host.stored.last();
    auto partner = document->entry_LinkedEntry(*entry);
    ASSERT_TRUE(partner);
    EXPECT_EQ(partner->account(), savings.get());
    EXPECT_DOUBLE_EQ(real("SELECT amount FROM entries" + entryWhere(*entry)), -50.0);
    EXPECT_DOUBLE_EQ(real("SELECT amount FROM entries" + entryWhere(*partner)), 50.0);
    EXPECT_EQ(integer("SELECT linkedEntryNumber FROM entries" + entryWhere(*entry)), partner->idee().number);
    EXPECT_EQ(integer("SELECT linkedEntryNumber FROM entries" + entryWhere(*partner)), entry->idee().number);
    EXPECT_EQ(texts("SELECT toFrom FROM entries" + entryWhere(*entry)), QStringList { "Savings" });
    EXPECT_EQ(texts("SELECT toFrom FROM entries" + entryWhere(*partner)), QStringList { "Checking" });
    EXPECT_DOUBLE_EQ(real("SELECT balance FROM accounts WHERE name='Checking'"), -50.0);
    EXPECT_DOUBLE_EQ(real("SELECT balance FROM accounts WHERE name='Savings'"), 50.0);
    EXPECT_EQ(checking->lastToAccount(), savings->idee());
    const UIID firstPartner = partner->idee();

    // To the euro account: the old partner goes (with its tombstone), a new one is made at the exchanged amount.
    sheets->beginEditingEntry(entry, false);
    lwtest::waitForSheet(sheet);
    const int euroItem = sheet->Account_Accounts_Button->findText(QStringLiteral("Euro Account"));
    sheet->Account_Accounts_Button->setCurrentIndex(euroItem);
    Q_EMIT sheet->Account_Accounts_Button->activated(euroItem);
    EXPECT_TRUE(sheet->Account_Exchanged_Field->isVisibleTo(sheet));
    EXPECT_TRUE(sheets->splitModel(*sheet)->showsExchangedColumn());
    LGRCurrencyExchangeHelper* calculator = LGRCurrencyExchangeHelper::sharedCurrencyExchangeHelper();
    QTimer::singleShot(50, calculator, [calculator] {
        calculator->setRateMode(1);
        calculator->rateField->setText(LGRCurrencyExchangeHelper::rateString(0.9));
        Q_EMIT calculator->rateField->textEdited(calculator->rateField->text());
        calculator->OKButton->click();
    });
    sheet->Account_ExchangeHelper_Button->click();
    EXPECT_DOUBLE_EQ(*sheets->editEntryDictionary->currencyExchangeRate, 0.9);
    EXPECT_DOUBLE_EQ(
        *LGREntrySheetsController::amountFromText(euro->currency()->positiveFormatter(), sheet->Account_Exchanged_Field->text()),
        45.0);
    ASSERT_TRUE(sheets->DebitSheet_OK());
    partner = document->entry_LinkedEntry(*entry);
    ASSERT_TRUE(partner);
    EXPECT_EQ(partner->account(), euro.get());
    EXPECT_NE(partner->idee(), firstPartner);
    EXPECT_EQ(integer(QStringLiteral("SELECT COUNT(*) FROM entries WHERE creator=%1 AND number=%2")
                          .arg(firstPartner.creator)
                          .arg(firstPartner.number)),
        0);
    EXPECT_EQ(integer(QStringLiteral("SELECT COUNT(*) FROM removedentries WHERE creator=%1 AND number=%2")
                          .arg(firstPartner.creator)
                          .arg(firstPartner.number)),
        1);
    EXPECT_DOUBLE_EQ(real("SELECT linkedExchangedAmount FROM entries" + entryWhere(*entry)), -45.0);
    EXPECT_DOUBLE_EQ(real("SELECT amount FROM entries" + entryWhere(*partner)), 45.0);
    EXPECT_DOUBLE_EQ(real("SELECT balance FROM accounts WHERE name='Savings'"), 0.0);
    EXPECT_DOUBLE_EQ(real("SELECT balance FROM accounts WHERE name='Euro Account'"), 45.0);
    EXPECT_TRUE(savings->entries().isEmpty());

    // Back to a party: the partner and its row go; the entry keeps its own amount as the exchanged one.
    const UIID secondPartner = partner->idee();
    sheets->beginEditingEntry(entry, false);
    lwtest::waitForSheet(sheet);
    // The person picks the party item of the embossed label's menu.
    EXPECT_EQ(sheet->Label_Button->title(), sheet->Label_Button->itemWithTag(1)->text());
    EXPECT_TRUE(lwtest::chooseTagFromKitPopUp(sheet->Label_Button, 0));
    EXPECT_EQ(sheet->Label_Button->title(), sheet->Label_Button->itemWithTag(0)->text());
    EXPECT_TRUE(sheet->Party_Box->isVisible());
    sheet->Party_Box->setText(QStringLiteral("Bank"));
    ASSERT_TRUE(sheets->DebitSheet_OK());
    EXPECT_FALSE(entry->isLinked());
    EXPECT_EQ(integer(QStringLiteral("SELECT COUNT(*) FROM removedentries WHERE creator=%1 AND number=%2")
                          .arg(secondPartner.creator)
                          .arg(secondPartner.number)),
        1);
    EXPECT_EQ(integer("SELECT entryFlags & 4 FROM entries" + entryWhere(*entry)), 0);
    EXPECT_DOUBLE_EQ(real("SELECT linkedExchangedAmount FROM entries" + entryWhere(*entry)), -50.0);
    EXPECT_EQ(texts("SELECT toFrom FROM entries" + entryWhere(*entry)), QStringList { "Bank" });
    EXPECT_DOUBLE_EQ(real("SELECT balance FROM accounts WHERE name='Euro Account'"), 0.0);
    EXPECT_DOUBLE_EQ(real("SELECT balance FROM accounts WHERE name='Checking'"), -50.0);
    EXPECT_EQ(integer("SELECT COUNT(*) FROM entries"), 1);
}

// The receiving half of a transfer, changed in its own sheet with the Type left as offered, keeps the transfer type;
// turned into a party's entry it loses it with its partner.
TEST_F(SheetsTest, TheReceivingHalfOfATransferKeepsItsTypeUntilItIsNoTransfer)
{
    LGREntrySheet* debit = sheets->debitSheet;
    sheets->beginEditingEntry(host.newEntry(false), true, -1, QString(), true);
    lwtest::waitForSheet(debit);
    const int savingsItem = debit->Account_Accounts_Button->findText(QStringLiteral("Savings"));
    debit->Account_Accounts_Button->setCurrentIndex(savingsItem);
    Q_EMIT debit->Account_Accounts_Button->activated(savingsItem);
    debit->Amount_Field->setText(QStringLiteral("50.00"));
    ASSERT_TRUE(sheets->DebitSheet_OK());
    const auto partner = document->entry_LinkedEntry(*host.stored.last());
    ASSERT_TRUE(partner);
    const QString typeNumber = "SELECT typeNumber FROM entries" + entryWhere(*partner);
    ASSERT_EQ(integer(typeNumber), 100);

    LGREntrySheet* deposit = sheets->depositSheet;
    sheets->beginEditingEntry(partner, false);
    lwtest::waitForSheet(deposit);
    EXPECT_EQ(deposit->Type_Button->currentText(), QStringLiteral("Transfer"));
    deposit->Amount_Field->setText(QStringLiteral("60.00"));
    ASSERT_TRUE(sheets->DepositSheet_OK());
    EXPECT_EQ(integer(typeNumber), 100);
    EXPECT_EQ(partner->typeName(), QStringLiteral("Transfer"));
    EXPECT_DOUBLE_EQ(real("SELECT amount FROM entries" + entryWhere(*host.stored.first())), -60.0);

    sheets->beginEditingEntry(partner, false);
    lwtest::waitForSheet(deposit);
    EXPECT_TRUE(lwtest::chooseTagFromKitPopUp(deposit->Label_Button, 0));
    deposit->Party_Box->setText(QStringLiteral("Bank"));
    ASSERT_TRUE(sheets->DepositSheet_OK());
    EXPECT_NE(integer(typeNumber), 100);
    EXPECT_EQ(partner->typeName(), QString());
}

// A transfer to no account, or to the entry's own account, is refused on the first tab with a message.
TEST_F(SheetsTest, TransferWithoutAnotherAccountIsRefused)
{
    LGREntrySheet* sheet = sheets->depositSheet;
    sheets->beginEditingEntry(host.newEntry(true), true, -1, QString(), true);
    lwtest::waitForSheet(sheet);
    sheets->editEntryDictionary->linkedAccount = checking;
    sheet->Amount_Field->setText(QStringLiteral("5.00"));
    answerNextAlert(QStringLiteral("OK"));
    EXPECT_FALSE(sheets->DepositSheet_OK());
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_TRUE(alertStatements.join(' ').contains(QStringLiteral("own Account")));
    EXPECT_EQ(integer("SELECT COUNT(*) FROM entries"), 0);
    sheets->DepositSheet_Cancel();
}

// The amount and the exchanged amount are typed as every amount is: focus shows the plain form selected and, with
// automatic decimal entry, digits fill the amount from the cents up; the exchanged amount in the partner's currency.
TEST_F(SheetsTest, AmountFieldsTypedThroughTheSharedAmountEditor)
{
    LGREntrySheet* sheet = sheets->debitSheet;
    for (const bool automaticDecimals : { true, false }) {
        SCOPED_TRACE(automaticDecimals);
        LGRAmountFormatter::setAutomaticallyEnterDecimalSeparatorProvider([automaticDecimals] { return automaticDecimals; });
        sheets->beginEditingEntry(host.newEntry(false), true, -1, QString(), true);
        lwtest::waitForSheet(sheet);
        activate(sheet->window());
        const int euroItem = sheet->Account_Accounts_Button->findText(QStringLiteral("Euro Account"));
        ASSERT_GT(euroItem, 0);
        sheet->Account_Accounts_Button->setCurrentIndex(euroItem);
        Q_EMIT sheet->Account_Accounts_Button->activated(euroItem);
        ASSERT_TRUE(sheet->Account_Exchanged_Field->isVisibleTo(sheet));

        // Each field: its formatter, the amount it holds, the amount typed and, with automatic decimal entry, the keys.
        struct Field {
            QLineEdit* field;
            std::shared_ptr<LGRAmountFormatter> formatter;
            double before;
            double typed;
            const char* digits;
        };
        const Field fields[] = {
            { sheet->Amount_Field, checking->currency()->positiveFormatter(), 12.5, 25.0, "2500" },
            { sheet->Account_Exchanged_Field, euro->currency()->positiveFormatter(), 6.25, 22.5, "2250" },
        };
        for (const Field& f : fields)
            f.field->setText(f.formatter->stringFromNumber(f.before));
        for (const Field& f : fields) {
            QLineEdit* field = f.field;
            field->setFocus(Qt::TabFocusReason);
            ASSERT_TRUE(QTest::qWaitFor([field] { return field->hasFocus(); }, 1000));
            // The plain editing form while focused, with the preference or without: digits typed by hand never
            // join the symbol's text.
            const QString editing = f.formatter->editingFormatter()->stringFromNumber(f.before);
            EXPECT_EQ(field->text(), editing) << "the plain editing form while focused";
            EXPECT_TRUE(QTest::qWaitFor([field, editing] { return field->selectedText() == editing; }, 1000));
            const QString keys = automaticDecimals ? QString::fromLatin1(f.digits)
                                                   : f.formatter->editingFormatter()->stringFromNumber(f.typed);
            QTest::keyClicks(field, keys);
            EXPECT_EQ(field->text(), automaticDecimals ? f.formatter->editingStringForObjectValue(f.typed) : keys);
        }
        sheet->Category_Box->setFocus(Qt::TabFocusReason);
        EXPECT_EQ(sheet->Account_Exchanged_Field->text(), fields[1].formatter->stringFromNumber(22.5)) << "shown once left";
        ASSERT_TRUE(sheets->DebitSheet_OK());
        const auto entry = host.stored.last();
        EXPECT_DOUBLE_EQ(real("SELECT amount FROM entries" + entryWhere(*entry)), -25.0);
        EXPECT_DOUBLE_EQ(real("SELECT linkedExchangedAmount FROM entries" + entryWhere(*entry)), -22.5);
    }
    LGRAmountFormatter::setAutomaticallyEnterDecimalSeparatorProvider(nullptr);
}

// A write that fails puts the rows and the entries back, shows the errors and keeps the sheet open.
TEST_F(SheetsTest, FailedWriteKeepsRowsMemoryAndSheet)
{
    auto entry = addStoredEntry(checking, -20.0, QStringLiteral("Grocer"));
    LGREntrySheet* sheet = sheets->debitSheet;
    sheets->beginEditingEntry(entry, false, -1, QString(), true);
    lwtest::waitForSheet(sheet);
    sheet->Amount_Field->setText(QStringLiteral("30.00"));
    {
        lwtest::TemporaryTriggerOnOpenedConnections refuse(QStringLiteral(
            "CREATE TEMP TRIGGER refuse BEFORE INSERT ON main.entries BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        ASSERT_TRUE(document->closeDatabase());
        EXPECT_FALSE(sheets->DebitSheet_OK());
    }
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_FALSE(shownErrors.isEmpty());
    EXPECT_DOUBLE_EQ(entry->amount(), -20.0);
    EXPECT_FALSE(entry->isLinked());
    EXPECT_EQ(entry->toFrom(), QStringLiteral("Grocer"));
    EXPECT_TRUE(savings->entries().isEmpty());
    EXPECT_EQ(checking->entries().size(), 1);
    EXPECT_DOUBLE_EQ(checking->balance(), -20.0);
    EXPECT_DOUBLE_EQ(real("SELECT amount FROM entries" + entryWhere(*entry)), -20.0);
    EXPECT_EQ(integer("SELECT COUNT(*) FROM entries"), 1);
    EXPECT_EQ(document->canSaveOrSyncCount(), 1) << "the open sheet still holds the gate";
    // Once the database takes writes again, the same sheet stores.
    ASSERT_TRUE(document->closeDatabase());
    ASSERT_TRUE(sheets->DebitSheet_OK());
    EXPECT_DOUBLE_EQ(real("SELECT amount FROM entries" + entryWhere(*entry)), -30.0);
    EXPECT_EQ(integer("SELECT COUNT(*) FROM entries"), 2);
}

// Split lines typed on the debit sheet: Tab from the last cell grows the table, the total is the lines' sum with the
// debit sign, and the lines are stored negative.
TEST_F(SheetsTest, DebitSplitTypedWithTabGrowingTheTable)
{
    // The offscreen window system activates a completion list's window as it shows, which ends a table cell's edit;
    // the lists are kept closed here so the keys go where a user's would.
    LGRPreferences::sharedPreferences()->setAutomaticallyPopUpEntryDetailMenus(false);
    LGREntrySheet* sheet = openNewSplit(false);
    ASSERT_EQ(sheet->TabView->currentIndex(), 1);
    auto* model = sheets->splitModel(*sheet);
    ASSERT_EQ(model->rowCount(), 1);
    const auto type = [sheet](const QString& text) {
        QWidget* editor = QApplication::focusWidget();
        ASSERT_TRUE(qobject_cast<QLineEdit*>(editor)) << (editor ? editor->metaObject()->className() : "none") << " "
                                                      << text.toStdString();
        QTest::keyClicks(editor, text);
        QWidget* before = QApplication::focusWidget();
        QTest::keyClick(before, Qt::Key_Tab);
        // Tab from a cell whose edit ends there (the last one) leaves the focus where it is.
        (void)QTest::qWaitFor([before] { return QApplication::focusWidget() != before; }, 500);
        if (QApplication::focusWidget() != before)
            waitForNextCell(sheet, before);
    };
    type(QStringLiteral("Food"));
    type(QStringLiteral("Grocer"));
    type(QStringLiteral("Weekly"));
    // Amounts are typed through the shared amount editor: with automatic decimal entry, digits fill from the cents.
    type(QStringLiteral("2000"));
    ASSERT_EQ(model->rowCount(), 2) << "Tab from the last cell adds a line";
    type(QStringLiteral("Food"));
    type(QString());
    type(QString());
    QWidget* amountEditor = QApplication::focusWidget();
    QTest::keyClicks(amountEditor, QStringLiteral("500"));
    sheet->Split_Table->setFocus();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return sheet->Split_Total_Field->text().contains(QStringLiteral("25.00")); }, 2000));
    EXPECT_EQ(model->rowCount(), 2);
    EXPECT_DOUBLE_EQ(sheets->editEntryDictionary->splitLineItems[0].value("amount").toDouble(), -20.0);
    EXPECT_DOUBLE_EQ(sheets->editEntryDictionary->splitLineItems[1].value("amount").toDouble(), -5.0);
    EXPECT_FALSE(sheet->Amount_Field->isEnabled());
    ASSERT_TRUE(sheets->DebitSheet_OK());
    LGRPreferences::sharedPreferences()->setAutomaticallyPopUpEntryDetailMenus(true);
    const auto entry = host.stored.last();
    EXPECT_DOUBLE_EQ(real("SELECT amount FROM entries" + entryWhere(*entry)), -25.0);
    EXPECT_EQ(texts(QStringLiteral("SELECT amount FROM splitlineitems WHERE entryCreator=%1 AND entryNumber=%2 ORDER BY "
                                   "amount")
                        .arg(entry->idee().creator)
                        .arg(entry->idee().number)),
        (QStringList { "-20.0", "-5.0" }));
}

// Split amounts: text that does not read keeps the old value, typed amounts are rounded to cents, and a deposit
// split below zero is refused with its alert and writes nothing.
TEST_F(SheetsTest, SplitAmountsAreCheckedAndATotalBelowZeroIsRefused)
{
    LGREntrySheet* sheet = sheets->depositSheet;
    host.startNewEntry(true);
    lwtest::waitForSheet(sheet);
    sheet->Mode_Control->selectSegmentWithTag(1);
    sheets->depositSheet_Mode_Control();
    sheets->Split_AddLineItem(*sheet);
    auto* model = sheets->splitModel(*sheet);
    const QModelIndex amount = model->index(0, model->columnOfIdentifier("amount"));
    // Text that is no amount keeps the line's amount and stays in the cell as typed, until an amount replaces it.
    struct Case {
        const char* typed;
        double stored;
        bool shownAsTyped;
    };
    for (const Case& c : { Case { "7.255", 7.26, false }, Case { "seven", 7.26, true }, Case { "-0.002", 0.0, false },
             Case { "-0.01", -0.01, false } }) {
        EXPECT_TRUE(model->setData(amount, QString::fromLatin1(c.typed))) << c.typed;
        EXPECT_DOUBLE_EQ(sheets->editEntryDictionary->splitLineItems[0].value("amount").toDouble(), c.stored) << c.typed;
        EXPECT_EQ(amount.data().toString() == QLatin1String(c.typed), c.shownAsTyped) << c.typed;
    }
    answerNextAlert(QStringLiteral("OK"));
    EXPECT_FALSE(sheets->DepositSheet_OK());
    EXPECT_TRUE(alertStatements.join(' ').contains(QStringLiteral("Split Total is less than zero")));
    EXPECT_TRUE(sheet->isVisible());
    // Leaving the tab is refused the same way: the split tab and its segment stay.
    answerNextAlert(QStringLiteral("OK"));
    sheet->Mode_Control->selectSegmentWithTag(0);
    sheets->depositSheet_Mode_Control();
    EXPECT_EQ(sheet->TabView->currentIndex(), 1);
    EXPECT_EQ(sheet->Mode_Control->selectedSegmentTag(), 1);
    // A line that arrived with a fraction of a cent below zero (a pasted line) is refused the same way.
    sheets->editEntryDictionary->splitLineItems[0].insert("amount", -0.002);
    alertStatements.clear();
    answerNextAlert(QStringLiteral("OK"));
    EXPECT_FALSE(sheets->DepositSheet_OK());
    EXPECT_FALSE(alertStatements.isEmpty());
    EXPECT_EQ(integer("SELECT COUNT(*) FROM entries"), 0);
    sheets->DepositSheet_Cancel();
    EXPECT_EQ(integer("SELECT COUNT(*) FROM entries"), 0);
}

// A transfer whose partner is reconciled locks the amounts of the entry's split lines as well as its own.
TEST_F(SheetsTest, ReconciledPartnerLocksSplitAmounts)
{
    LGREntrySheet* sheet = sheets->debitSheet;
    sheets->beginEditingEntry(host.newEntry(false), true, -1, QString(), true);
    lwtest::waitForSheet(sheet);
    sheets->Split_AddLineItem(*sheet);
    auto* model = sheets->splitModel(*sheet);
    ASSERT_TRUE(model->setData(model->index(0, model->columnOfIdentifier("amount")), QStringLiteral("8")));
    ASSERT_TRUE(sheets->DebitSheet_OK());
    const auto entry = host.stored.last();
    auto partner = document->entry_LinkedEntry(*entry);
    ASSERT_TRUE(partner);
    partner->setReconciled(true);

    sheets->beginEditingEntry(entry, false, 0);
    lwtest::waitForSheet(sheet);
    EXPECT_EQ(sheet->TabView->currentIndex(), 1) << "opened from a split line";
    model = sheets->splitModel(*sheet);
    const int amountColumn = model->columnOfIdentifier("amount");
    EXPECT_FALSE(sheet->Split_Table->isEditableAtColumnRow(amountColumn, 0));
    EXPECT_FALSE(model->setData(model->index(0, amountColumn), QStringLiteral("9")));
    EXPECT_DOUBLE_EQ(sheets->editEntryDictionary->splitLineItems[0].value("amount").toDouble(), -8.0);
    EXPECT_FALSE(sheet->Split_AddLineItem_Button->isEnabled());
    EXPECT_FALSE(sheet->Label_Button->isButtonEnabled());
    EXPECT_FALSE(lwtest::chooseTagFromKitPopUp(sheet->Label_Button, 0)) << "a disabled label shows no menu";
    EXPECT_TRUE(sheets->editEntryDictionary->linked);
    EXPECT_TRUE(sheet->Split_Table->isEditableAtColumnRow(model->columnOfIdentifier("description"), 0));
    sheets->DebitSheet_Cancel();
}

// The rate a stored transfer implies is kept unrounded, and none is implied by a zero amount.
TEST_F(SheetsTest, ImpliedExchangeRate)
{
    struct Case {
        double amount;
        double exchanged;
        std::optional<double> rate;
    };
    for (const Case& c : { Case { -200.0, -1.5, 0.0075 }, Case { 0.0, 10.0, std::nullopt },
             Case { -10.0, 5.0, std::nullopt } }) {
        auto entry = addStoredEntry(checking, c.amount, QString());
        auto partner = addStoredEntry(euro, -c.exchanged, QString());
        entry->setIsLinked(true);
        entry->setLinkedAccount(euro->idee());
        entry->setLinkedEntry(partner->idee());
        entry->setLinkedExchangedAmount(c.exchanged);
        partner->setIsLinked(true);
        partner->setLinkedAccount(checking->idee());
        partner->setLinkedEntry(entry->idee());
        sheets->beginEditingEntry(entry, false);
        ASSERT_TRUE(sheets->editEntryDictionary);
        EXPECT_EQ(sheets->editEntryDictionary->currencyExchangeRate.has_value(), c.rate.has_value()) << c.amount;
        if (c.rate) {
            EXPECT_DOUBLE_EQ(*sheets->editEntryDictionary->currencyExchangeRate, *c.rate);
        }
        sheets->editSheet() == sheets->debitSheet ? sheets->DebitSheet_Cancel() : sheets->DepositSheet_Cancel();
    }
}

// Split lines copied from the debit sheet paste into a deposit sheet with their stored signs; what a clipboard
// carries is checked key by key, and a transfer's or a reconciled entry's table takes no paste.
TEST_F(SheetsTest, SplitLinesCopiedAndPastedAreChecked)
{
    LGREntrySheet* debitSheet = sheets->debitSheet;
    host.startNewEntry(false);
    lwtest::waitForSheet(debitSheet);
    auto* debitModel = sheets->splitModel(*debitSheet);
    for (const char* typed : { "20", "5" }) {
        sheets->Split_AddLineItem(*debitSheet);
        const int row = debitModel->rowCount() - 1;
        ASSERT_TRUE(debitModel->setData(debitModel->index(row, debitModel->columnOfIdentifier("amount")), QString::fromLatin1(typed)));
        debitModel->setData(debitModel->index(row, debitModel->columnOfIdentifier("category")), QStringLiteral("Food:"));
    }
    QMimeData copied;
    sheets->addSplitLineItemsToPasteboard(sheets->editEntryDictionary->splitLineItems, debitSheet->Split_Table, &copied);
    EXPECT_TRUE(copied.hasFormat(LGREntrySheetsController::splitLineItemDataType));
    EXPECT_EQ(copied.data("com.orlix.ledgerwick.documentiddata"), document->documentID().toUtf8());
    sheets->DebitSheet_Cancel();

    LGREntrySheet* depositSheet = sheets->depositSheet;
    host.startNewEntry(true);
    lwtest::waitForSheet(depositSheet);
    sheets->pasteSplitLinesFrom(*depositSheet, &copied);
    ASSERT_EQ(sheets->editEntryDictionary->splitLineItems.size(), 2);
    EXPECT_DOUBLE_EQ(sheets->editEntryDictionary->splitLineItems[0].value("amount").toDouble(), -20.0);
    EXPECT_EQ(sheets->editEntryDictionary->splitLineItems[0].value("category").toString(), QStringLiteral("Food"));
    EXPECT_EQ(depositSheet->Split_Table->selectionModel()->selectedRows().size(), 2) << "the pasted rows are selected";
    EXPECT_TRUE(sheets->editEntryDictionary->splitLineItems[0].keys().size() <= 5) << "no cache key travels";

    // A hostile clipboard: wrong types, an endless text, a root that is no array; the usable lines come in clean.
    QMimeData hostile;
    hostile.setData(LGREntrySheetsController::splitLineItemDataType,
        "<?xml version=\"1.0\"?><plist version=\"1.0\"><array>"
        "<string>not a line</string>"
        "<dict><key>amount</key><string>12</string><key>category</key><integer>7</integer>"
        "<key>toFrom</key><string>" + QByteArray(10000, 'x') + "</string><key>extra</key><true/></dict>"
        "<dict><key>amount</key><real>3.456</real><key>exchangedAmount</key><real>1e300</real></dict>"
        "</array></plist>");
    depositSheet->Split_Table->clearSelection();
    sheets->pasteSplitLinesFrom(*depositSheet, &hostile);
    ASSERT_EQ(sheets->editEntryDictionary->splitLineItems.size(), 4);
    const QVariantMap first = sheets->editEntryDictionary->splitLineItems[2];
    EXPECT_DOUBLE_EQ(first.value("amount").toDouble(), 0.0);
    EXPECT_EQ(first.value("category").toString(), QString());
    EXPECT_EQ(first.value("toFrom").toString().size(), 4096);
    EXPECT_FALSE(first.contains("extra"));
    EXPECT_DOUBLE_EQ(sheets->editEntryDictionary->splitLineItems[3].value("amount").toDouble(), 3.46);
    QMimeData notAnArray;
    notAnArray.setData(LGREntrySheetsController::splitLineItemDataType, "<plist><dict/></plist>");
    sheets->pasteSplitLinesFrom(*depositSheet, &notAnArray);
    EXPECT_EQ(sheets->editEntryDictionary->splitLineItems.size(), 4);
    ASSERT_TRUE(sheets->DepositSheet_OK());
    EXPECT_EQ(integer(QStringLiteral("SELECT COUNT(*) FROM splitlineitems")), 4);

    // With lines on the clipboard a plain entry takes them and a transfer does not.
    auto* onClipboard = new QMimeData;
    onClipboard->setData(LGREntrySheetsController::splitLineItemDataType, copied.data(LGREntrySheetsController::splitLineItemDataType));
    QApplication::clipboard()->setMimeData(onClipboard);
    sheets->beginEditingEntry(host.newEntry(true), true, -1, QString(), true);
    lwtest::waitForSheet(depositSheet);
    activate(depositSheet);
    depositSheet->Amount_Field->setText(QStringLiteral("9.00"));
    ASSERT_TRUE(sheets->DepositSheet_OK());
    sheets->beginEditingEntry(host.stored.last(), false);
    lwtest::waitForSheet(depositSheet);
    activate(depositSheet);
    EXPECT_FALSE(sheets->canPasteSplitLines(*depositSheet));
    sheets->DepositSheet_Cancel();
    host.startNewEntry(true);
    lwtest::waitForSheet(depositSheet);
    activate(depositSheet);
    EXPECT_TRUE(sheets->canPasteSplitLines(*depositSheet));
    sheets->DepositSheet_Cancel();
}

// Typing a payer that exists in other spellings offers to spread the typed one; taking the offer rewrites every
// entry's spelling on disk.
TEST_F(SheetsTest, ReplaceOfferSpreadsTheTypedSpelling)
{
    auto lower = addStoredEntry(checking, 10.0, QStringLiteral("acme corp"));
    auto upper = addStoredEntry(savings, 11.0, QStringLiteral("ACME CORP"));
    LGRPreferences::sharedPreferences()->setAskToChangeCaseInEntryDetails(true);
    LGRPreferences::sharedPreferences()->setAutomaticallyPopUpEntryDetailMenus(false);
    LWUserDefaults::standardUserDefaults().setBoolForKey(true, QStringLiteral("dontShowEntryDetailReplaceWarning"));
    host.startNewEntry(true);
    LGREntrySheet* sheet = sheets->depositSheet;
    lwtest::waitForSheet(sheet);
    sheet->Party_Box->setFocus();
    QTest::keyClicks(sheet->Party_Box, QStringLiteral("Acme Corp"));
    sheet->Party_Box->setSelection(0, 0);
    sheet->Party_Box->setText(QStringLiteral("Acme Corp"));
    QTest::keyClick(sheet->Party_Box, Qt::Key_End);
    QTest::keyClick(sheet->Party_Box, Qt::Key_Space);
    QTest::keyClick(sheet->Party_Box, Qt::Key_Backspace);
    ASSERT_TRUE(sheet->Party_Box->replaceButton()) << "the offer shows while the user types";
    EXPECT_EQ(sheet->Party_Box->replaceButton()->text(), QStringLiteral("Update to \"Acme Corp\""));
    sheet->Party_Box->replaceButton()->click();
    EXPECT_EQ(lower->toFrom(), QStringLiteral("Acme Corp"));
    // Only the account of the entry being edited: another account keeps its own spelling.
    EXPECT_EQ(upper->toFrom(), QStringLiteral("ACME CORP"));
    EXPECT_EQ(texts("SELECT DISTINCT toFrom FROM entries ORDER BY toFrom"), (QStringList { "ACME CORP", "Acme Corp" }));
    sheets->DepositSheet_Cancel();
    LGRPreferences::sharedPreferences()->setAutomaticallyPopUpEntryDetailMenus(true);
    LWUserDefaults::standardUserDefaults().setBoolForKey(false, QStringLiteral("dontShowEntryDetailReplaceWarning"));
}

// Leaving the payer by Tab fills an empty category with the one last used for that payer; Return does not, and a
// filled category is never overwritten.
TEST_F(SheetsTest, CategoryFromThePayer)
{
    auto earlier = addStoredEntry(checking, 40.0, QStringLiteral("Acme Corp"));
    auto salary = document->addCategoryWithFullName(QStringLiteral("Income:Salary"));
    earlier->setCategory(salary->idee());
    LGRPreferences::sharedPreferences()->setAutofillCategories(true);
    struct Case {
        Qt::Key key;
        const char* category;
        const char* expected;
    };
    for (const Case& c : { Case { Qt::Key_Tab, "", "Income:Salary" }, Case { Qt::Key_Return, "", nullptr },
             Case { Qt::Key_Tab, "Gifts", "Gifts" } }) {
        host.startNewEntry(true);
        LGREntrySheet* sheet = sheets->depositSheet;
        lwtest::waitForSheet(sheet);
        sheet->Amount_Field->setText(QStringLiteral("1.00"));
        sheet->Category_Box->setText(QString::fromLatin1(c.category));
        sheet->Party_Box->setFocus();
        QTest::keyClicks(sheet->Party_Box, QStringLiteral("Acme Corp"));
        QTest::keyClick(sheet->Party_Box, c.key);
        if (c.key == Qt::Key_Return) {
            // Return stored the sheet as it stood: no category was filled in.
            ASSERT_FALSE(sheet->isVisible());
            EXPECT_FALSE(document->categoryWithIdee(host.stored.last()->category()));
        } else {
            EXPECT_EQ(sheet->Category_Box->text(), QString::fromLatin1(c.expected)) << c.category;
            sheets->DepositSheet_Cancel();
        }
    }
}

// A double-click below the last line adds a line, except for a reconciled entry.
TEST_F(SheetsTest, DoubleClickBelowTheLinesAddsOne)
{
    for (const bool reconciled : { false, true }) {
        auto entry = addStoredEntry(checking, -3.0, QStringLiteral("Kiosk"), true);
        entry->setReconciled(reconciled);
        sheets->beginEditingEntry(entry, false, -1, QStringLiteral("notes"));
        LGREntrySheet* sheet = sheets->debitSheet;
        lwtest::waitForSheet(sheet);
        EXPECT_EQ(sheet->TabView->currentIndex(), 2) << "opened from the notes column";
        sheet->Mode_Control->selectSegmentWithTag(1);
        sheets->debitSheet_Mode_Control();
        QTest::mouseDClick(sheet->Split_Table->viewport(), Qt::LeftButton, {}, QPoint(20, 120));
        EXPECT_EQ(sheets->editEntryDictionary->splitLineItems.size(), reconciled ? 0 : 1);
        sheets->DebitSheet_Cancel();
        EXPECT_DOUBLE_EQ(entry->amount(), -3.0) << "Cancel changes nothing";
    }
}
