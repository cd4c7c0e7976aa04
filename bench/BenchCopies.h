#pragma once

// Two copies of one benchmark document edited apart, as two computers or a computer and its package hold them.

#include "BenchDocument.h"
#include "document/LGRDocumentSchema.h"

#include "foundation/QKLog.h"

#include <QByteArray>
#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <QFile>
#include <QString>

namespace benchdocument {

// The shared history: the document of `entries` entries made by creator 0. Each copy then registered its own creator
// (1 in both files, different UUIDs), changed `changed` entries (its own stretch of them: new amounts, or new split
// lines for the split ones) and added `added` new ones, a tenth of them split. The file must have the document's
// tables already.
inline void fillCopyEditedApart(const QString& path, bool second, int entries, int accounts, int changed, int added)
{
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    Shape shape;
    shape.entries = entries;
    shape.accounts = accounts;
    fill(db, shape);
    exec(db, "BEGIN");
    // One document: both copies carry its identity, which every merge source must have.
    exec(db, "UPDATE general SET documentID='8C6A1F00-0000-4000-8000-BENC00000001'");
    exec(db, "INSERT INTO creators VALUES (x'00000000000000000000000000000001',0)");
    exec(db,
        second ? "INSERT INTO creators VALUES (x'00000000000000000000000000000003',1)"
               : "INSERT INTO creators VALUES (x'00000000000000000000000000000002',1)");
    const int changedFrom = entryNumber(second ? changed : 0);
    const QByteArray stretch = QByteArray::number(changedFrom) + " AND " + QByteArray::number(changedFrom + changed - 1);
    exec(db,
        ("UPDATE entries SET amount=amount-0.5,modifiedDate=700000000 WHERE creator=0 AND (entryFlags&512)=0 AND "
         "number BETWEEN "
            + stretch)
            .constData());
    exec(db,
        ("UPDATE splitlineitems SET amount=amount-0.5 WHERE entryCreator=0 AND entryNumber BETWEEN " + stretch)
            .constData());
    exec(db,
        ("UPDATE entries SET amount=amount-1.5,modifiedDate=700000000 WHERE creator=0 AND (entryFlags&512)!=0 "
         "AND number BETWEEN "
            + stretch)
            .constData());
    fillEntries(db, shape, 0, added, 700000000, 1);
    exec(db, "END");
    sqlite3_close(db);
}

// Both copies, made from the document's schema: the first copy's edits in `first`, the second's in `second`.
inline void makeCopiesEditedApart(
    const QString& first, const QString& second, int entries, int accounts, int changed, int added)
{
    for (const QString& path : { first, second })
        if (!LGRDocumentSchema::createDatabaseAtPath(path))
            qFatal("cannot make %s", qPrintable(path));
    fillCopyEditedApart(first, false, entries, accounts, changed, added);
    fillCopyEditedApart(second, true, entries, accounts, changed, added);
}

// The main of a benchmark of merges: the engine traces every phase, but the figures are what matters here.
inline int runMergeBenchmarks(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QKLogSetSink([](const QString&) {});
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace benchdocument
