#include "interface/controls/LGRFilePanels.h"

#include "foundation/QKTrash.h"
#include "interface/views/QKAlert.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QImage>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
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

// The package (a folder the panels choose whole) that a path lies inside, by the folders its name goes through or
// by where they lead (a link into one); empty when it lies in none. The path itself may be a package.
QString enclosingPackage(const QString& path)
{
    const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QString folder = QFileInfo(clean).absolutePath();
    const QString resolved = QFileInfo(folder).canonicalFilePath();
    for (const QString& way : { folder, resolved }) {
        for (QString above = way; !above.isEmpty() && above != QStringLiteral("/");
             above = QFileInfo(above).absolutePath()) {
            if (isPackagePath(above))
                return above;
        }
    }
    return QString();
}

// Nothing is saved inside a package: what the name went through is said, and the panel stays.
void refuseInsidePackage(const QString& path, const QString& package)
{
    QKAlert alert(QString(),
        QCoreApplication::translate("LGRFilePanels", "\"%1\" can't be saved inside the document \"%2\".")
            .arg(QFileInfo(path).fileName(), QFileInfo(package).completeBaseName()),
        QCoreApplication::translate("LGRFilePanels",
            "A document keeps only its own files. Choose a folder outside \"%1\", or a name without a folder in it.")
            .arg(QFileInfo(package).fileName()),
        QImage(), { QCoreApplication::translate("LGRFilePanels", "OK") });
    alert.runModal();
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

// Qt's dialog renames its accept button "Open" whenever the name typed or the row chosen in its list is a folder's
// (a plain folder, or a package, which this panel chooses whole), and again each time it comes back after a refused
// path. A save panel's button is its answer: it keeps its own word on every road. It is put back after each of the
// dialog's own answers (to the name, the list's selection, a folder entered or loaded), and before every repaint, so
// no road the dialog renames it on is ever shown.
class PromptKeeper : public QObject {
public:
    PromptKeeper(QFileDialog& dialog, QPushButton* accept, const QString& prompt)
        : QObject(accept)
        , m_accept(accept)
        , m_prompt(prompt)
    {
        accept->installEventFilter(this);
        const auto keep = [this] { this->keep(); };
        // Connected after the dialog's own, so they run once it has set the title.
        if (auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            connect(name, &QLineEdit::textChanged, this, keep);
        for (auto* view : dialog.findChildren<QAbstractItemView*>())
            if (view->selectionModel())
                connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this, keep);
        if (auto* model = dialog.findChild<QFileSystemModel*>())
            connect(model, &QFileSystemModel::directoryLoaded, this, keep);
        connect(&dialog, &QFileDialog::currentChanged, this, keep);
        connect(&dialog, &QFileDialog::directoryEntered, this, keep);
        connect(&dialog, &QFileDialog::filterSelected, this, keep);
        keep();
    }

    void keep()
    {
        if (m_accept->text() != m_prompt)
            m_accept->setText(m_prompt);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_accept && event->type() == QEvent::Paint)
            keep();
        return false;
    }

private:
    QPushButton* m_accept;
    const QString m_prompt;
};

// The keeper of the save panel's word, or none when the panel has no word of its own.
PromptKeeper* keepPrompt(QFileDialog& dialog, const QString& prompt)
{
    auto* buttons = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    QPushButton* accept = buttons ? buttons->button(QDialogButtonBox::Save) : nullptr;
    if (!accept || prompt.isEmpty())
        return nullptr;
    return new PromptKeeper(dialog, accept, prompt);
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
                packageEntered(QDir::cleanPath(entered));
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
    virtual void packageEntered(const QString& path) { choosePackage(path); }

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

// The save panel's dialog. Qt's answers the row chosen in its list before the name in its field, and leaves the field
// as it was when that row is a folder, a package among them: the field would show one name while the button replaced
// another. Here the field takes the name of a package of the kind being saved as it is clicked (Qt's own dialog does
// so for files), and the button acts on the field alone; a plain folder chosen in the list is still entered.
class SavePanelDialog : public PackageAwareFileDialog {
public:
    SavePanelDialog(QWidget* parent, const QString& extension)
        : PackageAwareFileDialog(parent)
    {
        setExtension(extension);
        m_list = findChild<QAbstractItemView*>(QStringLiteral("listView"));
        m_name = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        // Connected after the dialog's own, so the name set here is the last word.
        if (m_list && m_list->selectionModel())
            connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { nameClicked(); });
    }

    QString extension() const { return m_extension; }
    void setExtension(const QString& extension)
    {
        m_extension = extension;
        setNameFilter(nameFilterFor(extension));
        setDefaultSuffix(extension);
    }

protected:
    void packageEntered(const QString& path) override
    {
        if (isOwnKind(path)) {
            if (m_name)
                m_name->setText(QFileInfo(path).fileName());
            choosePackage(path);
            return;
        }
        // Another kind's package is not this panel's to open or to save into.
        setDirectory(QFileInfo(path).absolutePath());
    }

    void accept() override
    {
        if (const std::optional<QString> row = selectedRow(); row && QFileInfo(*row).isDir() && !isPackage(*row)) {
            QFileDialog::accept(); // enters the folder
            return;
        }
        if (m_list && m_list->selectionModel())
            m_list->selectionModel()->clearSelection();
        // Now the field's name alone.
        const QStringList files = selectedFiles();
        if (files.size() == 1 && isPackage(files.first())) {
            choosePackage(files.first());
            return;
        }
        QFileDialog::accept();
    }

private:
    static QString nameFilterFor(const QString& extension)
    {
        return isPackagePath(QStringLiteral("x.") + extension) ? nameFilter({ extension })
                                                               : QStringLiteral("*.%1").arg(extension);
    }

    bool isOwnKind(const QString& path) const { return hasExtension(path, { m_extension }); }

    std::optional<QString> selectedRow() const
    {
        if (!m_list || !m_list->selectionModel())
            return std::nullopt;
        const QModelIndexList rows = m_list->selectionModel()->selectedRows();
        if (rows.size() != 1)
            return std::nullopt;
        return rows.first().data(QFileSystemModel::FilePathRole).toString();
    }

    void nameClicked()
    {
        // A name being typed selects its row as it goes: the field is the person's then.
        if (!m_name || m_name->hasFocus())
            return;
        if (const std::optional<QString> row = selectedRow(); row && isPackage(*row) && isOwnKind(*row))
            m_name->setText(QFileInfo(*row).fileName());
    }

    QString m_extension;
    QAbstractItemView* m_list = nullptr;
    QLineEdit* m_name = nullptr;
};

} // namespace

std::optional<QString> runSavePanel(const SavePanel& panel, QWidget* parent)
{
    SavePanelDialog dialog(parent, panel.extension);
    prepare(dialog, panel.title, panel.prompt, panel.folder);
    if (!panel.nameLabel.isEmpty())
        dialog.setLabelText(QFileDialog::FileName, panel.nameLabel);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setExtension(panel.extension);
    dialog.selectFile(panel.name);
    if (panel.extensionChanges)
        panel.extensionChanges(&dialog, [&dialog](const QString& extension) { dialog.setExtension(extension); });
    if (panel.accessory)
        if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
            grid->addWidget(panel.accessory, grid->rowCount(), 0, 1, grid->columnCount());
    const auto giveBack = qScopeGuard([&] {
        if (panel.accessory)
            panel.accessory->setParent(nullptr);
    });
    PromptKeeper* keeper = keepPrompt(dialog, panel.prompt);
    for (;;) {
        // Once the dialog has shown itself again and set its own title.
        if (keeper)
            QTimer::singleShot(0, keeper, [keeper] { keeper->keep(); });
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
        const QString extension = dialog.extension();
        if (QFileInfo(path).suffix().compare(extension, Qt::CaseInsensitive) != 0)
            path += QLatin1Char('.') + extension;
        // The caller's own refusals first: they know the package they keep.
        if (panel.accepts && !panel.accepts(path))
            continue;
        if (const QString package = enclosingPackage(path); !package.isEmpty()) {
            refuseInsidePackage(path, package);
            continue;
        }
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
