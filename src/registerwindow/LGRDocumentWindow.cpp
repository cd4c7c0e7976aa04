/*
 * Puts a document on the screen in a window whose middle, title and closing steps come from a
 * replaceable content object. The constructor lets the content fill the window, then asks it for a
 * central widget, and falls back to a plain summary label. After loading, the content either takes
 * over the remaining steps or leaves them to the window. Closing passes two checks, unfinished
 * sheets and then the owner's callback, before the content is told and the closed signal goes out.
 */
#include "registerwindow/LGRDocumentWindow.h"

#include "interface/controls/LGRFilePanels.h"
#include "document/LGRAccountsDocument.h"
#include "interface/views/VELMPlainText.h"
#include "interface/views/VELMSheetService.h"
#include "interface/views/VELMWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QFileInfo>
#include <QLabel>

std::optional<QString> LGRDocumentWindowContent::chooseSaveAsPath(const QString& suggestedPath)
{
    return LGRFilePanels::runSavePanel(LGRFilePanels::saveAsPanel(suggestedPath));
}

LGRDocumentWindow::LGRDocumentWindow(
    LGRAccountsDocument& document, std::unique_ptr<LGRDocumentWindowContent> content, QWidget* parent)
    : QMainWindow(parent)
    , m_document(document)
    , m_content(content ? std::move(content) : std::make_unique<LGRDocumentWindowContent>())
{
    setObjectName(QStringLiteral("AccountsDocument"));
    // Closing hides the window without deleting it; its owner decides when it goes.
    setAttribute(Qt::WA_DeleteOnClose, false);
    VELMWindow::attach(this);
    resize(900, 600);
    if (m_content->installInWindow(*this)) {
        // The register filled the window itself.
    } else if (QWidget* central = m_content->makeCentralWidget(document)) {
        setCentralWidget(central);
    } else {
        m_summary = VELMPlainText::label(new QLabel(this));
        m_summary->setAlignment(Qt::AlignCenter);
        m_summary->setObjectName(QStringLiteral("documentSummary"));
        setCentralWidget(m_summary);
    }
    // Runs last because the title may come from what the content has just installed, and the
    // summary label must exist to be filled.
    updateMainWindowTitle();
}

LGRDocumentWindow::~LGRDocumentWindow() = default;

void LGRDocumentWindow::updateMainWindowTitle()
{
    const QString path = m_document.fileURLPath();
    const QString title = m_content->mainWindowTitle();
    setWindowTitle(VELMPlainText::windowTitle(title.isEmpty() ? m_document.displayName() : title));
    setWindowFilePath(path);
    if (m_summary) {
        // Shows the folder that holds the package: /data/Home.lwaccounts gives /data.
        m_summary->setText(tr("%n account(s)", nullptr, static_cast<int>(m_document.accounts_All().size()))
            + QLatin1Char('\n') + QFileInfo(path).absolutePath());
    }
}

void LGRDocumentWindow::postLoad(const std::function<void(const QString&)>& noteNewRecentDocument)
{
    updateMainWindowTitle();
    // True means the content notes the recent document and marks the opening finished itself,
    // possibly later, so doing it here too would be premature.
    if (m_content->postLoad(noteNewRecentDocument))
        return;
    if (noteNewRecentDocument)
        noteNewRecentDocument(m_document.fileURLPath());
    m_document.setOpeningState(LGROpeningState::Open);
}

bool LGRDocumentWindow::hasAttachedSheet() const
{
    if (const VELMWindow* kit = VELMWindow::forWindow(this); kit && kit->attachedSheet())
        return true;
    // Looks at direct children; a hidden dialog or one with another modality does not count as a
    // sheet.
    for (QObject* child : children()) {
        const auto* dialog = qobject_cast<QDialog*>(child);
        if (dialog && dialog->isVisible() && dialog->windowModality() == Qt::WindowModal)
            return true;
    }
    return false;
}

void LGRDocumentWindow::closeWithoutAsking()
{
    m_closingWithoutAsking = true;
    close();
}

void LGRDocumentWindow::closeEvent(QCloseEvent* event)
{
    // A sheet still being filled keeps the window, whatever asks it to close (its close box, File > Close): the
    // sheet comes forward and waits for its answer, as it does at Quit (the typing was once gone without a word).
    if (!m_closingWithoutAsking) {
        if (QWidget* filled = VELMSheetService::sheetHoldingTypedWork(this)) {
            event->ignore();
            VELMSheetService::bringForward(filled);
            return;
        }
    }
    // Asked after the sheet check, since a yes means the document has already been closed and
    // typed work could no longer be kept. With no callback set, the window simply closes.
    if (!m_closingWithoutAsking && shouldClose && !shouldClose()) {
        event->ignore();
        return;
    }
    event->accept();
    m_content->windowWillClose();
    Q_EMIT closed();
}
