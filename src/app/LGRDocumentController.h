#pragma once

#include "registerwindow/LGRDocumentWindow.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class LGRAccountsDocument;
class LGRDocumentSaving;
class LGRDocumentUserInterface;
struct LGRDocumentSavePanel;

// Keeps at most one accounts document open. Every road that opens or makes a document passes here: New, New from
// another program's file, Open and its panel, Open Recent, paths handed in (command line, desktop, a second start),
// the first start's conversion of a legacy file. Before anything else opens, the open document is asked whether it
// may close (it saves) and is closed; when a road ends without a document, the launch window comes back.
//
// Main thread only. Waiting is done with keyed delayed calls on this object, never by spinning.
class LGRDocumentController : public QObject {
    Q_OBJECT
public:
    // What the controller needs of the application around it.
    struct Shell {
        std::function<void()> launchWindowOpen;
        std::function<void()> launchWindowClose;
        std::function<void()> terminate;
        // After every load (the window's post-load step) and after a move.
        std::function<void(const QString& packagePath)> noteNewRecentDocument;
        // Whether a modal window is up anywhere in the application (none installed: Qt's active modal widget).
        std::function<bool()> hasModalWindow;
        // Whether the preference quitWhenDocumentIsClosed is on.
        std::function<bool()> quitWhenDocumentIsClosed;
    };

    // Makes a new document from another program's file: chooses and reads the file, sets the default save-panel
    // name, calls makeUntitledDocument and imports into the document it made. Installed by the import commands.
    using Importer = std::function<void(LGRDocumentController& controller)>;
    enum class ImportKind { QIF, QEM, Quicken };

    LGRDocumentController(LGRDocumentUserInterface& userInterface, Shell shell, QObject* parent = nullptr);
    ~LGRDocumentController() override;

    LGRAccountsDocument* document() const { return m_document.get(); }
    LGRDocumentSaving* saving() const { return m_saving.get(); }
    LGRDocumentWindow* window() const { return m_window; }
    LGRDocumentUserInterface& userInterface() const { return m_userInterface; }

    // Makes the register's part of each new document window (none: the least window).
    std::function<std::unique_ptr<LGRDocumentWindowContent>()> makeWindowContent;
    void setImporter(ImportKind kind, Importer importer);
    // Whether the user may change the item (none: the system's access check). Tests that run with every right
    // answer it themselves.
    std::function<bool(const QString& path)> pathIsWritable;

    // ---- Commands ----
    void newDocument();
    void newDocumentFromImport(ImportKind kind);
    void openDocument();
    // Makes a new document: its name and folder from the save panel, the new document's defaults, saved and opened.
    // None when the panel was cancelled or the document could not be made (errors shown).
    LGRAccountsDocument* makeUntitledDocument();

    // The name the save panel of a new document offers (without extension): "Accounts" unless an import set it.
    static QString defaultSavePanelFileName();
    static void setDefaultSavePanelFileName(const QString& name);

    // Asks the open document whether it may close (it saves) and closes it. true when no document is open after.
    bool closeDocument();
    // The program is ending and the open document has agreed, saving itself: the window's close that follows ends it
    // without a second save, unless the working copy was written since.
    void noteDocumentSavedForTermination() { m_savedForTermination = m_document != nullptr; }
    // The opening of a path: the checks of its place, then the document's own opening. None when nothing opened
    // (the launch window is back, or a delayed opening was queued while the Open command runs).
    LGRAccountsDocument* openDocumentAtPath(const QString& path);
    // Opens the path once the application is idle (no modal window, no sheet, the open document fully opened and
    // its save/sync gate open); the same package only comes to the front.
    void deferredOpenFile(const QString& path);
    // The first start with a legacy accounts file: converted into "Accounts.lwaccounts" in the application's folder,
    // then the user may move it.
    void firstAccountsDocumentSetup(const QString& legacyPath);

    // ---- File commands of the open document ----
    // Move To...: saves first; a failed save shows its errors and offers no panel. A package in the Trash is saved
    // only once moved out. Answers whether the panel ran.
    bool moveDocument();
    // Moves the open package to destination: an item there is moved aside and deleted only once the move succeeded
    // (put back when it failed). The package's own place leaves it as it is. Errors are shown.
    bool moveDocumentToPath(const QString& destination);
    // Whether the path is the open document's package, by its name or any other way to it (a link).
    bool isDocumentPackage(const QString& path) const;
    // Rename...: the package takes the new name in its own folder (saved first). A name that is empty or holds a path
    // separator is refused with an error shown.
    bool renameDocumentTo(const QString& name);
    // The package went into the Trash: the alert comes back until the package is out of it.
    void presentItemIsInTrash();
    // The package was deleted while open: the entries stay, and the next save makes the package again.
    void presentItemWasDeleted();

    // ---- State the application reads ----
    bool openingViaOpenDocument() const { return m_openingViaOpenDocument; }
    void setOpeningViaOpenDocument(bool value) { m_openingViaOpenDocument = value; }
    bool peerToPeerSyncing() const { return m_peerToPeerSyncing; }
    void setPeerToPeerSyncing(bool value) { m_peerToPeerSyncing = value; }
    LGRAccountsDocument* openingDocument() const { return m_openingDocument; }
    QString firstDocumentFilePath() const { return m_firstDocumentFilePath; }
    bool openRecentMenuEnabled() const { return m_openRecentMenuEnabled; }
    void setOpenRecentMenuEnabled(bool value) { m_openRecentMenuEnabled = value; }
    // The document has finished opening, its gate is open and no sheet or modal window is up.
    bool isIdle() const;
    bool hasModalWindow() const;

    void cancelPendingTermination();
    void cancelPendingLaunchWindowOpen();
    void scheduleLaunchWindowOpen(int delayMilliseconds);

Q_SIGNALS:
    // A document was opened (or made) and shown; and the open document went away.
    void documentOpened(LGRAccountsDocument* document);
    void documentClosed();

private:
    // What New and the import commands do first: close the document, stop a pending quit, hide the launch window.
    bool beginMakingDocument();
    // The save before a move or rename; a failure shows its errors (unless the volume went away, which has its own).
    bool saveBeforeMoving();
    // Asks where the open package goes and moves it there; saves it there once moved when asked to.
    void runMovePanel(const QString& title, bool saveWhenMoved = false);
    bool passesOpeningChecks(const QString& path);
    // Whether the item can be opened as a document (a package, or a legacy accounts file); else the alert that says
    // what it is not.
    static bool isDocumentPath(const QString& path);
    void presentIsNotADocument(const QString& path);
    // A package on a volume that does not keep this system's own file metadata (a FAT or NTFS disk, a network share)
    // is opened only once the user chose to open it there, or to move it first (then the new place is answered).
    // None when the opening ends (a failed move, its errors shown).
    std::optional<QString> confirmVolumeOfDocument(const QString& path);
    // A save panel whose chosen place is checked the same way: "Go Back" runs the panel again.
    std::optional<QString> runLocationPanel(const LGRDocumentSavePanel& panel);
    void presentItemIsInTimeMachine(const QString& path);
    // Another copy of the program has the package open: the person is told, and may open it here too. false when
    // they chose not to.
    bool confirmOpeningDocumentOpenElsewhere(const QString& path);
    bool installDocument(std::unique_ptr<LGRAccountsDocument> document);
    // Takes the document away (its window, saving side, connection); fromWindow when the window is closing itself.
    void teardown(bool fromWindow);
    void windowDidClose();
    bool createNewPackageAtPath(const QString& path);

    LGRDocumentUserInterface& m_userInterface;
    Shell m_shell;
    std::unique_ptr<LGRAccountsDocument> m_document;
    std::unique_ptr<LGRDocumentSaving> m_saving;
    QPointer<LGRDocumentWindow> m_window;
    Importer m_importers[3];
    LGRAccountsDocument* m_openingDocument = nullptr;
    QString m_firstDocumentFilePath;
    bool m_openingViaOpenDocument = false;
    bool m_openedViaOpenDocument = false;
    bool m_peerToPeerSyncing = false;
    bool m_openRecentMenuEnabled = true;
    bool m_savedForTermination = false;
    bool m_presentingItemIsInTrash = false;
    // The place last chosen and confirmed in a location panel, opened next without a second warning.
    QString m_confirmedLocation;
};
