// The Import submenu and file drops: each format's options controller reads the file into the current account
// through its options window and the import preview, while the save/sync gate is held; the register is brought up
// to date afterwards.

#include "output/LGRFileMenuCommands.h"

#include "document/LGRAccountsDocument.h"
#include "foundation/QKErrorController.h"
#include "foundation/QKLog.h"
#include "import/controllers/LGRImportOptionsController.h"
#include "import/readers/LGRQuickenStoreImport.h"
#include "import/windows/LGRImportOptionsControls.h"
#include "import/windows/LGRQIFImportOptionsWindow.h"
#include "import/windows/LGRStatementImportOptionsWindows.h"
#include "import/windows/LGRTextImportOptionsWindow.h"
#include "interface/controls/LGRFilePanels.h"
#include "interface/controls/VELMSpeechSynthesizer.h"
#include "model/LGRAccount.h"
#include "sync/LGRDocumentSaving.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFormLayout>
#include <QScopeGuard>
#include <QThread>

namespace {

QString trImport(const char* text)
{
    return QCoreApplication::translate("LGRFileMenuCommands", text);
}

const char* agentOf(int tag)
{
    switch (tag) {
    case LGRFileMenuCommands::ImportQIF:
        return "QIFImport:";
    case LGRFileMenuCommands::ImportText:
        return "TextImport:";
    case LGRFileMenuCommands::ImportOFX:
        return "OFXImport:";
    case LGRFileMenuCommands::ImportQEM:
        return "QEMImport:";
    default:
        return "QuickenImport:";
    }
}

// The options below the open panel of a QIF or text import: the file's encoding, and for text its data format.
class ImportPanelAccessory : public QWidget {
public:
    ImportPanelAccessory(uint64_t encoding, std::optional<int32_t> dataFormat)
    {
        auto* form = new QFormLayout(this);
        m_encoding = new QComboBox(this);
        LGRImportOptionsControls::populateEncodingMenu(m_encoding);
        LGRImportOptionsControls::selectEncoding(m_encoding, encoding);
        form->addRow(trImport("Encoding:"), m_encoding);
        if (dataFormat) {
            m_format = new QComboBox(this);
            m_format->addItem(trImport("Comma-separated values"), 0);
            m_format->addItem(trImport("Tab-separated values"), 10);
            m_format->setCurrentIndex(*dataFormat == 10 ? 1 : 0);
            form->addRow(trImport("Format:"), m_format);
        }
    }
    uint64_t encoding() const { return LGRImportOptionsControls::selectedEncoding(m_encoding); }
    int32_t dataFormat() const { return m_format ? m_format->currentData().toInt() : 0; }
    QComboBox* encodingBox() const { return m_encoding; }
    QComboBox* formatBox() const { return m_format; }

private:
    QComboBox* m_encoding = nullptr;
    QComboBox* m_format = nullptr;
};

// Any file may be chosen (the reader says whether it can read it); a Quicken document, a package folder, is chosen
// whole, as its reader opens it.
std::optional<QString> runDefaultImportPanel(const QString& folder, QWidget* accessory, QWidget* parent)
{
    LGRFilePanels::OpenPanel panel;
    panel.title = trImport("Import");
    panel.prompt = trImport("Import");
    panel.folder = folder;
    panel.extensions = {};
    panel.packageExtensions = LGRQuickenStoreImport::packageExtensions();
    panel.accessory = accessory;
    return LGRFilePanels::runOpenPanel(panel, parent);
}

} // namespace

int LGRFileMenuCommands::importTagForPath(const QString& path)
{
    const QString name = path.toLower();
    // Row by row as the routing has always gone: the first row whose suffix ends the name decides.
    const QList<std::pair<QStringList, int>> routes {
        { { ".qif", "qmtf" }, ImportQIF },
        { { ".ofx", "qfx" }, ImportOFX },
        { { ".txt", "csv" }, ImportText },
        { { ".quickendata" }, ImportQEM },
        { { ".quicken", ".quicken2015", ".quicken2016", ".quicken2017" }, ImportQuicken },
    };
    for (const auto& [suffixes, tag] : routes)
        for (const QString& suffix : suffixes)
            if (name.endsWith(suffix))
                return tag;
    return 0;
}

void LGRFileMenuCommands::importMenu(int tag)
{
    if (tag >= ImportQIF && tag <= ImportQuicken)
        importFile(tag, std::nullopt);
}

bool LGRFileMenuCommands::acceptFileDrop(const QStringList& paths)
{
    QKLog(QStringLiteral("A file was dropped on the document window (%1).")
              .arg(QThread::currentThread() == qApp->thread() ? QStringLiteral("on the main thread")
                                                              : QStringLiteral("on a worker thread")));
    if ((m_hooks.sheetIsUp && m_hooks.sheetIsUp()) || QApplication::activeModalWidget() || paths.size() != 1)
        return false;
    const int tag = importTagForPath(paths.first());
    if (tag == 0)
        return true;
    const Qt::KeyboardModifiers modifiers
        = m_hooks.keyboardModifiers ? m_hooks.keyboardModifiers() : QGuiApplication::queryKeyboardModifiers();
    importFile(tag, paths.first(), modifiers.testFlag(Qt::AltModifier));
    return true;
}

bool LGRFileMenuCommands::importFile(int tag, const std::optional<QString>& givenPath, bool optionHeld)
{
    VELMSpeechSynthesizer::sharedSpeechSynthesizer()->stopSpeaking();
    const bool statement = tag == ImportOFX;
    std::optional<QKInvisibleErrorScope> invisible;
    QKErrorItem importing;
    if (statement) {
        QKErrors::removeAllErrors();
        invisible.emplace();
        importing = QKErrors::beginErrorScopeDetails(QStringLiteral("importing"));
    }
    const std::shared_ptr<LGRAccount> account = m_hooks.currentAccount ? m_hooks.currentAccount() : nullptr;
    if (!account)
        return false;
    const char* agent = agentOf(tag);
    raiseGate(agent);
    bool ran = false;
    auto finish = [&] {
        if (statement) {
            QKErrors::endErrorScope(importing);
            invisible.reset();
            if (QKErrors::hasActualErrors())
                QKErrors::displayErrorsForParentWindow(nullptr);
        }
        lowerGate(agent);
        return ran;
    };

    // The file: a QIF or text file handed over imports at once unless Alt asks for the panel, which then starts at
    // the file; the others never show the panel for a file handed over.
    const bool options = tag == ImportQIF || tag == ImportText;
    std::optional<QString> path = givenPath;
    bool panelUsed = false;
    // The person changed the panel's encoding for this file: it is read in that encoding, even when its bytes would
    // also read as UTF-8.
    bool encodingChosen = false;
    if (!path || (options && optionHeld)) {
        const QString folder = path ? QFileInfo(*path).absolutePath() : QString();
        std::unique_ptr<ImportPanelAccessory> accessory;
        if (tag == ImportQIF)
            accessory = std::make_unique<ImportPanelAccessory>(account->QIFImportEncoding(), std::nullopt);
        else if (tag == ImportText)
            accessory = std::make_unique<ImportPanelAccessory>(
                account->textImportEncoding(), account->textImportDataFormat());
        path = m_panels.runImportPanel ? m_panels.runImportPanel(tag, folder, accessory.get())
                                       : runDefaultImportPanel(folder, accessory.get(), m_window);
        if (!path)
            return finish();
        // Only a confirmed panel changes the account's settings, and they stay even when the import is cancelled.
        if (accessory) {
            encodingChosen = accessory->encoding()
                != (tag == ImportQIF ? account->QIFImportEncoding() : account->textImportEncoding());
            if (tag == ImportQIF) {
                account->setQIFImportEncoding(accessory->encoding());
            } else {
                account->setTextImportEncoding(accessory->encoding());
                account->setTextImportDataFormat(accessory->dataFormat());
            }
            if (sqlite3* db = document().database())
                account->writeToSQLite3(db);
        }
        panelUsed = true;
    }

    const qsizetype before = account->allEntries().size();
    auto runController = [&](LGRImportOptionsController& controller, auto& window) {
        controller.setPreview(m_hooks.importPreview);
        if (m_panels.runOptionsWindow)
            controller.setOptionsWindow([&] { return m_panels.runOptionsWindow(tag, controller); });
        else
            controller.setOptionsWindow([&window] {
                window.populate();
                return window.runModal();
            });
        controller.Run();
        ran = true;
    };
    // Each format's options controller is shared by every window for the life of the process: it is lent the
    // document and account for this run only, and one already lent (an import still running) is not lent twice.
    auto borrow = [&](LGRImportOptionsController& controller) {
        if (controller.document())
            return false;
        controller.setDocument(&document());
        controller.setAccount(account.get());
        return true;
    };
    auto giveBack = [](LGRImportOptionsController& controller) {
        controller.UnRun();
        controller.setOptionsWindow({});
        controller.setPreview(nullptr);
        controller.setAccount(nullptr);
        controller.setDocument(nullptr);
    };
    auto noAccountsAlert = [&](const QString& suffixes) {
        alert(trImport("The file \"%1\" can't be imported because it doesn't contain any accounts.")
                  .arg(QFileInfo(*path).fileName()),
            trImport("Try importing another file whose name ends with %1.").arg(suffixes));
    };

    switch (tag) {
    case ImportQIF: {
        LGRQIFImportController& controller = LGRFileMenuCommands::sharedQIFImportController();
        if (!borrow(controller))
            break;
        const auto returned = qScopeGuard([&] { giveBack(controller); });
        controller.setEncoding(account->QIFImportEncoding());
        if (controller.ImportOptions_InitWithFileEncoding(*path, account->QIFImportEncoding(), encodingChosen)) {
            LGRQIFImportOptionsWindow window(controller, m_window);
            runController(controller, window);
        } else if (QKErrors::hasActualErrors()) {
            QKErrors::displayErrorsForParentWindow(nullptr);
        }
        break;
    }
    case ImportText: {
        // A file handed over is read by its name: ".txt" tab-separated, anything else comma-separated; the account's
        // stored format is for the panel's choice and stays as it is.
        const int32_t format = givenPath && !panelUsed
            ? (QFileInfo(*givenPath).suffix().compare(QLatin1String("txt"), Qt::CaseInsensitive) == 0 ? 10 : 0)
            : account->textImportDataFormat();
        LGRTextImportController& controller = LGRFileMenuCommands::sharedTextImportController();
        if (!borrow(controller))
            break;
        const auto returned = qScopeGuard([&] { giveBack(controller); });
        if (controller.ImportOptions_InitWithFileDataFormatEncoding(
                *path, format, account->textImportEncoding(), encodingChosen)) {
            LGRTextImportOptionsWindow window(controller, m_window);
            runController(controller, window);
        } else if (QKErrors::hasActualErrors()) {
            QKErrors::displayErrorsForParentWindow(nullptr);
        }
        break;
    }
    case ImportOFX: {
        LGROFXImportController& controller = LGRFileMenuCommands::sharedOFXImportController();
        if (!borrow(controller))
            break;
        const auto returned = qScopeGuard([&] { giveBack(controller); });
        // A large file is read while its window shows; one that then holds nothing to import closes the window and
        // is told as one read before it.
        const bool read = controller.ImportOptions_StartWithFile(*path) != LGROFXImportController::Start::Failed;
        if (read) {
            LGROFXImportOptionsWindow window(controller, m_window);
            runController(controller, window);
        }
        if ((!read || controller.readingFailed()) && !QKErrors::hasActualErrors())
            noAccountsAlert(trImport("\".ofx\" or \".qfx\""));
        break;
    }
    default: {
        LGRQuickenImportController& controller = tag == ImportQEM
            ? LGRFileMenuCommands::sharedQEMImportController()
            : LGRFileMenuCommands::sharedQuickenImportController();
        if (!borrow(controller))
            break;
        const auto returned = qScopeGuard([&] { giveBack(controller); });
        QKErrors::removeAllErrors();
        if (controller.importOptions_InitWithFile(*path)) {
            LGRQuickenImportOptionsWindow window(controller, m_window);
            runController(controller, window);
        } else {
            noAccountsAlert(tag == ImportQEM
                    ? trImport("\".quickenessentials\"")
                    : trImport("\".quicken\", \".quicken2015\", \".quicken2016\", or \".quicken2017\""));
        }
        break;
    }
    }

    if (ran) {
        account->cacheRunningBalances();
        account->invalidateCachedPreferredDepositDescriptions();
        account->invalidateCachedPreferredDebitDescriptions();
        account->invalidateCachedPreferredTos();
        account->invalidateCachedPreferredFroms();
        const bool changed = account->allEntries().size() != before;
        if (changed) {
            m_saving.cancelSaveOrSync();
            if (sqlite3* db = document().database())
                account->updateModifiedDateWithSQLite3(db);
            m_saving.updateLastModifiedDate();
        }
        if (m_hooks.refresh)
            m_hooks.refresh(changed);
    }
    return finish();
}

// ---- Import options controllers, one per format for the life of the process ----------------------------------------

LGROFXImportController& LGRFileMenuCommands::sharedOFXImportController()
{
    static LGROFXImportController* shared = new LGROFXImportController;
    return *shared;
}

LGRQIFImportController& LGRFileMenuCommands::sharedQIFImportController()
{
    static LGRQIFImportController* shared = new LGRQIFImportController;
    return *shared;
}

LGRQuickenImportController& LGRFileMenuCommands::sharedQEMImportController()
{
    static LGRQuickenImportController* shared
        = new LGRQuickenImportController(LGRQuickenImportController::QuickenEssentials);
    return *shared;
}

LGRQuickenImportController& LGRFileMenuCommands::sharedQuickenImportController()
{
    static LGRQuickenImportController* shared = new LGRQuickenImportController(LGRQuickenImportController::Quicken);
    return *shared;
}

LGRTextImportController& LGRFileMenuCommands::sharedTextImportController()
{
    static LGRTextImportController* shared = new LGRTextImportController;
    return *shared;
}
