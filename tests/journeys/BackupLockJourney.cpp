// A backup made through File ▸ Backup (the open document itself refused first) and opened as a document of its own;
// a password given in Preferences, the document locked, the program started again: the document opens locked, a wrong
// password keeps it locked, the right one opens it.

#include "journeys/JourneySteps.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace journey;

namespace {

// The open panel answered with a package's path.
void openDocument(Journey& j, const QString& package)
{
    j.menu({ "File", "Open..." });
    choosePath(j, "Open", package);
}

QByteArray sha1(const QByteArray& text) { return QCryptographicHash::hash(text, QCryptographicHash::Sha1); }

// The title of the button that answers the file panel in front.
QString acceptButtonOfPanel(Journey& j)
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

} // namespace

TEST(BackupLockJourney, BackupOpensAsADocumentAndALockedDocumentOpensOnlyWithItsPassword)
{
    Journey j;
    const QString original = j.documents() + QStringLiteral("/Vault.lwaccounts");
    const QString backup = j.documents() + QStringLiteral("/Vault Backup.lwaccounts");

    j.session([&] {
        makeDocument(j, "Vault", "Checking", "100.00");
        enterEntry(j, "New Deposit...", { { "Amount:", "75.25" }, { "From:", "Lodger" } });

        // The panel proposes a name of the backup's own under a button that says what it does. The open document
        // itself is refused at once, before any question about replacing it, and the panel stays.
        j.menu({ "File", "Backup..." });
        j.waitForWindow("Backup...");
        EXPECT_EQ(j.focusedText(), "Vault Backup.lwaccounts");
        EXPECT_EQ(acceptButtonOfPanel(j), "Backup");
        choosePath(j, "Backup...", original);
        j.waitForWindow("You can't replace an open document with a backup.");
        EXPECT_FALSE(j.showsText("already exists")) << j.visibleTexts().join(" | ").toStdString();
        j.button("OK");
        j.waitForWindow("Backup...");
        EXPECT_EQ(acceptButtonOfPanel(j), "Backup") << "the open package's name typed in";
        j.press(Qt::Key_A, Qt::ControlModifier);
        choosePath(j, "Backup...", backup);
        j.waitForWindowToClose("Backup...");

        // The backup opens in place of the document, with what the document held.
        openDocument(j, backup);
        j.waitForWindow("Vault Backup");
        EXPECT_TRUE(j.showsText("Lodger")) << j.visibleTexts().join(" | ").toStdString();
        EXPECT_TRUE(j.showsText("$ 175.25")) << j.visibleTexts().join(" | ").toStdString();

        openDocument(j, original);
        j.waitForWindow("Vault");
        setDocumentPassword(j, "open sesame");
    });

    // Started again, the document with a password opens locked.
    j.session([&] {
        j.waitForWindow("This document is locked.");
        EXPECT_FALSE(j.showsText("Lodger"));
        // The sheet's password field has the keyboard focus.
        j.type("open says me");
        j.button("OK");
        // Still locked, and the sheet says why; the wrong password is selected, so typing replaces it.
        j.waitForWindow("The entered password is incorrect.");
        EXPECT_FALSE(j.showsText("Lodger"));
        j.type("open sesame");
        j.button("OK");
        j.waitForWindowToClose("This document is locked.");
        EXPECT_TRUE(j.showsText("Lodger")) << j.visibleTexts().join(" | ").toStdString();

        // Locked again by hand, and the lock cancelled: the document closes to the launch window.
        j.menu({ "Account", "Lock Document" });
        j.waitForWindow("This document is locked.");
        EXPECT_FALSE(j.showsText("Lodger"));
        j.button("Cancel");
        j.waitForWindow("New Accounts Document");
    });

    // The backup holds the document as it was when it was made: its entry, and no password.
    const Database copy = j.db(backup);
    EXPECT_EQ(copy.value("SELECT COUNT(*) FROM entries").toInt(), 1);
    EXPECT_DOUBLE_EQ(copy.value("SELECT amount FROM entries").toDouble(), 75.25);
    EXPECT_EQ(copy.value("SELECT toFrom FROM entries").toString(), QStringLiteral("Lodger"));
    EXPECT_EQ(copy.value("SELECT password FROM general").toByteArray(), sha1(""));
    // The document keeps only the digest of its password.
    const Database kept = j.db(original);
    EXPECT_EQ(kept.value("SELECT COUNT(*) FROM entries").toInt(), 1);
    EXPECT_EQ(kept.value("SELECT password FROM general").toByteArray(), sha1("open sesame"));
}
