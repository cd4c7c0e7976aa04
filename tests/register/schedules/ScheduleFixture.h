#pragma once

#include "document/LGRAccountsDocument.h"
#include "document/LGRSaveSyncGate.h"
#include "foundation/QKUIIDAdditions.h"
#include "model/LGRAccount.h"
#include "model/recurring/LGRAccountSchedule.h"
#include "platform/LWClock.h"

#include <QByteArray>
#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>
#include <memory>
#include <sqlite3.h>
#include <time.h>

namespace scheduletest {

// A new document in a temporary folder holding the accounts "Checking" and "Savings", with the clock fixed at a moment
// of 20 March 2024 and the time zone fixed, so occurrence dates and "today" are known.
class ScheduleDocumentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qputenv("TZ", "UTC");
        tzset();
        setNow(9, 0);
        beforeOpening();
        document = openDocument(QStringLiteral("Schedules"));
        ASSERT_TRUE(document);
        checking = addAccount(*document, QStringLiteral("Checking"));
        savings = addAccount(*document, QStringLiteral("Savings"));
    }
    void TearDown() override
    {
        if (document) {
            EXPECT_EQ(document->canSaveOrSyncCount(), 0) << "the save/sync gate is left closed";
        }
        LWClock::setFixedNow(std::nullopt);
    }
    // Runs before the document opens its database (connection hooks go here).
    virtual void beforeOpening() { }

    static void setNow(int hour, int minute, int day = 20)
    {
        LWClock::setFixedNow(QDateTime(QDate(2024, 3, day), QTime(hour, minute), Qt::LocalTime));
    }

    std::unique_ptr<LGRAccountsDocument> openDocument(const QString& name)
    {
        const QString package = dir.filePath(name + QStringLiteral(".lwaccounts"));
        if (!LGRAccountsDocument::createAccountsPackageAtPath(package))
            return nullptr;
        auto opened = std::make_unique<LGRAccountsDocument>();
        if (opened->readFromURL(package) != 1)
            return nullptr;
        return opened;
    }

    static std::shared_ptr<LGRAccount> addAccount(LGRAccountsDocument& into, const QString& name)
    {
        auto account = std::make_shared<LGRAccount>();
        account->setName(name);
        account->setIdee(into.nextIdee());
        account->setCurrency(into.currency());
        into.addAccount(account);
        EXPECT_TRUE(account->writeToSQLite3(into.database()));
        return account;
    }

    // A monthly schedule stored in the account: a debit of `amount` from `date`, a transfer when `to` is given.
    static std::shared_ptr<LGRAccountSchedule> addMonthlySchedule(LGRAccountsDocument& into, LGRAccount& account,
        int32_t date, double amount, const QString& description, LGRAccount* to = nullptr)
    {
        auto schedule = LGRAccountSchedule::schedule();
        schedule->setIdee(into.nextIdee());
        schedule->setDate(date);
        schedule->setIsDebit(amount < 0);
        schedule->setIsDeposit(amount >= 0);
        schedule->setAmount(amount);
        schedule->setDescription(description);
        schedule->setRepeatIntervalType(LGRRepeatInterval::Monthly);
        schedule->setRepeatInterval(1);
        if (to) {
            schedule->setIsLinked(true);
            schedule->setLinkedAccount(to->idee());
            schedule->setToFrom(to->name());
        }
        account.addSchedule(schedule);
        EXPECT_TRUE(schedule->writeToSQLite3(into.database()));
        return schedule;
    }

    // One number read on a second connection to the document's working database; -999 when the query gives no row.
    double storedNumber(const QByteArray& sql) const { return storedNumberOf(*document, sql); }
    static double storedNumberOf(const LGRAccountsDocument& of, const QByteArray& sql)
    {
        sqlite3* db = nullptr;
        sqlite3_open_v2(of.workingDatabasePath().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* stmt = nullptr;
        double value = -999;
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr) == SQLITE_OK
            && sqlite3_step(stmt) == SQLITE_ROW)
            value = sqlite3_column_double(stmt, 0);
        sqlite3_finalize(stmt);
        sqlite3_close(db);
        return value;
    }

    QTemporaryDir dir;
    std::unique_ptr<LGRAccountsDocument> document;
    std::shared_ptr<LGRAccount> checking;
    std::shared_ptr<LGRAccount> savings;
};

} // namespace scheduletest
