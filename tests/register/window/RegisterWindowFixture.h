#pragma once

// The register window as the application shows it: packages made on disk, opened through the application's document
// controller, the register built into the document's window, rows read back on connections of their own, the clock
// fixed at 20 March 2024, 09:00.

#include "../../app/ShellFixture.h"
#include "document/LGRAccountsDocument.h"
#include "model/LGRAccount.h"
#include "model/LGRAccountEntry.h"
#include "model/recurring/LGRAccountSchedule.h"
#include "platform/LWClock.h"
#include "register/LGRAccountsDocumentController.h"
#include "register/window/LGRRegisterWindow.h"
#include "sync/LGRDocumentSaving.h"

#include <QFile>
#include <QTimeZone>

namespace windowtest {

// What a fixture package holds: accounts by name, each with entries (date, amount, party).
struct FixtureEntry {
    int32_t date;
    double amount;
    QString party;
};
struct FixtureAccount {
    QString name;
    bool hidden = false;
    QList<FixtureEntry> entries;
};

class RegisterWindowTest : public shelltest::Shell {
protected:
    void SetUp() override
    {
        qputenv("TZ", "UTC");
        tzset();
        LWClock::setFixedNow(QDateTime(QDate(2024, 3, 20), QTime(9, 0), Qt::UTC));
        shelltest::Shell::SetUp();
        LWUserDefaults::standardUserDefaults().removeObjectForKey(LGRRegisterWindow::frameKey());
        LGRPreferences* preferences = LGRPreferences::sharedPreferences();
        preferences->setShowAccountsDrawer(true);
        preferences->setEntryRemoveConfirm(false);
        preferences->setQuitWhenDocumentIsClosed(false);
        makeController();
        LGRRegisterWindow::install(*controller);
    }
    void TearDown() override
    {
        if (document()) {
            EXPECT_EQ(document()->canSaveOrSyncCount(), 0) << "the save/sync gate is left closed";
        }
        shelltest::Shell::TearDown();
        LWClock::setFixedNow(std::nullopt);
    }

    // A package holding the accounts, saved once, with `current` as the document's current account and the document's
    // password when one is given.
    QString makeFixture(const QString& name, const QList<FixtureAccount>& accounts, const QString& current = QString(),
        const QString& password = QString())
    {
        const QString package = makePackage(name);
        LGRAccountsDocument made;
        EXPECT_EQ(made.readFromURL(package), 1);
        made.setOpeningState(1);
        for (const FixtureAccount& shape : accounts) {
            auto account = std::make_shared<LGRAccount>();
            account->setName(shape.name);
            account->setIdee(made.nextIdee());
            account->setCurrency(made.currency());
            account->setHidden(shape.hidden);
            made.addAccount(account);
            for (const FixtureEntry& line : shape.entries) {
                auto entry = LGRAccountEntry::entry();
                entry->setIdee(made.nextID());
                entry->setAccount(account.get());
                entry->setDate(line.date);
                entry->setAmount(line.amount);
                line.amount < 0 ? entry->setIsDebit(true) : entry->setIsDeposit(true);
                entry->setToFrom(line.party);
                account->entries().append(entry);
                EXPECT_TRUE(entry->writeToSQLite3(made.database()));
            }
            account->cacheRunningBalances();
            EXPECT_TRUE(account->writeToSQLite3(made.database()));
            if (shape.name == current) {
                made.setCurrentAccountIdee(account->idee());
                EXPECT_TRUE(made.writeSelectedAccountToSQLite3(made.database()));
            }
        }
        if (!password.isEmpty()) {
            made.setPassword(LGRAccountsDocument::passwordDigest(password));
            EXPECT_TRUE(made.general_Save());
        }
        {
            LGRDocumentSaving saving(made);
            saving.updateLastModifiedDate();
            EXPECT_TRUE(saving.save());
        }
        made.closeDatabase();
        QFile::remove(made.workingDatabasePath());
        return package;
    }

    // The package opened through the application, its window shown and its post-load step done.
    LGRRegisterWindow* openWindow(const QString& package)
    {
        if (!documentController().openDocumentAtPath(package))
            return nullptr;
        LGRRegisterWindow* window = registerWindow();
        if (!window)
            return nullptr;
        if (!QTest::qWaitFor([window] { return window->controller()->postLoadDone(); }, 3000))
            return nullptr;
        activate();
        return window;
    }
    LGRRegisterWindow* registerWindow() const
    {
        LGRDocumentWindow* window = controller->documentController().window();
        return window ? dynamic_cast<LGRRegisterWindow*>(&window->content()) : nullptr;
    }
    void activate()
    {
        LGRDocumentWindow* window = controller->documentController().window();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([window] { return window->isActiveWindow(); }, 3000));
    }
    std::shared_ptr<LGRAccount> account(const QString& name) const
    {
        for (const auto& candidate : document()->accounts())
            if (candidate->name() == name)
                return candidate;
        return nullptr;
    }
    // A number read from the working copy on a connection of its own.
    double workingNumber(const char* sql) const
    {
        const QStringList rows = texts(document()->workingDatabasePath(), sql);
        return rows.isEmpty() ? -999 : rows.first().toDouble();
    }
    static QStringList texts(const QString& database, const char* sql) { return databaseTexts(database, sql); }
    // A monthly debit of 20.00 from 1 March, due now: the account's row in the drawer shows its badge, and the
    // reminder sheet has an occurrence to show. Stored, and the drawer redrawn.
    void addDueSchedule(const QString& accountName)
    {
        const auto owner = account(accountName);
        ASSERT_TRUE(owner);
        auto rent = LGRAccountSchedule::schedule();
        rent->setIdee(document()->nextIdee());
        rent->setAccount(owner.get());
        rent->setIsDebit(true);
        rent->setAmount(-20.0);
        rent->setDate(20240301);
        rent->setRepeatIntervalType(LGRRepeatInterval::Monthly);
        rent->setRepeatInterval(1);
        owner->addSchedule(rent);
        ASSERT_TRUE(rent->writeToSQLite3(document()->database()));
        registerWindow()->controller()->AccountsList_Redraw();
    }
    static void keyTab() { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); }
};

} // namespace windowtest
