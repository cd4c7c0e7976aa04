/*
 * Guards a document with a password sheet and moves it between locked and unlocked. Locking clears
 * the document's authenticated flag, redraws the lists and opens the sheet; the sheet ends in a
 * right password, a cancel or the reset of forgotten passwords. m_sheetOpen tells whether the
 * sheet is up and keeps its handlers from running twice, while the document's save and sync gate
 * is closed when the sheet opens and opened again by whichever path ends it. Success is announced
 * through didUnlock, posted on the event loop, and a failed reset brings the sheet back.
 */
#include "register/LGRDocumentLock.h"

#include "preferences/sheets/LGRPasswordResetController.h"
#include "document/LGRAccountsDocument.h"
#include "foundation/QKErrorController.h"
#include "foundation/QKSQLite3.h"
#include "interface/controls/LGRButtonImages.h"
#include "interface/views/VELMImageView.h"
#include "interface/views/VELMNSImageAdditions.h"
#include "interface/views/VELMSheetService.h"
#include "interface/views/VELMWindow.h"
#include "model/LGRAccount.h"
#include "model/LGRAccountDates.h"
#include "register/LGRAccountEntryOutlineViewController.h"
#include "register/LGRAccountsDocumentController.h"
#include "register/LGRRegisterControls.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

LGRDocumentLock::LGRDocumentLock(
    LGRAccountsDocumentController& controller, QObject* parent, ResetWindowRunner runResetWindow)
    : QObject(parent)
    , m_controller(controller)
    , m_runResetWindow(std::move(runResetWindow))
{
    // Noted before the default is filled in, since afterwards the runner is set in both cases; a
    // caller's own runner also keeps the reset button visible when the shared window is
    // unavailable.
    const bool ownResetWindow = static_cast<bool>(m_runResetWindow);
    if (!ownResetWindow) {
        m_runResetWindow = [](const QString& documentID, int32_t date) {
            return LGRPasswordResetController::sharedPasswordResetController()->runWithChallengeBaseStringChallengeDate(
                documentID, date);
        };
    }
    buildSheet();
    // The forgotten-password way out only where support can answer: without the deployment's key no response is
    // ever right.
    m_reset->setVisible(ownResetWindow || LGRPasswordResetController::isAvailable());
}

LGRDocumentLock::~LGRDocumentLock()
{
    // The sheet holds the gate while it is up; a window going away with it must not leave saving off for good.
    if (m_sheetOpen && document())
        document()->setCanSaveOrSync(true);
    // The sheet is a child of the window, which may have destroyed it already; the guarded pointer
    // is then null.
    if (m_sheet)
        m_sheet->deleteLater();
}

LGRAccountsDocument* LGRDocumentLock::document() const
{
    return m_controller.document();
}

bool LGRDocumentLock::isLocked() const
{
    return document() && !document()->authenticated();
}

void LGRDocumentLock::buildSheet()
{
    m_sheet = new QDialog(m_controller.window());
    m_sheet->setObjectName(QStringLiteral("authenticationSheet"));
    VELMWindow::attach(m_sheet)->setBackgroundMode(VELMWindow::StretchedTopHalf);
    auto* layout = new QHBoxLayout(m_sheet);
    m_icon = new VELMImageView;
    m_icon->setFixedSize(64, 64);
    layout->addWidget(m_icon, 0, Qt::AlignTop);
    auto* column = new QVBoxLayout;
    auto* statement = new QLabel(tr("This document is locked."));
    QFont bold = statement->font();
    bold.setBold(true);
    statement->setFont(bold);
    column->addWidget(statement);
    column->addWidget(new QLabel(tr("Enter the document's password to open it.")));
    m_password = new QLineEdit;
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setObjectName(QStringLiteral("authenticationSheet_Password_Field"));
    column->addWidget(m_password);
    m_alert = new QLabel;
    m_alert->setTextFormat(Qt::PlainText);
    QPalette warning = m_alert->palette();
    warning.setColor(QPalette::WindowText, Qt::red);
    m_alert->setPalette(warning);
    column->addWidget(m_alert);
    auto* buttons = new QHBoxLayout;
    m_reset = new QPushButton(tr("Forgot Password..."));
    m_reset->setAutoDefault(false);
    m_cancel = new QPushButton(tr("Cancel"));
    m_cancel->setAutoDefault(false);
    m_ok = new QPushButton(tr("OK"));
    m_ok->setDefault(true);
    buttons->addWidget(m_reset);
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_ok);
    column->addLayout(buttons);
    layout->addLayout(column);
    connect(m_ok, &QPushButton::clicked, this, &LGRDocumentLock::authenticationSheet_OK);
    connect(m_cancel, &QPushButton::clicked, this, &LGRDocumentLock::authenticationSheet_Cancel);
    connect(m_reset, &QPushButton::clicked, this, &LGRDocumentLock::resetPasswords_Button);
    connect(m_password, &QLineEdit::textChanged, m_alert, [this] { m_alert->clear(); });
    // Escape must not close the sheet behind the controller's back: it is Cancel.
    connect(m_sheet, &QDialog::rejected, this, [this] {
        if (m_sheetOpen)
            authenticationSheet_Cancel();
    });
}

void LGRDocumentLock::syncAccountsListWithLock()
{
    const bool locked = isLocked();
    // The figure is hidden rather than emptied: the list's redraw sets its text whenever it runs.
    m_controller.controls()->setAccountsTotalShown(!locked);
    m_controller.AccountsList_Redraw();
}

void LGRDocumentLock::lock()
{
    LGRAccountsDocument* doc = document();
    // A sheet already up means the password is being asked for; locking again would send the
    // signals twice.
    if (!doc || m_sheetOpen)
        return;
    Q_EMIT willLock();
    m_controller.Account_Deselect();
    doc->setAuthenticated(false);
    syncAccountsListWithLock();
    if (auto* list = m_controller.currentOutlineViewController())
        list->redraw();
    Q_EMIT didLock();
    authentication_Begin();
}

// Does not check isLocked itself: callers decide whether a password is needed.
void LGRDocumentLock::authentication_Begin()
{
    if (m_sheetOpen)
        return;
    if (document())
        document()->setCanSaveOrSync(false);
    authenticationSheet_Open();
}

void LGRDocumentLock::authenticationSheet_Open()
{
    QMainWindow* window = m_controller.window();
    if (window) {
        window->show();
        window->raise();
        window->activateWindow();
    }
    // Taken before the sheet moves the focus to its password field, so that closing can hand it
    // back.
    m_rememberedFocus = QApplication::focusWidget();
    m_icon->setImage(LGRAlertIconWithBadge(VELMNSImageAdditions::imageNamed(QStringLiteral("alert_icon")),
        VELMNSImageAdditions::imageNamed(QStringLiteral("lock"))));
    m_password->clear();
    m_alert->clear();
    m_ok->setEnabled(true);
    // Set before beginSheet, so that a dismissal from the first moment on is handled as Cancel by
    // the rejected handler.
    m_sheetOpen = true;
    syncAccountsListWithLock();
    VELMSheetService::beginSheet(m_sheet, window);
    m_password->setFocus(Qt::OtherFocusReason);
}

void LGRDocumentLock::authenticationSheet_Close()
{
    // Cleared first: should ending the sheet emit rejected, the handler sees a closed sheet and
    // does not cancel as well.
    m_sheetOpen = false;
    // Taking the focus ends any editing in the field before the sheet goes.
    m_sheet->setFocus(Qt::OtherFocusReason);
    VELMSheetService::endSheet(m_sheet);
    m_sheet->hide();
    if (m_rememberedFocus)
        m_rememberedFocus->setFocus(Qt::OtherFocusReason);
}

void LGRDocumentLock::authenticationSheet_OK()
{
    LGRAccountsDocument* doc = document();
    if (!doc || !m_sheetOpen)
        return;
    // A wrong password leaves the sheet up and the gate closed; the text is selected so that
    // typing replaces it.
    if (!doc->authenticate(m_password->text())) {
        m_password->selectAll();
        m_password->setFocus(Qt::OtherFocusReason);
        // Set after the selection: the field's change signal clears the line.
        m_alert->setText(tr("The entered password is incorrect."));
        VELMWindow::attach(m_sheet)->shake();
        return;
    }
    authenticationSheet_Close();
    doc->setCanSaveOrSync(true);
    syncAccountsListWithLock();
    QTimer::singleShot(0, this, &LGRDocumentLock::didUnlock);
}

void LGRDocumentLock::authenticationSheet_Cancel()
{
    if (!m_sheetOpen)
        return;
    // Clears m_sheetOpen, so a second cancel returns at the check above; the document's
    // authenticated flag is not touched.
    authenticationSheet_Close();
    if (document())
        document()->setCanSaveOrSync(true);
    Q_EMIT cancelled();
}

void LGRDocumentLock::resetPasswords_Button()
{
    if (m_sheetOpen) {
        authenticationSheet_Close();
        if (document())
            document()->setCanSaveOrSync(true);
    }
    resetPasswords();
}

void LGRDocumentLock::resetPasswords()
{
    LGRAccountsDocument* doc = document();
    if (!doc)
        return;
    // Closed for the whole reset, whichever way it was started; the last line opens it on success
    // and failure alike.
    doc->setCanSaveOrSync(false);
    const int32_t today = LGRAccountDates::todayDateNumber();
    // The same date goes to the runner and into m_challengeDate, because the response is checked
    // against the stored one.
    setPasswordResetChallengeDate(today);
    const QString response = m_runResetWindow(doc->documentID(), today).trimmed();
    bool reset = false;
    if (!response.isEmpty()) {
        // Errors left from earlier work would otherwise be shown as if this reset had caused them.
        QKErrors::removeAllErrors();
        reset = resetPasswords(response);
        QKErrorController* errors = QKErrorController::errorControllerForCurrentThread();
        if (!reset && errors->hasActualErrors())
            errors->displayErrorsForParentWindow(m_controller.window());
    }
    if (reset) {
        syncAccountsListWithLock();
        QTimer::singleShot(0, this, &LGRDocumentLock::didUnlock);
    } else {
        // Wrong, cancelled, or a reset that could not be stored: the document stays locked and the sheet comes back.
        QTimer::singleShot(10, this, [this] {
            // Checked again when the timer fires, as the document may have been unlocked or closed
            // in the meantime.
            if (isLocked())
                authentication_Begin();
        });
    }
    // Runs before either timer above can fire, since those wait for the event loop; a returning
    // sheet then closes the gate anew.
    doc->setCanSaveOrSync(true);
}

// Works on the document and its accounts together: the old state is copied, the passwords are
// cleared in memory, the rows are written from memory, and the copies go back if the write fails.
// m_challengeDate must have been set beforehand.
bool LGRDocumentLock::resetPasswords(const QString& response)
{
    LGRAccountsDocument* doc = document();
    if (!doc
        || !LGRPasswordResetController::responseIsValidForChallenge(
            doc->documentID(), m_challengeDate, response.trimmed()))
        return false;
    // Memory changes only with the rows: a reset that cannot be stored leaves every password where it was.
    const QByteArray documentPassword = doc->password();
    const bool documentAuthenticated = doc->authenticated();
    // The shared pointers keep each account alive until its password and flag are either stored or
    // put back.
    QList<std::tuple<std::shared_ptr<LGRAccount>, QByteArray, bool>> accounts;
    for (const auto& account : doc->accounts_All())
        accounts.append({ account, account->password(), account->authenticated() });
    doc->setPassword(std::nullopt);
    doc->setAuthenticated(true);
    for (const auto& account : doc->accounts_All()) {
        account->setPassword(QByteArray());
        account->setAuthenticated(true);
    }
    sqlite3* db = doc->database();
    // general_Save and writeToSQLite3 write what the objects hold now, hence the clearing above.
    // One failed account gives up the whole savepoint, so that cleared and kept passwords are not
    // mixed; without a database the reset counts as failed.
    const bool stored = db && QKWithSavepoint(db, "resetPasswords", [&] {
        if (!doc->general_Save(db))
            return false;
        for (const auto& account : doc->accounts_All()) {
            if (!account->writeToSQLite3(db))
                return false;
        }
        return true;
    });
    if (!stored) {
        doc->setPassword(documentPassword);
        doc->setAuthenticated(documentAuthenticated);
        // The authenticated flags go back too, or accounts locked before the attempt would stand
        // open with their passwords restored.
        for (const auto& [account, password, authenticated] : accounts) {
            account->setPassword(password);
            account->setAuthenticated(authenticated);
        }
    }
    return stored;
}
