#pragma once

#include <QString>
#include <QTextBrowser>
#include <QUrl>
#include <functional>

// A text browser for HTML the program does not write itself (update messages) or ships (What's New). It runs no
// script (it has no engine), loads nothing from the network, and loads files only from inside the one folder it is
// given (none: nothing at all). A click on a link opens it in the user's browser only when its scheme is http or
// https; every other link (file:, mailto:, javascript:, relative ones) does nothing. The page never navigates away.
class QKRestrictedTextBrowser : public QTextBrowser {
    Q_OBJECT
public:
    explicit QKRestrictedTextBrowser(QWidget* parent = nullptr);

    // Files under this folder may be loaded (images of a shipped page); empty: none.
    void setResourceFolder(const QString& folder);
    QString resourceFolder() const { return m_folder; }
    // Loads the page at path (which must lie in the resource folder) as the document.
    bool showFile(const QString& path);

    // How links are opened; QDesktopServices::openUrl unless a test sets its own.
    static std::function<void(const QUrl&)>& linkOpener();
    static bool isOpenableLink(const QUrl& url);

    // Every resource the document asked for, loaded or not (tests).
    const QList<QUrl>& requestedResources() const { return m_requested; }

protected:
    QVariant loadResource(int type, const QUrl& name) override;

private:
    void linkClicked(const QUrl& url);
    QString m_folder;
    QList<QUrl> m_requested;
};
