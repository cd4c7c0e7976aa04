// The package presenter tells another program's changes from this program's own coordinated writes.

#include "document/LGRFileCoordination.h"
#include "document/LGRPackagePresenter.h"

#include <QDir>
#include <QFile>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>

namespace {

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
}

// Runs the event loop until the condition holds or the time is up; whether it holds.
bool runEventsUntil(const std::function<bool()>& condition, int milliseconds)
{
    const QDeadlineTimer deadline(milliseconds);
    while (!condition() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return condition();
}

} // namespace

// A save swaps a new database file in; another program then writes into that new file in place (a damaged copy, a
// synchronising service). The write is reported as the database's change, however often the file was swapped
// (once the watch stayed on the replaced file and the write went unseen).
TEST(PackagePresenter, AWriteInPlaceIntoADatabaseSwappedInIsReported)
{
    QTemporaryDir folder;
    const QString package = folder.filePath(QStringLiteral("Household.lwaccounts"));
    const QString database = package + QStringLiteral("/Accounts.db");
    ASSERT_TRUE(QDir().mkpath(package));
    writeBytes(database, "the first save");
    QList<bool> reported;
    LGRPackagePresenter presenter(package, [&](bool subitem) { reported << subitem; });

    for (const QByteArray saved : { QByteArray("the second save"), QByteArray("the third save") }) {
        ASSERT_TRUE(LGRFileCoordination::coordinateWritingItemAtPath(package, [&] {
            const QString swapped = package + QStringLiteral("/Accounts.db.new");
            writeBytes(swapped, saved);
            ASSERT_EQ(std::rename(QFile::encodeName(swapped).constData(), QFile::encodeName(database).constData()), 0);
        }));
        // The watcher's notes of the swap arrive and are told apart as the program's own.
        runEventsUntil([] { return false; }, 300);
        EXPECT_TRUE(reported.isEmpty()) << saved.constData();

        writeBytes(database, QByteArray("This is not the accounts database any more.\n").repeated(20));
        EXPECT_TRUE(runEventsUntil([&] { return !reported.isEmpty(); }, 5000)) << "after " << saved.constData();
        EXPECT_EQ(reported, QList<bool> { false });
        reported.clear();
    }
}
