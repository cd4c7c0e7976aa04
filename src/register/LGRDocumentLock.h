#pragma once

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QString>
#include <cstdint>
#include <functional>

class LGRAccountsDocument;
class LGRAccountsDocumentController;
class QLabel;
class VELMImageView;
class QLineEdit;
class QPushButton;

// The password sheet of a document that carries a password: while the document is locked the register window shows
// nothing of its accounts (no rows, no totals, no badges) and the sheet asks for the password. The user can lock an
// open document at any time, and one who forgot the password can clear every password of the document by answering
// support's challenge.
//
// The save/sync gate is held from the opening of the sheet until it is answered, and again while the reset runs.
class LGRDocumentLock : public QObject {
    Q_OBJECT
public:
    // Runs the reset window with the document's identity and the challenge's date: the response the user typed, or an
    // empty text after Cancel.
    using ResetWindowRunner = std::function<QString(const QString& documentID, int32_t challengeDate)>;

    // Without a reset window runner the shell's shared reset window asks.
    LGRDocumentLock(
        LGRAccountsDocumentController& controller, QObject* parent = nullptr, ResetWindowRunner runResetWindow = {});
    ~LGRDocumentLock() override;

    // The lock menu item: stores the view sizes, deselects the account, locks the document, redraws the lists
    // (which then show nothing) and asks for the password.
    void lock();
    // Raises the gate and opens the sheet on the register window. The wiring calls it 0.01 s after the window is
    // first shown when the document is not authenticated.
    void authentication_Begin();
    void authenticationSheet_OK();
    void authenticationSheet_Cancel();
    // The forgotten-password button: ends the sheet (lowering its gate) and runs the reset.
    void resetPasswords_Button();
    void resetPasswords();
    // Clears every password of the document when the response is right for the challenge of
    // passwordResetChallengeDate, or of a day of the run around it that the reset window accepts: true when it was,
    // false (nothing changed) otherwise.
    bool resetPasswords(const QString& response);
    void setPasswordResetChallengeDate(int32_t date) { m_challengeDate = date; }
    int32_t passwordResetChallengeDate() const { return m_challengeDate; }

    // Shows or hides what the accounts drawer tells of the accounts: its rows follow the document's authenticated
    // flag; the total line and its label are hidden while the document is locked. Called by lock and unlock; the
    // window calls it once after building the drawer.
    void syncAccountsListWithLock();
    bool isLocked() const;

    QDialog* authenticationSheet() const { return m_sheet; }
    VELMImageView* authenticationSheet_Icon_View() const { return m_icon; }
    QLineEdit* authenticationSheet_Password_Field() const { return m_password; }
    QLabel* authenticationSheet_Alert_Field() const { return m_alert; }
    QPushButton* authenticationSheet_OK_Button() const { return m_ok; }
    QPushButton* authenticationSheet_Cancel_Button() const { return m_cancel; }
    QPushButton* authenticationSheet_Reset_Button() const { return m_reset; }
    bool sheetIsOpen() const { return m_sheetOpen; }

Q_SIGNALS:
    // The document is about to be locked: the window stores its view sizes.
    void willLock();
    // The document is locked and its lists show nothing: the window empties what else it shows of the accounts.
    void didLock();
    // The document was unlocked (by its password or a reset); sent on the next turn of the event loop, after the
    // click that unlocked it, so that the window's post-load runs outside the sheet's button.
    void didUnlock();
    // Cancel: the window and the document close, a quit waiting on the application is called off and the launch
    // window shows. Cancelling never quits the application.
    void cancelled();

private:
    void buildSheet();
    void authenticationSheet_Open();
    void authenticationSheet_Close();
    LGRAccountsDocument* document() const;

    LGRAccountsDocumentController& m_controller;
    ResetWindowRunner m_runResetWindow;
    QPointer<QDialog> m_sheet;
    VELMImageView* m_icon = nullptr;
    QLineEdit* m_password = nullptr;
    QLabel* m_alert = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_reset = nullptr;
    bool m_sheetOpen = false;
    int32_t m_challengeDate = 0;
    QPointer<QWidget> m_rememberedFocus;
};
