// The sync's windows on fixture computers: which computers can be chosen, what choosing answers, how an incoming
// connection ends the device window, and how the progress window follows the exchange.

#include "sync/LGRSyncDevices.h"
#include "sync/LGRSyncServer.h"
#include "sync/windows/LGRSyncProgress.h"
#include "sync/windows/LGRSyncServerBrowser.h"
#include "interface/views/VELMSheetService.h"
#include "interface/views/VELMWindow.h"
#include "platform/LWUserDefaults.h"

#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

LGRSyncDiscovery::Service computer(const QString& name, const QByteArray& dataVersion, const QByteArray& syncVersion)
{
    LGRSyncDiscovery::Service service;
    service.name = name;
    service.hostName = name + ".local.";
    service.address = QStringLiteral("10.0.0.%1").arg(name.size());
    service.port = 50000 + int(name.size());
    service.txt = { { "dataVersion", dataVersion }, { "syncVersion", syncVersion }, { "documentID", "DOC-7" },
        { "appName", "Ledgerwick" } };
    return service;
}

TEST(SyncWindowsTest, OnlyACompatibleComputerCanBeChosenAndChoosingAnswersItWithTheTypedPasscode)
{
    LGRSyncDevices devices;
    devices.setDataVersion(28);
    LGRSyncServerBrowser browser(&devices);
    EXPECT_EQ(browser.list()->count(), 0);
    EXPECT_FALSE(browser.syncButton()->isEnabled());
    struct Row {
        const char* name;
        QByteArray dataVersion, syncVersion;
        bool canSync;
        const char* status;
    };
    const QList<Row> rows {
        { "alpha", "28", "2", true, "Never synced." },
        { "bravo", "27", "2", false, "bravo has an older version of Ledgerwick installed." },
        { "charlie", "29", "2", false, "charlie has a newer version of Ledgerwick installed." },
        { "delta", "28", "1", false, "delta has an older version of Ledgerwick installed." },
    };
    for (const Row& row : rows)
        devices.addService(computer(row.name, row.dataVersion, row.syncVersion));
    ASSERT_EQ(browser.list()->count(), rows.size());
    for (int i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].name);
        const LGRSyncDevices::Device* device = devices.deviceNamed(rows[i].name);
        ASSERT_TRUE(device);
        EXPECT_EQ(device->canSync, rows[i].canSync);
        EXPECT_TRUE(device->statusText.startsWith(rows[i].status)) << device->statusText.toStdString();
        browser.list()->setCurrentRow(i);
        EXPECT_EQ(browser.syncButton()->isEnabled(), rows[i].canSync);
    }

    // Cancelling the passcode keeps the window up; a typed passcode answers the chosen computer with it.
    std::optional<QString> typed;
    browser.setPasscodeAnswer([&](const QString& name) {
        EXPECT_EQ(name, "alpha");
        return typed;
    });
    QTimer::singleShot(0, [&] {
        browser.list()->setCurrentRow(0);
        browser.syncButton()->click();
        EXPECT_TRUE(browser.isVisible());
        typed = QStringLiteral("04817");
        browser.syncButton()->click();
    });
    browser.setPasscode(QStringLiteral("55555"));
    const int code = browser.exec();
    EXPECT_EQ(code, QDialog::Accepted);
    ASSERT_TRUE(browser.result());
    EXPECT_EQ(browser.result()->result, LGRSyncBrowseResult::ConnectToDevice);
    EXPECT_EQ(browser.result()->passcode, "04817");
    EXPECT_EQ(browser.result()->host, "10.0.0.5");
    EXPECT_EQ(browser.result()->port, 50005);
    EXPECT_EQ(browser.passcodeField()->text(), "55555");
}

TEST(SyncWindowsTest, AnIncomingConnectionEndsTheDeviceWindowAsTheListeningSide)
{
    LGRSyncDevices devices;
    LGRSyncServerBrowser browser(&devices);
    QTimer::singleShot(0, [&] { browser.connectionReceived(); });
    // browse() also starts discovery, which may find no daemon here; the window works without it.
    const std::optional<LGRSyncBrowseResult> result = browser.browse();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->result, LGRSyncBrowseResult::DeviceConnected);
}

// While this computer turns every connection away, its device window says so and until when, over the passcode the
// other computer is to type; the note goes when the time is up.
TEST(SyncWindowsTest, TheDeviceWindowSaysWhileConnectionsAreTurnedAway)
{
    LGRSyncDevices devices;
    LGRSyncServerBrowser browser(&devices);
    browser.show();
    EXPECT_FALSE(browser.noticeField()->isVisible());
    const QString until = LGRSyncServer::timeWhenHeardAgain(200);
    browser.turningAwayConnections(200);
    const QString untilAfter = LGRSyncServer::timeWhenHeardAgain(200); // a minute may turn meanwhile
    EXPECT_TRUE(browser.noticeField()->isVisible());
    EXPECT_TRUE(browser.noticeField()->text().contains(QStringLiteral("turns every device away until")))
        << browser.noticeField()->text().toStdString();
    EXPECT_TRUE(browser.noticeField()->text().contains(until) || browser.noticeField()->text().contains(untilAfter));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !browser.noticeField()->isVisible(); }, 5000));
}

// With no discovery service to ask (here the system bus it is reached through is missing), the device window says
// what is missing and how to start it instead of waiting for devices forever; a computer that connects is still
// answered.
TEST(SyncWindowsTest, WithoutTheDiscoveryServiceTheWindowSaysHowToStartIt)
{
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/ledgerwick-test-bus");
    LGRSyncDevices devices;
    LGRSyncServerBrowser browser(&devices);
    // The pane shown in place of the list while no device is.
    auto* stack = browser.findChild<QStackedWidget*>();
    ASSERT_TRUE(stack);
    auto* waiting = qobject_cast<QLabel*>(stack->widget(0));
    ASSERT_TRUE(waiting);
    QString shown;
    bool waitingShown = false;
    QTimer::singleShot(100, [&] {
        shown = waiting->text();
        waitingShown = waiting->isVisible();
        browser.connectionReceived();
    });
    const std::optional<LGRSyncBrowseResult> result = browser.browse();
    qunsetenv("DBUS_SYSTEM_BUS_ADDRESS");
    EXPECT_TRUE(waitingShown);
    EXPECT_TRUE(shown.contains(QStringLiteral("avahi-daemon"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("systemctl"))) << shown.toStdString();
    EXPECT_FALSE(shown.contains(QStringLiteral("Waiting for devices")));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->result, LGRSyncBrowseResult::DeviceConnected);
}

TEST(SyncWindowsTest, TheProgressWindowFollowsTheExchangeAndCancelsOnce)
{
    LGRSyncProgress progress;
    progress.setPeerName(QStringLiteral("alpha"));
    progress.update(LGRSyncServer::WaitingForConnectionState, -1);
    EXPECT_FALSE(progress.window()) << "nothing shows before the exchange";
    progress.update(LGRSyncServer::SendingSyncPermissionRequestState, -1);
    ASSERT_TRUE(progress.window());
    EXPECT_EQ(progress.window()->titleField()->text(), "Starting sync with \"alpha\"...");
    struct Step {
        int32_t state;
        float fraction;
        const char* title;
        const char* step;
        int maximum; // 0: moving
        int value;
    };
    const QList<Step> steps {
        { LGRSyncServer::SendingActualDataRequestState, -1, "Syncing with \"alpha\"...", "Requesting actual data", 0, -1 },
        { LGRSyncServer::SendingActualDataState, -1, "Syncing with \"alpha\"...", "Sending actual data", 1000, 0 },
        { LGRSyncServer::SendingActualDataState, 0.25f, "Syncing with \"alpha\"...", "Sending actual data", 1000, 250 },
        { LGRSyncServer::WaitingForFinalDataState, -1, "Syncing with \"alpha\"...",
            "Waiting for final data - this may take a while", 0, -1 },
        { LGRSyncServer::SendingSyncSuccessState, -1, "Finishing sync with \"alpha\"", "", 0, -1 },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.step);
        progress.update(step.state, step.fraction);
        EXPECT_EQ(progress.window()->titleField()->text(), step.title);
        EXPECT_EQ(progress.window()->stepField()->text(), step.step);
        EXPECT_EQ(progress.window()->progressIndicator()->maximum(), step.maximum);
        if (step.value >= 0) {
            EXPECT_EQ(progress.window()->progressIndicator()->value(), step.value);
        }
    }
    int cancels = 0;
    progress.setCancelHandler([&] { ++cancels; });
    VELMProgressWindow* window = progress.window();
    progress.progressWindowCanceled(window);
    progress.progressWindowCanceled(window); // a window that is no longer the current one
    EXPECT_EQ(cancels, 1);
    EXPECT_FALSE(progress.window());
}

} // namespace

// The passcode of the chosen computer is asked in a sheet of the device window, begun through the one sheet service:
// the kit's own sheet when custom sheets are on. The passcode typed there answers the computer.
TEST(SyncWindowsTest, ThePasscodeIsAskedInASheetOfTheDeviceWindow)
{
    LWUserDefaults::standardUserDefaults().setBoolForKey(true, QStringLiteral("useCustomSheets"));
    const auto restore = qScopeGuard([] { LWUserDefaults::standardUserDefaults().removeObjectForKey(QStringLiteral("useCustomSheets")); });
    LGRSyncDevices devices;
    devices.setDataVersion(28);
    LGRSyncServerBrowser browser(&devices);
    devices.addService(computer("alpha", "28", "2"));
    bool kitSheet = false;
    QTimer::singleShot(0, [&] {
        browser.list()->setCurrentRow(0);
        browser.syncButton()->click();
    });
    QTimer::singleShot(VELMSheetService::animationDuration + 300, [&] {
        for (QWidget* sheet : VELMSheetService::sheets())
            if (auto* passcode = qobject_cast<LGRSyncPasscodeSheet*>(sheet)) {
                kitSheet = VELMWindow::forWindow(&browser) && VELMWindow::forWindow(&browser)->attachedSheet() == passcode;
                passcode->passcodeField()->setText(QStringLiteral("04817"));
                passcode->syncButton()->click();
                return;
            }
        // Not the kit's sheet: the question is cancelled and the window closed, so the test ends.
        for (auto* passcode : browser.findChildren<LGRSyncPasscodeSheet*>())
            passcode->reject();
        QTimer::singleShot(0, &browser, [&] { browser.reject(); });
    });
    const int code = browser.exec();
    EXPECT_TRUE(kitSheet) << "the passcode came as the kit's sheet of the device window";
    ASSERT_EQ(code, QDialog::Accepted);
    ASSERT_TRUE(browser.result());
    EXPECT_EQ(browser.result()->passcode, "04817");
}
