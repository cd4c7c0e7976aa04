// The whole register window on a small document: two accounts with entries, a split entry, a transfer, a schedule,
// the accounts drawer open with each account's picture and a locked account's lock; the balance chooser open; the
// floating panel shown while the document saves; each of the four modes of the register in turn, the balance plain and coloured, and the
// password prompt of the locked document over the window.
#include "registerwindow/LGRDocumentWindow.h"
#include "preferences/LGRPreferences.h"
#include "document/LGRAccountsDocument.h"
#include "interface/controls/LGRFloatingProgressController.h"
#include "interface/controls/QKSegmentedControl.h"
#include "interface/controls/VELMChiseledTextPopUpButton.h"
#include "interface/views/VELMAccountIconImages.h"
#include "interface/views/VELMNSImageAdditions.h"
#include "interface/views/gallery/GalleryShots.h"
#include "register/LGRRegisterControls.h"
#include "register/gallery/GalleryDocument.h"
#include "model/LGRAccount.h"
#include "model/LGRCategory.h"
#include "model/recurring/LGRAccountSchedule.h"
#include "platform/LWClock.h"
#include "register/LGRAccountEntryOutlineViewController.h"
#include "register/LGRAccountsDocumentController.h"
#include "register/sheets/LGRReconcileTabController.h"
#include "registerwindow/LGRRegisterWindow.h"

#include "register/LGRDocumentLock.h"

#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QTimer>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

// A sheet is a window of its own: the window and its sheet in one picture, as the user sees them.
void shootWithSheet(QWidget* window, QWidget* sheet, const QString& name)
{
    QTest::qWait(150);
    QImage both = window->grab().toImage();
    {
        QPainter painter(&both);
        const QPoint at = sheet->geometry().topLeft() - window->geometry().topLeft();
        painter.fillRect(QRect(at, sheet->size()).adjusted(-1, 0, 1, 1), QColor(0, 0, 0, 60));
        painter.drawPixmap(at, sheet->grab());
    }
    const QString path = QDir(gallery::outputFolder()).filePath(name + ".png");
    if (both.save(path))
        std::printf("%s\n", qPrintable(path));
    else
        ++gallery::failures();
}

} // namespace

int main(int argc, char** argv)
{
    return gallery::run(argc, argv, [] {
        LWClock::setFixedNow(QDateTime(QDate(2026, 3, 14), QTime(12, 0)));
        QTemporaryDir folder;
        LGRAccountsDocument document;
        if (!gallery::openNewDocument(document, folder.path(), "Household"))
            return;
        const gallery::Household household = gallery::addHousehold(document);
        const auto& checking = household.checking;
        const auto& split = household.split;
        // Pictures beside the names; a third account stays locked, showing the lock in place of its balance.
        checking->setIcon(VELMAccountIconImages::flattenedIconData(
            VELMNSImageAdditions::imageRepresentationsNamed(QStringLiteral("accounticon_car_blue"))));
        household.savings->setIcon(VELMAccountIconImages::flattenedIconData(
            VELMNSImageAdditions::imageRepresentationsNamed(QStringLiteral("accounticon_SUV_green"))));
        const auto vault = gallery::addAccount(document, "Vault");
        vault->setAuthenticated(false);
        auto rent = LGRAccountSchedule::schedule();
        rent->setIdee(document.nextIdee());
        rent->setAccount(checking.get());
        rent->setIsDebit(true);
        rent->setDate(20260401);
        rent->setAmount(-950.0);
        rent->setToFrom("Landlord");
        rent->setDescription("Rent");
        rent->setRepeatIntervalType(LGRRepeatInterval::Monthly);
        rent->setRepeatInterval(1);
        checking->addSchedule(rent);
        rent->writeToSQLite3(document.database());
        document.setCurrentAccountIdee(checking->idee());
        LGRPreferences::sharedPreferences()->setShowAccountsDrawer(true);
        LGRPreferences::sharedPreferences()->setUseColorsForAccountBalancesAndTotals(true);

        LGRDocumentWindow window(document, std::make_unique<LGRRegisterWindow>());
        auto& content = dynamic_cast<LGRRegisterWindow&>(window.content());
        window.resize(1180, 600);
        window.show();
        window.postLoad(nullptr);
        if (!QTest::qWaitFor([&content] { return content.controller()->postLoadDone(); }, 3000))
            ++gallery::failures();
        window.resize(1180, 600);
        LGRAccountsDocumentController* controller = content.controller();
        controller->entryOutlineViewController()->selectEntry(split);
        gallery::shoot(&window, "register_window_entries");
        LGRPreferences::sharedPreferences()->setUseColorsForAccountBalancesAndTotals(false);
        controller->AccountBalance_Field_Update();
        gallery::shoot(&window, "register_window_entries_plain");
        // The balance chooser with its menu open, the menu drawn into the window's picture where it shows.
        {
            VELMChiseledTextPopUpButton* chooser = controller->controls()->accountBalance_PopUp();
            QTimer::singleShot(100, [&window, chooser] {
                if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                    QImage both = window.grab().toImage();
                    QPainter painter(&both);
                    painter.drawImage(menu->mapToGlobal(QPoint()) - window.mapToGlobal(QPoint()), menu->grab().toImage());
                    painter.end();
                    if (!both.save(QDir(gallery::outputFolder()).filePath("register_window_balance_chooser.png")))
                        ++gallery::failures();
                    menu->close();
                } else {
                    ++gallery::failures();
                }
                Q_UNUSED(chooser);
            });
            chooser->showMenu();
        }
        content.showSavingDocument();
        QTest::qWait(50);
        if (LGRFloatingProgressController* saving = content.savingIndicator())
            shootWithSheet(&window, saving->window(), "register_window_saving");
        content.hideSavingDocument();
        LGRPreferences::sharedPreferences()->setUseColorsForAccountBalancesAndTotals(true);
        controller->AccountBalance_Field_Update();

        controller->accountModeControlSelected(1);
        // The statement typed as a person types it: the field stores only what was typed into it.
        QLineEdit* statement = content.reconcileTab()->reconcile_Statement_StatementBalance_Field;
        statement->selectAll();
        QTest::keyClicks(statement, "3530.83");
        content.reconcileTab()->reconcile_Statement_StatementBalance_Field_Action();
        gallery::shoot(&window, "register_window_reconcile");

        controller->accountModeControlSelected(2);
        gallery::shoot(&window, "register_window_schedules");

        controller->accountModeControlSelected(3);
        gallery::shoot(&window, "register_window_summary");

        controller->accountModeControlSelected(0);
        controller->toggleAccountsDrawer();
        controller->Account_Deselect();
        gallery::shoot(&window, "register_window_no_account");

        document.setPassword(LGRAccountsDocument::passwordDigest(QStringLiteral("secret")));
        LGRDocumentLock* lock = content.documentLock();
        lock->lock();
        lock->authenticationSheet_Password_Field()->setText(QStringLiteral("secre"));
        lock->authenticationSheet_OK();
        shootWithSheet(&window, lock->authenticationSheet(), "register_window_locked");
        lock->authenticationSheet_Password_Field()->setText(QStringLiteral("secret"));
        lock->authenticationSheet_OK();
        QTest::qWait(50);
        window.closeWithoutAsking();
        LWClock::setFixedNow(std::nullopt);
    });
}
