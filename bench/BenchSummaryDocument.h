/*
 * Fills a fresh temporary database with the shape, reads it back through the accounts document and
 * hands the loaded accounts and their entries to one monthly summary. Schema, rows and loading all
 * go through the document's own connection, in that order, and a failure in any of these steps
 * ends the program through qFatal.
 */
#pragma once

#include "BenchDocument.h"
#include "document/LGRAccountsDocument.h"
#include "document/LGRDocumentSchema.h"
#include "model/LGRAccount.h"
#include "model/recurring/LGRAccountSummary.h"

#include <QTemporaryDir>
#include <memory>

namespace benchdocument {

// The benchmark document loaded by the accounts document, with a monthly summary of all its accounts over all their
// entries.
struct SummaryDocument {
    // The order matters: members are destroyed in reverse, so the summary pointer, whose object
    // was given plain pointers to the document's accounts, goes first and the folder holding the
    // database goes last.
    QTemporaryDir dir;
    LGRAccountsDocument document;
    std::shared_ptr<LGRAccountSummary> summary;

    explicit SummaryDocument(const Shape& shape)
    {
        document.setDatabasePath(dir.filePath(QStringLiteral("Accounts.db")));
        sqlite3* db = document.database();
        if (!db || !LGRDocumentSchema::createInSQLite3(db))
            qFatal("no benchmark database");
        fill(db, shape);
        if (!document.currencies_Load() || !document.categories_Load() || !document.accounts_Load())
            qFatal("the benchmark document could not be loaded");
        QList<LGRAccount*> accounts;
        LGRAccountEntryList entries;
        for (const auto& account : document.accounts()) {
            accounts.append(account.get());
            entries.append(account->entries());
        }
        if (entries.size() != shape.entries)
            qFatal("the benchmark entries could not be loaded");
        summary = LGRAccountSummary::accountSummary();
        summary->setAccounts(accounts);
        summary->setEntries(entries);
        summary->setDateRangeStyle(0);
        summary->setSubtotalPeriodStyle(2);
    }
};

} // namespace benchdocument
