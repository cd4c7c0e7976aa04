#pragma once

#include "preferences/LGRPreferences.h"
#include "document/LGRAccountsDocument.h"
#include "interface/views/QKAlert.h"
#include "model/LGRAccount.h"
#include "model/LGRCategory.h"
#include "platform/LWClock.h"
#include "register/LGRAccountEntryOutlineView.h"
#include "register/LGRAccountsDocumentController.h"
#include "register/LGRRegisterControls.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>
#include <sqlite3.h>

namespace lwtest {

// A document opened through the real document from a package in a temporary folder, with the accounts the cases
// add, and its register window shown offscreen. The clock stands at 14 March 2026, noon.
class RegisterFixture : public ::testing::Test {
protected:
    static constexpr int32_t today = 20260314;

    void SetUp() override
    {
        LWClock::setFixedNow(QDateTime(QDate(2026, 3, 14), QTime(12, 0)));
        LGRPreferences::sharedPreferences()->setEntryRemoveConfirm(false);
        ASSERT_TRUE(openDocument(dir.filePath("Register.lwaccounts"), document));
    }

    void TearDown() override
    {
        if (controller)
            controller->close();
        controller.reset();
        EXPECT_EQ(document->canSaveOrSyncCount(), 0) << "the save/sync gate is left raised";
        if (second) {
            EXPECT_EQ(second->canSaveOrSyncCount(), 0);
        }
        LWClock::setFixedNow(std::nullopt);
    }

    static bool openDocument(const QString& package, std::unique_ptr<LGRAccountsDocument>& into)
    {
        if (!LGRAccountsDocument::createAccountsPackageAtPath(package))
            return false;
        into = std::make_unique<LGRAccountsDocument>();
        return into->readFromURL(package) == 1;
    }

    std::shared_ptr<LGRAccount> addAccount(LGRAccountsDocument& into, const QString& name)
    {
        auto account = std::make_shared<LGRAccount>();
        account->setName(name);
        account->setIdee(into.nextIdee());
        account->setCurrency(into.currency());
        into.addAccount(account);
        EXPECT_TRUE(account->writeToSQLite3(into.database()));
        return account;
    }

    std::shared_ptr<LGRAccountEntry> addEntry(LGRAccount& account, int32_t date, double amount,
        const QString& toFrom = QString("Payee"), std::optional<UIID> idee = std::nullopt,
        LGRAccountsDocument* in = nullptr)
    {
        LGRAccountsDocument& into = in ? *in : *document;
        auto entry = LGRAccountEntry::entry();
        entry->setIdee(idee.value_or(into.nextID()));
        entry->setAccount(&account);
        entry->setDate(date);
        entry->setAmount(amount);
        amount < 0 ? entry->setIsDebit(true) : entry->setIsDeposit(true);
        entry->setToFrom(toFrom);
        entry->setDescription(QString("Entry %1").arg(amount));
        account.entries().append(entry);
        EXPECT_TRUE(entry->writeToSQLite3(into.database()));
        return entry;
    }

    // Makes the two entries the halves of one transfer and stores them.
    void link(const std::shared_ptr<LGRAccountEntry>& a, const std::shared_ptr<LGRAccountEntry>& b)
    {
        a->setIsLinked(true);
        a->setLinkedEntry(b->idee());
        a->setLinkedAccount(b->account()->idee());
        b->setIsLinked(true);
        b->setLinkedEntry(a->idee());
        b->setLinkedAccount(a->account()->idee());
        EXPECT_TRUE(a->writeToSQLite3(document->database()));
        EXPECT_TRUE(b->writeToSQLite3(document->database()));
    }

    // What a fixture adds to the register window as soon as it exists (the account commands, say).
    virtual void controllerMade(LGRAccountsDocumentController& made) { (void)made; }

    // The register window of the document, shown, with the account current.
    LGRAccountsDocumentController& showRegister(const std::shared_ptr<LGRAccount>& account)
    {
        document->setOpeningState(LGROpeningState::Open);
        controller = std::make_unique<LGRAccountsDocumentController>(document.get());
        controllerMade(*controller);
        controller->window()->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(controller->window()));
        controller->selectAccount(account);
        return *controller;
    }

    // A figure read back on a connection of its own, as another program would see the working copy.
    static int64_t storedNumber(
        LGRAccountsDocument& of, const QByteArray& sql, std::optional<UIID> bound = std::nullopt)
    {
        sqlite3* db = nullptr;
        sqlite3_open_v2(of.workingDatabasePath().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* statement = nullptr;
        int64_t value = -999;
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &statement, nullptr) == SQLITE_OK) {
            if (bound) {
                sqlite3_bind_int(statement, 1, bound->creator);
                sqlite3_bind_int(statement, 2, bound->number);
            }
            if (sqlite3_step(statement) == SQLITE_ROW)
                value = sqlite3_column_int64(statement, 0);
        }
        sqlite3_finalize(statement);
        sqlite3_close(db);
        return value;
    }
    int64_t entryRows(const UIID& idee)
    {
        return storedNumber(*document, "SELECT count(*) FROM entries WHERE creator=? AND number=?", idee);
    }
    int64_t storedFlags(const UIID& idee)
    {
        return storedNumber(*document, "SELECT entryFlags FROM entries WHERE creator=? AND number=?", idee);
    }
    int64_t tombstones(const UIID& idee)
    {
        return storedNumber(*document, "SELECT count(*) FROM removedentries WHERE creator=? AND number=?", idee);
    }
    QByteArray databaseBytes()
    {
        QFile file(document->workingDatabasePath());
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }

    // Answers the alerts the window puts up, in turn, each with the button given once it is on screen; each check
    // runs while its alert is still up; waitMilliseconds lets a counting-down button become enabled first.
    struct Answer {
        int button;
        std::function<void(QKAlert&)> check = {};
        int waitMilliseconds = 0;
    };
    // A timer looks for each alert in turn without waiting inside any alert's own run loop.
    void answerAlerts(QList<Answer> answers)
    {
        pending = answers;
        checked = false;
        poll.setInterval(20);
        QObject::disconnect(&poll, nullptr, nullptr, nullptr);
        QObject::connect(&poll, &QTimer::timeout, [this] {
            if (pending.isEmpty()) {
                poll.stop();
                return;
            }
            QKAlert* alert = controller ? controller->presentedAlert() : nullptr;
            if (!alert || controller->alertsPresented() <= alertsSeen || !alert->window()->isVisible())
                return;
            const Answer& answer = pending.first();
            if (!checked) {
                checked = true;
                answerStarted.start();
                if (answer.check)
                    answer.check(*alert);
            }
            if (!alert->buttonAtIndex(answer.button)->isEnabled()) {
                EXPECT_LT(answerStarted.elapsed(), std::max(answer.waitMilliseconds, 100));
                if (answerStarted.elapsed() >= std::max(answer.waitMilliseconds, 100))
                    pending.clear();
                return;
            }
            alertsSeen = controller->alertsPresented();
            checked = false;
            const int button = answer.button;
            pending.removeFirst();
            alert->buttonAtIndex(button)->click();
        });
        poll.start();
    }

    QTimer poll;
    QList<Answer> pending;
    bool checked = false;
    QElapsedTimer answerStarted;
    QTemporaryDir dir;
    std::unique_ptr<LGRAccountsDocument> document;
    std::unique_ptr<LGRAccountsDocument> second;
    std::unique_ptr<LGRAccountsDocumentController> controller;
    int alertsSeen = 0;
};

} // namespace lwtest
