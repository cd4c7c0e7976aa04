// The shell's windows with fixture data: the launch window with recent documents and empty, and a document's window.

#include "registerwindow/LGRDocumentWindow.h"
#include "app/LGRLaunchWindow.h"
#include "app/LGRRecentDocuments.h"
#include "document/LGRAccountsDocument.h"
#include "interface/views/gallery/GalleryShots.h"
#include "platform/LWUserDefaults.h"

#include <QListWidget>
#include <QTemporaryDir>

int main(int argc, char** argv)
{
    // The lambda is the whole session, and its locals are destroyed in reverse order when it
    // returns, so both windows go before the document, the recent list and the temporary folder
    // they use.
    return gallery::run(argc, argv, [] {
        QTemporaryDir dir;
        // Cleared before the list is built, so entries stored under this key cannot spoil the
        // empty picture.
        LWUserDefaults::standardUserDefaults().removeObjectForKey(QStringLiteral("LGRRecentDocuments"));
        LGRRecentDocuments recent;
        recent.refresh();
        {
            // The inner block destroys this window before documents are added to the list it was
            // given.
            LGRLaunchWindow empty(recent);
            gallery::shoot(&empty, QStringLiteral("app_launch_window_empty"));
        }
        for (const char* name : { "Business", "Household Accounts With A Long Name", "Household" }) {
            const QString package = dir.filePath(QLatin1String(name) + QStringLiteral(".lwaccounts"));
            LGRAccountsDocument::createAccountsPackageAtPath(package);
            recent.add(package);
        }
        LGRLaunchWindow launch(recent);
        gallery::shoot(&launch, QStringLiteral("app_launch_window"));
        launch.hide();

        LGRAccountsDocument document;
        // Opens the package that the loop above created last.
        document.setFileURLPath(dir.filePath(QStringLiteral("Household.lwaccounts")));
        LGRDocumentWindow window(document);
        gallery::shoot(&window, QStringLiteral("app_document_window"));
        LWUserDefaults::standardUserDefaults().removeObjectForKey(QStringLiteral("LGRRecentDocuments"));
    });
}
