#pragma once

#include "../RegisterFixture.h"

#include "foundation/LGRCurrency.h"
#include "foundation/QKErrorController.h"
#include "model/LGRAccountEntrySplitLineItem.h"
#include "model/LGRAccountEntryType.h"
#include "model/recurring/LGRAccountSchedule.h"
#include "register/accounts/LGRAccountCommands.h"
#include "register/accounts/LGRAccountSettingsSheet.h"
#include "register/accounts/LGRAllAccountsRegister.h"
#include "support/ConnectionFaults.h"

#include <QCryptographicHash>
#include <QLineEdit>
#include <QPushButton>

namespace lwtest {

// The register window over a document of accounts, with the account commands, the error window counted instead of
// shown, and a failing trigger (when a case gives one) on the document's connection from the start.
class AccountsFixture : public RegisterFixture {
protected:
    // A CREATE TEMP TRIGGER statement put on the document's connection before it opens.
    virtual QString refusal() const { return {}; }

    void SetUp() override
    {
        if (!refusal().isEmpty())
            trigger = std::make_unique<TemporaryTriggerOnOpenedConnections>(refusal());
        QKErrorController::setDisplayHandler(&countErrorWindow);
        errorWindowsShown = 0;
        LGRAccountCommands::removalCountdownSeconds = 1;
        RegisterFixture::SetUp();
    }
    void TearDown() override
    {
        RegisterFixture::TearDown();
        document.reset();
        trigger.reset();
        QKErrorController::setDisplayHandler(nullptr);
        LGRAccountCommands::removalCountdownSeconds = 5;
    }
    static void countErrorWindow(QKErrorController* errors, void*)
    {
        ++errorWindowsShown;
        errors->removeAllErrors();
    }

    void controllerMade(LGRAccountsDocumentController& made) override { LGRAccountCommands::of(made); }
    LGRAccountCommands& commands() { return LGRAccountCommands::of(*controller); }
    LGRAccountSettingsSheet& sheet() { return *commands().settingsSheet(); }

    // Waits (bounded) until the condition holds.
    static bool waitFor(const std::function<bool()>& condition, int milliseconds = 8000)
    {
        return QTest::qWaitFor(condition, milliseconds);
    }

    // Types the text into the field as the user would, replacing what it held. (The test library types ASCII
    // only: other characters are put in after the keyboard emptied the field.)
    static void typeInto(QLineEdit* field, const QString& text)
    {
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        bool ascii = true;
        for (const QChar c : text)
            ascii = ascii && c.unicode() < 128;
        if (ascii)
            QTest::keyClicks(field, text);
        else
            field->insert(text);
    }

    int64_t accountRows(const QString& name)
    {
        sqlite3* db = nullptr;
        sqlite3_open_v2(document->workingDatabasePath().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* statement = nullptr;
        int64_t count = -1;
        if (sqlite3_prepare_v2(db, "SELECT count(*) FROM accounts WHERE name=?", -1, &statement, nullptr)
            == SQLITE_OK) {
            const QByteArray utf8 = name.toUtf8();
            sqlite3_bind_text(statement, 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
            if (sqlite3_step(statement) == SQLITE_ROW)
                count = sqlite3_column_int64(statement, 0);
        }
        sqlite3_finalize(statement);
        sqlite3_close(db);
        return count;
    }
    // A real figure read on a second connection.
    double storedReal(const QByteArray& sql, std::optional<UIID> bound = std::nullopt)
    {
        sqlite3* db = nullptr;
        sqlite3_open_v2(document->workingDatabasePath().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* statement = nullptr;
        double value = -999;
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &statement, nullptr) == SQLITE_OK) {
            if (bound) {
                sqlite3_bind_int(statement, 1, bound->creator);
                sqlite3_bind_int(statement, 2, bound->number);
            }
            if (sqlite3_step(statement) == SQLITE_ROW)
                value = sqlite3_column_double(statement, 0);
        }
        sqlite3_finalize(statement);
        sqlite3_close(db);
        return value;
    }
    QByteArray storedPassword(const UIID& account)
    {
        sqlite3* db = nullptr;
        sqlite3_open_v2(document->workingDatabasePath().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* statement = nullptr;
        QByteArray value;
        if (sqlite3_prepare_v2(
                db, "SELECT password FROM accounts WHERE creator=? AND number=?", -1, &statement, nullptr)
            == SQLITE_OK) {
            sqlite3_bind_int(statement, 1, account.creator);
            sqlite3_bind_int(statement, 2, account.number);
            if (sqlite3_step(statement) == SQLITE_ROW)
                value = QByteArray(
                    static_cast<const char*>(sqlite3_column_blob(statement, 0)), sqlite3_column_bytes(statement, 0));
        }
        sqlite3_finalize(statement);
        sqlite3_close(db);
        return value;
    }

    // The document as it is on disk now, opened again from a copy of its working database.
    std::unique_ptr<LGRAccountsDocument> reopenCopy()
    {
        const QString copy = dir.filePath(QStringLiteral("copy-%1.db").arg(++copies));
        if (!QFile::copy(document->workingDatabasePath(), copy))
            return nullptr;
        auto reopened = std::make_unique<LGRAccountsDocument>();
        reopened->setDatabasePath(copy);
        if (!reopened->documentID_Load() || !reopened->initIdeeGenerator() || !reopened->loadAccountsData())
            return nullptr;
        return reopened;
    }

    int copies = 0;
    std::unique_ptr<TemporaryTriggerOnOpenedConnections> trigger;
    static inline int errorWindowsShown = 0;
};

} // namespace lwtest
