#include "interface/controls/LGRFilePanels.h"

#include "foundation/QKTrash.h"
#include "interface/views/QKAlert.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>

namespace LGRFilePanels {

namespace {

QString nameFilter(const QStringList& extensions)
{
    QStringList patterns;
    for (const QString& extension : extensions)
        patterns << QStringLiteral("*.") + extension;
    return QCoreApplication::translate("LGRFilePanels", "Accounts Documents (%1)").arg(patterns.join(QLatin1Char(' ')));
}

void prepare(QFileDialog& dialog, const QString& title, const QString& prompt, const QString& folder)
{
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setWindowTitle(title);
    if (!prompt.isEmpty())
        dialog.setLabelText(QFileDialog::Accept, prompt);
    dialog.setDirectory(startFolder(folder));
}

bool confirmReplace(const QString& path, QWidget* parent)
{
    (void)parent;
    QKAlert alert(QString(),
        QCoreApplication::translate("LGRFilePanels", "\"%1\" already exists. Do you want to replace it?")
            .arg(QFileInfo(path).fileName()),
        QCoreApplication::translate("LGRFilePanels",
            "An item with the same name already exists in this location. "
            "Replacing it will overwrite its current contents."),
        QImage(),
        { QCoreApplication::translate("LGRFilePanels", "Cancel"),
            QCoreApplication::translate("LGRFilePanels", "Replace") });
    // Return and Escape keep what is there; replacing it takes the Replace button itself.
    alert.buttonAtIndex(0)->setKeyEquivalent(QStringLiteral("\r"));
    alert.buttonAtIndex(0)->addKeyEquivalent(QStringLiteral("\033"));
    return alert.runModal() == 1;
}

} // namespace

SavePanel saveAsPanel(const QString& suggestedPath)
{
    SavePanel panel;
    panel.title = QCoreApplication::translate("LGRFilePanels", "Save As...");
    panel.prompt = QCoreApplication::translate("LGRFilePanels", "Save");
    panel.folder = QFileInfo(suggestedPath).absolutePath();
    panel.name = QFileInfo(suggestedPath).fileName();
    return panel;
}

bool isPackagePath(const QString& path)
{
    return hasExtension(path, { QStringLiteral("lwaccounts") });
}

bool hasExtension(const QString& path, const QStringList& extensions)
{
    return extensions.contains(QFileInfo(path).suffix(), Qt::CaseInsensitive);
}

QString startFolder(const QString& folder)
{
    if (!folder.isEmpty() && !QKTrash::isPathInTrash(folder) && QFileInfo(folder).isDir())
        return folder;
    // A Documents folder that does not exist would leave the panel in whatever folder the application was started
    // from; the home folder always exists.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

namespace {

// Qt's dialog calls its accept button "Open" while the name typed is a folder's, as a package's is; a package is
// chosen, not opened, so the button keeps saying what it does.
// Answers the check, for the panel to run again each time it comes back (after a refused path the dialog shows
// itself with the typed package's name and calls its button "Open" once more).
std::function<void()> keepPromptOnPackages(QFileDialog& dialog, const QString& prompt)
{
    auto* buttons = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    QPushButton* accept = buttons ? buttons->button(QDialogButtonBox::Save) : nullptr;
    if (!accept || !name || prompt.isEmpty())
        return [] {};
    const auto keep = [&dialog, accept, name, prompt] {
        const QString typed = name->text().trimmed();
        if (typed.isEmpty() || !isPackagePath(typed))
            return;
        if (QFileInfo(dialog.directory().absoluteFilePath(typed)).isDir() && accept->text() != prompt)
            accept->setText(prompt);
    };
    // After the dialog's own answers to the same signals, which set the title first.
    QObject::connect(name, &QLineEdit::textChanged, accept, keep);
    QObject::connect(&dialog, &QFileDialog::currentChanged, accept, keep);
    QObject::connect(&dialog, &QFileDialog::directoryEntered, accept, keep);
    keep();
    return keep;
}

// Qt's dialog, which would show the inside of a package folder: choosing one (typed and confirmed, or entered by a
// double click) answers the package itself.
class PackageAwareFileDialog : public QFileDialog {
public:
    explicit PackageAwareFileDialog(QWidget* parent, const QStringList& packages = { QStringLiteral("lwaccounts") })
        : QFileDialog(parent)
        , packageExtensions(packages)
    {
        connect(this, &QFileDialog::directoryEntered, this, [this](const QString& entered) {
            if (isPackage(entered))
                choosePackage(entered);
        });
    }
    const QStringList packageExtensions;
    std::optional<QString> chosenPackage;

    bool isPackage(const QString& path) const { return hasExtension(path, packageExtensions); }
    void choosePackage(const QString& path)
    {
        chosenPackage = QDir::cleanPath(path);
        setDirectory(QFileInfo(path).absolutePath());
        QDialog::done(QDialog::Accepted);
    }

protected:
    void accept() override
    {
        const QStringList files = selectedFiles();
        if (files.size() == 1 && isPackage(files.first()) && QFileInfo(files.first()).isDir()) {
            choosePackage(files.first());
            return;
        }
        QFileDialog::accept();
    }
};

} // namespace

std::optional<QString> runSavePanel(const SavePanel& panel, QWidget* parent)
{
    PackageAwareFileDialog dialog(parent);
    prepare(dialog, panel.title, panel.prompt, panel.folder);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setNameFilter(nameFilter({ panel.extension }));
    dialog.setDefaultSuffix(panel.extension);
    dialog.selectFile(panel.name);
    const std::function<void()> keepPrompt = keepPromptOnPackages(dialog, panel.prompt);
    for (;;) {
        // Once the dialog has shown itself again and set its own title.
        QTimer::singleShot(0, &dialog, keepPrompt);
        if (dialog.exec() != QDialog::Accepted)
            break;
        QString path;
        if (dialog.chosenPackage) {
            path = *std::exchange(dialog.chosenPackage, std::nullopt);
        } else {
            const QStringList chosen = dialog.selectedFiles();
            if (chosen.isEmpty())
                return std::nullopt;
            path = chosen.first();
        }
        if (QFileInfo(path).suffix().compare(panel.extension, Qt::CaseInsensitive) != 0)
            path += QLatin1Char('.') + panel.extension;
        if (panel.accepts && !panel.accepts(path))
            continue;
        if (QFileInfo::exists(path) && !confirmReplace(path, &dialog))
            continue;
        return QDir::cleanPath(path);
    }
    return std::nullopt;
}

std::optional<QString> runOpenPanel(const OpenPanel& panel, QWidget* parent)
{
    PackageAwareFileDialog dialog(parent, panel.packageExtensions);
    prepare(dialog, panel.title, panel.prompt, panel.folder);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (!panel.extensions.isEmpty())
        dialog.setNameFilter(nameFilter(panel.extensions));
    if (panel.accessory)
        if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
            grid->addWidget(panel.accessory, grid->rowCount(), 0, 1, grid->columnCount());
    const bool accepted = dialog.exec() == QDialog::Accepted;
    if (panel.accessory)
        panel.accessory->setParent(nullptr);
    if (!accepted)
        return std::nullopt;
    if (dialog.chosenPackage)
        return dialog.chosenPackage;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty())
        return std::nullopt;
    // Whatever the person chose is answered, a file of another kind too: the caller says what it is not, where
    // saying nothing would leave the person wondering.
    return QDir::cleanPath(QFileInfo(chosen.first()).absoluteFilePath());
}

std::optional<QString> runFolderPanel(
    const QString& title, const QString& prompt, const QString& folder, QWidget* parent)
{
    QFileDialog dialog(parent);
    prepare(dialog, title, prompt, folder);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return QDir::cleanPath(dialog.selectedFiles().first());
}

} // namespace LGRFilePanels
