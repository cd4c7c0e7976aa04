/*
 * Shows one open document in a main window, with a central widget from the content object or, if
 * it makes none, a plain summary label. Title, path and summary are read from the document again
 * whenever updateMainWindowTitle() runs. Closing passes through closeEvent(), where shouldClose
 * may refuse it, and closed() tells the listeners once it is accepted.
 */
#include "app/LGRDocumentWindow.h"

#include "document/LGRAccountsDocument.h"
#include "interface/views/VELMWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QFileInfo>
#include <QLabel>

LGRDocumentWindow::LGRDocumentWindow(
    LGRAccountsDocument& document, std::unique_ptr<LGRDocumentWindowContent> content, QWidget* parent)
    : QMainWindow(parent)
    , m_document(document)
    , m_content(content ? std::move(content) : std::make_unique<LGRDocumentWindowContent>())
{
    setObjectName(QStringLiteral("AccountsDocument"));
    // Closing hides the window but leaves the object alive, so its deletion is left to whoever
    // owns it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    VELMWindow::attach(this);
    if (QWidget* central = m_content->makeCentralWidget(document)) {
        setCentralWidget(central);
    } else {
        m_summary = new QLabel(this);
        m_summary->setAlignment(Qt::AlignCenter);
        m_summary->setObjectName(QStringLiteral("documentSummary"));
        setCentralWidget(m_summary);
    }
    resize(900, 600);
    updateMainWindowTitle();
}

LGRDocumentWindow::~LGRDocumentWindow() = default;

void LGRDocumentWindow::updateMainWindowTitle()
{
    const QString path = m_document.fileURLPath();
    setWindowTitle(m_document.displayName());
    setWindowFilePath(path);
    if (m_summary) {
        m_summary->setText(tr("%n account(s)", nullptr, static_cast<int>(m_document.accounts_All().size()))
            + QLatin1Char('\n') + QFileInfo(path).absolutePath());
    }
}

void LGRDocumentWindow::postLoad(const std::function<void(const QString&)>& noteNewRecentDocument)
{
    updateMainWindowTitle();
    // The callback may be empty; the opening state is set after it has run.
    if (noteNewRecentDocument)
        noteNewRecentDocument(m_document.fileURLPath());
    m_document.setOpeningState(1);
}

bool LGRDocumentWindow::hasAttachedSheet() const
{
    if (const VELMWindow* kit = VELMWindow::forWindow(this); kit && kit->attachedSheet())
        return true;
    // Direct children are searched, so a window-modal dialog parented to a deeper widget does not
    // count.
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
    // The flag is tested first, so closeWithoutAsking() never calls shouldClose. Without a
    // shouldClose callback the window closes.
    if (!m_closingWithoutAsking && shouldClose && !shouldClose()) {
        event->ignore();
        return;
    }
    event->accept();
    Q_EMIT closed();
}
