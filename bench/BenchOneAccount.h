#pragma once

// The benchmark document with all its entries in one account, written once into a temporary folder, and the
// document opened over it as the register window finds it (authenticated, opened).

#include "BenchDocument.h"
#include "document/LGRAccountsDocument.h"
#include "document/LGRDocumentSchema.h"
#include "model/LGRAccount.h"

#include <QTemporaryDir>
#include <memory>

namespace benchdocument {

// The state opening leaves the document in once its password is answered.
inline void markOpened(LGRAccountsDocument& document)
{
    document.setAuthenticated(true);
    document.setOpeningState(LGROpeningState::Open);
}

// A benchmark document at path opened the same way, with the lists an import reads: its categories, accounts and
// account preferences.
inline std::unique_ptr<LGRAccountsDocument> openLoaded(const QString& path)
{
    auto document = std::make_unique<LGRAccountsDocument>();
    document->setDatabasePath(path);
    if (!document->categories_Load() || !document->accounts_Load() || !document->accountPreferences_Load())
        qFatal("the benchmark document does not load");
    markOpened(*document);
    return document;
}

struct OneAccount {
    QTemporaryDir dir;
    QString path;
    int entries;

    explicit OneAccount(int entryCount)
        : entries(entryCount)
    {
        path = dir.path() + QStringLiteral("/Accounts.db");
        LGRAccountsDocument document;
        document.setDatabasePath(path);
        if (!LGRDocumentSchema::createInSQLite3(document.database()))
            qFatal("making the benchmark database failed");
        Shape shape;
        shape.entries = entryCount;
        shape.accounts = 1;
        fill(document.database(), shape);
    }

    std::unique_ptr<LGRAccountsDocument> open() const
    {
        auto document = std::make_unique<LGRAccountsDocument>();
        document->setDatabasePath(path);
        document->accounts_Load();
        markOpened(*document);
        if (document->accounts().size() != 1 || document->accounts().first()->entryCount() != entries)
            qFatal("the benchmark account could not be read");
        return document;
    }
};

// The one document of the benchmark program, made on first use.
template <int Entries>
OneAccount& oneAccount()
{
    static OneAccount instance(Entries);
    return instance;
}

} // namespace benchdocument
