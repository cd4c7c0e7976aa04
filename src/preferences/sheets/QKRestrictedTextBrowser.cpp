/*
 * Shows HTML while deciding itself which links open and which files load. Clicks arrive at
 * linkClicked and resources at loadResource, and showFile reads its page through the same folder
 * check, so setResourceFolder must come first.
 */
#include "preferences/sheets/QKRestrictedTextBrowser.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>

QKRestrictedTextBrowser::QKRestrictedTextBrowser(QWidget* parent)
    : QTextBrowser(parent)
{
    setOpenLinks(false);
    setOpenExternalLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, &QKRestrictedTextBrowser::linkClicked);
}

std::function<void(const QUrl&)>& QKRestrictedTextBrowser::linkOpener()
{
    static std::function<void(const QUrl&)> opener = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    return opener;
}

bool QKRestrictedTextBrowser::isOpenableLink(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

void QKRestrictedTextBrowser::linkClicked(const QUrl& url)
{
    if (isOpenableLink(url) && linkOpener())
        linkOpener()(url);
}

void QKRestrictedTextBrowser::setResourceFolder(const QString& folder)
{
    // A folder that does not exist has an empty canonical path, which blocks loading just as no
    // folder does.
    m_folder = folder.isEmpty() ? QString() : QFileInfo(folder).canonicalFilePath();
}

bool QKRestrictedTextBrowser::showFile(const QString& path)
{
    const QVariant page = loadResource(QTextDocument::HtmlResource, QUrl::fromLocalFile(path));
    if (!page.isValid())
        return false;
    // The base address is set before the HTML, since loadResource resolves relative names against
    // it.
    document()->setBaseUrl(QUrl::fromLocalFile(path));
    setHtml(QString::fromUtf8(page.toByteArray()));
    return true;
}

QVariant QKRestrictedTextBrowser::loadResource(int, const QUrl& name)
{
    m_requested.append(name);
    if (m_folder.isEmpty())
        return {};
    QUrl url = name;
    if (url.isRelative())
        url = document()->baseUrl().resolved(name);
    if (!url.isLocalFile())
        return {};
    // The canonical path resolves links and "..", so nothing outside the folder is reached through them.
    const QString path = QFileInfo(url.toLocalFile()).canonicalFilePath();
    // The added slash makes the match end at a folder name: "/a/docs" does not admit
    // "/a/docs-old/x.png".
    if (path.isEmpty() || !path.startsWith(m_folder + QLatin1Char('/')))
        return {};
    // A file of exactly 16 MiB is still read; a larger one is refused before any of it is loaded.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > 16 * 1024 * 1024)
        return {};
    return file.readAll();
}
