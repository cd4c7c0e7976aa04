/*
 * Tests that run the application controller through launch and quit and look at what the user
 * would meet: documents, windows, alerts and What's New. Files, stored preferences and prepared
 * answers have to be in place before applicationDidFinishLaunching(), which acts on them. Alerts
 * are not shown but collected in ui, where onAlert supplies the button index and saveAnswers the
 * chosen path. Some effects arrive later from the event loop, so tests wait for them, or let time
 * pass to show that they stay away. Tests that launch several times drop the controller and settle
 * between passes.
 */
#include "ShellFixture.h"

#include "document/AccountsDocumentFixture.h"
#include "support/TestEnvironment.h"
#include "preferences/LGRPreferences.h"
#include "foundation/LGRSharedDateFormatters.h"
#include "platform/LWNotificationCenter.h"
#include "interface/views/VELMOutlineView.h"
#include "interface/views/VELMTableView.h"
#include "interface/views/QKAlert.h"

#include <QFile>
#include <QLabel>
#include <QTextBlock>
#include <QTextDocument>

namespace shelltest {
namespace {

using Launch = Shell;

TEST_F(Launch, FirstStartShowsTheLaunchWindowAndWhatsNewAndAsksNothing)
{
    // The absence of a preferences file is what makes this a first start, so the test is
    // meaningless if one is there.
    ASSERT_FALSE(QFileInfo::exists(LGRPreferencesFilePath()));
    VELMController& app = makeController();
    app.applicationDidFinishLaunching();
    EXPECT_TRUE(app.firstRun());
    EXPECT_EQ(app.initState(), 10);
    EXPECT_EQ(document(), nullptr);
    EXPECT_TRUE(launchWindowShown());
    EXPECT_TRUE(ui.alerts.isEmpty()) << ui.statements().join(QLatin1Char('|')).toStdString();
    // What's New appears after the launch call has returned, so the event loop has to run; five
    // seconds is the limit, not a fixed delay.
    EXPECT_TRUE(QTest::qWaitFor([this] { return whatsNewShown == 1; }, 5000));
    EXPECT_EQ(LWUserDefaults::standardUserDefaults().integerForKey(QStringLiteral("useCount")), 1);
}

TEST_F(Launch, ARememberedPackageOpensAndTheLaunchIsCounted)
{
    const QString package = makePackage(QStringLiteral("Household"));
    // A last build of 1200 keeps the upgrade questions and What's New away, which leaves the
    // remembered path as the one thing this launch reacts to.
    writePreferences({ { QStringLiteral("highestBundleVersion"), 1200 },
        { QStringLiteral("accountsFileLocation"), package } });
    // Starts the count at 4 so that the 5 below shows an increment of the stored value and not a
    // fresh start at 1.
    LWUserDefaults::standardUserDefaults().setIntegerForKey(4, QStringLiteral("useCount"));
    VELMController& app = makeController();
    app.applicationDidFinishLaunching();
    ASSERT_NE(document(), nullptr);
    EXPECT_EQ(document()->fileURLPath(), package);
    EXPECT_EQ(document()->openingState(), LGROpeningState::Open);
    EXPECT_FALSE(launchWindowShown());
    ASSERT_NE(documentController().window(), nullptr);
    EXPECT_EQ(documentController().window()->windowTitle(), QStringLiteral("Household"));
    EXPECT_EQ(LWUserDefaults::standardUserDefaults().integerForKey(QStringLiteral("useCount")), 5);
    // The document is the first recent one.
    ASSERT_GE(app.recentDocuments().count(), 1);
    EXPECT_EQ(app.recentDocuments().records().first().path, package);
    // Something that does not happen cannot be waited for, so the event loop is given 200 ms in
    // which a late window would turn up.
    settle(200); // What's New may not show meanwhile
    EXPECT_EQ(whatsNewShown, 0); // build 1200 has seen it
}

TEST_F(Launch, AMissingRememberedPackageGivesItsAlertAndTheLaunchWindow)
{
    // The path is written to the preferences but no such package is created.
    writePreferences({ { QStringLiteral("highestBundleVersion"), 1200 },
        { QStringLiteral("accountsFileLocation"), documents + QStringLiteral("/Gone.lwaccounts") } });
    VELMController& app = makeController();
    app.applicationDidFinishLaunching();
    EXPECT_EQ(document(), nullptr);
    // Exactly one alert, asserted because the next check indexes into the list.
    ASSERT_EQ(ui.alerts.size(), 1);
    EXPECT_EQ(ui.alerts[0].statement,
        QStringLiteral("The document \"Gone.lwaccounts\" can't be opened because it can't be found."));
    EXPECT_TRUE(launchWindowShown());
}

TEST_F(Launch, ALegacyAccountsFileIsConvertedIntoTheApplicationsFolderOnTheFirstStart)
{
    // The old file must lie in the application's folder before the controller starts, as the
    // launch looks for it there. Copying leaves the test data untouched.
    ASSERT_TRUE(QFile::copy(lwtest::testDataPath(QStringLiteral("legacy/Accounts.plist")),
        QDir(LGRApplicationSupportPath()).filePath(QStringLiteral("Accounts.plist"))));
    // Convert: yes; move it elsewhere: no.
    ui.onAlert = [](const LGRDocumentAlert& alert) {
        // The return value is the index of the pressed button: 0 accepts the conversion, 1
        // declines the question about another place.
        return alert.statement.startsWith(QStringLiteral("Where would you like")) ? 1 : 0;
    };
    VELMController& app = makeController();
    app.applicationDidFinishLaunching();
    ASSERT_NE(document(), nullptr) << ui.statements().join(QLatin1Char('|')).toStdString();
    const QString expected = QDir(LGRApplicationSupportPath()).filePath(QStringLiteral("Accounts.lwaccounts"));
    EXPECT_EQ(document()->fileURLPath(), expected);
    // The package is a folder, so its existence alone would say little; the database inside it
    // must be there as well.
    EXPECT_TRUE(QFileInfo(LGRAccountsDocument::packageDatabasePath(expected)).isFile());
    EXPECT_FALSE(document()->accounts_All().isEmpty());
    EXPECT_TRUE(ui.statements().contains(QStringLiteral("Where would you like to keep your Accounts document?")));
    EXPECT_FALSE(launchWindowShown());
}

TEST_F(Launch, TheConvertedFirstDocumentMovesWhereTheUserChoosesReplacingWhatIsThere)
{
    ASSERT_TRUE(QFile::copy(lwtest::testDataPath(QStringLiteral("legacy/Accounts.plist")),
        QDir(LGRApplicationSupportPath()).filePath(QStringLiteral("Accounts.plist"))));
    const QString chosen = documents + QStringLiteral("/Accounts.lwaccounts");
    // The subfolder serves as a marker. If the converted package were merged into the existing
    // folder instead of replacing it, "old" would still be there afterwards.
    ASSERT_TRUE(QDir().mkpath(chosen + QStringLiteral("/old"))); // an earlier item of that name
    ui.onAlert = [](const LGRDocumentAlert&) { return 0; }; // convert, then "Continue"
    // Stands for the path the user picks in the save panel that follows "Continue".
    ui.saveAnswers = { chosen };
    VELMController& app = makeController();
    app.applicationDidFinishLaunching();
    ASSERT_NE(document(), nullptr);
    EXPECT_EQ(document()->fileURLPath(), chosen);
    EXPECT_FALSE(QFileInfo::exists(chosen + QStringLiteral("/old")));
    // The document was moved, not copied: nothing may remain at the place where the conversion
    // first put it.
    EXPECT_FALSE(QFileInfo::exists(QDir(LGRApplicationSupportPath()).filePath(QStringLiteral("Accounts.lwaccounts"))));
    EXPECT_FALSE(packageTexts(chosen, "SELECT name FROM accounts").isEmpty());
    EXPECT_TRUE(shownErrors.isEmpty()) << shownErrors.join(QLatin1Char(',')).toStdString();
}

// The questions a preferences file of an earlier build gets, in order, and whether What's New follows.
TEST_F(Launch, UpgradeQuestionsFollowTheLastBuildThatRan)
{
    // The last build that ran, the statements expected in this order, and whether What's New
    // follows.
    struct Case {
        int build;
        QStringList questions;
        bool whatsNew;
    };
    const QString decimal = QStringLiteral("Would you like Ledgerwick 2 to enter decimal separators automatically?");
    const QString matching = QStringLiteral(
        "Would you like Ledgerwick 2 to help you find items as you type in To/From, Category, and Description boxes?");
    // Build 1000 gets both questions, 1005 just the one about matching items, and 1200 none.
    const QList<Case> cases { { 1000, { decimal, matching }, true }, { 1005, { matching }, true }, { 1200, {}, false } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.build);
        // The shared preferences object outlives each pass's controller, so it is initialised anew
        // before the next preferences are written.
        LGRPreferences::sharedPreferences()->init();
        writePreferences({ { QStringLiteral("highestBundleVersion"), c.build },
            { QStringLiteral("automaticallyEnterDecimalSeparator"), false } });
        ui.alerts.clear();
        whatsNewShown = 0;
        ui.onAlert = [](const LGRDocumentAlert&) { return 0; }; // "Yes"
        VELMController& app = makeController();
        app.applicationDidFinishLaunching();
        EXPECT_EQ(ui.statements(), c.questions);
        // The file says false, so true can come only from the "Yes" to the decimal question. That
        // question is put to build 1000 alone among these cases.
        EXPECT_EQ(LGRPreferences::sharedPreferences()->automaticallyEnterDecimalSeparator(), c.build <= 1000);
        // Builds 1000 and 1005 were asked and answered "Yes", so the preference must be on. For
        // 1200 no particular value is required.
        EXPECT_EQ(LGRPreferences::sharedPreferences()->showMatchingItemsInEntryDetailMenus(), c.build <= 1012 ? true
            : LGRPreferences::sharedPreferences()->showMatchingItemsInEntryDetailMenus());
        if (c.whatsNew)
            EXPECT_TRUE(QTest::qWaitFor([this] { return whatsNewShown == 1; }, 5000));
        else
            settle(250); // nor may it show meanwhile
        EXPECT_EQ(whatsNewShown, c.whatsNew ? 1 : 0);
        // The controller goes before the next pass creates another, and settle() lets events still
        // queued from this launch run out first.
        controller.reset();
        settle();
    }
}

// The decimal question shows the example in the region's own separator, and both questions show their button names
// in bold, as the person sees them in the alert.
TEST_F(Launch, UpgradeQuestionsShowTheRegionsExampleAndTheirButtonsInBold)
{
    struct Case {
        const char* locale;
        QString example;
    };
    // Germany writes the decimal separator as a comma, the other two as a point.
    const QList<Case> cases { { "en_US", QStringLiteral("you'll get \"12.34\".") },
        { "de_DE", QStringLiteral("you'll get \"12,34\".") }, { "en_GB", QStringLiteral("you'll get \"12.34\".") } };
    // A default-constructed QLocale takes the current default, which is put back at the end
    // because setDefault() affects the whole process.
    const QLocale before;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        QLocale::setDefault(QLocale(QLatin1String(c.locale)));
        LGRPreferences::sharedPreferences()->init();
        // Build 1000 is the one that draws both questions, hence the two alerts expected below.
        writePreferences({ { QStringLiteral("highestBundleVersion"), 1000 } });
        ui.alerts.clear();
        VELMController& app = makeController();
        app.applicationDidFinishLaunching();
        ASSERT_EQ(ui.alerts.size(), 2);
        for (const LGRDocumentAlert& question : ui.alerts) {
            // Builds the real alert from the collected question, since the bold text is a matter
            // of how the message is rendered.
            const auto alert = LGRApplicationUserInterface::makeAlert(question);
            QLabel* message = alert->messageView();
            // Asking for the height makes the label lay out its text, and the QTextDocument looked
            // up next exists only once that is done. The label has not been shown, so its width is
            // held to at least 1.
            message->heightForWidth(std::max(1, message->width()));
            auto* shown = message->findChild<QTextDocument*>();
            ASSERT_NE(shown, nullptr) << "the message is laid out as rich text";
            QStringList bold;
            // A fragment is a run of text with one character format, so a button name set in bold
            // comes out as a string of its own, which the contains() checks rely on.
            for (QTextBlock block = shown->begin(); block.isValid(); block = block.next())
                for (auto it = block.begin(); !it.atEnd(); ++it)
                    if (it.fragment().charFormat().fontWeight() >= QFont::Bold)
                        bold << it.fragment().text();
            EXPECT_TRUE(bold.contains(QStringLiteral("Yes")) && bold.contains(QStringLiteral("No")))
                << bold.join(QLatin1Char('|')).toStdString();
            // A '<' in the plain text would mean that markup reached the reader as text.
            EXPECT_FALSE(shown->toPlainText().contains(QLatin1Char('<'))) << shown->toPlainText().toStdString();
        }
        const QString decimal = ui.alerts.first().message;
        EXPECT_TRUE(decimal.contains(c.example)) << decimal.toStdString();
        controller.reset();
        settle();
    }
    QLocale::setDefault(before);
}

TEST_F(Launch, APathHandedInDuringLaunchOpensInPlaceOfTheLastDocument)
{
    const QString remembered = makePackage(QStringLiteral("Remembered"));
    const QString handed = makePackage(QStringLiteral("Handed"));
    writePreferences({ { QStringLiteral("highestBundleVersion"), 1200 },
        { QStringLiteral("accountsFileLocation"), remembered } });
    VELMController& app = makeController();
    // The path arrives before launching has finished, as when the application is started by
    // opening a document.
    app.applicationOpenFile(handed);
    app.applicationDidFinishLaunching();
    // The launch returns with neither the remembered document nor the launch window: the handed
    // path is pending and is opened from the event loop shortly after.
    EXPECT_EQ(document(), nullptr);
    EXPECT_FALSE(launchWindowShown());
    ASSERT_TRUE(QTest::qWaitFor([this] { return document() != nullptr; }, 3000));
    EXPECT_EQ(document()->fileURLPath(), handed);
    // A remembered document that had been opened and then replaced would have left a trace among
    // the recent ones.
    for (const LGRRecentDocuments::Record& record : app.recentDocuments().records())
        EXPECT_NE(record.path, remembered);
}

TEST_F(Launch, QuittingSavesTheDocumentAndWritesThePreferences)
{
    const QString package = makePackage(QStringLiteral("Household"));
    VELMController& app = makeController();
    app.applicationDidFinishLaunching();
    ASSERT_NE(app.documentController().openDocumentAtPath(package), nullptr);
    documenttest::addAccount(*document(), QStringLiteral("Checking"));
    app.documentController().saving()->updateLastModifiedDate();
    // The order is that of a real quit: the first call saves the document and may refuse, the
    // second writes the preferences.
    ASSERT_TRUE(app.applicationShouldTerminate());
    app.applicationWillTerminate();
    // Read from the file and not from the shared object, which would hold the value even if
    // nothing had been written.
    const auto stored = LWPropertyList::dictionaryFromFile(LGRPreferencesFilePath());
    ASSERT_TRUE(stored.has_value());
    // Kept with the home folder abbreviated.
    EXPECT_EQ(stored->value(QStringLiteral("accountsFileLocation")).toString(),
        QStringLiteral("~/Documents/Household.lwaccounts"));
    // A second connection reads the account from the package.
    EXPECT_EQ(packageTexts(package, "SELECT name FROM accounts"), QStringList { QStringLiteral("Checking") });
}

// The date format preference reaches every date the application shows through the shared formatters: applied at
// launch, again after the preferences change, and announced only when something changed.
TEST_F(Launch, TheDateFormatPreferenceIsAppliedAtLaunchAndAfterEachChange)
{
    int announced = 0;
    // The counter's address serves as the observer's identity, and the same address is used to
    // remove it at the end.
    LWNotificationCenter::defaultCenter().addObserver(static_cast<const void*>(&announced),
        QStringLiteral("LGRLanguageAndRegionSettingsDidChangeNotification"), nullptr,
        [&announced](const LWNotification&) { ++announced; });
    const QDateTime day(QDate(2026, 3, 9), QTime(12, 0));
    // The expected texts come from plain formatters in the current region, so the test does not
    // depend on one country's date order.
    const QString shortText
        = QKDateFormatter(QKDateFormatter::ShortStyle, QKDateFormatter::NoStyle).stringFromDate(day);
    const QString longText = QKDateFormatter(QKDateFormatter::LongStyle, QKDateFormatter::NoStyle).stringFromDate(day);
    // If both styles gave the same text, a preference that had no effect would go unnoticed.
    ASSERT_NE(shortText, longText);

    VELMController& app = makeController();
    app.applicationDidFinishLaunching();
    // The launch itself counts as the first change, so the later totals are 2 and 3.
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(LGRSharedDateFormatter()->stringFromDate(day), shortText);
    EXPECT_FALSE(app.Internationalize()) << "nothing changed since launch";
    EXPECT_EQ(announced, 1);

    LGRPreferences::sharedPreferences()->setDateFormat(5);
    // Setting the value is followed by the notification, as it is this that makes the application
    // apply the preference to the shared formatters.
    LWNotificationCenter::defaultCenter().postNotificationName(QStringLiteral("LGRPreferencesDidChangeNotification"), nullptr);
    EXPECT_EQ(announced, 2);
    EXPECT_EQ(LGRSharedDateFormatter()->stringFromDate(day), longText);
    // Compared by its beginning because the time follows the date.
    EXPECT_TRUE(LGRSharedDateTimeFormatter()->stringFromDate(day).startsWith(longText));

    LGRPreferences::sharedPreferences()->setDateFormat(0);
    LWNotificationCenter::defaultCenter().postNotificationName(QStringLiteral("LGRPreferencesDidChangeNotification"), nullptr);
    EXPECT_EQ(LGRSharedDateFormatter()->stringFromDate(day), shortText);
    EXPECT_EQ(announced, 3);
    // The handler refers to a local variable, so it must be removed before the test returns; a
    // later notification would otherwise write to a dead stack slot.
    LWNotificationCenter::defaultCenter().removeObserver(static_cast<const void*>(&announced));
}

// The list highlight preference is the look of every list made after the launch, tables and outlines alike.
TEST_F(Launch, TheListHighlightPreferenceIsTheDefaultLookOfEveryList)
{
    writePreferences({ { QStringLiteral("highestBundleVersion"), 1200 },
        { QStringLiteral("listHighlightStyle"), QVariant::fromValue<uint32_t>(84) } });
    // The default styles belong to the classes, not to one list. They are kept here and restored
    // below so that lists in later tests look as before.
    const uint32_t tables = VELMTableView::defaultHighlightStyle();
    const uint32_t outlines = VELMOutlineView::defaultHighlightStyle();
    makeController().applicationDidFinishLaunching();
    EXPECT_EQ(VELMTableView::defaultHighlightStyle(), 84u);
    EXPECT_EQ(VELMOutlineView::defaultHighlightStyle(), 84u);
    // Created after the launch and given no style of its own, so 84 can reach it only through the
    // class default.
    VELMTableView table;
    EXPECT_EQ(table.highlightStyle(), 84u);
    VELMTableView::setDefaultHighlightStyle(tables);
    VELMOutlineView::setDefaultHighlightStyle(outlines);
}

} // namespace
} // namespace shelltest
