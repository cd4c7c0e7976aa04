#pragma once

#include "import/previewwindows/LGRImportPreviewListView.h"
#include "import/previewwindows/LGRImportPreviewMenuValidation.h"
#include "import/previewwindows/LGRImportPreviewSheets.h"
#include "interface/views/VELMListViewSupport.h"

#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>

class LGRAccount;
class LGRAccountPreferences;
class LGRImportEntry;
class LGRImportPreviewController;
class LGRImportPreviewInterface;
class LGRImportPreviewListModel;
class QAbstractButton;
class QAction;
class QLabel;
class QMenu;
class QPushButton;

// The import preview's window, built in code: the list of previewed entries (the register's entry outline under the
// table identifier "import", its view state shared by every preview), the total of what would be imported, the
// Import, Import All, Remove and Change buttons, the list's menu with its Types, Categories and Mark submenus, OK,
// Cancel and Go Back, and the two entry sheets. It runs modally and ends with 1 after a commit, 0 after Cancel and 2
// after Go Back. Everything it changes before the commit lives in the preview's memory.
class LGRImportPreviewWindow : public QDialog, public VELMTableViewDelegate, public LGRImportPreviewSheetsHost {
    Q_OBJECT
public:
    LGRImportPreviewWindow(
        LGRImportPreviewController& preview, LGRImportPreviewInterface* interface, QWidget* parent = nullptr);
    ~LGRImportPreviewWindow() override;

    LGRImportPreviewController& preview() const { return m_preview; }
    // Shows the built preview: the entries in the list's stored order, the first one selected, the total, the buttons
    // and the menus.
    void showPreview();
    // Readies the window to run: the list's rows measured again in the register's current font, and the window as wide
    // as its names whole need, within its screen.
    void preRun();
    // Runs the window modally (after preRun): 1 after a commit, 0 after Cancel, 2 after Go Back.
    int runModal();

    LGRImportPreviewListView* list() const { return m_list; }
    LGRImportPreviewListModel* listModel() const { return m_listModel; }
    LGRImportPreviewSheets* sheets() const { return m_sheets; }
    QLabel* totalField() const { return m_total; }
    QPushButton* importButton() const { return m_importButton; }
    QPushButton* importAllButton() const { return m_importAllButton; }
    QPushButton* removeButton() const { return m_removeButton; }
    QPushButton* changeButton() const { return m_changeButton; }
    QPushButton* okButton() const { return m_okButton; }
    QPushButton* cancelButton() const { return m_cancelButton; }
    QPushButton* goBackButton() const { return m_goBackButton; }
    QMenu* listMenu() const { return m_listMenu; }
    QMenu* typesMenu() const { return m_typesMenu; }
    QMenu* categoriesMenu() const { return m_categoriesMenu; }
    QMenu* markMenu() const { return m_markMenu; }
    // The list menu's item of a tag (the Mark submenu's too).
    QAction* menuItemWithTag(int tag) const;

    // ---- Commands ----
    void importOKButton();
    bool commit();
    void importCancel();
    void importGoBack();
    void entryRemoveConfirm();
    // Opens the clicked or selected entry (a split line row opens its entry on that line).
    bool importEntryChange(int clickedRow = -1, const QString& clickedColumn = QString());
    void importEntryImport();
    void importEntryImportAll();
    void importEntryResolve();
    void importEntryMarkAsTaxDeductible();
    void doubleClick(const QModelIndex& index);

    // ---- Total, buttons, menus, focus ----
    // How the Import, Import All, Remove and Change buttons get their artwork: the account's command button image
    // with the named badge ("checkboxbadge", "3checkboxbadge", "removebadge", "editbadge") and its pressed form.
    // The register window, which paints that artwork, installs it; without it the buttons show their titles only.
    using ButtonArtwork = std::function<void(QAbstractButton* button, const LGRAccount* account, const QString& badge)>;
    static void setButtonArtwork(ButtonArtwork artwork);
    void updateAccountButtonImages();
    // The removal question's icon: the account's icon with the removal badge.
    QImage removalAlertIcon() const;
    void updateTotal();
    // The total and the sheets' split totals over their scoops: plain black text over the plain scoop, or, with
    // coloured balances and totals on, bold embossed text over the scoop tinted by each figure's sign.
    void resetColoredBalanceAndTotalFieldsAndBackgrounds();
    void setEntryDependentButtons();
    void typesMenuPopulate();
    void categoriesMenuPopulate();
    void categoriesMenuSync();
    // The one check of the list menus' items, run as a menu opens.
    void validateMenu(QMenu* menu);
    LGRImportPreviewMenuState menuState() const;
    void rememberFirstResponder();
    void restoreFirstResponder();

    // ---- Speech: steps on timers that run inside the modal loop ----
    void speakEntry();
    void startSpeakingEntries();
    void speakEntries();
    void speakNextEntry();
    void stopSpeaking();
    bool isSpeakingEntries() const { return m_speechStep.isActive() || m_speechNext.isActive(); }

    // ---- The list's hooks ----
    std::optional<bool> tableViewReturnKey(QAbstractItemView* view) override;
    std::optional<bool> tableViewDeleteBackward(QAbstractItemView* view) override;
    void tableViewUserDidChangeSelection(QAbstractItemView* view) override;

    // ---- The sheets' host ----
    QWidget* previewWindow() override { return this; }
    void previewSheetWillOpen() override;
    void previewSheetDidClose() override;
    void previewSheetDidStoreEntry(const std::shared_ptr<LGRImportEntry>& entry) override;

protected:
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void fitToScreen();
    void build();
    void toggle(const QString& column, const std::shared_ptr<LGRImportEntry>& entry);
    void reloadList(bool keepSelection);
    void selectEntries(const QList<std::shared_ptr<LGRImportEntry>>& entries);
    void speakAfter(double seconds, const QString& text);

    LGRImportPreviewController& m_preview;
    LGRImportPreviewInterface* m_interface;
    std::shared_ptr<LGRAccountPreferences> m_viewPreferences;
    LGRImportPreviewListView* m_list = nullptr;
    LGRImportPreviewListModel* m_listModel = nullptr;
    LGRImportPreviewSheets* m_sheets = nullptr;
    QLabel* m_total = nullptr;
    QPushButton* m_importButton = nullptr;
    QPushButton* m_importAllButton = nullptr;
    QPushButton* m_removeButton = nullptr;
    QPushButton* m_changeButton = nullptr;
    QPushButton* m_okButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
    QPushButton* m_goBackButton = nullptr;
    QMenu* m_listMenu = nullptr;
    QMenu* m_typesMenu = nullptr;
    QAction* m_typesItem = nullptr;
    QMenu* m_categoriesMenu = nullptr;
    QMenu* m_markMenu = nullptr;
    QPointer<QWidget> m_firstResponder;
    bool m_sheetUp = false;
    QTimer m_speechStep;
    QTimer m_speechNext;
    QString m_speechText;
    bool m_coloredBalances = false;
};
