#pragma once

#include <QMainWindow>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class LGRAccountsDocument;
class LGRDocumentWindow;
class QLabel;

// What the register window adds to the document's window once it exists. The shell only ever talks to the
// document's window through this; the window without it is the least one a document needs (a title, closing, the
// bookkeeping after loading). Every hook has a body that does what the least window does.
class LGRDocumentWindowContent {
public:
    virtual ~LGRDocumentWindowContent() = default;
    // The register builds itself into the document's window (its middle, drawer, keys and menus); false leaves the
    // window to makeCentralWidget.
    virtual bool installInWindow(LGRDocumentWindow& window) { (void)window; return false; }
    // The register's view of the document, put in the window's middle once.
    virtual QWidget* makeCentralWidget(LGRAccountsDocument& document) { (void)document; return nullptr; }
    // Once the window is shown: true when the register runs its own post-load step (which notes the recent document
    // and marks the opening finished); false lets the window do the least one at once.
    virtual bool postLoad(const std::function<void(const QString& packagePath)>& noteNewRecentDocument)
    {
        (void)noteNewRecentDocument;
        return false;
    }
    // The window is closing for good (the document was allowed to close).
    virtual void windowWillClose() { }
    // The window's title; empty leaves the document's display name.
    virtual QString mainWindowTitle() { return QString(); }
    // Stores the register's view state (per-account view preferences) of the document.
    virtual void savePreferences() { }
    // Writes the view-preference records when the view state changed; false when that write failed.
    virtual bool accountPreferencesSaveIfNecessary() { return true; }
    // After a merge brought changes into the working copy: reloads the document together with what the window shows
    // of it; false when the content has nothing of its own to reload, and the document reloads alone.
    virtual bool reopenDocumentAfterMerge() { return false; }
    // File > Backup...: whether the content offers it now, and the backup itself (a copy of the saved package at a
    // place the user picks). The least window has none, and the item is then disabled.
    virtual bool canBackupDocument() const { return false; }
    virtual void backupDocument() { }
    // Where a copy of the document goes when it cannot be saved in its own package (the newer-version alert's Save
    // As): the place chosen in a save panel, none when cancelled. The least window asks with the plain save panel.
    virtual std::optional<QString> chooseSaveAsPath(const QString& suggestedPath);
    virtual void showSavingDocument() { }
    virtual void hideSavingDocument() { }
    virtual void accountsListRedraw() { }
    virtual void toggleHiddenAccounts() { }
    // Whether the register answers a menu command (by its object name) and whether it is enabled now; none when the
    // register does not answer it.
    virtual std::optional<bool> validateCommand(const QString& command) { (void)command; return std::nullopt; }
    virtual void performCommand(const QString& command) { (void)command; }
};

// The document's window. Its title is the document's display name; closing it asks the document controller, which
// saves and closes the document (a refusal keeps it open).
class LGRDocumentWindow : public QMainWindow {
    Q_OBJECT
public:
    LGRDocumentWindow(LGRAccountsDocument& document, std::unique_ptr<LGRDocumentWindowContent> content = nullptr,
        QWidget* parent = nullptr);
    ~LGRDocumentWindow() override;

    LGRAccountsDocument& document() const { return m_document; }
    LGRDocumentWindowContent& content() const { return *m_content; }

    void updateMainWindowTitle();
    // After the document has loaded and the window is shown: records the document among the recent documents and
    // marks its opening finished.
    void postLoad(const std::function<void(const QString& packagePath)>& noteNewRecentDocument);
    // A sheet (a window-modal dialog or a kit sheet) is attached now.
    bool hasAttachedSheet() const;

    // Asked when the user closes the window: true lets it close (the document was closed).
    std::function<bool()> shouldClose;
    // Closing without asking, once the document has already been closed by its controller.
    void closeWithoutAsking();

Q_SIGNALS:
    // The window has closed (the document is gone).
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    LGRAccountsDocument& m_document;
    std::unique_ptr<LGRDocumentWindowContent> m_content;
    QLabel* m_summary = nullptr;
    bool m_closingWithoutAsking = false;
};
