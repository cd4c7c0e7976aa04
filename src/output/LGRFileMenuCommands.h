#pragma once

#include "interface/controls/LGRFilePanels.h"
#include "model/LGRAccountEntry.h"
#include "output/LGRAccountEntryPrintView.h"

#include <QFont>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class LGRAccount;
class LGRAccountsDocument;
class LGRDocumentSaving;
class LGRExportAccessoryView;
class LGRFilter;
class LGRImportOptionsController;
class LGROFXImportController;
class LGRQIFImportController;
class LGRQuickenImportController;
class LGRTextImportController;
class LGRImportPreviewHook;
class LGRPrintPanel;
class QPageSetupDialog;
class QPrinter;
class QWidget;

// The entry list in front of the register window, as the File menu's commands need it.
struct LGRFileMenuEntryList {
    enum Kind { Register, Reconcile, AllAccounts };
    Kind kind = Register;
    LGRAccountEntryList entries; // as the list shows them, in its order
    QList<LGRPrintTableColumn> columns; // on-screen order
    QFont tableFont;
    // The smart folder selected in the current account (none for a plain folder), and the list's own filter (the
    // register's search or the reconcile filter); both none on the all-accounts list.
    std::shared_ptr<LGRFilter> smartFolder;
    std::shared_ptr<LGRFilter> listFilter;
    double filteredBalance = 0; // the total of the entries the list shows
};

// What the register window tells the commands and does for them. Every hook is optional.
struct LGRFileMenuHooks {
    std::function<std::shared_ptr<LGRAccount>()> currentAccount;
    // The entry list in front; none under the schedules or summary tabs.
    std::function<std::optional<LGRFileMenuEntryList>()> entryListInFront;
    // The account's summary tab is in front: Print hands over to its report.
    std::function<bool()> summaryInFront;
    std::function<void()> printSummary;
    // Tag 50: the peer sync command.
    std::function<void()> sync;
    // A sheet is up on the window: drops are refused.
    std::function<bool()> sheetIsUp;
    // The register window brought up to date after an import: the Entry menu's categories, the reconcile balances
    // or the summary tab in front, the accounts list. entriesChanged: the import added entries.
    std::function<void(bool entriesChanged)> refresh;
    // The import preview, shown through the window's preview interface; none imports nothing after the options.
    LGRImportPreviewHook* importPreview = nullptr;
    // The keyboard's modifiers as a drop lands (Alt asks for the panel); by default the application's.
    std::function<Qt::KeyboardModifiers()> keyboardModifiers;
};

// How the commands meet the user; tests answer these instead of people. Unset ones show the real panels.
struct LGRFileMenuPanels {
    std::function<std::optional<QString>(const LGRFilePanels::SavePanel& panel)> runBackupPanel;
    // A save panel carrying an option view (the export accessories).
    std::function<std::optional<QString>(const LGRFilePanels::SavePanel& panel, QWidget* accessory)> runExportPanel;
    std::function<bool(LGRPrintPanel& panel)> runPrintPanel;
    std::function<bool(QPrinter& printer)> runPrintDialog;
    std::function<bool(QPageSetupDialog& dialog)> runPageSetup;
    std::function<void(const QString& statement, const QString& message)> alert;
    std::function<void(const QString& path)> reveal;
    // The import's open panel (files only, one file), starting in the folder, with the format's options below the
    // files (QIF: the encoding; text: the encoding and the data format; none for the others); none when cancelled.
    std::function<std::optional<QString>(int tag, const QString& folder, QWidget* accessory)> runImportPanel;
    // The import's options window over its controller: 1 for OK (after the controller took the options), 0 Cancel.
    std::function<int32_t(int tag, LGRImportOptionsController& controller)> runOptionsWindow;
};

// The File menu's commands of one open document's register window, one entry point per menu tag: 3 backup, 20 page
// setup, 21 print, 50 sync, 60 show the package in the file manager; the Export submenu (1 QIF, 2 text) and the
// Import submenu and file drops. Commands that may change data hold the document's save/sync gate from start to end.
class LGRFileMenuCommands : public QObject {
    Q_OBJECT
public:
    enum Tag { Backup = 3, PageSetup = 20, Print = 21, Sync = 50, Reveal = 60 };
    enum ExportTag { ExportQIF = 1, ExportText = 2 };
    enum ImportTag { ImportQIF = 1, ImportText = 2, ImportOFX = 3, ImportQEM = 4, ImportQuicken = 5 };

    LGRFileMenuCommands(LGRDocumentSaving& saving, QWidget* window, LGRFileMenuHooks hooks = {});
    ~LGRFileMenuCommands() override;

    LGRFileMenuPanels& panels() { return m_panels; }
    LGRFileMenuHooks& hooks() { return m_hooks; }
    LGRAccountsDocument& document() const;

    // The File menu's action: the command of the tag; an unknown tag (and the check-printing 22, 23) does nothing.
    void fileMenu(int tag);
    // A copy of the saved package at a place the user picks. True when written or cancelled, false on failure
    // (the errors shown once).
    bool backup();
    // The place for the copy the newer-version alert's Save As keeps (LGRDocumentSaving::chooseSaveAsPath): the
    // backup's panel, refusing the open package and places inside it; none when cancelled.
    std::optional<QString> chooseSaveAsPath(const QString& suggestedPath);
    // The page layout panel over the document's print settings.
    void pageSetup();
    // Prints the summary in front, else the entry list in front through our panel and the print dialog. True when
    // pages were printed.
    bool print();
    void reveal();

    // The Export submenu's action.
    void exportMenu(int tag);
    // True when a file was written.
    bool exportText();
    bool exportQIF();

    // The Import submenu's action: the tag's import with the open panel.
    void importMenu(int tag);
    // Imports into the current account from the file (none: ask with the open panel). With a path, a QIF or text
    // import shows the panel only when optionHeld, starting at the file. True when the import ran.
    bool importFile(int tag, const std::optional<QString>& path, bool optionHeld = false);
    // A file dropped on the register's lists: one path, routed by its suffix; refused (false) while a sheet is up or
    // a modal window is open, and for more or fewer than one path.
    bool acceptFileDrop(const QStringList& paths);
    // The import a dropped file's name asks for; 0 for none.
    static int importTagForPath(const QString& path);
    // One import options controller per format for the life of the process: every window's import commands give it
    // their document and account for one run and take them back afterwards.
    static LGROFXImportController& sharedOFXImportController();
    static LGRQIFImportController& sharedQIFImportController();
    static LGRQuickenImportController& sharedQEMImportController();
    static LGRQuickenImportController& sharedQuickenImportController();
    static LGRTextImportController& sharedTextImportController();

private:
    void raiseGate(const char* agent);
    void lowerGate(const char* agent);
    void alert(const QString& statement, const QString& message);
    std::optional<QString> chooseBackupPath();
    // The save panel of a copy of the document (the backup's, Save As's), or the panel tests answer in its place.
    std::optional<QString> runCopyPanel(const LGRFilePanels::SavePanel& panel);
    std::optional<QString> chooseExportPath(
        const QString& title, const QString& extension, LGRExportAccessoryView& view);
    bool refuseLockedAccount();

    LGRDocumentSaving& m_saving;
    QPointer<QWidget> m_window;
    LGRFileMenuHooks m_hooks;
    LGRFileMenuPanels m_panels;
};
