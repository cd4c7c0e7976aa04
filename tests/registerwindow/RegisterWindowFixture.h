#pragma once

// The register window as the application shows it: packages made on disk, opened through the application's document
// controller, the register built into the document's window, rows read back on connections of their own, the clock
// fixed at 20 March 2024, 09:00.

#include "app/ShellFixture.h"
#include "document/LGRAccountsDocument.h"
#include "model/LGRAccount.h"
#include "model/LGRAccountEntry.h"
#include "interface/views/VELMOutlineView.h"
#include "model/recurring/LGRAccountSchedule.h"
#include "register/LGRAccountsListModel.h"
#include "platform/LWClock.h"
#include "register/LGRAccountsDocumentController.h"
#include "register/LGRRegisterControls.h"
#include "app/LGRApplicationAssembly.h"
#include "registerwindow/LGRRegisterWindow.h"
#include "sync/LGRDocumentSaving.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QTimeZone>

namespace windowtest {

// What a fixture package holds: accounts by name, each with entries (date, amount, party).
struct FixtureEntry {
    int32_t date;
    double amount;
    QString party;
};
struct FixtureAccount {
    QString name;
    bool hidden = false;
    QList<FixtureEntry> entries;
};

class RegisterWindowTest : public shelltest::Shell {
protected:
    void SetUp() override
    {
        qputenv("TZ", "UTC");
        tzset();
        LWClock::setFixedNow(QDateTime(QDate(2024, 3, 20), QTime(9, 0), Qt::UTC));
        shelltest::Shell::SetUp();
        LWUserDefaults::standardUserDefaults().removeObjectForKey(LGRRegisterWindow::frameKey());
        LGRPreferences* preferences = LGRPreferences::sharedPreferences();
        preferences->setShowAccountsDrawer(true);
        preferences->setEntryRemoveConfirm(false);
        preferences->setQuitWhenDocumentIsClosed(false);
        makeController();
        LGRApplicationAssembly::installRegisterWindow(*controller);
    }
    void TearDown() override
    {
        if (document()) {
            EXPECT_EQ(document()->canSaveOrSyncCount(), 0) << "the save/sync gate is left closed";
        }
        shelltest::Shell::TearDown();
        LWClock::setFixedNow(std::nullopt);
    }

    // A package holding the accounts, saved once, with `current` as the document's current account and the document's
    // password when one is given.
    QString makeFixture(const QString& name, const QList<FixtureAccount>& accounts, const QString& current = QString(),
        const QString& password = QString())
    {
        const QString package = makePackage(name);
        LGRAccountsDocument made;
        EXPECT_EQ(made.readFromURL(package), 1);
        made.setOpeningState(LGROpeningState::Open);
        for (const FixtureAccount& shape : accounts) {
            auto account = std::make_shared<LGRAccount>();
            account->setName(shape.name);
            account->setIdee(made.nextIdee());
            account->setCurrency(made.currency());
            account->setHidden(shape.hidden);
            made.addAccount(account);
            for (const FixtureEntry& line : shape.entries) {
                auto entry = LGRAccountEntry::entry();
                entry->setIdee(made.nextID());
                entry->setAccount(account.get());
                entry->setDate(line.date);
                entry->setAmount(line.amount);
                line.amount < 0 ? entry->setIsDebit(true) : entry->setIsDeposit(true);
                entry->setToFrom(line.party);
                account->entries().append(entry);
                EXPECT_TRUE(entry->writeToSQLite3(made.database()));
            }
            account->cacheRunningBalances();
            EXPECT_TRUE(account->writeToSQLite3(made.database()));
            if (shape.name == current) {
                made.setCurrentAccountIdee(account->idee());
                EXPECT_TRUE(made.writeSelectedAccountToSQLite3(made.database()));
            }
        }
        if (!password.isEmpty()) {
            made.setPassword(LGRAccountsDocument::passwordDigest(password));
            EXPECT_TRUE(made.general_Save());
        }
        {
            LGRDocumentSaving saving(made);
            saving.updateLastModifiedDate();
            EXPECT_TRUE(saving.save());
        }
        made.closeDatabase();
        QFile::remove(made.workingDatabasePath());
        return package;
    }

    // The package opened through the application, its window shown and its post-load step done.
    LGRRegisterWindow* openWindow(const QString& package)
    {
        if (!documentController().openDocumentAtPath(package))
            return nullptr;
        LGRRegisterWindow* window = registerWindow();
        if (!window)
            return nullptr;
        if (!QTest::qWaitFor([window] { return window->controller()->postLoadDone(); }, 3000))
            return nullptr;
        activate();
        return window;
    }
    LGRRegisterWindow* registerWindow() const
    {
        LGRDocumentWindow* window = controller->documentController().window();
        return window ? dynamic_cast<LGRRegisterWindow*>(&window->content()) : nullptr;
    }
    void activate()
    {
        LGRDocumentWindow* window = controller->documentController().window();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([window] { return window->isActiveWindow(); }, 3000));
    }
    std::shared_ptr<LGRAccount> account(const QString& name) const
    {
        for (const auto& candidate : document()->accounts())
            if (candidate->name() == name)
                return candidate;
        return nullptr;
    }
    // A number read from the working copy on a connection of its own.
    double workingNumber(const char* sql) const
    {
        const QStringList rows = texts(document()->workingDatabasePath(), sql);
        return rows.isEmpty() ? -999 : rows.first().toDouble();
    }
    static QStringList texts(const QString& database, const char* sql) { return databaseTexts(database, sql); }
    // Opens the application's menu as its title in the menu bar does, walks down with the arrow keys to the item
    // titled or named so (a submenu opens with the right arrow, where the walk goes on with the next title) and
    // chooses it with Return. False when the keys never reach it: a disabled item is passed over.
    bool chooseByKeys(const char* menuName, const QStringList& path)
    {
        QMenu* menu = controller->menuNamed(QLatin1String(menuName));
        if (!menu)
            return false;
        menu->popup(documentController().window()->mapToGlobal(QPoint(30, 30)));
        if (!QTest::qWaitForWindowExposed(menu))
            return false;
        for (qsizetype step = 0; step < path.size(); ++step) {
            const auto matches = [&](const QAction* item) {
                return item
                    && (item->objectName() == path[step] || item->text() == path[step]
                        || (item->menu() && item->menu()->objectName() == path[step]));
            };
            for (qsizetype i = 0; i <= menu->actions().size() && !matches(menu->activeAction()); ++i)
                QTest::keyClick(menu, Qt::Key_Down);
            if (!matches(menu->activeAction())) {
                closeMenus();
                return false;
            }
            if (step + 1 == path.size())
                break;
            QMenu* submenu = menu->activeAction()->menu();
            if (!submenu)
                return false;
            QTest::keyClick(menu, Qt::Key_Right);
            if (!QTest::qWaitFor([submenu] { return submenu->isVisible(); }, 2000))
                return false;
            menu = submenu;
        }
        QTest::keyClick(menu, Qt::Key_Return);
        settle();
        return true;
    }
    static void closeMenus()
    {
        while (QWidget* popup = QApplication::activePopupWidget()) {
            popup->close();
            if (!QTest::qWaitFor([popup] { return QApplication::activePopupWidget() != popup; }, 2000)) {
                ADD_FAILURE() << "a menu stays open";
                return;
            }
        }
    }
    // A click on the account's row of the accounts drawer.
    void clickAccountInDrawer(const QString& name)
    {
        LGRAccountsDocumentController* shown = registerWindow()->controller();
        VELMOutlineView* outline = shown->controls()->accountsDrawer_Accounts_Outline();
        const int row = shown->accountsListModel()->rowOfAccount(account(name).get());
        ASSERT_GE(row, 0);
        const QRect at = outline->visualRect(shown->accountsListModel()->index(row, 0));
        QTest::mouseClick(outline->viewport(), Qt::LeftButton, {}, at.center());
    }
    // The sheet comes up; its Cancel button ends it without a change.
    void expectSheetThenCancel(QDialog* sheet)
    {
        ASSERT_TRUE(sheet);
        ASSERT_TRUE(QTest::qWaitFor([sheet] { return sheet->isVisible(); }, 3000));
        auto* buttons = sheet->findChild<QDialogButtonBox*>();
        ASSERT_TRUE(buttons);
        QTest::mouseClick(buttons->button(QDialogButtonBox::Cancel), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([sheet] { return !sheet->isVisible(); }, 3000));
        activate();
    }
    // A monthly debit of 20.00 from 1 March 2024 in the account, stored: one occurrence is due on the fixed day.
    std::shared_ptr<LGRAccountSchedule> addMonthlyRent(const QString& name)
    {
        const auto shown = account(name);
        auto rent = LGRAccountSchedule::schedule();
        rent->setIdee(document()->nextIdee());
        rent->setAccount(shown.get());
        rent->setIsDebit(true);
        rent->setAmount(-20.0);
        rent->setDate(20240301);
        rent->setRepeatIntervalType(LGRRepeatInterval::Monthly);
        rent->setRepeatInterval(1);
        shown->addSchedule(rent);
        EXPECT_TRUE(rent->writeToSQLite3(document()->database()));
        return rent;
    }
    // The monthly debit above, due now: the account's row in the drawer shows its badge, and the reminder sheet has
    // an occurrence to show.
    void addDueSchedule(const QString& accountName)
    {
        ASSERT_TRUE(addMonthlyRent(accountName));
        registerWindow()->controller()->AccountsList_Redraw();
    }
    static void keyTab() { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); }
};

} // namespace windowtest
