// The words, keys and pictures of the alerts a person meets: the Backup panel keeps calling its button "Backup" after
// each refusal, every save panel acts on the name its field shows, a bank's list of accounts is refused for what it
// is, and the questions about an account's entries and schedules show the account's picture with their badge.

#include "journeys/JourneySteps.h"

#include "interface/controls/LGRButtonImages.h"
#include "interface/views/QKAlert.h"
#include "interface/views/VELMAccountIconImages.h"
#include "interface/views/VELMNSImageAdditions.h"

#include <QApplication>
#include <QDate>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QLocale>
#include <QPixmap>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace journey;

namespace {

// The title of the button that answers the file panel in front.
QString backupPanelButtonWord(Journey& j)
{
    return j.gui([] {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* panel = qobject_cast<QFileDialog*>(window); panel && panel->isVisible())
                if (auto* buttons = panel->findChild<QDialogButtonBox*>())
                    if (QPushButton* accept = buttons->button(QDialogButtonBox::Save))
                        return accept->text().remove(QLatin1Char('&'));
        return QString();
    });
}

// The folder the file panel in front shows (looked at on the program's thread).
QString frontPanelFolder()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* panel = qobject_cast<QFileDialog*>(window); panel && panel->isVisible())
            return panel->directory().absolutePath();
    return QString();
}

// The name the file panel in front shows in its field.
QString panelName(Journey& j)
{
    return j.gui([] {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* panel = qobject_cast<QFileDialog*>(window); panel && panel->isVisible())
                if (auto* name = panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                    return name->text();
        return QString();
    });
}

} // namespace

// Each refusal of the Backup panel (the open document's own name, a place inside the document) is answered with
// Return, and the panel comes back with its button still saying what it does.
TEST(AlertWordsJourney, TheBackupPanelKeepsItsWordAfterEachRefusal)
{
    Journey j;
    const QString package = j.documents() + QStringLiteral("/Household.lwaccounts");
    j.session([&] {
        makeDocument(j, "Household", "Nationwide FlexAccount", "124500.00");
        j.menu({ "File", "Backup..." });
        j.waitForWindow("Backup...");
        const struct {
            QString typed;
            QString refusal;
        } refusals[] = {
            { QStringLiteral("Household.lwaccounts"),
                QStringLiteral("You can't replace an open document with a backup.") },
            { package + QStringLiteral("/Inside.lwaccounts"),
                QStringLiteral("You can't put a backup inside the document it backs up.") },
        };
        for (const auto& refusal : refusals) {
            j.press(Qt::Key_A, Qt::ControlModifier);
            choosePath(j, "Backup...", refusal.typed);
            j.waitForWindow(refusal.refusal);
            j.press(Qt::Key_Return);
            j.waitForWindow("Backup...");
            EXPECT_EQ(backupPanelButtonWord(j), "Backup") << refusal.typed.toStdString();
        }
        j.press(Qt::Key_Escape);
        j.waitForWindowToClose("Backup...");
    });
    EXPECT_EQ(j.packages(), QStringList { package });
}

// The Backup panel by mouse: a folder and the open document chosen in its list, the refusal, an older backup chosen
// and kept, a folder entered by a double click. Its button says "Backup" all along (it said "Open" whenever the row
// chosen was a folder, a package among them, and after the refusal as soon as one was chosen again), and the backup
// made at the end holds the document while the older one is left as it was.
TEST(AlertWordsJourney, TheBackupPanelKeepsItsWordOnEveryRoadByMouse)
{
    Journey j;
    const QString archive = j.documents() + QStringLiteral("/Archive");
    const QString older = j.documents() + QStringLiteral("/Household November.lwaccounts");
    const QByteArray olderBytes("November's backup, kept as it is.\n");
    writeFile(older + QStringLiteral("/Accounts.db"), olderBytes);
    ASSERT_TRUE(QDir().mkpath(archive));
    j.session([&] {
        makeDocument(j, "Household", "Nationwide FlexAccount", "124500.00");
        enterEntry(j, "New Debit...", { { "Amount:", "1385.40" }, { "To:", "Yorkshire Water" } });
        j.menu({ "File", "Backup..." });
        j.waitForWindow("Backup...");
        const auto expectWord = [&](const char* road) { EXPECT_EQ(backupPanelButtonWord(j), "Backup") << road; };
        j.click("Archive");
        expectWord("a folder chosen in the list");
        j.click("Household.lwaccounts");
        expectWord("the open document chosen in the list");
        j.button("Backup");
        j.waitForWindow("You can't replace an open document with a backup.");
        j.button("OK");
        j.waitForWindow("Backup...");
        expectWord("back after the refusal");
        j.click("Archive");
        expectWord("a folder chosen after the refusal");
        j.click("Household November.lwaccounts");
        expectWord("an older backup chosen in the list");
        j.button("Backup");
        j.waitForWindow("\"Household November.lwaccounts\" already exists. Do you want to replace it?");
        j.button("Cancel");
        j.waitForWindow("Backup...");
        expectWord("back after keeping the older backup");
        j.doubleClick("Archive");
        j.waitUntil([&] { return frontPanelFolder() == archive; }, "the panel showing the folder Archive");
        expectWord("inside the folder entered");
        j.field("File name:");
        j.type("Household December");
        j.button("Backup");
        j.waitForWindowToClose("Backup...");
    });
    EXPECT_EQ(j.db(archive + QStringLiteral("/Household December.lwaccounts"))
                  .value("SELECT toFrom FROM entries WHERE amount = -1385.4")
                  .toString(),
        QStringLiteral("Yorkshire Water"));
    QFile kept(older + QStringLiteral("/Accounts.db"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), olderBytes);
}

// A document clicked in a save panel's list is the name the panel then shows, asks about and acts on: once the field
// kept the offered name while Create replaced the clicked document (its three accounts lost), Backup refused a name
// the field did not show, and the Export panels turned their button into "Open" on the document's package and wrote
// the export inside it.
TEST(AlertWordsJourney, ASavePanelActsOnTheNameItsFieldShows)
{
    Journey j;
    const QString spare = j.documents() + QStringLiteral("/spare.lwaccounts");
    const QString household = j.documents() + QStringLiteral("/Household.lwaccounts");
    const QString statement = writeDownload(j, QStringLiteral("bank-export.qif"),
        "!Type:Bank\nD12/14/2026\nPYorkshire Water\nT-1385.40\n^\nD12/16/2026\nPAcme Payroll\nT3100.10\n^\n");
    const auto replaceQuestion = [](const QString& name) {
        return QStringLiteral("\"%1\" already exists. Do you want to replace it?").arg(name);
    };
    j.session([&] {
        makeDocument(j, "spare", "Nationwide FlexAccount", "124500.00");
        addAccount(j, "Santander Easy Saver", "18250.00");
        addAccount(j, "Barclaycard", "-2140.55");

        // Each panel that makes a new document, with the spare one clicked in its list.
        const auto clickSpareThenName = [&](const QString& offered, const QString& typed) {
            j.waitForWindow("Create Accounts Document");
            EXPECT_EQ(panelName(j), offered);
            j.click("spare.lwaccounts");
            const QString shown = panelName(j);
            EXPECT_EQ(shown, "spare.lwaccounts");
            EXPECT_EQ(backupPanelButtonWord(j), "Create");
            j.button("Create");
            j.waitForWindow(replaceQuestion(shown));
            j.button("Cancel");
            j.waitForWindow("Create Accounts Document");
            j.field("File name:");
            j.type(typed);
        };
        j.menu({ "File", "New", "New from QIF File..." });
        choosePath(j, "Choose a QIF or QMTF file", statement);
        j.waitForWindow("QIF Import Options");
        j.button("OK");
        clickSpareThenName("bank-export.lwaccounts", "bank-export");
        j.button("Create");
        j.waitForWindow("bank-export");

        j.menu({ "File", "New", "New Accounts Document..." });
        clickSpareThenName("Accounts.lwaccounts", QString());
        nameNewDocument(j, "Household", "Nationwide Current Account", "2400.00");

        // The open document clicked in the Backup panel: the refusal names what the field shows.
        j.menu({ "File", "Backup..." });
        j.waitForWindow("Backup...");
        j.click("Household.lwaccounts");
        EXPECT_EQ(panelName(j), "Household.lwaccounts");
        j.button("Backup");
        j.waitForWindow("You can't replace an open document with a backup.");
        j.button("OK");
        j.waitForWindow("Backup...");
        j.press(Qt::Key_Escape);
        j.waitForWindowToClose("Backup...");

        // The document's package, clicked and double-clicked in the Export panels, is neither entered nor named.
        for (const char* item : { "QIF File...", "Text File..." }) {
            const QString title = QString::fromLatin1(item) == "QIF File..." ? "Export QIF" : "Export Text";
            j.menu({ "File", "Export", item });
            j.waitForWindow(title);
            const QString offered = panelName(j);
            j.click("Household.lwaccounts");
            EXPECT_EQ(backupPanelButtonWord(j), "Export") << item;
            EXPECT_EQ(panelName(j), offered) << item;
            j.doubleClick("Household.lwaccounts");
            EXPECT_EQ(j.gui([] { return frontPanelFolder(); }), j.documents()) << item;
            EXPECT_EQ(backupPanelButtonWord(j), "Export") << item;
            j.button("Export");
            j.waitForWindowToClose(title);
        }
    });
    EXPECT_EQ(j.db(spare).value("SELECT COUNT(*) FROM accounts").toInt(), 3);
    EXPECT_EQ(j.db(j.documents() + QStringLiteral("/bank-export.lwaccounts"))
                  .value("SELECT COUNT(*) FROM entries WHERE toFrom = 'Yorkshire Water'")
                  .toInt(),
        1);
    EXPECT_EQ(
        j.db(household).value("SELECT name FROM accounts").toString(), QStringLiteral("Nationwide Current Account"));
    EXPECT_EQ(QDir(household).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
        QStringList { QStringLiteral("Accounts.db") });
    for (const char* exported : { "/Ledgerwick 2 Export.qif", "/Ledgerwick 2 Export.csv" })
        EXPECT_TRUE(QFileInfo::exists(j.documents() + QString::fromLatin1(exported))) << exported;
}

// A bank's answer to "which accounts do I have" holds no statement: the import says so, not that the file should end
// in ".ofx".
TEST(AlertWordsJourney, AnOFXHoldingOnlyAnAccountListIsRefusedForWhatItIs)
{
    Journey j;
    const QString path = writeDownload(j, QStringLiteral("nationwide-accounts.ofx"),
        "OFXHEADER:100\nDATA:OFXSGML\nVERSION:102\nSECURITY:NONE\nENCODING:USASCII\nCHARSET:1252\n"
        "COMPRESSION:NONE\nOLDFILEUID:NONE\nNEWFILEUID:NONE\n\n"
        "<OFX><SIGNONMSGSRSV1><SONRS><STATUS><CODE>0<SEVERITY>INFO</STATUS><DTSERVER>20261201120000"
        "<LANGUAGE>ENG</SONRS></SIGNONMSGSRSV1>"
        "<SIGNUPMSGSRSV1><ACCTINFOTRNRS><TRNUID>1<STATUS><CODE>0<SEVERITY>INFO</STATUS>"
        "<ACCTINFORS><DTACCTUP>20261201120000<ACCTINFO><DESC>FlexAccount<BANKACCTINFO><BANKACCTFROM>"
        "<BANKID>070116<ACCTID>12345678<ACCTTYPE>CHECKING</BANKACCTFROM><SUPTXDL>Y<XFERSRC>Y<XFERDEST>Y"
        "<SVCSTATUS>ACTIVE</BANKACCTINFO></ACCTINFO></ACCTINFORS></ACCTINFOTRNRS></SIGNUPMSGSRSV1></OFX>\n");
    j.session([&] {
        makeDocument(j, "Household", "Nationwide FlexAccount", "124500.00");
        const QString shown = chooseRefusedImport(j, "OFX File...", path,
            QStringLiteral("The file \"nationwide-accounts.ofx\" holds only a list of accounts, without a statement of "
                           "their entries, so there is nothing in it to import."));
        EXPECT_FALSE(shown.contains(QStringLiteral("whose name ends with"))) << shown.toStdString();
    });
    EXPECT_EQ(j.db().value("SELECT COUNT(*) FROM entries").toInt(), 0);
}

namespace {

QImage premultiplied(const QImage& image) { return image.convertToFormat(QImage::Format_ARGB32_Premultiplied); }

// The picture as an alert shows it: scaled smoothly to the alert's picture size.
QImage asShown(Journey& j, const QImage& picture, const QSize& size)
{
    return premultiplied(j.gui([&] {
        return QPixmap::fromImage(picture).scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation).toImage();
    }));
}

// Whether the pixel at (x, y) of a 64-point picture has the colour: red and green within 40 of it, blue too.
bool near(const QImage& picture, int x, int y, const QColor& colour)
{
    const QColor at = picture.pixelColor(x * picture.width() / 64, y * picture.height() / 64);
    return std::abs(at.red() - colour.red()) < 40 && std::abs(at.green() - colour.green()) < 40
        && std::abs(at.blue() - colour.blue()) < 40;
}

} // namespace

// The questions about an account's entries and schedules show the account's picture (or several accounts') with the
// removal badge; the alert that a schedule may not repeat as expected shows the program's alert picture; neither the
// default caution sign.
TEST(AlertWordsJourney, TheQuestionsShowTheAccountsPictureWithTheirBadge)
{
    Launch launch;
    launch.environment = { { "LC_ALL", "C" }, { "LANG", "C" } };
    const QDate today = QDate::currentDate();
    QDate start = today.addDays(-1);
    while (start.day() != 31)
        start = start.addDays(-1);
    const auto shown = [](const QDate& day) { return QLocale::c().toString(day, QStringLiteral("d MMM yyyy")); };
    // The red of the removal badge, on its disc above the white bar at the lower right.
    const QColor removalRed(220, 55, 46);
    Journey j;
    j.session([&] {
        const QImage oneAccount = premultiplied(j.gui([] {
            return LGRAccountAlertIcon(VELMAccountIconImages::defaultIconData(true), QStringLiteral("alert_remove"));
        }));
        const QImage caution = premultiplied(j.gui([] { return QKAlert::cautionIconWithApplicationIcon(56, 1.0); }));
        const auto expectAccountsPicture = [&](const QImage& picture, const QImage& expected) {
            EXPECT_NE(picture, caution) << "the default caution sign";
            EXPECT_EQ(picture, asShown(j, expected, picture.size())) << "not the account's picture with the badge";
            EXPECT_TRUE(near(picture, 49, 40, removalRed)) << "no removal badge at the lower right";
        };

        makeDocument(j, "Household", "Nationwide FlexAccount", "124500.00");
        addAccount(j, "Premium Bonds", "50000.00");
        showAccount(j, "Household", "Nationwide FlexAccount");
        enterEntry(j, "New Debit...", { { "Amount:", "1850.00" }, { "To:", "Halifax Mortgage" } });
        waitForSheetToClose(j, "Debit");
        j.click("Halifax Mortgage");
        j.press(Qt::Key_Delete);
        j.waitForWindow("Are you sure you want to permanently remove this Entry?");
        expectAccountsPicture(questionPicture(j, "remove-one-account"), oneAccount);
        j.button("Cancel");
        j.waitForWindowToClose("Are you sure you want to permanently remove this Entry?");

        // A transfer: the question about its other half shows the other account's picture with the badge.
        j.menu({ "Entry", "New Transfer Out..." });
        j.waitForWindow("Debit");
        j.choose("To Account:", "Premium Bonds");
        j.field("Amount:");
        j.type("5000.00");
        j.field("Description:");
        j.type("Bonds top-up");
        j.button("OK");
        waitForSheetToClose(j, "Debit");
        j.click("Bonds top-up");
        j.press(Qt::Key_Delete);
        j.waitForWindow("Are you sure you want to permanently remove this Entry?");
        j.button("OK");
        const QString partner = QStringLiteral(
            "This Transfer Entry is to an Entry in another Account.  Would you like to remove the linked Entry, too?");
        j.waitForWindow(partner);
        expectAccountsPicture(questionPicture(j, "remove-partner"), oneAccount);
        j.button("Cancel");
        j.waitForWindowToClose(partner);

        // Entries of two accounts, chosen together in the all-accounts register: the several accounts' picture.
        showAccount(j, "Household", "Premium Bonds");
        enterEntry(j, "New Deposit...", { { "Amount:", "25.00" }, { "From:", "NS&I Prize Draw" } });
        waitForSheetToClose(j, "Deposit");
        j.menu({ "Account", "All Accounts" });
        j.waitUntil([&] { return j.showsText("Halifax Mortgage") && j.showsText("NS&I Prize Draw"); },
            "both accounts' entries");
        j.click("Halifax Mortgage");
        j.press(Qt::Key_A, Qt::ControlModifier);
        j.press(Qt::Key_Delete);
        j.waitForWindow("Are you sure you want to permanently remove these Entries?");
        const QImage severalAccounts = premultiplied(j.gui([] {
            return LGRAlertIconWithBadge(VELMNSImageAdditions::imageNamed(QStringLiteral("multipleaccountsicon")),
                VELMNSImageAdditions::imageNamed(QStringLiteral("alert_remove")));
        }));
        ASSERT_FALSE(severalAccounts.isNull()) << "the several accounts' picture is missing";
        expectAccountsPicture(questionPicture(j, "remove-several-accounts"), severalAccounts);
        j.button("Cancel");
        j.waitForWindowToClose("Are you sure you want to permanently remove these Entries?");

        // A monthly schedule on the 31st: the alert that it may not repeat as expected, with the alert picture.
        showAccount(j, "Household", "Nationwide FlexAccount");
        j.menu({ "Schedule", "New Scheduled Debit..." });
        j.waitForWindow("Scheduled Debit");
        j.type(shown(start));
        j.field("Amount:");
        j.type("1850.00");
        j.field("To:");
        j.type("Halifax Mortgage");
        j.click("Schedule");
        j.choose("Repeat:", "Monthly");
        j.button("OK");
        j.waitForWindow("This Schedule may not repeat the way you expect.");
        const QImage mayNotRepeat = questionPicture(j, "may-not-repeat");
        EXPECT_NE(mayNotRepeat, caution) << "the default caution sign";
        EXPECT_EQ(mayNotRepeat,
            asShown(j, j.gui([] { return VELMNSImageAdditions::imageNamed(QStringLiteral("alert_icon")); }),
                mayNotRepeat.size()));
        j.button("OK");
        j.waitForWindowToClose("This Schedule may not repeat the way you expect.");
        j.waitForWindowToClose("Scheduled Debit");

        // Its due occurrence skipped: the question shows the account's picture with the removal badge.
        j.menu({ "Schedule", "Scheduled Entries..." });
        j.waitForWindow("Scheduled Entries");
        j.click(shown(start));
        j.button("Skip");
        j.waitForWindow("Are you sure you want to skip this Scheduled Entry?");
        expectAccountsPicture(questionPicture(j, "skip"), oneAccount);
        j.button("OK");
        j.waitForWindowToClose("Are you sure you want to skip this Scheduled Entry?");
        j.button("OK");
        j.waitUntil([&] { return j.frontWindowTitle() == "Household:  Nationwide FlexAccount"; },
            "the Scheduled Entries sheet closed");
    }, launch);
    const Database db = j.db();
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM entries").toInt(), 4) << "every removal was cancelled, the skip made none";
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM schedulecommittedentries").toInt(), 1) << "the occurrence skipped";
}
