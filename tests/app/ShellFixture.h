#pragma once

// The application controller on real windows with the test's own home and XDG folders: alerts are answered by the
// test (and recorded), panels are Qt's real file dialogs unless a test answers them, errors that would be shown
// are recorded.

#include "app/LGRApplicationServices.h"
#include "app/LGRApplicationUserInterface.h"
#include "app/LGRDocumentController.h"
#include "registerwindow/LGRDocumentWindow.h"
#include "app/LGRLaunchWindow.h"
#include "app/LGRRecentDocuments.h"
#include "app/LGRShellServices.h"
#include "app/VELMController.h"
#include "preferences/LGRApplicationFolders.h"
#include "preferences/LGRPreferences.h"
#include "document/LGRAccountsDocument.h"
#include "foundation/QKErrorController.h"
#include "foundation/QKFileCopy.h"
#include "platform/LWDelayedCalls.h"
#include "platform/LWPropertyList.h"
#include "platform/LWUserDefaults.h"
#include "sync/LGRDocumentSaving.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <functional>
#include <sqlite3.h>
#include <gtest/gtest.h>
#include <memory>

namespace shelltest {

// Alerts answered by the test; panels the real ones unless an answer is queued.
class TestUserInterface : public LGRApplicationUserInterface {
public:
    int runModalAlert(const LGRDocumentAlert& alert) override
    {
        alerts.append(alert);
        return onAlert ? onAlert(alert) : 0;
    }
    std::optional<QString> runSavePanel(const LGRDocumentSavePanel& panel) override
    {
        savePanels.append(panel);
        if (saveAnswers.isEmpty())
            return LGRApplicationUserInterface::runSavePanel(panel);
        return saveAnswers.takeFirst();
    }
    QStringList statements() const
    {
        QStringList list;
        for (const LGRDocumentAlert& alert : alerts)
            list << alert.statement;
        return list;
    }

    QList<LGRDocumentAlert> alerts;
    std::function<int(const LGRDocumentAlert&)> onAlert;
    QList<LGRDocumentSavePanel> savePanels;
    QList<std::optional<QString>> saveAnswers;
};

inline QStringList shownErrors;
inline void recordShownErrors(QKErrorController* controller, void*)
{
    for (const QKErrorItem& item : controller->actualErrors())
        shownErrors << item->name();
    controller->removeAllErrors();
}

class Shell : public ::testing::Test {
protected:
    void SetUp() override
    {
        static const bool installed = [] {
            LGRApplicationServices::install();
            return true;
        }();
        (void)installed;
        shownErrors.clear();
        QKErrors::removeAllErrors();
        QKErrorController::setDisplayHandler(recordShownErrors);
        QDir(LGRApplicationSupportPath()).removeRecursively();
        LGRFileStructureProblem problem;
        ASSERT_TRUE(LGRConstructNecessaryFileStructure(&problem)) << problem.statement.toStdString();
        documents = QDir::homePath() + QStringLiteral("/Documents");
        QDir(documents).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(documents));
        LWUserDefaults& defaults = LWUserDefaults::standardUserDefaults();
        for (const char* key : { "LGRRecentDocuments", "useCount", "useCustomSheets", "loggingMode" })
            defaults.removeObjectForKey(QLatin1String(key));
        LGRPreferences::sharedPreferences()->init();
        LGRShellServices::shared() = LGRShellServices();
        LGRShellServices::shared().showWhatsNew = [this] { ++whatsNewShown; };
    }
    void TearDown() override
    {
        QKFileCopyFaults::setFailingSteps(QKFileCopyFaults::None);
        controller.reset();
        settle();
        LGRShellServices::shared() = LGRShellServices();
        QKErrorController::setDisplayHandler(nullptr);
        QKErrors::removeAllErrors();
    }

    VELMController& makeController()
    {
        controller = std::make_unique<VELMController>(&ui);
        return *controller;
    }
    LGRDocumentController& documentController() { return controller->documentController(); }
    LGRAccountsDocument* document() const { return controller->document(); }
    bool launchWindowShown() const { return controller->launchWindow() && controller->launchWindow()->isVisible(); }

    // A package made from the shipped template, ready to open.
    QString makePackage(const QString& name, const QString& folder = QString())
    {
        const QString path = QDir(folder.isEmpty() ? documents : folder).filePath(name + QStringLiteral(".lwaccounts"));
        EXPECT_TRUE(LGRAccountsDocument::createAccountsPackageAtPath(path));
        return path;
    }
    // A preferences file as an earlier run left it.
    static void writePreferences(const QVariantMap& values)
    {
        QVariantMap dictionary = LGRPreferences::sharedPreferences()->asDictionary();
        for (auto it = values.begin(); it != values.end(); ++it)
            dictionary.insert(it.key(), it.value());
        ASSERT_TRUE(LWPropertyList::writeXMLFile(QVariant(dictionary), LGRPreferencesFilePath()));
    }
    // Lets queued calls, delayed calls due by then and deferred deletions run.
    static void settle(int milliseconds = 50)
    {
        QTest::qWait(milliseconds);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Answers the next modal file dialog from the event loop: typed name (empty: cancel).
    static void answerFileDialog(const QString& typed, const QString& folder = QString())
    {
        QTimer::singleShot(50, [typed, folder] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog) {
                answerFileDialog(typed, folder);
                return;
            }
            if (typed.isEmpty()) {
                dialog->reject();
                return;
            }
            if (!folder.isEmpty())
                dialog->setDirectory(folder);
            auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(field, nullptr);
            // Set, not typed: typing a name that exists opens the completion list, which would take the Return.
            field->setText(typed);
            QTest::keyClick(field, Qt::Key_Return);
        });
    }

    // Rows read from the package's database by a connection of its own.
    static QStringList packageTexts(const QString& package, const char* sql)
    {
        return databaseTexts(LGRAccountsDocument::packageDatabasePath(package), sql);
    }
    // Rows read from a database file by a connection of its own.
    static QStringList databaseTexts(const QString& database, const char* sql)
    {
        QStringList rows;
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(database.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* statement = nullptr;
            if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK)
                while (sqlite3_step(statement) == SQLITE_ROW)
                    rows << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
            sqlite3_finalize(statement);
        }
        sqlite3_close(db);
        return rows;
    }

    TestUserInterface ui;
    std::unique_ptr<VELMController> controller;
    QString documents;
    int whatsNewShown = 0;
};

} // namespace shelltest
