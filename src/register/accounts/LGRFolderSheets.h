#pragma once

#include "reports/LGRFilterView.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>

class LGRAccount;
class LGRAccountFolder;
class LGRAccountsDocument;
class LGRAccountsDocumentController;
class LGRFilter;
class QDialog;
class QKAlert;
class QLineEdit;
class QPushButton;
class QWidget;

// The name a new folder or smart folder takes: the base, else "base 2", "base 3", ..., the first that no existing
// name equals without regard to case.
QString LGRNewSubAccountName(const QString& base, const QStringList& existingNames);
// A new smart folder of the account (none: of the document) showing the entries dated today: one narrowing group
// requiring all its conditions, with the condition date is equal to today.
std::shared_ptr<LGRFilter> LGRNewSmartFolder(LGRAccountsDocument& document, LGRAccount* account, const QString& name);

// What an OK stores, each in one savepoint. On failure the rows and the objects in memory are as before and the
// errors are in the thread's collector.
// The folder takes the name (and now as its modification time); a new one takes a fresh identity and joins the
// account. Its row and the account's folder order are written.
bool LGRStoreFolder(LGRAccountsDocument& document, LGRAccount& account,
    const std::shared_ptr<LGRAccountFolder>& folder, bool isNew, const QString& name);
// The edited smart folder (a copy, or a new one) replaces the one of its identity in the account's list (none: the
// document's) or joins it at the end; every smart folder of that list and its order are written.
bool LGRStoreSmartFolder(LGRAccountsDocument& document, LGRAccount* account,
    const std::shared_ptr<LGRFilter>& edited, bool isNew);
// Removes the folder with its entries: each entry's row and split lines with a tombstone dated now (so a merge with
// an older copy keeps them removed), transfer partners outside the folder unlinked, then the folder row with its
// tombstone.
bool LGRRemoveFolder(LGRAccountsDocument& document, LGRAccount& account,
    const std::shared_ptr<LGRAccountFolder>& folder);
// Removes the smart folder's rows with its tombstone and takes it out of the account's list (none: the document's).
bool LGRRemoveSmartFolder(LGRAccountsDocument& document, LGRAccount* account,
    const std::shared_ptr<LGRFilter>& smartFolder);

// The removal questions' icon: the removal plate, what goes (an account's large icon, a folder, a smart folder) and
// the removal mark, stacked in the plate's size. Without its layers it is null, and the alert shows its own icon.
QImage LGRRemovalAlertIcon(const QImage& subject);
// The account removal question's icon: the account's large icon, or its own icon when it has no readable large one.
QImage LGRAccountRemovalIcon(const LGRAccount& account);
QImage LGRSubAccountRemovalIcon(bool folder);

// Shows the account with a folder or smart folder (none: the whole account) in the register.
void LGRSelectAccountSubAccount(LGRAccountsDocumentController& controller, const std::shared_ptr<LGRAccount>& account,
    const std::shared_ptr<LGRAccountFolder>& folder, const std::shared_ptr<LGRFilter>& smartFolder);

// The register window's folder and smart folder commands: the two sheets that add and edit them and the removal of
// the current one. Each command holds the document's save/sync gate until its sheet ends.
class LGRFolderSheets : public QObject, public LGRFilterViewDelegate {
    Q_OBJECT
public:
    explicit LGRFolderSheets(LGRAccountsDocumentController* controller);
    ~LGRFolderSheets() override;

    // Menu entry points.
    void folder_Add();
    void folder_Edit();
    void smartFolder_Add();
    void smartFolder_Edit();
    void subAccount_Remove();

    // The current sub-account: of the current account, or the document's smart folder in the all-accounts register.
    std::shared_ptr<LGRAccountFolder> currentFolder() const;
    std::shared_ptr<LGRFilter> currentSmartFolder() const;

    QDialog* folderEditSheet() const { return m_folderSheet; }
    QLineEdit* folderEditSheet_Name_Field() const { return m_nameField; }
    std::shared_ptr<LGRAccountFolder> editFolder() const { return m_editFolder; }
    bool folderEditSheet_OK();
    void folderEditSheet_Cancel();

    QDialog* smartFolderEditSheet() const { return m_smartSheet; }
    QWidget* smartFolderEditSheet_Filter_View() const { return m_filterContainer; }
    LGRFilterView* filterView() const { return m_filterView; }
    std::shared_ptr<LGRFilter> editSmartFolder() const { return m_editSmartFolder; }
    bool smartFolderEditSheet_OK();
    void smartFolderEditSheet_Cancel();

    // The removal's question; answers the button (0 OK). Tests answer it without a window.
    std::function<int(QKAlert& alert)> runAlert;
    void filterViewWillResize(LGRFilterView* view, const QSize& size) override;

Q_SIGNALS:
    // A document smart folder was stored (shown in the all-accounts register) or removed (none: the whole register
    // shows); the window assembly connects it to the register.
    void documentSmartFolderChosen(const std::shared_ptr<LGRFilter>& smartFolder);

private:
    void buildFolderSheet();
    void buildSmartFolderSheet();
    void openSheet(QDialog* sheet);
    void closeSheet(QDialog* sheet);
    void showErrors();
    void populateSmartFolderSheet();

    LGRAccountsDocumentController* m_controller;
    QPointer<QDialog> m_folderSheet;
    QLineEdit* m_nameField = nullptr;
    QPointer<QDialog> m_smartSheet;
    QWidget* m_filterContainer = nullptr;
    LGRFilterView* m_filterView = nullptr;
    std::shared_ptr<LGRAccountFolder> m_editFolder;
    bool m_editFolderIsNew = false;
    std::shared_ptr<LGRFilter> m_editSmartFolder;
    bool m_editSmartFolderIsNew = false;
};
