/*
 * Builds two windows, one about the application and one that shows its release notes page. Each
 * has a shared instance, made on first use and filled again whenever it is shown, so that values
 * set earlier do not linger. Web links go through the link opener of QKRestrictedTextBrowser, and
 * nothing happens when none is set.
 */
#include "app/sheets/QKAboutWindow.h"

#include "preferences/sheets/QKRestrictedTextBrowser.h"
#include "foundation/QKLog.h"
#include "platform/LWBundle.h"

#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Plain text keeps names and tag lines from being read as markup. The label starts without a
// parent; adding it to a window's layout hands it over.
QLabel* centredLabel(const QString& text = QString())
{
    auto* label = new QLabel(text);
    label->setAlignment(Qt::AlignHCenter);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

} // namespace

QKAboutWindow::QKAboutWindow(QWidget* parent)
    : QDialog(parent)
{
    auto* layout = new QVBoxLayout(this);
    m_icon = centredLabel();
    m_name = centredLabel(LWBundle::bundleName());
    QFont big = m_name->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.6);
    m_name->setFont(big);
    m_tagLine = centredLabel();
    m_data = centredLabel();
    auto* visit = new QPushButton(tr("Visit the Web Site"));
    visit->setFocusPolicy(Qt::NoFocus);
    m_version = centredLabel(tr("Version"));
    // The translated word is read back from the label and joined with the numbers, giving for
    // example "Version 3.1 (310)".
    m_version->setText(QStringLiteral("%1 %2 (%3)").arg(m_version->text(), LWBundle::shortVersionString(), LWBundle::buildVersion()));
    m_copyright = centredLabel(tr("Copyright © 2026 Orlix Software, Inc. All rights reserved."));
    for (QWidget* widget : { static_cast<QWidget*>(m_icon), static_cast<QWidget*>(m_name),
             static_cast<QWidget*>(m_tagLine), static_cast<QWidget*>(m_data) })
        layout->addWidget(widget);
    layout->addWidget(visit, 0, Qt::AlignHCenter);
    layout->addWidget(m_version);
    layout->addWidget(m_copyright);
    connect(visit, &QPushButton::clicked, this, &QKAboutWindow::visitButton);
    setWindowTitle(QString());
    // With the width fixed, the wrapped labels can grow only in height.
    setFixedWidth(340);
}

QKAboutWindow* QKAboutWindow::sharedAboutWindow()
{
    // The pointer turns null when the window is deleted elsewhere, and the next call then makes a
    // new one instead of using a dead object.
    static QPointer<QKAboutWindow> shared;
    if (!shared)
        shared = new QKAboutWindow;
    return shared;
}

void QKAboutWindow::setIcon(const QImage& image)
{
    // Fits the image into a 128 by 128 box and keeps its proportions: 256 by 128 becomes 128 by
    // 64.
    m_icon->setPixmap(QPixmap::fromImage(image.scaled(128, 128, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void QKAboutWindow::setNameFieldStringValue(const QString& text)
{
    m_name->setText(text);
}

void QKAboutWindow::setTagLineFieldStringValue(const QString& text)
{
    m_tagLine->setText(text);
}

void QKAboutWindow::setDataFieldStringValue(const QString& text)
{
    m_data->setText(text);
    // An empty line is hidden so that it leaves no gap above the button.
    m_data->setVisible(!text.isEmpty());
}

// Hides the base class's show(), which is not virtual: only calls through this type also raise and
// activate a window that is already open behind others.
void QKAboutWindow::show()
{
    QDialog::show();
    raise();
    activateWindow();
}

void QKAboutWindow::showAboutWindow()
{
    // Each field is set anew, because the shared window may still carry what another caller put
    // there.
    QKAboutWindow* window = sharedAboutWindow();
    window->setIcon(QApplication::windowIcon().pixmap(128, 128).toImage());
    window->setWindowTitle(QString());
    window->setNameFieldStringValue(LWBundle::bundleName());
    window->setTagLineFieldStringValue(tr("Powerfully simple\npersonal finance."));
    window->setDataFieldStringValue(QString());
    window->show();
}

void QKAboutWindow::visitButton()
{
    if (QKRestrictedTextBrowser::linkOpener())
        QKRestrictedTextBrowser::linkOpener()(QUrl(QStringLiteral("https://www.orlix.com/ledgerwick/")));
}

QKWhatsNewController::QKWhatsNewController(QWidget* parent)
    : QDialog(parent)
    , m_view(new QKRestrictedTextBrowser)
    , m_close(new QPushButton(tr("Close")))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_view, 1);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(12, 8, 12, 12);
    buttons->addStretch(1);
    buttons->addWidget(m_close);
    layout->addLayout(buttons);
    m_close->setDefault(true);
    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);
    resize(640, 520);
}

QKWhatsNewController* QKWhatsNewController::sharedWhatsNewController()
{
    static QPointer<QKWhatsNewController> shared;
    if (!shared)
        shared = new QKWhatsNewController;
    return shared;
}

void QKWhatsNewController::showWhatsNew()
{
    setWindowTitle(tr("What's New in %1").arg(LWBundle::bundleName()));
    const QString page = LWBundle::pathForResource(QStringLiteral("whatsnew/index"), QStringLiteral("html"));
    // Cleared first, so that a missing page leaves an empty window and not the text of the last
    // visit; the window opens either way and the log tells why.
    m_view->clear();
    if (page.isEmpty()) {
        QKLog(QStringLiteral("showWhatsNew:  the page whatsnew/index.html is missing"));
    } else {
        // The folder is set before the page is loaded, as the page's own files are looked up
        // there.
        m_view->setResourceFolder(QFileInfo(page).absolutePath());
        if (!m_view->showFile(page))
            QKLog(QStringLiteral("showWhatsNew:  unable to load %1").arg(page));
    }
    QDialog::show();
    raise();
    activateWindow();
}
