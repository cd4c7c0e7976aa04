/*
 * Sets up what the File menu tests share: a "Household" document on disk, opened through the
 * shell's document controller, with a command object built on that controller's saving object. The
 * hooks read current and listInFront when they are called, so a test changes what the commands see
 * just by assigning those members. Alerts are collected in a list instead of being shown.
 */
#pragma once

// A document opened through the shell with a "Checking" account of a few entries, and the File menu's commands on
// it with every panel answered by the test.

#include "app/ShellFixture.h"
#include "document/AccountsDocumentFixture.h"
#include "support/QtPrinters.h"

#include "model/LGRAccount.h"
#include "model/LGRAccountEntry.h"
#include "output/LGRFileMenuCommands.h"
#include "platform/LWBundle.h"
#include "platform/LWClock.h"

#include <QProcess>

namespace filemenutest {

// An empty result stands for failure as well as for no output: a program that can't start, runs
// longer than 60 seconds or exits with a nonzero code gives one. Callers should look for text they
// expect.
inline QString run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// A file that can't be opened reads the same as an empty one.
inline QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class FileMenuTest : public shelltest::Shell {
protected:
    void SetUp() override
    {
        Shell::SetUp();
        // The clock is fixed before the controller and the document exist, so opening already sees
        // noon on 15 June 2026.
        LWClock::setFixedNow(QDateTime(QDate(2026, 6, 15), QTime(12, 0)));
        makeController();
        package = makePackage(QStringLiteral("Household"));
        ASSERT_TRUE(documentController().openDocumentAtPath(package));
        settle();
        ASSERT_TRUE(document());
        checking = documenttest::addAccount(*document(), QStringLiteral("Checking"));
        // The three amounts add up to 100 - 12.5 - 40 = 47.5, the balance the print test looks
        // for. The accented and Greek letters check that text outside ASCII survives.
        addEntry(checking, 20260101, 100.0, QStringLiteral("Opening pay"));
        addEntry(checking, 20260102, -12.5, QStringLiteral("Café au lait"));
        addEntry(checking, 20260103, -40.0, QStringLiteral("Ωmega books"));
        LGRFileMenuHooks hooks;
        hooks.currentAccount = [this] { return current; };
        hooks.entryListInFront = [this] { return listInFront; };
        current = checking;
        commands = std::make_unique<LGRFileMenuCommands>(*documentController().saving(), nullptr, hooks);
        commands->panels().alert = [this](const QString& statement, const QString&) { alerts << statement; };
    }
    void TearDown() override
    {
        // The commands were built on the document controller's saving object, so they go before
        // the shell is taken down.
        commands.reset();
        LWClock::setFixedNow(std::nullopt);
        Shell::TearDown();
    }

    // The sign picks the kind: below zero is a debit, zero or more a deposit. The entry is written
    // to the database at once.
    std::shared_ptr<LGRAccountEntry> addEntry(
        const std::shared_ptr<LGRAccount>& account, int32_t date, double amount, const QString& description)
    {
        auto entry = LGRAccountEntry::entry();
        entry->setIdee(document()->nextIdee());
        entry->setDate(date);
        entry->setAmount(amount);
        entry->setDescription(description);
        amount < 0 ? entry->setIsDebit(true) : entry->setIsDeposit(true);
        account->addNewEntry(entry);
        EXPECT_TRUE(entry->writeToSQLite3(document()->database()));
        return entry;
    }

    // The register list in front, showing the given entries.
    void showRegister(const LGRAccountEntryList& entries)
    {
        // The list is built anew and replaces the one in front, so a smart folder or filtered
        // balance set on it before is lost.
        LGRFileMenuEntryList list;
        list.kind = LGRFileMenuEntryList::Register;
        list.entries = entries;
        for (const char* identifier : { "date", "description", "amount", "balance" }) {
            LGRPrintTableColumn column;
            column.identifier = QString::fromLatin1(identifier);
            column.title = column.identifier;
            column.alignment = column.identifier == QLatin1String("amount") ? Qt::AlignRight : Qt::AlignLeft;
            list.columns.append(column);
        }
        listInFront = list;
    }

    // The tests expect 0 at rest and 1 while an import or a print is running.
    int64_t gate() const { return document()->canSaveOrSyncCount(); }

    QString package;
    std::shared_ptr<LGRAccount> checking;
    std::shared_ptr<LGRAccount> current;
    std::optional<LGRFileMenuEntryList> listInFront;
    std::unique_ptr<LGRFileMenuCommands> commands;
    QStringList alerts;
};

} // namespace filemenutest
