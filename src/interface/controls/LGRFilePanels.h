#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QObject;
class QWidget;

// The file panels of the shell and of the File menu's commands, on Qt's own (not the desktop's) file dialog so they
// behave alike everywhere and can be driven in tests. Accounts packages are folders ("*.lwaccounts") that the panels
// treat as files: entering one chooses it instead of showing its inside. An open panel may name other packages so
// (the documents an import reads whole).
namespace LGRFilePanels {

// A save panel acts on the name its field shows: a file or a package of the kind it saves, clicked in its list, puts
// its name in the field first; its button never enters a package (another kind's is a name like any other).
struct SavePanel {
    QString title;
    QString prompt;
    QString nameLabel; // the field's label; none keeps the dialog's own
    QString folder; // where it starts; a folder in the Trash starts in the Documents folder instead
    QString name; // the suggested file name
    QString extension = QStringLiteral("lwaccounts"); // added when missing
    QWidget* accessory = nullptr; // shown under the file list while the panel runs; stays the caller's
    // Handed, once the panel is made, the panel itself and how to change the kind of file it saves while it runs (an
    // accessory's choice of format): connect the accessory's signal to it with the panel as context.
    std::function<void(QObject* panel, std::function<void(const QString& extension)> setExtension)> extensionChanges;
    // Asked with the chosen path before any question about replacing what is there: false keeps the panel up (the
    // check has said why). None accepts every path.
    std::function<bool(const QString& path)> accepts;
};

struct OpenPanel {
    QString title;
    QString prompt;
    QString folder;
    // Packages (folders) or plain files with these, a plain file not with a package's extension; none: any file.
    QStringList extensions { QStringLiteral("lwaccounts") };
    // Folders with these extensions are chosen whole, never shown inside.
    QStringList packageExtensions { QStringLiteral("lwaccounts") };
    QWidget* accessory = nullptr; // shown under the file list while the panel runs; stays the caller's
};

// The panel that asks where a copy of the document goes when its own package can't take it ("Save As..."), starting
// beside the suggested path with its name.
SavePanel saveAsPanel(const QString& suggestedPath);

// The chosen path, or none when cancelled. Replacing an existing item is confirmed first.
std::optional<QString> runSavePanel(const SavePanel& panel, QWidget* parent = nullptr);
std::optional<QString> runOpenPanel(const OpenPanel& panel, QWidget* parent = nullptr);
// A folder (for a restore or a move), or none.
std::optional<QString> runFolderPanel(const QString& title, const QString& prompt, const QString& folder,
    QWidget* parent = nullptr);

// Whether the path is an accounts package by its name.
bool isPackagePath(const QString& path);
// Whether the path's extension is one of these, ignoring case.
bool hasExtension(const QString& path, const QStringList& extensions);
// The folder a panel starts in: the given one unless it lies in a Trash, else the user's Documents folder, else
// (when there is none) the home folder.
QString startFolder(const QString& folder);

} // namespace LGRFilePanels
