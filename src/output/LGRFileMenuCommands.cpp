#include "output/LGRFileMenuCommands.h"

#include "document/LGRAccountsDocument.h"
#include "document/LGRDatabaseCopies.h"
#include "document/LGRFileCoordination.h"
#include "foundation/QKErrorController.h"
#include "foundation/QKFileCopy.h"
#include "foundation/QKFileSystemQueries.h"
#include "foundation/QKLog.h"
#include "interface/controls/QKVolumeWarnings.h"
#include "interface/print/LGRPrintInfo.h"
#include "interface/views/QKAlert.h"
#include "interface/views/VELMNSImageAdditions.h"
#include "sync/LGRDocumentSaving.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QUrl>

namespace {

QString agentName(const char* command)
{
    if (LGRLoggingMode.load() != LGRLogging::All)
        return QString();
    return QStringLiteral("-[LGRAccountsDocumentController(LGRAccountsDocumentControllerSharedAdditions) %1]")
        .arg(QLatin1String(command));
}

QString tr(const char* text)
{
    return QCoreApplication::translate("LGRFileMenuCommands", text);
}

// Whether `path` is the folder (or package) itself or lies inside it, by the resolved paths (links followed).
// A folder that is not there (yet) is taken by its path as written.
bool liesInside(const QString& path, const QString& folder)
{
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    const QString resolvedFolder = canonical.isEmpty() ? QFileInfo(folder).absoluteFilePath() : canonical;
    QString parent = QFileInfo(path).absolutePath();
    const QString resolvedParent = QFileInfo(parent).canonicalFilePath();
    const QString target = resolvedParent.isEmpty() ? parent : resolvedParent;
    return !folder.isEmpty() && (target == resolvedFolder || target.startsWith(resolvedFolder + QLatin1Char('/')));
}

} // namespace

LGRFileMenuCommands::LGRFileMenuCommands(LGRDocumentSaving& saving, QWidget* window, LGRFileMenuHooks hooks)
    : m_saving(saving)
    , m_window(window)
    , m_hooks(std::move(hooks))
{
}

LGRFileMenuCommands::~LGRFileMenuCommands() = default;

LGRAccountsDocument& LGRFileMenuCommands::document() const
{
    return m_saving.document();
}

void LGRFileMenuCommands::raiseGate(const char* agent)
{
    m_saving.setCanSaveOrSyncAgent(false, agentName(agent));
}

void LGRFileMenuCommands::lowerGate(const char* agent)
{
    m_saving.setCanSaveOrSyncAgent(true, agentName(agent));
}

void LGRFileMenuCommands::alert(const QString& statement, const QString& message)
{
    if (m_panels.alert) {
        m_panels.alert(statement, message);
        return;
    }
    QKAlert panel(
        QString(), statement, message, VELMNSImageAdditions::imageNamed(QStringLiteral("alert_icon")), { tr("OK") });
    panel.runModal();
}

void LGRFileMenuCommands::fileMenu(int tag)
{
    switch (tag) {
    case Backup:
        backup();
        break;
    case PageSetup:
        pageSetup();
        break;
    case Print:
        print();
        break;
    case Sync:
        if (m_hooks.sync)
            m_hooks.sync();
        break;
    case Reveal:
        reveal();
        break;
    default:
        // 22 and 23 would print checks, which nothing here does: like any other tag, nothing happens.
        break;
    }
}

// ---- Backup --------------------------------------------------------------------------------------------------------

std::optional<QString> LGRFileMenuCommands::runCopyPanel(const LGRFilePanels::SavePanel& panel)
{
    if (!m_panels.runBackupPanel)
        return LGRFilePanels::runSavePanel(panel, m_window);
    // The stand-in panel answers a path; the checks the real panel makes before it closes are made here.
    for (;;) {
        const std::optional<QString> chosen = m_panels.runBackupPanel(panel);
        if (!chosen || !panel.accepts || panel.accepts(*chosen))
            return chosen;
    }
}

std::optional<QString> LGRFileMenuCommands::chooseBackupPath()
{
    const QString package = document().fileURLPath();
    LGRFilePanels::SavePanel panel;
    panel.title = tr("Backup...");
    panel.prompt = tr("Backup");
    panel.folder = QFileInfo(package).absolutePath();
    // A name of its own: the package's name would be the document itself, which no backup may replace.
    panel.name = tr("%1 Backup.lwaccounts").arg(QFileInfo(package).completeBaseName());
    panel.extension = QStringLiteral("lwaccounts");
    // Each refusal is said before the panel would ask whether to replace what is there.
    panel.accepts = [this, package](const QString& chosen) {
        // The open package itself, reached by any name (a link, or a name differing in case on a volume that
        // ignores case): refused, and the panel stays.
        if (QFileInfo::exists(chosen)
            && QKNSFileManagerAdditions::fileReferencedAtPathIsTheSameFileReferencedAtPath(chosen, package)) {
            alert(tr("You can't replace an open document with a backup."),
                tr("Choose another name for your backup or try saving in a different folder."));
            return false;
        }
        // A backup inside the package would become part of the document it copies.
        if (liesInside(chosen, package)) {
            alert(tr("You can't put a backup inside the document it backs up."),
                tr("Choose a folder outside the document for your backup."));
            return false;
        }
        // A folder that does not keep this system's metadata is allowed after the location warning.
        const QString folder = QFileInfo(chosen).absolutePath();
        return QKNSFileManagerAdditions::fileSystemTypeOfItemAtPathIsAppleNative(folder)
            || QKConfirmDocumentLocationFilesystem(folder);
    };
    return runCopyPanel(panel);
}

bool LGRFileMenuCommands::backup()
{
    QKErrors::removeAllErrors();
    const QString package = document().fileURLPath();
    const std::optional<QString> chosen = chooseBackupPath();
    if (!chosen)
        return true;
    // The document's own path spelt in another case, on a volume that tells cases apart: another item, but a backup
    // there would be one slip away from the document itself. Counted as cancelled: nothing written, nothing shown.
    if (QDir::cleanPath(*chosen).compare(QDir::cleanPath(package), Qt::CaseInsensitive) == 0)
        return true;
    // A backup put among the automatic ones needs their folder as they do: checked, and the folder alert shown.
    if (liesInside(*chosen, document().backupsFolderPath()) && !document().prepareBackupsFolder())
        return false;

    bool done = false;
    {
        // The save starts by dropping every error collected on the thread; its own errors stay for the window.
        if (!m_saving.save()) {
            if (!QKErrors::containsErrorNamed(QStringLiteral("volumeIsNoLongerAvailable")))
                QKErrors::displayErrorsForParentWindow(nullptr);
            return false;
        }
        QKInvisibleErrorScope invisible;
        const QKErrorItem scope = QKErrors::beginErrorScopeDetails(QStringLiteral("backingUpAccountsDocument"));
        bool accessorRan = false;
        QKError coordinationError;
        LGRFileCoordination::coordinateWritingItemAtPath(
            package,
            [&] {
                if (LGRLoggingMode.load() == LGRLogging::All)
                    QKLog(QStringLiteral("%1 began coordinated writing").arg(QLatin1String(Q_FUNC_INFO)));
                accessorRan = true;
                // The copy is made beside the destination and swapped in; an older backup there goes only once the
                // new one is whole, so a failure leaves the old backup as it was.
                QKError error;
                if (QKNSFileManagerAdditions::copyItemAtPathToPathAtomically(package, *chosen, true, &error)) {
                    done = true;
                    return;
                }
                if (!error.isNull())
                    QKLog(error.description());
                QKErrors::addErrorNamedDetails(QStringLiteral("unableToCopyFile"),
                    LGRDatabaseCopies::copyDetails(package, *chosen, error.localizedDescription));
            },
            &coordinationError);
        if (!accessorRan) {
            LGRFileCoordination::addRefusedCoordinationError(package, coordinationError);
        }
        if (LGRLoggingMode.load() == LGRLogging::All)
            QKLog(QStringLiteral("%1 ended coordinated writing").arg(QLatin1String(Q_FUNC_INFO)));
        QKErrors::endErrorScope(scope);
    }
    if (!done && !QKErrors::containsErrorNamed(QStringLiteral("volumeIsNoLongerAvailable")))
        QKErrors::displayErrorsForParentWindow(nullptr);
    return done;
}

std::optional<QString> LGRFileMenuCommands::chooseSaveAsPath(const QString& suggestedPath)
{
    LGRFilePanels::SavePanel panel = LGRFilePanels::saveAsPanel(suggestedPath);
    panel.accepts = [this](const QString& chosen) {
        const QString package = document().fileURLPath();
        if ((QFileInfo::exists(chosen)
                && QKNSFileManagerAdditions::fileReferencedAtPathIsTheSameFileReferencedAtPath(chosen, package))
            || liesInside(chosen, package)) {
            alert(tr("You can't save the document over itself or inside itself."),
                tr("Choose another name for the document or save it in a different folder."));
            return false;
        }
        return true;
    };
    return runCopyPanel(panel);
}

// ---- Page setup and showing the package
// ------------------------------------------------------------------------------

namespace {

// Qt's page setup dialog serves only the system's printers; with none installed (the printer falls back to PDF) the
// paper and orientation are chosen here instead.
bool runPaperDialog(QPrinter& printer, QWidget* parent)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(tr("Page Setup"));
    auto* paper = new QComboBox(&dialog);
    for (QPageSize::PageSizeId id : { QPageSize::Letter, QPageSize::Legal, QPageSize::A4, QPageSize::A5, QPageSize::B5,
             QPageSize::Executive, QPageSize::Tabloid })
        paper->addItem(QPageSize::name(id), int(id));
    paper->setCurrentIndex(std::max(0, paper->findData(int(printer.pageLayout().pageSize().id()))));
    auto* orientation = new QComboBox(&dialog);
    orientation->addItem(tr("Portrait"), int(QPageLayout::Portrait));
    orientation->addItem(tr("Landscape"), int(QPageLayout::Landscape));
    orientation->setCurrentIndex(printer.pageLayout().orientation() == QPageLayout::Landscape ? 1 : 0);
    auto* form = new QFormLayout(&dialog);
    form->addRow(tr("Paper size:"), paper);
    form->addRow(tr("Orientation:"), orientation);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QMarginsF margins = printer.pageLayout().margins(QPageLayout::Point);
    printer.setPageSize(QPageSize(QPageSize::PageSizeId(paper->currentData().toInt())));
    printer.setPageOrientation(QPageLayout::Orientation(orientation->currentData().toInt()));
    printer.setPageMargins(margins, QPageLayout::Point);
    return true;
}

} // namespace

void LGRFileMenuCommands::pageSetup()
{
    LGRPrintInfo info = LGRPrintInfo::fromDictionary(document().printInfo());
    QPrinter printer;
    info.applyToPrinter(printer);
    bool accepted = false;
    if (m_panels.runPageSetup) {
        QPageSetupDialog dialog(&printer, m_window);
        accepted = m_panels.runPageSetup(dialog);
    } else if (printer.outputFormat() == QPrinter::NativeFormat) {
        QPageSetupDialog dialog(&printer, m_window);
        accepted = dialog.exec() == QDialog::Accepted;
    } else {
        accepted = runPaperDialog(printer, m_window);
    }
    if (!accepted)
        return;
    info.takeFromPrinter(printer);
    document().setPrintInfo(info.dictionary());
}

void LGRFileMenuCommands::reveal()
{
    const QString package = document().fileURLPath();
    if (package.isEmpty())
        return;
    if (m_panels.reveal) {
        m_panels.reveal(package);
        return;
    }
    // The desktop's file manager selects the package in its folder when it offers to; else the folder opens.
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"), QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("ShowItems"));
    call << QStringList { QUrl::fromLocalFile(package).toString() } << QString();
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 3000);
    if (reply.type() != QDBusMessage::ReplyMessage)
        QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(package).absolutePath()));
}
