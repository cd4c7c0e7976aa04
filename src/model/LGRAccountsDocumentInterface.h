#pragma once

#include "foundation/UIID.h"
#include "model/LGRAccountRegisters.h"

#include <QList>
#include <QString>
#include <memory>
#include <optional>
#include <sqlite3.h>

class LGRAccount;
class LGRAccountEntry;
class LGRCategory;
class LGRCurrency;

// What the account model needs of the open accounts document. The model sits below the document, so it reaches the
// document only through this interface; LGRAccountsDocument implements it. Main thread only.
class LGRAccountsDocumentInterface {
public:
    virtual ~LGRAccountsDocumentInterface() = default;

    // The open handle of the document's working copy; null (with an error reported) when it cannot be opened.
    virtual sqlite3* database() = 0;
    // The next identity of the document's generator.
    virtual UIID nextID() = 0;
    UIID nextIdee() { return nextID(); }

    // The document's currency list itself; an account built from a dictionary appends a currency it had to make.
    virtual QList<std::shared_ptr<LGRCurrency>>& currencies() = 0;
    // The document's own currency.
    virtual std::shared_ptr<LGRCurrency> currency() = 0;
    // The currency whose code equals the given one ignoring case; none for no code or no match.
    virtual std::shared_ptr<LGRCurrency> currencyWithCode(const QString& code) = 0;

    virtual std::shared_ptr<LGRCategory> categoryWithIdee(const UIID& idee) = 0;
    virtual std::shared_ptr<LGRCategory> addCategoryWithFullName(const QString& fullName) = 0;

    // The document's accounts, and the one with an identity (none when no account has it).
    virtual QList<std::shared_ptr<LGRAccount>> accounts() = 0;
    virtual std::shared_ptr<LGRAccount> accountWithIdee(const UIID& idee) = 0;

    // The other half of a transfer (in the linked account, else anywhere in the document); none when the entry is not
    // linked or its half is not found. A document that holds no other halves answers none.
    virtual std::shared_ptr<LGRAccountEntry> entry_LinkedEntry(const LGRAccountEntry& entry)
    {
        (void)entry;
        return nullptr;
    }

    // Brings the other half of a transfer in line with the entry (found in the linked account, else anywhere in the
    // document) and answers it; none, and nothing changed, when the entry is not linked or its half is not found.
    // Writes nothing. A document that holds no other halves answers none.
    virtual std::shared_ptr<LGRAccountEntry> entry_SyncToLinkedEntry(LGRAccountEntry& entry)
    {
        (void)entry;
        return nullptr;
    }

    // The entries of one register (the account's own, folder none, or one of its folders) when the document read
    // them all at once while it loads its accounts; none otherwise, and the register reads its own.
    virtual std::optional<QList<std::shared_ptr<LGRAccountEntry>>> entriesReadAtOnce(
        const UIID& account, const std::optional<UIID>& folder)
    {
        (void)account;
        (void)folder;
        return std::nullopt;
    }
    // The split lines of every entry or every schedule when the document read them all at once while it loads its
    // accounts; none otherwise, and each entry or schedule reads its own.
    virtual const LGRSplitLineRows* splitLinesReadAtOnce(LGRAccountRegisters::SplitLinesOf owners)
    {
        (void)owners;
        return nullptr;
    }

    // Bulk entry writes, each in its own savepoint; false after any failure (everything rolled back).
    virtual bool writeEntriesToSQLite3(const QList<std::shared_ptr<LGRAccountEntry>>& entries, sqlite3* db) = 0;
    virtual bool updateEntriesSQLite3(const QList<std::shared_ptr<LGRAccountEntry>>& entries, sqlite3* db) = 0;
    virtual bool updateEntryFlagsInEntries(const QList<std::shared_ptr<LGRAccountEntry>>& entries) = 0;
};
