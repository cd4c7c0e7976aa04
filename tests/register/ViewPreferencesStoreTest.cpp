/*
 * Checks how the view layout of an account gets into its stored record, and how a captured default
 * layout seeds new records. The fixture opens a real package in a temporary directory and gives
 * the store hooks that return the fixture's own view and count the calls. A test changes that
 * view, marks the preferences as changed and asks for a save; the result is judged by the counters
 * and by onDisk(), which reads the database file. The services and the default record are shared
 * by the whole process, so TearDown puts both back.
 */
#include "preferences/LGRAccountPreferencesStorage.h"
#include "document/LGRAccountsDocument.h"
#include "document/LGRAccountsDocumentServices.h"
#include "foundation/QKSQLite3.h"
#include "model/LGRAccount.h"
#include "register/LGRViewPreferencesStore.h"
#include "support/ConnectionFaults.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// A layout as the window would read it: two shown columns, one hidden, one entry selected.
LGRAccountViewSnapshot layout(const UIID& selected)
{
    // The fractional widths show which path a value took: 100.75 comes back unchanged from an
    // account's record, while 80.5 becomes 80 in the captured default. The schedule table gets a
    // hidden column so that a test can see it dropped from the record.
    LGRAccountViewSnapshot view;
    view.entry.shown = { { "date", 80.5 }, { "amount", 100.75 } };
    view.entry.hidden = { { "notes", 140.25 } };
    view.entry.selected = 3;
    view.entry.selectedIdees = { selected };
    view.reconcile.shown = { { "cleared", 20 }, { "date", 80 } };
    view.schedule.shown = { { "date", 90.9 } };
    view.schedule.hidden = { { "notes", 50 } };
    view.displayExpanded = true;
    return view;
}

class ViewPreferencesStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The stored form and the defaults of view preferences, as the application installs them.
        auto& services = LGRAccountsDocumentServices::shared();
        // A full copy is taken before the functions below replace members of the shared services;
        // TearDown assigns it back.
        savedServices = services;
        services.decodeAccountPreferences = [](const QByteArray& data) {
            return LGRAccountPreferencesStorage::preferencesDictionaryFromArchive(data);
        };
        services.encodeAccountPreferences = [](const QVariantMap& record) {
            return LGRAccountPreferencesStorage::archivedPreferences(LGRAccountPreferences(record));
        };
        services.defaultAccountPreferences = [](bool) {
            const auto defaults = LGRAccountPreferences::defaultAccountPreferences();
            return defaults ? defaults->asDictionary() : LGRAccountPreferences::newRecordDictionary();
        };
        const QString package = dir.filePath(QStringLiteral("View.lwaccounts"));
        ASSERT_TRUE(LGRAccountsDocument::createAccountsPackageAtPath(package));
        document = std::make_unique<LGRAccountsDocument>();
        ASSERT_EQ(document->readFromURL(package), 1);
        // The state matters to the store: while it is Reloading, a save does not copy the view
        // into the record.
        document->setOpeningState(LGROpeningState::Open);
        checking = std::make_shared<LGRAccount>();
        checking->setName(QStringLiteral("Checking"));
        checking->setIdee(document->nextIdee());
        document->addAccount(checking);

        // The hooks take the place of a window. They capture the fixture and run at the time of a
        // save, so a test may alter view after the store is built and the next save picks the
        // change up; this is also why view can be filled last.
        LGRViewPreferencesStore::Hooks hooks;
        hooks.currentAccount = [this] { return std::optional<UIID>(checking->idee()); };
        hooks.currentView = [this] { return view; };
        hooks.cancelSaveOrSync = [this] { ++cancels; };
        hooks.writePreferences = [this] {
            ++writes;
            return document->accountPreferences_Save();
        };
        hooks.updateLastModifiedDate = [this] { ++modified; };
        store = std::make_unique<LGRViewPreferencesStore>(*document, hooks);
        view = layout(LGRMakeIdee(5, 77));
    }
    void TearDown() override
    {
        // One test captures a default; if it stayed, accounts in later tests would start from that
        // layout instead of from newRecordDictionary().
        LGRAccountPreferences::setDefaultAccountPreferences(nullptr);
        LGRAccountsDocumentServices::shared() = savedServices;
    }

    // The checking account's record as the database file holds it, read on a connection of its own.
    std::optional<LGRAccountPreferences> onDisk()
    {
        // A second, read-only connection sees only what has been committed to the file, so a
        // change still pending in the document cannot pass for a saved one. An empty result means
        // that the account has no row.
        sqlite3* db = nullptr;
        const char* path = sqlite3_db_filename(document->database(), "main");
        EXPECT_EQ(sqlite3_open_v2(path, &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
        std::optional<LGRAccountPreferences> found;
        {
            // The inner block ends the statement's life before the connection is closed, since
            // sqlite3_close refuses to close while a statement is not finalized.
            QKStatement rows(db, "SELECT preferences FROM accountpreferences WHERE accountNumber=?");
            EXPECT_TRUE(rows.bindInt(1, checking->idee().number));
            if (rows.step() == SQLITE_ROW) {
                found.emplace(LGRAccountPreferencesStorage::preferencesDictionaryFromArchive(rows.columnBlob(0)));
            }
        }
        sqlite3_close(db);
        return found;
    }

    LGRAccountsDocumentServices savedServices;
    // Members are destroyed in reverse order, so the store goes before the document it was built
    // on, and the document before the directory that holds its package.
    QTemporaryDir dir;
    std::unique_ptr<LGRAccountsDocument> document;
    std::shared_ptr<LGRAccount> checking;
    std::unique_ptr<LGRViewPreferencesStore> store;
    LGRAccountViewSnapshot view;
    int cancels = 0;
    int writes = 0;
    int modified = 0;
};

TEST_F(ViewPreferencesStoreTest, ChangesAreCopiedAndWrittenOnceAtTheNextSave)
{
    // Setting the flag only marks the view as changed; the copy and the write happen in
    // saveIfNecessary(), which clears it. The second call therefore returns true with each counter
    // still at 1.
    store->setAccountPreferencesChanged(true);
    EXPECT_TRUE(store->saveIfNecessary());
    EXPECT_TRUE(store->saveIfNecessary()); // nothing left: the document is not touched again
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(modified, 1);
    EXPECT_FALSE(store->accountPreferencesChanged());

    std::optional<LGRAccountPreferences> record = onDisk();
    ASSERT_TRUE(record);
    const QVariantList columns = record->columnsForTableIdentifier("entry").value_or(QVariantList());
    ASSERT_EQ(columns.size(), 3);
    // Shown columns by position, then the hidden one numbered afresh, its width kept.
    EXPECT_EQ(columns.at(1).toMap().value("identifier").toString(), "amount");
    EXPECT_EQ(columns.at(1).toMap().value("lastIndex").toInt(), 1);
    EXPECT_DOUBLE_EQ(columns.at(1).toMap().value("width").toDouble(), 100.75);
    const QVariantMap hidden = columns.at(2).toMap();
    EXPECT_EQ(hidden.value("identifier").toString(), "notes");
    EXPECT_FALSE(hidden.value("show").toBool());
    EXPECT_EQ(hidden.value("lastIndex").toInt(), 0);
    EXPECT_DOUBLE_EQ(hidden.value("width").toDouble(), 140.25);
    EXPECT_EQ(record->selectedEntryIndexForTableIdentifier("entry"), 3);
    EXPECT_EQ(record->selectedIdeesForTableIdentifier("entry"), QList<UIID> { LGRMakeIdee(5, 77) });
    // The schedules table keeps its shown columns only.
    EXPECT_EQ(record->columnsForTableIdentifier("schedule").value_or(QVariantList()).size(), 1);
    EXPECT_TRUE(record->displayExpanded());

    // Nothing selected now: the index keeps its earlier value, the selection empties.
    view.entry.selected = -1;
    view.entry.selectedIdees.clear();
    store->setAccountPreferencesChanged(true);
    ASSERT_TRUE(store->saveIfNecessary());
    record = onDisk();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->selectedEntryIndexForTableIdentifier("entry"), 3);
    EXPECT_EQ(record->selectedIdeesForTableIdentifier("entry"), QList<UIID> {});
}

TEST_F(ViewPreferencesStoreTest, WhileReopeningNothingIsCopiedButWaitingRecordsAreWritten)
{
    document->setOpeningState(LGROpeningState::Reloading);
    store->setAccountPreferencesChanged(true);
    EXPECT_TRUE(store->saveIfNecessary());
    EXPECT_FALSE(store->accountPreferencesChanged());
    EXPECT_EQ(writes, 1);
    std::optional<LGRAccountPreferences> record = onDisk();
    // Both outcomes fit: no row at all, or a row without entry columns. Either way the layout in
    // view, which has three, was not copied.
    EXPECT_TRUE(!record || record->columnsForTableIdentifier("entry").value_or(QVariantList()).isEmpty());
}

TEST_F(ViewPreferencesStoreTest, AFailedWriteIsReportedAndTriedAgainAtTheNextSave)
{
    store->setAccountPreferencesChanged(true);
    {
        // The write goes through a connection opened after the refusal is set up.
        lwtest::RefuseStatementsOnOpenedConnections refusal(SQLITE_INSERT, "accountpreferences");
        ASSERT_TRUE(document->closeDatabase());
        EXPECT_FALSE(store->saveIfNecessary());
        // The failed write leaves this second flag on, which marks records still waiting to be
        // written. The retry below depends on it, as nothing marks the view as changed again, and
        // the modified date stays untouched until a write succeeds.
        EXPECT_TRUE(store->saveAccountPreferences());
        EXPECT_EQ(modified, 0);
    }
    // The connection used so far was opened under the refusal. Closing it makes the retry open one
    // after the refusal has gone out of scope.
    ASSERT_TRUE(document->closeDatabase());
    EXPECT_TRUE(store->saveIfNecessary());
    EXPECT_FALSE(store->saveAccountPreferences());
    EXPECT_EQ(modified, 1);
    EXPECT_TRUE(onDisk());
}

TEST_F(ViewPreferencesStoreTest, NewAccountsAndListsStartFromCopiesOfTheCapturedDefault)
{
    const auto defaults = LGRViewPreferencesStore::storeDefaultAccountPreferences(layout(LGRMakeIdee(1, 1)));
    ASSERT_EQ(LGRAccountPreferences::defaultAccountPreferences(), defaults);
    const QVariantList reconcile = defaults->columnsForTableIdentifier("reconcile").value_or(QVariantList());
    ASSERT_EQ(reconcile.size(), 2);
    // Position in the list, not lastIndex, tells the order here: the second reconcile column has 0
    // in the default, whereas the second entry column of an account's record gets 1.
    EXPECT_EQ(reconcile.at(1).toMap().value("lastIndex").toInt(), 0);
    // The layout names no selected column; "date" is the only one its schedule table shows.
    EXPECT_EQ(defaults->selectedColumnIdentifierForTableIdentifier("schedule"), "date");
    // Whole widths in the default, cut toward zero.
    EXPECT_EQ(defaults->columnsForTableIdentifier("entry")->at(0).toMap().value("width"), QVariant(qint64(80)));

    // A list's record is a copy: changing it leaves the default as captured.
    const auto list = LGRViewPreferencesStore::copyOfDefaultAccountPreferences();
    ASSERT_TRUE(list);
    EXPECT_NE(list, defaults);
    list->setSortDescendingForTableIdentifier(true, "entry");
    list->setColumnsForTableIdentifier({}, "entry");
    EXPECT_FALSE(defaults->sortDescendingForTableIdentifier("entry"));
    EXPECT_EQ(defaults->columnsForTableIdentifier("entry")->size(), 3);

    // An account's stored view changes, and an account never shown still starts from the default as captured.
    store->storeAccountPreferences(checking->idee(), view);
    // No account is added for this idee, so its record can only come from the default service,
    // stamped with the idee that was asked for.
    const UIID fresh = document->nextIdee();
    LGRAccountPreferences freshRecord(document->accountPreferencesForAccountWithIdee(fresh));
    EXPECT_EQ(freshRecord.account(), fresh);
    EXPECT_EQ(freshRecord.columnsForTableIdentifier("entry"), defaults->columnsForTableIdentifier("entry"));
    // The captured layout was expanded, yet a record made from the default is not, so this setting
    // does not travel with the columns.
    EXPECT_FALSE(freshRecord.displayExpanded());
}

} // namespace
