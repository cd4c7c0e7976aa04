#pragma once

// An open document in a real package, with its saving side, for the tests of saving and merging: edits made here
// and edits that another computer makes to the package.

#include "MergeTestSupport.h"

#include "document/LGRAccountsDocument.h"
#include "document/LGRAccountsDocumentServices.h"
#include "document/LGRDocumentUserInterface.h"
#include "foundation/QKFileCopy.h"
#include "model/LGRAccount.h"
#include "sync/LGRBackgroundMerge.h"
#include "sync/LGRDocumentSaving.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>

namespace mergetest {

// What the error window would have shown; a window with no error in it shows as "(nothing)".
inline QStringList shownErrors;
inline void recordShownErrors(QKErrorController* controller, void*)
{
    if (controller->actualErrors().isEmpty())
        shownErrors << QStringLiteral("(nothing)");
    for (const QKErrorItem& item : controller->actualErrors())
        shownErrors << item->name();
    controller->removeAllErrors();
}

class DocumentSaving : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QKErrors::removeAllErrors();
        shownErrors.clear();
        QKErrorController::setDisplayHandler(recordShownErrors);
        LGRAccountsDocumentServices::shared().installationUniqueID = [] { return QStringLiteral("this-computer"); };
        package = dir.filePath("Home.lwaccounts");
        ASSERT_TRUE(LGRAccountsDocument::createAccountsPackageAtPath(package));
        open();
    }
    void TearDown() override
    {
        LGRBackgroundMerge::setWorkerWillMergeHookForTesting(nullptr);
        QKFileCopyFaults::setFailingSteps(QKFileCopyFaults::None);
        close();
        LGRAccountsDocumentServices::shared().installationUniqueID = nullptr;
        QKErrorController::setDisplayHandler(nullptr);
        QKErrors::removeAllErrors();
    }

    void open() { ASSERT_EQ(tryOpen(), 1) << QKErrors::errors().size(); }
    // The opening's answer (1 opened, 0 failed, -1 cancelled); the saving side exists only for an open document.
    int tryOpen(LGRDocumentUserInterface* userInterface = nullptr)
    {
        document = std::make_unique<LGRAccountsDocument>();
        document->setUserInterface(userInterface);
        const int opened = document->readFromURL(package);
        if (opened == 1) {
            document->setOpeningState(LGROpeningState::Open);
            saving = std::make_unique<LGRDocumentSaving>(*document);
        }
        return opened;
    }
    void close()
    {
        saving.reset();
        if (document)
            document->closeDatabase();
        document.reset();
    }

    QString actual() const { return LGRAccountsDocument::packageDatabasePath(package); }
    QString working() const { return document->workingDatabasePath(); }

    // An edit made here: a new account with one entry in the working copy, and this installation's stamp.
    void editHere(int number, const QString& name)
    {
        {
            Doc d(working());
            d.account(0, number, name, 100 + number);
            d.entry(0, number, 0, number + 1, 12.5, 100 + number);
        }
        saving->updateLastModifiedDate();
    }

    // An edit made by another computer: its copy of the package database (with whatever else alsoRun does to it),
    // renamed over the package's, or put beside it, as a file-synchronising service would.
    void editElsewhere(
        int number, const QString& name, const QString& intoFile = QString(), const QStringList& alsoRun = {})
    {
        const QString copy = dir.filePath("incoming.db");
        QFile::remove(copy);
        ASSERT_TRUE(QFile::copy(actual(), copy));
        {
            Doc d(copy);
            d.account(0, number, name, 100 + number);
            d.entry(0, number, 0, number + 1, 7.25, 100 + number);
            d.exec(QStringLiteral("INSERT INTO modifications (clientID,modifiedDate) VALUES ('other-%1',%2)")
                       .arg(number)
                       .arg(800000000 + number));
            for (const QString& sql : alsoRun)
                d.exec(sql);
        }
        const QString target = intoFile.isEmpty() ? actual() : QDir(package).filePath(intoFile);
        ASSERT_EQ(::rename(QFile::encodeName(copy).constData(), QFile::encodeName(target).constData()), 0);
    }

    static QStringList accountNames(const QString& path)
    {
        return Doc(path).rows("SELECT name FROM accounts ORDER BY name");
    }
    QStringList loadedAccountNames() const
    {
        QStringList names;
        for (const auto& account : document->accounts())
            names << account->name();
        names.sort();
        return names;
    }

    // Serves the event loop until the background run is over (the deadline only guards against a hang).
    void waitForBackground()
    {
        QElapsedTimer timer;
        timer.start();
        while (saving->savingOrSyncingInBackground() && timer.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        ASSERT_FALSE(saving->savingOrSyncingInBackground());
        QCoreApplication::processEvents(); // the queued reload
    }

    QTemporaryDir dir;
    QString package;
    std::unique_ptr<LGRAccountsDocument> document;
    std::unique_ptr<LGRDocumentSaving> saving;
};

} // namespace mergetest
