#pragma once

#include "document/LGRAccountsDocument.h"
#include "foundation/LGRCurrency.h"
#include "foundation/QKErrorController.h"
#include "model/LGRAccount.h"
#include "model/LGRAccountDates.h"
#include "model/LGRAccountEntry.h"
#include "platform/LWClock.h"
#include "register/sheets/LGREntrySheetHost.h"
#include "register/sheets/LGREntrySheetsController.h"

#include <QApplication>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>
#include <sqlite3.h>

namespace sheetstest {

// The register window as the sheets see it: the document, the shown account, the gate and what the register did.
class TestHost : public LGREntrySheetHost {
public:
    LGRAccountsDocument* doc = nullptr;
    std::shared_ptr<LGRAccount> current;
    QMainWindow window;
    LGREntrySheetsController* sheets = nullptr;
    QList<std::shared_ptr<LGRAccountEntry>> stored;
    QList<std::shared_ptr<LGRAccountEntry>> selection;
    int cancels = 0;
    int modifiedMarks = 0;
    int reconcileRefreshes = 0;
    bool preferencesChanged = false;

    LGRAccountsDocument* document() override { return doc; }
    std::shared_ptr<LGRAccount> currentAccount() override { return current; }
    QWidget* registerWindow() override { return &window; }
    void setCanSaveOrSyncAgent(bool canSaveOrSync, const QString&) override { doc->setCanSaveOrSync(canSaveOrSync); }
    void cancelSaveOrSync() override { ++cancels; }
    void updateLastModifiedDate() override { ++modifiedMarks; }
    void entrySheetDidStoreEntry(
        const std::shared_ptr<LGRAccountEntry>& entry, const std::shared_ptr<LGRAccountEntry>&) override
    {
        stored.append(entry);
    }
    void setAccountPreferencesChanged() override { preferencesChanged = true; }
    void startNewEntry(bool deposit) override;
    QList<std::shared_ptr<LGRAccountEntry>> reconcileSelectedEntries() override { return selection; }
    void reconcileDidChangeEntries(bool) override { ++reconcileRefreshes; }

    // A new, unstored entry of the shown account, dated today, as the entry commands make it.
    std::shared_ptr<LGRAccountEntry> newEntry(bool deposit);
};

// A package with three accounts opened through the real document: "Checking" and "Savings" in the document's
// currency, "Euro Account" in EUR at 0.5 of it. The clock is fixed; the shown errors are collected; every case must
// leave the save/sync gate open.
class SheetsTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::shared_ptr<LGRAccount> addAccount(const QString& name, const std::shared_ptr<LGRCurrency>& currency);
    std::shared_ptr<LGRAccountEntry> addStoredEntry(const std::shared_ptr<LGRAccount>& account, double amount,
        const QString& toFrom, bool cleared = false);

    // Reads on a second connection to the working copy.
    int64_t integer(const QString& sql);
    double real(const QString& sql);
    QStringList texts(const QString& sql);
    QString entryWhere(const LGRAccountEntry& entry) const;
    // A new entry's sheet opened on its split tab with one line added, its first cell being edited.
    LGREntrySheet* openNewSplit(bool deposit);
    // After Tab from a split cell: waits, bounded, until a text field of the split table other than `leaving` has the
    // focus (the table holds it for a moment between the two cells); a Tab that stays put times out unharmed.
    static void waitForNextCell(LGREntrySheet* sheet, QWidget* leaving);
    // The stored amounts of an entry's split lines, smallest first, joined by spaces.
    QString splitAmounts(const LGRAccountEntry& entry);

    // Answers the next modal alert (or any modal window) by clicking the button with that title.
    void answerNextAlert(const QString& buttonTitle, int delayMilliseconds = 0);
    // Whether an alert with a statement containing the text was shown.
    QStringList alertStatements;

    static QStringList shownErrors;

    QTemporaryDir dir;
    QString package;
    std::unique_ptr<LGRAccountsDocument> document;
    TestHost host;
    std::unique_ptr<LGREntrySheetsController> sheets;
    std::shared_ptr<LGRAccount> checking;
    std::shared_ptr<LGRAccount> savings;
    std::shared_ptr<LGRAccount> euro;
};

} // namespace sheetstest
