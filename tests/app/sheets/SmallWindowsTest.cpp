// The shell's small windows and watchers: badge, clock watch, password reset, replacement window, currency editor,
// What's New.

#include "app/sheets/LGRClockWatch.h"
#include "preferences/sheets/LGRDeploymentSettings.h"
#include "app/sheets/LGRDockBadge.h"
#include "preferences/sheets/LGREditCurrencyController.h"
#include "app/sheets/LGRHelpOffer.h"
#include "preferences/sheets/LGRPasswordResetController.h"
#include "preferences/sheets/LGRRemoveCategoryController.h"
#include "preferences/sheets/LGRSheetAlert.h"
#include "app/sheets/QKAboutWindow.h"
#include "preferences/sheets/QKRestrictedTextBrowser.h"
#include "document/AccountsDocumentFixture.h"
#include "foundation/LGREditingCurrency.h"
#include "interface/controls/VELMTextAttachmentCell.h"
#include "interface/views/QKAlert.h"
#include "interface/views/VELMNSImageAdditions.h"
#include "support/PrivateSessionBus.h"
#include "model/LGRAccount.h"
#include "model/recurring/LGRAccountSchedule.h"
#include "platform/LWBundle.h"
#include "platform/LWClock.h"
#include "platform/LWUserDefaults.h"

#include <QComboBox>
#include <QDBusConnection>
#include <QPushButton>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

using namespace documenttest;

namespace {

// Hears the launcher-entry signal on a bus.
class LauncherListener : public QObject {
    Q_OBJECT
public:
    // One entry for each signal heard, in order of arrival, so the size tells how many updates
    // came through the bus.
    QList<std::pair<QString, QVariantMap>> received;
public Q_SLOTS:
    // Connected by its text signature at run time, so the parameter types must stay in line with
    // the SLOT string in the badge test and with the arguments of the signal.
    void update(const QString& appURI, const QVariantMap& properties) { received.append({ appURI, properties }); }
};

// Holds the program's clock at one moment for as long as the object lives, and hands the real time
// back at the end even when an ASSERT leaves the test early. Do not nest two: the end of the inner
// one would release the clock for the outer one as well.
class FixedClock {
public:
    explicit FixedClock(const QDateTime& moment) { LWClock::setFixedNow(moment); }
    ~FixedClock() { LWClock::setFixedNow(std::nullopt); }
};

// Adds to the document fixture a record of the sheet alerts raised during a test, so that code
// which would stop to ask the user runs through and its questions can be checked.
class SmallWindowsTest : public AccountsDocumentTest {
protected:
    void SetUp() override
    {
        AccountsDocumentTest::SetUp();
        // Keeps only the alert's statement and answers 0 at once in place of a user. The function
        // holds this fixture's pointer, so it must be taken out again before the fixture goes.
        LGRSheetAlert::setRunner([this](const LGRSheetAlert::Alert& alert) {
            alerts.append(alert.statement);
            return 0;
        });
    }
    void TearDown() override
    {
        // Runner and overrides are set on the classes, not on an object, so they would reach into
        // the next test if left in place.
        LGRSheetAlert::setRunner({});
        LGRDeploymentSettings::setOverrides({});
        AccountsDocumentTest::TearDown();
    }
    QStringList alerts;
};

// Follows one count from a document's schedules to the badge label, to the properties handed to
// the sender and over a real bus, then back down to zero.
TEST_F(SmallWindowsTest, TheBadgeFollowsPendingSchedulesAndShowsNoneAtZero)
{
    // The number of pending dates depends on today: a daily schedule starting on 8 March has three
    // of them by noon on 10 March, and would have more with the real clock.
    FixedClock clock(QDateTime(QDate(2024, 3, 10), QTime(12, 0)));
    auto document = open(makePackage(QStringLiteral("Badge")));
    ASSERT_NE(document, nullptr);
    auto account = addAccount(*document, QStringLiteral("Checking"));
    auto daily = LGRAccountSchedule::schedule();
    daily->setIdee(document->nextIdee());
    daily->setDate(20240308);
    daily->setRepeatIntervalType(LGRRepeatInterval::Daily);
    account->addSchedule(daily);

    LGRDockBadge badge;
    QList<QVariantMap> sent;
    QString sentTo;
    // Catches what would go to the desktop, so the address and the properties can be read without
    // a bus.
    badge.setSender([&](const QString& uri, const QVariantMap& properties) {
        sentTo = uri;
        sent.append(properties);
    });
    badge.updateDockTile({ document.get() });
    EXPECT_EQ(sentTo, QStringLiteral("application://ledgerwick.desktop"));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.last().value(QStringLiteral("count")).toLongLong(), 3); // 8, 9 and 10 March
    EXPECT_TRUE(sent.last().value(QStringLiteral("count-visible")).toBool());
    EXPECT_EQ(badge.badgeLabel(), QStringLiteral("3"));

    // The same count reaches a listener on a real (private) session bus.
    const lwtest::PrivateSessionBus bus;
    const QString address = bus.address();
    ASSERT_FALSE(address.isEmpty());
    {
        // Two separately named connections make the signal travel through the bus from one to the
        // other. The inner block ends these objects before the names are disconnected below, as a
        // connection stays open while a QDBusConnection still refers to it.
        QDBusConnection sender = QDBusConnection::connectToBus(address, QStringLiteral("badge-sender"));
        QDBusConnection listening = QDBusConnection::connectToBus(address, QStringLiteral("badge-listener"));
        ASSERT_TRUE(sender.isConnected() && listening.isConnected());
        LauncherListener listener;
        // The empty service name accepts the signal from any sender. The listener must be
        // connected before the badge updates, since a bus does not keep signals for those who join
        // later.
        ASSERT_TRUE(listening.connect(QString(), QStringLiteral("/com/orlix/ledgerwick/launcher"),
            QStringLiteral("com.canonical.Unity.LauncherEntry"), QStringLiteral("Update"), &listener,
            SLOT(update(QString, QVariantMap))));
        LGRDockBadge onBus;
        onBus.setSender(LGRDockBadge::busSender(sender));
        onBus.updateDockTile({ document.get() });
        // Delivery needs the event loop, which this check keeps running until the signal is in or
        // five seconds have passed.
        QTRY_COMPARE_WITH_TIMEOUT(listener.received.size(), 1, 5000);
        EXPECT_EQ(listener.received.first().first, QStringLiteral("application://ledgerwick.desktop"));
        EXPECT_EQ(listener.received.first().second.value(QStringLiteral("count")).toLongLong(), 3);
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("badge-sender"));
    QDBusConnection::disconnectFromBus(QStringLiteral("badge-listener"));

    // This was the only schedule, so the count falls from 3 to 0 and the entry has to be hidden.
    account->removeSchedule(daily);
    badge.updateDockTile({ document.get() });
    EXPECT_FALSE(sent.last().value(QStringLiteral("count-visible")).toBool()) << "no badge, not \"0\"";
    EXPECT_EQ(badge.badgeLabel(), QString());
    // With no documents at all there is nothing to add up, and the count is 0.
    badge.updateDockTile({});
    EXPECT_EQ(badge.badgeCount(), 0);
}

// Counts runs and day changes separately: each run should arm the watch for the next midnight, and
// a run should report a new day when the date differs from the one last seen, in either direction.
TEST_F(SmallWindowsTest, TheClockWatchReArmsOnceAtMidnightAndOnClockOrZoneChanges)
{
    QTemporaryDir zoneFolder;
    const QString zoneFile = zoneFolder.filePath(QStringLiteral("localtime"));
    // Creates the file empty before the watch gets its path, so that the later write is a change
    // to an existing file. The unnamed QFile closes it at the end of the statement.
    QFile(zoneFile).open(QIODevice::WriteOnly);

    // Fixed a moment before midnight: the watch is armed for the real time left until then.
    FixedClock clock(QDateTime(QDate(2026, 3, 1), QTime(23, 59, 59, 700)));
    LGRClockWatch watch;
    watch.setTimeZoneFilePath(zoneFile);
    int dayChanges = 0;
    QObject::connect(&watch, &LGRClockWatch::dayChanged, [&] { ++dayChanges; });
    // The first run is made by hand and counts as run 1; there is no earlier date to compare with,
    // so it reports a day change.
    watch.systemTimeChange();
    EXPECT_EQ(dayChanges, 1) << "the first run sees a new day";
    EXPECT_TRUE(watch.isArmed());
    EXPECT_EQ(watch.nextMidnight(), QDateTime(QDate(2026, 3, 2), QTime(0, 0)));

    // A fixed clock does not move by itself. Adding 400 ms to 23:59:59.700 gives 00:00:00.100 on 2
    // March, so the run started by the real timer finds the new date; without this step it would
    // still read 1 March.
    LWClock::advance(400); // past midnight on the program's clock; the timer fires 300 ms from now
    QTRY_COMPARE_WITH_TIMEOUT(watch.runCount(), 2, 3000);
    EXPECT_EQ(dayChanges, 2);
    // Dates are kept as whole numbers in the form year, month, day: 2 March 2026 is 20260302.
    EXPECT_EQ(watch.lastSystemTimeChangeDate(), 20260302);
    EXPECT_EQ(watch.nextMidnight(), QDateTime(QDate(2026, 3, 3), QTime(0, 0))) << "re-armed for the next midnight";
    QTest::qWait(500); // no second wake-up may follow
    EXPECT_EQ(watch.runCount(), 2) << "exactly one wake-up per midnight";

    // The clock set back across midnight: a new day and the watch armed for the coming midnight.
    LWClock::setFixedNow(QDateTime(QDate(2026, 3, 1), QTime(12, 0)));
    {
        // The inner block closes the file, so the new bytes are written out before the wait for
        // the third run begins.
        QFile file(zoneFile);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("TZif");
    }
    QTRY_COMPARE_WITH_TIMEOUT(watch.runCount(), 3, 3000);
    EXPECT_EQ(dayChanges, 3);
    EXPECT_EQ(watch.nextMidnight(), QDateTime(QDate(2026, 3, 2), QTime(0, 0)));
    EXPECT_TRUE(watch.isArmed());
}

// Checks the panel first without a key and then with one. The expected response is worked out by
// the controller's own functions, so the test states the rules for accepting it and not a fixed
// text.
TEST_F(SmallWindowsTest, PasswordResetNeedsTheDeploymentKeyAndMatchesSupportsResponse)
{
    LGRPasswordResetController panel;
    panel.setChallengeBaseString(QStringLiteral("DOC-1234-ABCD"));
    panel.setChallengeDate(20260310);
    EXPECT_FALSE(LGRPasswordResetController::isAvailable());
    // Without a key the call comes back with an empty result and does not wait for input.
    EXPECT_TRUE(panel.runWithChallengeBaseStringChallengeDate(QStringLiteral("DOC-1234-ABCD"), 20260310).isEmpty());
    EXPECT_FALSE(panel.validateResponse(QString(40, QLatin1Char('0'))));

    LGRDeploymentSettings::setOverrides({ { QStringLiteral("passwordResetResponseKey"), QStringLiteral("support key") } });
    ASSERT_TRUE(LGRPasswordResetController::isAvailable());
    // Builds the response for the same document string on a date of choice, which lets the checks
    // below move the date alone.
    auto responseFor = [](int32_t date) {
        return LGRPasswordResetController::expectedResponse(
            LGRPasswordResetController::challengeString(QStringLiteral("DOC-1234-ABCD"), date));
    };
    const QString today = responseFor(20260310);
    EXPECT_EQ(today.size(), 40);
    EXPECT_TRUE(panel.validateResponse(today));
    // Upper and lower case count as the same, so a response may be typed in either.
    EXPECT_TRUE(panel.validateResponse(today.toUpper()));
    // The panel's challenge date is 10 March. Responses made for 7 and 13 March, three days to
    // either side, are still accepted; those for 6 and 14 March, four days away, are not.
    EXPECT_TRUE(panel.validateResponse(responseFor(20260307)));
    EXPECT_TRUE(panel.validateResponse(responseFor(20260313)));
    EXPECT_FALSE(panel.validateResponse(responseFor(20260306)));
    EXPECT_FALSE(panel.validateResponse(responseFor(20260314)));
    // Changes only the last character, and always to a different one: a final 0 becomes 1,
    // anything else becomes 0. The length stays 40, so the refusal comes from the content.
    EXPECT_FALSE(panel.validateResponse(today.left(39) + QLatin1Char(today.endsWith(QLatin1Char('0')) ? '1' : '0')));
    LGRDeploymentSettings::setOverrides({ { QStringLiteral("passwordResetResponseKey"), QStringLiteral("other key") } });
    EXPECT_FALSE(panel.validateResponse(today)) << "another installation's key makes other responses";
    // Validation follows the key in force at that moment, so the first key has to be back before
    // today's response is typed.
    LGRDeploymentSettings::setOverrides({ { QStringLiteral("passwordResetResponseKey"), QStringLiteral("support key") } });

    // Typing: the mark shows while the text is a valid response, blanks around it allowed.
    panel.show();
    QTest::keyClicks(panel.responseField(), QStringLiteral("  ") + today + QStringLiteral(" "));
    EXPECT_FALSE(panel.statusIcon()->pixmap().isNull());
    // The x lands after the trailing blank. That blank is now inside the text and no longer
    // trimmed away, so the response stops matching and the mark goes.
    QTest::keyClicks(panel.responseField(), QStringLiteral("x"));
    EXPECT_TRUE(panel.statusIcon()->pixmap().isNull());
}

// Runs the window on a request for one removed category and then for two, as the preselected
// choice differs between them.
TEST_F(SmallWindowsTest, TheReplacementWindowAnswersTheChosenCategoryOrNone)
{
    auto a = std::make_shared<LGREditingAccountEntryCategory>();
    a->setName(QStringLiteral("Auto"));
    a->setIdee(LGRMakeIdee(1, 5));
    auto b = std::make_shared<LGREditingAccountEntryCategory>();
    b->setName(QStringLiteral("Bills"));
    b->setIdee(LGRMakeIdee(1, 6));
    // Holds, in order, the categories to choose from, the names being removed and their
    // identifiers. The answers come back in newCategories of the same object.
    LGRCategoryReplacementRequest one { { a, b }, { QStringLiteral("Food") }, { LGRNewRandomIdee() } };
    LGRRemoveCategoryController window;
    // The window is given the request's address and storeChoices writes into it later, so the
    // request has to live at least that long.
    window.setData(&one);
    EXPECT_EQ(window.statementField()->text(), QStringLiteral("The Category \"Food\" is in use in one or more Entries."));
    QComboBox* choice = window.choiceForRow(0);
    ASSERT_NE(choice, nullptr);
    // With a single category to replace, the first candidate is preselected; with two, as below,
    // each row starts at None.
    EXPECT_EQ(choice->currentText(), QStringLiteral("Auto"));
    // None comes after the candidates, so it is the last item however many there are.
    choice->setCurrentIndex(choice->count() - 1);
    EXPECT_EQ(choice->currentText(), QStringLiteral("None"));
    window.storeChoices();
    // None is stored as an identifier with the null creator, not left out, so newCategories keeps
    // an entry for the row.
    EXPECT_EQ(one.newCategories.first().creator, QKNullCreator);

    LGRCategoryReplacementRequest two { { a, b }, { QStringLiteral("Food"), QStringLiteral("Fun") },
        { LGRNewRandomIdee(), LGRNewRandomIdee() } };
    // The same window takes the second request and must show its two rows with fresh choices, not
    // what was picked before.
    window.setData(&two);
    for (int row = 0; row < 2; ++row)
        EXPECT_EQ(window.choiceForRow(row)->currentText(), QStringLiteral("None"));
    // Index 0 is Auto, 1 is Bills and 2 is None, so the second row now names Bills. The first row
    // is left alone and must still come back as None, which shows that answers keep the order of
    // the rows.
    window.choiceForRow(1)->setCurrentIndex(1);
    window.storeChoices();
    EXPECT_EQ(two.newCategories.at(0).creator, QKNullCreator);
    EXPECT_EQ(two.newCategories.at(1), b->idee());
}

// Takes one edit from code check through rate entry to saving, then tries the two special cases:
// the base currency and no currency at all.
TEST_F(SmallWindowsTest, TheCurrencyEditorChecksCodesAndKeepsBothRatesInStep)
{
    auto base = std::make_shared<LGREditingCurrency>();
    base->setCode(QStringLiteral("USD"));
    auto euro = std::make_shared<LGREditingCurrency>();
    euro->setCode(QStringLiteral("EUR"));
    euro->setRate(1.1);
    LGREditCurrencyController editor;
    editor.setCurrencies({ base, euro });
    editor.setBaseCurrency(base);
    editor.setEditCurrency(euro);
    editor.editCurrencyWindow_Populate();
    EXPECT_TRUE(editor.showsRate());
    // A code needs exactly three capital letters: EU is too short, EURO too long and usd in the
    // wrong case. EUR passes although it is in the currency list, because it is the edited
    // currency's own code.
    for (const auto& [code, valid] : { std::pair { "EU", false }, std::pair { "EURO", false },
             std::pair { "usd", false }, std::pair { "EUR", true }, std::pair { "GBP", true } }) {
        // Cleared on each turn so that an alert belongs to the code just tried: a refused code
        // must raise one and an accepted code none.
        alerts.clear();
        editor.codeField()->setText(QString::fromLatin1(code));
        EXPECT_EQ(editor.editCurrencyWindow_Code_Field_Validate(), valid) << code;
        EXPECT_EQ(alerts.isEmpty(), valid) << code;
    }
    editor.basePerCurrencyField()->setText(QStringLiteral("2"));
    // QLineEdit does not send editingFinished when its text is set from code, so the signal is
    // sent by hand to make the editor work out the other rate.
    Q_EMIT editor.basePerCurrencyField()->editingFinished();
    // The second field shows the inverse, 1 / 2 = 0.5, with five decimals and the system's decimal
    // sign, hence the same locale here.
    EXPECT_EQ(editor.currencyPerBaseField()->text(), QLocale::system().toString(0.5, 'f', 5));
    // The last code tried in the loop was GBP and it is still in the field, so saving writes that
    // code and the rate 2 into the currency being edited.
    editor.editCurrencyWindow_Save();
    EXPECT_EQ(euro->code(), QStringLiteral("GBP"));
    EXPECT_DOUBLE_EQ(euro->rate(), 2.0);

    editor.setEditCurrency(base);
    editor.editCurrencyWindow_Populate();
    EXPECT_FALSE(editor.showsRate()) << "the base currency's rate is 1";
    editor.setEditCurrency(nullptr);
    // With nothing to edit, the run answers 0 without waiting for the user.
    EXPECT_EQ(editor.editCurrencyWindow_Run(), 0);
}

// Asks the browser for files by the different paths that could lead out of its folder, then checks
// the shared What's New window and the ways to close it.
TEST_F(SmallWindowsTest, PagesLoadOnlyFilesOfTheirOwnFolder)
{
    QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("whatsnew"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // ASSERT_TRUE returns from the function it stands in, which must return nothing. Inside this
    // lambda a failure is recorded but does not stop the test itself.
    auto write = [](const QString& path, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    write(folder + QStringLiteral("/index.html"), "<p>Hello</p><img src=\"inside.png\"><img src=\"../secret.txt\">");
    write(folder + QStringLiteral("/inside.png"), "png");
    write(root.filePath(QStringLiteral("secret.txt")), "secret");
    // By its name the link lies inside the folder, while its target lies outside, so a comparison
    // of path text alone would let it through.
    QFile::link(root.filePath(QStringLiteral("secret.txt")), folder + QStringLiteral("/link.txt"));

    // Brings loadResource into the public part, so single addresses can be asked for directly and
    // not only through a page being laid out.
    class Probe : public QKRestrictedTextBrowser {
    public:
        using QKRestrictedTextBrowser::loadResource;
    } view;
    view.setResourceFolder(folder);
    ASSERT_TRUE(view.showFile(folder + QStringLiteral("/index.html")));
    EXPECT_TRUE(view.toPlainText().contains(QStringLiteral("Hello")));
    const QUrl base = QUrl::fromLocalFile(folder + QStringLiteral("/index.html"));
    // The content is just the three letters "png", not a picture: the resource comes back as the
    // file's raw bytes.
    EXPECT_EQ(view.loadResource(QTextDocument::ImageResource, base.resolved(QUrl(QStringLiteral("inside.png")))).toByteArray(),
        QByteArray("png"));
    // Covers a step up to the parent, the link and an absolute address that ignores the base page.
    // A refusal is an invalid QVariant, not empty data.
    for (const char* outside : { "../secret.txt", "link.txt", "file:///etc/hostname" })
        EXPECT_FALSE(view.loadResource(QTextDocument::ImageResource, base.resolved(QUrl(QString::fromLatin1(outside)))).isValid())
            << outside;
    // The limit holds for the page itself as well as for what a page refers to.
    EXPECT_FALSE(view.showFile(root.filePath(QStringLiteral("secret.txt"))));

    // The shipped page shows, and showing it twice reuses the window.
    QKWhatsNewController* whatsNew = QKWhatsNewController::sharedWhatsNewController();
    whatsNew->showWhatsNew();
    EXPECT_TRUE(whatsNew->webView()->toPlainText().contains(QStringLiteral("What's New")));
    whatsNew->showWhatsNew();
    EXPECT_EQ(QKWhatsNewController::sharedWhatsNewController(), whatsNew);
    // It closes by its own button, and by Return or Escape whatever has the focus.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(whatsNew));
    ASSERT_NE(whatsNew->closeButton(), nullptr);
    EXPECT_TRUE(whatsNew->closeButton()->isVisible());
    QTest::mouseClick(whatsNew->closeButton(), Qt::LeftButton);
    EXPECT_FALSE(whatsNew->isVisible());
    for (Qt::Key key : { Qt::Key_Return, Qt::Key_Escape }) {
        whatsNew->showWhatsNew();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(whatsNew));
        // With the focus in the text view the key reaches that view first, so this shows that the
        // window still gets to act on it.
        whatsNew->webView()->setFocus();
        QTest::keyClick(whatsNew->webView(), key);
        EXPECT_FALSE(whatsNew->isVisible()) << key;
    }
}

// Tests the two decisions as plain functions of their inputs first, then runs the offers with the
// idle test, the alert and the link opener replaced, so that nothing opens and nothing waits.
TEST_F(SmallWindowsTest, HelpOfferAndRatingPleaConditions)
{
    const QDateTime now(QDate(2026, 3, 10), QTime(12, 0));
    using Inputs = LGRHelpOffer::Inputs;
    // Sets just the values the rows vary; the rest keep their defaults, and the folder's age is
    // counted back from the fixed moment.
    auto made = [&](int64_t useCount, int daysAgo, int64_t entries) {
        Inputs inputs;
        inputs.useCount = useCount;
        inputs.supportFolderCreated = now.addDays(-daysAgo);
        inputs.now = now;
        inputs.nonImportedEntries = entries;
        return inputs;
    };
    // Rows differ from a passing case in one value, to show which one decides. Four launches are
    // too few for the help offer but not for the plea. At 10 days only the help offer is due, at
    // 22 days both. Below 25 entries neither shows; at 25 the help offer does, while the plea
    // needs more.
    const struct {
        const char* name;
        Inputs inputs;
        bool help, plea;
    } rows[] = {
        { "fourth launch", made(4, 30, 200), false, true },
        { "three days", made(9, 3, 200), false, false },
        { "ten days", made(9, 10, 200), true, false },
        { "22 days", made(9, 22, 200), true, true },
        { "24 entries", made(9, 30, 24), false, false },
        { "25 entries", made(9, 30, 25), true, false },
    };
    for (const auto& row : rows) {
        EXPECT_EQ(LGRHelpOffer::shouldShowHelpOffer(row.inputs), row.help) << row.name;
        EXPECT_EQ(LGRHelpOffer::shouldShowRatingPlea(row.inputs), row.plea) << row.name;
    }
    // Launches and entries are ample here, so it is the folder's creation date in 2015 that rules
    // out the plea.
    Inputs old = made(9, 0, 500);
    old.supportFolderCreated = QDateTime(QDate(2015, 11, 29), QTime(12, 0));
    EXPECT_FALSE(LGRHelpOffer::shouldShowRatingPlea(old));
    // Once the offer has been shown, the other inputs no longer matter.
    old.showedHelpOffer = true;
    EXPECT_FALSE(LGRHelpOffer::shouldShowHelpOffer(old));

    // Shown only at an idle moment, once; "Send us a message..." starts a mail to support.
    LWUserDefaults::standardUserDefaults().removeObjectForKey(QStringLiteral("showedHelpOffer"));
    LGRHelpOffer offer;
    bool idle = false;
    QStringList shown, openedLinks;
    // Captured by reference, so changing idle below alters the answer of the test already
    // installed.
    offer.setIdleTest([&](double) { return idle; });
    QList<QImage> icons;
    QStringList messages;
    int answer = 1;
    // Records the alert's text and picture while the alert exists, then returns answer as the
    // chosen button. The variable is read at each call, so it can be changed between the two
    // offers.
    offer.setAlertRunner([&](QKAlert& alert) {
        shown.append(alert.statement());
        icons.append(alert.icon());
        messages.append(alert.messageView()->text());
        return answer;
    });
    offer.setLinkOpener([&](const QString& url) { openedLinks.append(url); });
    offer.showHelpOffer();
    EXPECT_TRUE(shown.isEmpty()) << "a busy user is not interrupted";
    // An offer held back must not be marked as shown, or the user would never get it at a better
    // moment.
    EXPECT_FALSE(LWUserDefaults::standardUserDefaults().boolForKey(QStringLiteral("showedHelpOffer")));
    idle = true;
    offer.showHelpOffer();
    EXPECT_EQ(shown, QStringList { QStringLiteral("Good help isn't so hard to come by.") });
    ASSERT_EQ(openedLinks.size(), 1);
    EXPECT_TRUE(openedLinks.first().startsWith(QStringLiteral("mailto:")));
    EXPECT_TRUE(LWUserDefaults::standardUserDefaults().boolForKey(QStringLiteral("showedHelpOffer")));
    // Our own pictures: the alerts' icon, and the Help menu inside the message beside a mail link to support.
    ASSERT_EQ(icons.size(), 1);
    // Checked first because two null images compare equal: if the picture were missing, the next
    // line could pass with no icon at all.
    EXPECT_FALSE(VELMNSImageAdditions::imageNamed(QStringLiteral("alert_icon")).isNull());
    EXPECT_EQ(icons.first(), VELMNSImageAdditions::imageNamed(QStringLiteral("alert_icon")));
    EXPECT_TRUE(messages.first().contains(QStringLiteral("<img src=\":/images/helpmenu.png\">")));
    // The tag in the message only proves the name; loading the same path proves that there is a
    // picture behind it.
    EXPECT_FALSE(QImage(QStringLiteral(":/images/helpmenu.png")).isNull());
    EXPECT_TRUE(messages.first().contains(
        QStringLiteral("href=\"mailto:%1\"").arg(LGRHelpOffer::supportAddress())));

    // The rating plea: its own icon; "Rate Ledgerwick..." opens the rating page, once.
    LWUserDefaults::standardUserDefaults().removeObjectForKey(QStringLiteral("showedRatingPlea"));
    answer = 0;
    openedLinks.clear();
    offer.showRatingPlea();
    // The list still holds the help offer, so one more alert makes two. The user is still idle
    // from the step before.
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown.last(), QStringLiteral("These things are annoying so we'll only ask once."));
    EXPECT_FALSE(icons.last().isNull());
    EXPECT_EQ(icons.last(), VELMNSImageAdditions::imageNamed(QStringLiteral("ratingplea")));
    ASSERT_EQ(openedLinks.size(), 1);
    EXPECT_TRUE(openedLinks.first().startsWith(QStringLiteral("https://")));
    EXPECT_EQ(LWUserDefaults::standardUserDefaults().integerForKey(QStringLiteral("showedRatingPlea")), 1);
}

// The help offer shows the Help menu's picture as a text attachment on a centred line of its own, and draws it.
TEST_F(SmallWindowsTest, TheHelpOfferShowsTheHelpMenuPictureInItsMessage)
{
    const auto alert = LGRHelpOffer::helpOfferAlert();
    QLabel* message = alert->messageView();
    auto* document = message->findChild<QTextDocument*>();
    ASSERT_NE(document, nullptr);
    const QImage picture = VELMNSImageAdditions::imageNamed(QStringLiteral("helpmenu"));
    ASSERT_FALSE(picture.isNull());
    QTextBlock holding;
    int attachments = 0;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            EXPECT_FALSE(format.isImageFormat()) << "the picture is shown once, as the attachment";
            if (format.objectType() != VELMTextAttachmentCell::objectType)
                continue;
            ++attachments;
            holding = block;
            EXPECT_EQ(VELMTextAttachmentCell::image(format), picture);
            EXPECT_EQ(VELMTextAttachmentCell::cellBaselineOffset(format), QPointF());
        }
    ASSERT_EQ(attachments, 1);
    EXPECT_EQ(holding.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(holding.text().trimmed(), QString(QChar::ObjectReplacementCharacter));

    // Drawn where its line is: the line's middle row holds the picture's colours, not only the panel's.
    alert->window()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(alert->window()));
    const QImage shot = message->grab().toImage();
    const QRectF line = document->documentLayout()->blockBoundingRect(holding);
    const QColor panel = shot.pixelColor(1, 1);
    const qreal ratio = shot.devicePixelRatio();
    const int y = qRound((line.center().y() + message->contentsRect().top()) * ratio);
    int painted = 0;
    for (int x = 0; x < shot.width(); ++x)
        if (shot.pixelColor(x, y) != panel)
            ++painted;
    EXPECT_GT(painted, qRound(picture.deviceIndependentSize().width() * ratio) / 2);
    alert->window()->hide();
}

TEST_F(SmallWindowsTest, TheAboutWindowShowsVersionAndTagLine)
{
    QKAboutWindow::showAboutWindow();
    QKAboutWindow* about = QKAboutWindow::sharedAboutWindow();
    EXPECT_EQ(about->versionField()->text(),
        QStringLiteral("Version %1 (%2)").arg(LWBundle::shortVersionString(), LWBundle::buildVersion()));
    EXPECT_EQ(about->tagLineField()->text(), QStringLiteral("Powerfully simple\npersonal finance."));
    about->hide();
}

} // namespace

#include "SmallWindowsTest.moc"
