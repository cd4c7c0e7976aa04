/*
 * Builds the world the sheet tests run in: a temporary accounts package, an open document with
 * three accounts, a host window and the entry sheets controller, all under a fixed clock. Helpers
 * add records through the model and write them at once, while the SQL readers look at the working
 * database over a connection of their own, so tests can compare memory with disk. Errors are
 * gathered in a shared list instead of being shown, and alerts are answered by arrangement made
 * beforehand.
 */
#include "SheetsFixture.h"
#include "support/SheetInput.h"

#include "document/LGRAccountsDocumentServices.h"
#include "interface/controls/QKSegmentedControl.h"
#include "register/sheets/LGREntrySheet.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace sheetstest {

// Static because the error display handler captures nothing and so cannot reach the fixture
// object; SetUp empties it for each test.
QStringList SheetsTest::shownErrors;

void TestHost::startNewEntry(bool deposit)
{
    sheets->beginEditingEntry(newEntry(deposit), true);
}

// The entry is neither added to the account nor written, unlike one from addStoredEntry. Its type,
// category and link ids are new random ones, not those of stored records.
std::shared_ptr<LGRAccountEntry> TestHost::newEntry(bool deposit)
{
    auto entry = LGRAccountEntry::entry();
    entry->setAccount(current.get());
    entry->setIdee(doc->nextID());
    entry->setIsDeposit(deposit);
    entry->setIsDebit(!deposit);
    entry->setDate(LGRAccountDates::todayDateNumber());
    entry->setType(LGRNewRandomIdee());
    entry->setCategory(LGRNewRandomIdee());
    entry->setLinkedAccount(LGRNewRandomIdee());
    entry->setLinkedEntry(LGRNewRandomIdee());
    return entry;
}

void SheetsTest::SetUp()
{
    ASSERT_TRUE(dir.isValid());
    // The clock is fixed before any record is made, so time stamps and today's date are the same
    // in every run.
    LWClock::setFixedNow(QDateTime(QDate(2026, 3, 14), QTime(12, 0)));
    shownErrors.clear();
    QKErrors::removeAllErrors();
    // Each error's name is recorded and the error then removed, so the controller is left with
    // nothing to show.
    QKErrorController::setDisplayHandler([](QKErrorController* controller, void*) {
        for (const auto& error : controller->actualErrors())
            shownErrors.append(error->name());
        controller->removeAllErrors();
    });
    package = dir.filePath(QStringLiteral("Sheets.lwaccounts"));
    ASSERT_TRUE(LGRAccountsDocument::createAccountsPackageAtPath(package));
    document = std::make_unique<LGRAccountsDocument>();
    ASSERT_EQ(document->readFromURL(package), 1);
    checking = addAccount(QStringLiteral("Checking"), document->currency());
    savings = addAccount(QStringLiteral("Savings"), document->currency());
    auto eur = document->currencyWithCode(QStringLiteral("EUR"));
    ASSERT_TRUE(eur);
    euro = addAccount(QStringLiteral("Euro Account"), eur);
    host.doc = document.get();
    host.current = checking;
    // The controller takes the host, and the host needs the controller to start an entry, so the
    // link back is set once both exist.
    sheets = std::make_unique<LGREntrySheetsController>(&host);
    host.sheets = sheets.get();
    host.window.resize(900, 600);
    host.window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host.window));
}

void SheetsTest::TearDown()
{
    // The document is missing when SetUp stopped before creating it.
    if (document) {
        EXPECT_EQ(document->canSaveOrSyncCount(), 0) << "the save/sync gate was left raised";
    }
    // The controller goes before the window is hidden and while the document is still open. The
    // handler and the clock are global, so they are handed back for other tests.
    sheets.reset();
    host.window.hide();
    QKErrorController::setDisplayHandler(nullptr);
    LWClock::setFixedNow(std::nullopt);
}

std::shared_ptr<LGRAccount> SheetsTest::addAccount(const QString& name, const std::shared_ptr<LGRCurrency>& currency)
{
    auto account = std::make_shared<LGRAccount>();
    account->setName(name);
    account->setIdee(document->nextID());
    account->setCurrency(currency);
    account->setTypes(document->defaultTypes());
    document->addAccount(account);
    account->setEntries(LGRAccountEntryList());
    EXPECT_TRUE(account->writeToSQLite3(document->database()));
    return account;
}

// The sign decides the side: -30.0 makes a debit, while 100.0 and also 0 make a deposit. The
// linked amount equals the amount, as if no exchange took place.
std::shared_ptr<LGRAccountEntry> SheetsTest::addStoredEntry(
    const std::shared_ptr<LGRAccount>& account, double amount, const QString& toFrom, bool cleared)
{
    auto entry = LGRAccountEntry::entry();
    entry->setIdee(document->nextID());
    entry->setAccount(account.get());
    entry->setIsDeposit(amount >= 0);
    entry->setIsDebit(amount < 0);
    entry->setDate(20260301);
    entry->setAmount(amount);
    entry->setToFrom(toFrom);
    entry->setCleared(cleared);
    entry->setType(LGRNewRandomIdee());
    entry->setCategory(LGRNewRandomIdee());
    entry->setLinkedAccount(LGRNewRandomIdee());
    entry->setLinkedEntry(LGRNewRandomIdee());
    entry->setLinkedExchangedAmount(amount);
    account->addNewEntry(entry);
    EXPECT_TRUE(entry->writeToSQLite3(document->database()));
    // The new entry changes the balances and may bring a new name, so the balances are worked out
    // again and the cached name lists dropped.
    account->cacheRunningBalances();
    account->invalidateCachedPreferredLists();
    return entry;
}

namespace {

// Opens a separate read-only connection, so it sees only what the document has committed. When the
// SQL cannot be prepared, the statement stays null and read() has to cope with that; finalizing
// null does nothing.
template <typename Read> auto readOne(const QString& path, const QString& sql, Read read)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* statement = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &statement, nullptr), SQLITE_OK)
        << sqlite3_errmsg(db) << " in " << sql.toStdString();
    auto value = read(statement);
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return value;
}

} // namespace

int64_t SheetsTest::integer(const QString& sql)
{
    return readOne(document->workingDatabasePath(), sql, [](sqlite3_stmt* statement) {
        // -999 stands for no row or a failed query, which keeps both apart from a real 0. A NULL
        // column still reads as 0.
        return statement && sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : int64_t(-999);
    });
}

double SheetsTest::real(const QString& sql)
{
    return readOne(document->workingDatabasePath(), sql, [](sqlite3_stmt* statement) {
        return statement && sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_double(statement, 0) : -999.0;
    });
}

QStringList SheetsTest::texts(const QString& sql)
{
    return readOne(document->workingDatabasePath(), sql, [](sqlite3_stmt* statement) {
        QStringList list;
        while (statement && sqlite3_step(statement) == SQLITE_ROW)
            list.append(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))));
        return list;
    });
}

// Begins with a space so that it can be appended directly after a table name.
QString SheetsTest::entryWhere(const LGRAccountEntry& entry) const
{
    return QStringLiteral(" WHERE creator=%1 AND number=%2").arg(entry.idee().creator).arg(entry.idee().number);
}

// Opens a new entry in split mode with one line added. The sheet must be visible before its mode
// is changed, and the mode handler is called after the segment is selected.
LGREntrySheet* SheetsTest::openNewSplit(bool deposit)
{
    LGREntrySheet* sheet = deposit ? sheets->depositSheet : sheets->debitSheet;
    host.startNewEntry(deposit);
    lwtest::waitForSheet(sheet);
    sheet->Mode_Control->selectSegmentWithTag(1);
    deposit ? sheets->depositSheet_Mode_Control() : sheets->debitSheet_Mode_Control();
    sheet->Split_AddLineItem_Button->click();
    // The new line's first cell takes the focus once the table has laid out its controls, later under load.
    waitForNextCell(sheet, nullptr);
    return sheet;
}

// Waits until a line edit inside the split table, other than the one being left, has the focus;
// null accepts whichever comes first. After two seconds it returns without failing, so the
// caller's own checks must catch a missing cell.
void SheetsTest::waitForNextCell(LGREntrySheet* sheet, QWidget* leaving)
{
    (void)QTest::qWaitFor(
        [sheet, leaving] {
            QWidget* focus = QApplication::focusWidget();
            return focus && focus != leaving && sheet->Split_Table->isAncestorOf(focus)
                && qobject_cast<QLineEdit*>(focus);
        },
        2000);
}

// Sorted by amount, so the result does not depend on the order in which the lines were written.
QString SheetsTest::splitAmounts(const LGRAccountEntry& entry)
{
    return texts(QStringLiteral("SELECT amount FROM splitlineitems WHERE entryCreator=%1 AND entryNumber=%2 ORDER BY amount")
                     .arg(entry.idee().creator)
                     .arg(entry.idee().number))
        .join(' ');
}

// Must be called before the action that raises the alert. The alert's text goes into
// alertStatements for the test to examine.
void SheetsTest::answerNextAlert(const QString& buttonTitle, int delayMilliseconds)
{
    lwtest::answerNextModal(buttonTitle, &alertStatements, delayMilliseconds);
}

} // namespace sheetstest
