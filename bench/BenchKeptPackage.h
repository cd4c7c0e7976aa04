#pragma once

// A package of the benchmark document as people keep one: made, filled with the shape, then opened and saved once by
// this version, so it has its identity, its automatic backup of the day and this version's stamp. Timed openings of
// it measure the everyday case, not the one-off backup and first-opening work.

#include "BenchDocument.h"
#include "document/LGRAccountsDocument.h"
#include "sync/LGRDocumentSaving.h"

#include <QFile>
#include <QString>

namespace benchdocument {

inline void makeKeptPackage(const QString& package, const Shape& shape)
{
    if (!LGRAccountsDocument::createAccountsPackageAtPath(package))
        qFatal("no package");
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(LGRAccountsDocument::packageDatabasePath(package)).constData(), &db);
    fill(db, shape);
    sqlite3_close(db);

    LGRAccountsDocument document;
    if (document.readFromURL(package) != 1)
        qFatal("first opening failed");
    document.setOpeningState(1);
    LGRDocumentSaving saving(document);
    saving.updateLastModifiedDate();
    if (!saving.save())
        qFatal("first save failed");
    document.closeDatabase();
    QFile::remove(document.workingDatabasePath());
}

} // namespace benchdocument
