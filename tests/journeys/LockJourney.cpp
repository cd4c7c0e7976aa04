// A lock hides the money: an account with a password locked by hand on each of the register's tabs (entries,
// schedules, summary, reconcile), and the document locked on the summary, leave nothing of the account's entries,
// payees, categories or figures in the register window, read as a screen reader reads it (the accessibility tree)
// and as a person sees it (the lists and the report drawn), while the password prompt is up and after Cancel.
// Under a window manager the prompt's sentence shows whole, above its field, with custom sheets on and off.

#include "interface/views/VELMOutlineView.h"
#include "journeys/JourneySteps.h"
#include "journeys/Walks.h"
#include "platform/LWUserDefaults.h"
#include "reports/LGRAccountSummaryView.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QDate>
#include <QDir>
#include <QHeaderView>
#include <QImage>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMainWindow>
#include <QPushButton>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <functional>

using namespace journey;

namespace {

const QString lockedAccountName = QStringLiteral("Credit Union Savings");
const QString lockPrompt = QStringLiteral("The Account \"Credit Union Savings\" is protected by a password.");
const QString lockPassword = QStringLiteral("Lough Derg 1998");
// What the locked account holds that no one without its password may read: its payees, a category, its figures.
const QStringList lockedSecrets { "Tesco Extra", "Groceries", "Landlord", "570.80", "17,679.20", "18,250.00",
    "700.00" };

QMainWindow* lockedRegisterWindow()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* main = qobject_cast<QMainWindow*>(window); main && main->isVisible())
            return main;
    return nullptr;
}

// Every name and value the register window's accessibility tree gives for what shows, with the sheet over it or not.
QStringList registerAccessibleTexts(Journey& j)
{
    return j.gui([] {
        QStringList texts;
        std::function<void(QAccessibleInterface*, int)> walk = [&](QAccessibleInterface* node, int depth) {
            if (!node || !node->isValid() || node->state().invisible || depth > 40)
                return;
            for (const QString& text : { node->text(QAccessible::Name), node->text(QAccessible::Value) })
                if (!text.isEmpty())
                    texts << text;
            for (int i = 0; i < node->childCount(); ++i)
                walk(node->child(i), depth + 1);
        };
        if (QMainWindow* window = lockedRegisterWindow())
            walk(QAccessible::queryAccessibleInterface(window), 0);
        return texts;
    });
}

// The lockedSecrets among the texts, each with the text that holds it.
QStringList lockedSecretsIn(const QStringList& texts)
{
    QStringList found;
    for (const QString& text : texts)
        for (const QString& secret : lockedSecrets)
            if (text.contains(secret))
                found << QStringLiteral("%1 in \"%2\"").arg(secret, text);
    return found;
}

// The lists and the report of the register (the accounts drawer, which names the accounts, left aside) as drawn: the
// dark pixels each shows, which are the writing in its rows. Written as PNGs into LW_JOURNEY_PICTURES, when set.
QStringList writingDrawnInRegister(Journey& j, const QString& name)
{
    return j.gui([&] {
        QStringList drawn;
        QMainWindow* window = lockedRegisterWindow();
        if (!window)
            return QStringList { "no register window" };
        QList<QWidget*> areas;
        QAbstractItemView* drawer = drawerList();
        for (auto* view : window->findChildren<QAbstractItemView*>())
            if (view->isVisible() && view != drawer && !qobject_cast<QHeaderView*>(view))
                areas << view->viewport();
        for (auto* report : window->findChildren<LGRAccountSummaryView*>())
            if (report->isVisible())
                areas << report;
        const QString folder = qEnvironmentVariable("LW_JOURNEY_PICTURES");
        if (!folder.isEmpty())
            window->grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
        for (QWidget* area : areas) {
            const QImage picture = area->grab().toImage();
            int dark = 0;
            for (int y = 0; y < picture.height(); ++y)
                for (int x = 0; x < picture.width(); ++x)
                    dark += qGray(picture.pixel(x, y)) < 96 ? 1 : 0;
            if (dark > 0) {
                QWidget* shown = qobject_cast<QAbstractItemView*>(area->parentWidget()) ? area->parentWidget() : area;
                const QString what
                    = QStringLiteral("%1 %2 at %3,%4")
                          .arg(QString::fromLatin1(shown->metaObject()->className()), shown->objectName())
                          .arg(shown->mapTo(window, QPoint(0, 0)).x())
                          .arg(shown->mapTo(window, QPoint(0, 0)).y());
                drawn << QStringLiteral("%1 (%2 dark pixels)").arg(what).arg(dark);
                if (!folder.isEmpty())
                    picture.save(QDir(folder).filePath(name + "-" + QString::number(drawn.size()) + ".png"));
            }
        }
        return drawn;
    });
}

void expectNothingOfTheAccount(Journey& j, const QString& where)
{
    SCOPED_TRACE(where.toStdString());
    const QStringList texts = registerAccessibleTexts(j);
    EXPECT_EQ(lockedSecretsIn(texts), QStringList()) << texts.join(" | ").toStdString();
    const QString picture = QString(where).replace(QRegularExpression("[^A-Za-z]+"), "-");
    EXPECT_EQ(writingDrawnInRegister(j, picture), QStringList());
}

// The figures other than nought among the texts: amounts with their cents, in any currency's writing.
QStringList figuresIn(const QStringList& texts)
{
    static const QRegularExpression figure(QStringLiteral("\\d[\\d,.' ]*[.,]\\d\\d(?!\\d)"));
    QStringList found;
    for (const QString& text : texts)
        for (auto match = figure.globalMatch(text); match.hasNext();) {
            const QString shown = match.next().captured();
            if (shown.contains(QRegularExpression(QStringLiteral("[1-9]"))))
                found << QStringLiteral("%1 in \"%2\"").arg(shown, text);
        }
    return found;
}

// The shown and enabled buttons of the register window that act on its entries.
QStringList enabledEntryButtons(Journey& j)
{
    return j.gui([] {
        QStringList found;
        for (auto* button : lockedRegisterWindow()->findChildren<QPushButton*>())
            if (button->isVisible() && button->isEnabled() && QStringList { "Edit", "Delete" }.contains(button->text()))
                found << button->text();
        return found;
    });
}

void showRegisterTab(Journey& j, const QString& tab)
{
    j.menu({ "View", tab });
}

// The account's prompt asked for from the Account menu, as a person comes back to a locked account.
void askForTheLockedAccount(Journey& j)
{
    j.menu({ "Account", "Show", lockedAccountName });
    j.waitForWindow(lockPrompt);
}

void unlockTheAccount(Journey& j)
{
    askForTheLockedAccount(j);
    j.type(lockPassword);
    j.press(Qt::Key_Return);
    j.waitForWindowToClose(lockPrompt);
    j.waitForWindow(QStringLiteral("Household:  ") + lockedAccountName);
}

// The household: the savings account with a debit to the supermarket and a rent schedule, a password given to it;
// the current account beside it without one.
void makeTheLockedHousehold(Journey& j)
{
    makeDocument(j, "Household", "Nationwide Current Account", "2400.00");
    addAccount(j, lockedAccountName, "18250.00");
    enterEntry(j, "New Debit...", { { "Amount:", "570.80" }, { "To:", "Tesco Extra" }, { "Category:", "Groceries" } });
    // Reconciled once: the reconcile view has a last reconciliation to reset.
    reconcileEntry(j, "17679.20", "Tesco Extra");
    // The rent from next month on: no reminder comes up between the steps.
    j.menu({ "Schedule", "New Scheduled Debit..." });
    j.waitForWindow("Scheduled Debit");
    j.type(QLocale::c().toString(QDate::currentDate().addMonths(1), QStringLiteral("d MMM yyyy")));
    j.field("Amount:");
    j.type("700.00");
    j.field("To:");
    j.type("Landlord");
    j.button("OK");
    j.waitForWindowToClose("Scheduled Debit");
    j.menu({ "Account", "Edit Account..." });
    j.waitForWindow("Account Settings");
    j.click("Security");
    j.field("Password:");
    j.type(lockPassword);
    j.press(Qt::Key_Tab);
    j.type(lockPassword);
    j.button("OK");
    j.waitForWindowToClose("Account Settings");
}

// Every name and value the program's whole accessibility tree gives, from the application down, hidden windows and
// views included: a screen reader's review reaches what is hidden as well as what shows.
QStringList everyAccessibleText(Journey& j)
{
    return j.gui([] {
        QStringList texts;
        std::function<void(QAccessibleInterface*, int)> walk = [&](QAccessibleInterface* node, int depth) {
            if (!node || !node->isValid() || depth > 60)
                return;
            for (const QString& text :
                { node->text(QAccessible::Name), node->text(QAccessible::Value), node->text(QAccessible::Description) })
                if (!text.isEmpty())
                    texts << text;
            for (int i = 0; i < node->childCount(); ++i)
                walk(node->child(i), depth + 1);
        };
        walk(QAccessible::queryAccessibleInterface(qApp), 0);
        return texts;
    });
}

// The locked account's secrets (and the total of all accounts, which holds its balance) anywhere in that tree. The
// categories are the document's, listed in its menus whichever account uses them.
QStringList lockedSecretsAnywhere(Journey& j)
{
    const QStringList texts = everyAccessibleText(j);
    QStringList found;
    for (const QString& secret : lockedSecretsIn(texts))
        if (!secret.startsWith(QStringLiteral("Groceries in ")))
            found << secret;
    for (const QString& text : texts)
        if (text.contains(QStringLiteral("20,079.20")))
            found << QStringLiteral("the total in \"%1\"").arg(text);
    return found;
}

} // namespace

TEST(LockJourney, ALockedAccountLeavesNothingOfItsMoneyOnAnyTab)
{
    Journey j;
    j.session([&] {
        makeTheLockedHousehold(j);
        for (const QString& tab : { "Entries", "Schedules", "Account Summary", "Reconcile" }) {
            SCOPED_TRACE(tab.toStdString());
            showRegisterTab(j, tab);
            // Before the lock the tab shows the account: the looks below can find what they look for.
            j.waitUntil(
                [&] { return !lockedSecretsIn(registerAccessibleTexts(j)).isEmpty(); }, "the account shown on " + tab);
            EXPECT_NE(writingDrawnInRegister(j, "unlocked-" + tab), QStringList());

            const auto enabledReconcileButtons = [&j] {
                return j.gui([] {
                    QStringList found;
                    for (auto* button : lockedRegisterWindow()->findChildren<QPushButton*>())
                        if (button->isVisible() && button->isEnabled()
                            && QStringList { "Resolve", "Change", "Remove", "Reset Reconciled", "Reset Unreconciled",
                                "Reconcile Account" }
                                   .contains(button->text()))
                            found << button->text();
                    return found;
                });
            };
            if (tab == "Reconcile")
                EXPECT_TRUE(enabledReconcileButtons().contains("Reset Reconciled")) << "the account was reconciled";

            j.menu({ "Account", "Lock Account" });
            j.waitForWindow("Household:  No Account Selected");
            expectNothingOfTheAccount(j, "locked on " + tab);
            askForTheLockedAccount(j);
            expectNothingOfTheAccount(j, "the prompt up on " + tab);
            j.button("Cancel");
            j.waitForWindowToClose(lockPrompt);
            expectNothingOfTheAccount(j, "the prompt cancelled on " + tab);
            if (tab == "Reconcile")
                EXPECT_EQ(enabledReconcileButtons(), QStringList())
                    << "the reconcile buttons of an account no longer shown";
            unlockTheAccount(j);
        }
    });
}

TEST(LockJourney, ALockedDocumentLeavesNothingOfTheSummaryBehindItsSheet)
{
    Journey j;
    j.session([&] {
        makeTheLockedHousehold(j);
        // The account's own password asked for once: its prompt, closed, stays behind naming the account.
        j.menu({ "Account", "Lock Account" });
        j.waitForWindow("Household:  No Account Selected");
        unlockTheAccount(j);
        setDocumentPassword(j, "open sesame");
        showRegisterTab(j, "Account Summary");
        j.waitUntil([&] { return !lockedSecretsIn(registerAccessibleTexts(j)).isEmpty(); }, "the summary shown");
        j.menu({ "Account", "Lock Document" });
        j.waitForWindow("This document is locked.");
        expectNothingOfTheAccount(j, "the document locked on the summary");
        // Nor anywhere else, shown or hidden: the closed sheets the account's entries went through included (the
        // Debit's account pop-up listed the other account, the password prompt named this one).
        EXPECT_EQ(lockedSecretsAnywhere(j), QStringList()) << "the document locked";
        QStringList named;
        for (const QString& text : everyAccessibleText(j))
            if (text.contains(lockedAccountName) || text.contains(QStringLiteral("Nationwide Current Account")))
                named << text;
        EXPECT_EQ(named, QStringList()) << "the accounts named while the document is locked";
        j.type("open sesame");
        j.press(Qt::Key_Return);
        j.waitForWindowToClose("This document is locked.");

        // The same on the all-accounts register's entries and summary: no figure of any account either, the total of
        // them all under the list included, and no entry offered to edit or remove.
        j.menu({ "Account", "All Accounts" });
        for (const QString& tab : { "Entries", "Summary" }) {
            j.click(tab);
            j.waitUntil([&] { return !lockedSecretsIn(registerAccessibleTexts(j)).isEmpty(); }, "all accounts shown");
            if (tab == "Entries") {
                EXPECT_TRUE(registerAccessibleTexts(j).join(" | ").contains("20,079.20"))
                    << "the total of all accounts";
                j.click("Tesco Extra");
                EXPECT_EQ(enabledEntryButtons(j), QStringList({ "Edit", "Delete" }));
            }
            j.menu({ "Account", "Lock Document" });
            j.waitForWindow("This document is locked.");
            expectNothingOfTheAccount(j, "the document locked on all accounts' " + tab);
            const QStringList texts = registerAccessibleTexts(j);
            EXPECT_EQ(figuresIn(texts), QStringList()) << texts.join(" | ").toStdString();
            EXPECT_EQ(enabledEntryButtons(j), QStringList()) << "buttons for entries no longer shown";
            j.type("open sesame");
            j.press(Qt::Key_Return);
            j.waitForWindowToClose("This document is locked.");
        }
        // Unlocked, the summary of all accounts shows again.
        j.waitUntil([&] { return !lockedSecretsIn(registerAccessibleTexts(j)).isEmpty(); }, "all accounts shown again");
    });
}

// Once every view of the register has shown the account (All Accounts' entries and summary among them, which then
// went behind the account's own), a lock leaves nothing of it anywhere a screen reader reaches, shown or hidden:
// neither while the prompt is up nor after Cancel. The total of all accounts, which holds the locked one's balance,
// goes with it.
TEST(LockJourney, ALockedAccountLeavesNothingInAnyViewShownOrHidden)
{
    Journey j;
    j.session([&] {
        makeTheLockedHousehold(j);
        j.menu({ "Account", "All Accounts" });
        for (const QString& tab : { "Entries", "Summary" }) {
            j.click(tab);
            j.waitUntil([&] { return !lockedSecretsIn(registerAccessibleTexts(j)).isEmpty(); }, "all accounts' " + tab);
        }
        j.click("Entries");
        EXPECT_TRUE(everyAccessibleText(j).join(" | ").contains("20,079.20")) << "the total of all accounts";
        // A payee of the account searched for: the search field, hidden behind the account's register, held it.
        j.shortcut(QKeySequence::Find);
        j.type("Tesco Extra");
        j.waitUntil([&] { return registerAccessibleTexts(j).join(" | ").contains("Tesco Extra"); }, "the search");
        j.menu({ "Account", "Show", lockedAccountName });
        j.waitForWindow(QStringLiteral("Household:  ") + lockedAccountName);
        for (const QString& tab : { "Schedules", "Account Summary", "Reconcile", "Entries" })
            showRegisterTab(j, tab);
        j.waitUntil([&] { return !lockedSecretsIn(registerAccessibleTexts(j)).isEmpty(); }, "the account's entries");

        j.menu({ "Account", "Lock Account" });
        j.waitForWindow("Household:  No Account Selected");
        const auto expectNothingAnywhere = [&](const QString& where) {
            SCOPED_TRACE(where.toStdString());
            EXPECT_EQ(lockedSecretsAnywhere(j), QStringList());
        };
        expectNothingAnywhere("locked");
        askForTheLockedAccount(j);
        expectNothingAnywhere("the prompt up");
        j.button("Cancel");
        j.waitForWindowToClose(lockPrompt);
        expectNothingAnywhere("the prompt cancelled");
        j.menu({ "Account", "All Accounts" });
        j.click("Entries");
        expectNothingAnywhere("all accounts shown again");
        unlockTheAccount(j);
        j.menu({ "Account", "All Accounts" });
        j.waitUntil([&] { return !lockedSecretsIn(everyAccessibleText(j)).isEmpty(); }, "unlocked, all accounts again");
    });
}

// Where the prompt's sentence lies against its field, as the window manager shows the sheet: empty when it shows on
// as many lines as it takes, whole and above the field. Written as a PNG into LW_JOURNEY_PICTURES, when set.
QString promptLayoutFaults(Journey& j, const QString& name)
{
    walks::settle(j);
    return j.gui([name] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* field = top->findChild<QLineEdit*>("accountAuthenticationSheet_Password_Field");
            if (!field || !field->isVisible())
                continue;
            QWidget* window = field->window();
            for (auto* label : window->findChildren<QLabel*>()) {
                if (!label->text().startsWith("The Account"))
                    continue;
                const int needed = label->heightForWidth(label->width());
                const QRect sentence(label->mapTo(window, QPoint(0, 0)), label->size());
                const QRect box(field->mapTo(window, QPoint(0, 0)), field->size());
                QStringList faults;
                if (label->height() < needed)
                    faults << QStringLiteral("%1 px high for %2 px of lines").arg(label->height()).arg(needed);
                if (sentence.bottom() >= box.top())
                    faults << QStringLiteral("runs into the field (%1 over %2)").arg(sentence.bottom()).arg(box.top());
                if (sentence.top() < 0 || sentence.right() > window->width())
                    faults << QStringLiteral("outside the sheet");
                if (const QString folder = qEnvironmentVariable("LW_JOURNEY_PICTURES"); !folder.isEmpty())
                    window->grab().save(QDir(folder).filePath(name + ".png"));
                return faults.join("; ");
            }
            return QStringLiteral("no sentence in the prompt");
        }
        return QStringLiteral("no prompt");
    });
}

// The prompt's sentence whole above its field: asked for by hand with custom sheets off (as they start) and on, and
// asked for by the register as the program starts again with the locked account the one shown last.
TEST(LockJourney, ThePromptShowsItsSentenceWhole)
{
    Journey j;
    j.session([&] {
        makeTheLockedHousehold(j);
        for (const bool custom : { false, true }) {
            SCOPED_TRACE(custom ? "custom sheets" : "the window system's sheets");
            if (custom)
                j.menu({ "Help", "Use Custom Sheets" }, Qt::AltModifier);
            j.menu({ "Account", "Lock Account" });
            j.waitForWindow("Household:  No Account Selected");
            askForTheLockedAccount(j);
            EXPECT_EQ(promptLayoutFaults(j, custom ? "account-prompt-custom" : "account-prompt"), QString());
            j.type(lockPassword);
            j.press(Qt::Key_Return);
            j.waitForWindowToClose(lockPrompt);
        }
    });
    j.session([&] {
        j.waitForWindow(lockPrompt);
        EXPECT_EQ(promptLayoutFaults(j, "account-prompt-at-start"), QString());
        j.type(lockPassword);
        j.press(Qt::Key_Return);
        j.waitForWindowToClose(lockPrompt);
    });
}
