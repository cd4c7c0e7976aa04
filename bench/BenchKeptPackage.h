#pragma once

// A package of the benchmark document as people keep one: made, filled with the shape, then opened and saved once by
// this version, so it has its identity, its automatic backup of the day and this version's stamp. Timed openings of
// it measure the everyday case, not the one-off backup and first-opening work.

#include "BenchDocument.h"
#include "document/LGRAccountsDocument.h"
#include "sync/LGRDocumentSaving.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <functional>

namespace benchdocument {

// afterFill may change the filled rows before the first opening; beforeSave the opened document before it is saved.
inline void makeKeptPackage(const QString& package, const Shape& shape,
    const std::function<void(sqlite3*)>& afterFill = {},
    const std::function<void(LGRAccountsDocument&)>& beforeSave = {})
{
    if (!LGRAccountsDocument::createAccountsPackageAtPath(package))
        qFatal("no package");
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(LGRAccountsDocument::packageDatabasePath(package)).constData(), &db);
    fill(db, shape);
    if (afterFill)
        afterFill(db);
    sqlite3_close(db);

    LGRAccountsDocument document;
    if (document.readFromURL(package) != 1)
        qFatal("first opening failed");
    document.setOpeningState(LGROpeningState::Open);
    if (beforeSave)
        beforeSave(document);
    LGRDocumentSaving saving(document);
    saving.updateLastModifiedDate();
    if (!saving.save())
        qFatal("first save failed");
    document.closeDatabase();
    QFile::remove(document.workingDatabasePath());
}

// A kept package of the shape in a temporary folder of its own.
struct KeptPackageFixture {
    QTemporaryDir dir;
    QString package;

    KeptPackageFixture(int entries, int accounts)
    {
        package = dir.filePath("Large.lwaccounts");
        Shape shape;
        shape.entries = entries;
        shape.accounts = accounts;
        makeKeptPackage(package, shape);
    }
};

} // namespace benchdocument
