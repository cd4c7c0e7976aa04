#pragma once

#include "document/LGRAccountsDocument.h"
#include "document/LGRAccountsDocumentServices.h"
#include "document/LGRDocumentUserInterface.h"
#include "foundation/QKErrorController.h"
#include "foundation/QKSQLite3.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace documenttest {

// Answers every alert with a chosen button and keeps what was shown.
class RecordingUserInterface : public LGRDocumentUserInterface {
public:
    int runModalAlert(const LGRDocumentAlert& alert) override
    {
        alerts.append(alert);
        if (onAlert)
            return onAlert(alert);
        return answer;
    }
    // Answers the save panel with `chosenPath` (none: the user cancelled).
    std::optional<QString> runSavePanel(const LGRDocumentSavePanel& panel) override
    {
        savePanels.append(panel);
        return chosenPath;
    }
    void checkForUpdates() override { ++updateChecks; }
    void openURL(const QString& url) override { openedURLs.append(url); }

    QList<LGRDocumentAlert> alerts;
    int answer = 0;
    std::function<int(const LGRDocumentAlert&)> onAlert;
    QList<LGRDocumentSavePanel> savePanels;
    std::optional<QString> chosenPath;
    int updateChecks = 0;
    QStringList openedURLs;
};

// A new account of the document, written to its working copy.
std::shared_ptr<LGRAccount> addAccount(LGRAccountsDocument& document, const QString& name);

// A folder of packages made from the shipped template, and documents that open them with the real merge engine.
class AccountsDocumentTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A new package "<name>.lwaccounts" in the test folder (or under the given folder).
    QString makePackage(const QString& name, const QString& folder = QString());
    // A package that has been opened, given one account and written back.
    QString makePackageWithAccount(const QString& name, const QString& accountName);
    std::unique_ptr<LGRAccountsDocument> newDocument();
    // Opens the package in a fresh document; the answer of readFromURL in *result.
    std::unique_ptr<LGRAccountsDocument> open(const QString& package, int* result = nullptr);
    // Writes the working copy of an open document into its package the way the save will: the tables first, then
    // a complete copy renamed over the package database.
    void writeBack(LGRAccountsDocument& document);

    static void exec(const QString& databasePath, const char* sql);
    static int64_t integer(const QString& databasePath, const char* sql);
    static QStringList texts(const QString& databasePath, const char* sql);

    // The names of the errors the last error window would have shown.
    static QStringList shownErrors;

    QTemporaryDir dir;
    RecordingUserInterface userInterface;
    LGRAccountsDocumentServices savedServices;
};

} // namespace documenttest
