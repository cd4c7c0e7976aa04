// The words and keys of the alerts a person meets around backups and bank files: the Backup panel keeps calling its
// button "Backup" after each refusal, every save panel acts on the name its field shows, and a bank's list of
// accounts is refused for what it is.

#include "journeys/JourneySteps.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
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
        "!Type:Bank\nD12/01/2026\nPYorkshire Water\nT-1385.40\n^\nD12/03/2026\nPAcme Payroll\nT3100.10\n^\n");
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
