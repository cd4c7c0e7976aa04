/*
 * Turns plain descriptions of alerts and file panels into windows, runs them and hands back the
 * answer. alert() fills in a description, and runModalAlert() has makeAlert() build the window
 * from one before running it. The remaining methods pass update checks to the shell, and web
 * addresses and folders to the desktop.
 */
#include "app/LGRApplicationUserInterface.h"

#include "app/LGRShellServices.h"
#include "interface/controls/LGRFilePanels.h"
#include "interface/views/QKAlert.h"

#include <QDesktopServices>
#include <QLabel>
#include <QTextDocumentFragment>
#include <QUrl>

std::unique_ptr<QKAlert> LGRApplicationUserInterface::makeAlert(const LGRDocumentAlert& alert)
{
    auto panel = std::make_unique<QKAlert>(QString(), alert.statement, QString(), QImage(), alert.buttons);
    // An HTML message is shown as what it marks up (its bold words bold); any other stays plain text.
    if (alert.messageIsHTML) {
        panel->messageView()->setTextFormat(Qt::RichText);
        panel->setMessage(alert.message);
        // Assistive tools get the words without the tags: "<b>Delete</b> it?" is read as "Delete
        // it?".
        panel->messageView()->setAccessibleName(QTextDocumentFragment::fromHtml(alert.message).toPlainText());
    } else {
        panel->setMessage(alert.message);
    }
    // The alert answers the keys it names, and no other.
    for (int index = 0; index < panel->buttonCount(); ++index)
        panel->buttonAtIndex(index)->setKeyEquivalent(QString());
    if (QKAlertButton* returns = panel->buttonAtIndex(alert.returnButton))
        returns->addKeyEquivalent(QStringLiteral("\r"));
    // Added rather than set, so a button named for both keys keeps Return as well. Where there is
    // no button at the index, the key stays unassigned.
    if (QKAlertButton* escape = panel->buttonAtIndex(alert.escapeButton))
        escape->addKeyEquivalent(QStringLiteral("\033"));
    return panel;
}

LGRDocumentAlert LGRApplicationUserInterface::alert(
    const QString& statement, const QString& message, const QStringList& buttons)
{
    LGRDocumentAlert alert;
    alert.statement = statement;
    alert.message = message;
    alert.icon = QStringLiteral("alert_icon");
    alert.buttons = buttons;
    return alert;
}

namespace {

// Ends an alert whose words no longer hold.
class WithdrawnWhen : public QKAlertDelegate {
public:
    explicit WithdrawnWhen(std::function<bool()> holds)
        : m_holds(std::move(holds))
    {
    }
    std::optional<bool> alertShouldContinueRunning(QKAlert*) override { return m_holds(); }

private:
    std::function<bool()> m_holds;
};

} // namespace

int LGRApplicationUserInterface::runModalAlert(const LGRDocumentAlert& alert)
{
    const std::unique_ptr<QKAlert> panel = makeAlert(alert);
    // Declared in this frame because the panel is given only a pointer to it, which must stay
    // valid throughout runModal(). It stays empty without a stillHolds test, since calling an
    // empty function would throw.
    std::optional<WithdrawnWhen> withdrawn;
    if (alert.stillHolds) {
        withdrawn.emplace(alert.stillHolds);
        panel->setDelegate(&*withdrawn);
    }
    const int answer = panel->runModal();
    // The alert class's own value for a run without an answer becomes -1, which is no button's
    // index.
    return answer == QKAlert::runContinues ? -1 : answer;
}

std::optional<QString> LGRApplicationUserInterface::runSavePanel(const LGRDocumentSavePanel& panel)
{
    LGRFilePanels::SavePanel save;
    save.title = panel.title;
    save.prompt = panel.prompt;
    save.name = panel.suggestedName;
    save.extension = panel.extension.isEmpty() ? QStringLiteral("lwaccounts") : panel.extension;
    // Asked anew for each panel; with no startFolder hook set, the folder is left empty.
    save.folder = startFolder ? startFolder() : QString();
    save.accepts = panel.accepts;
    return LGRFilePanels::runSavePanel(save);
}

std::optional<QString> LGRApplicationUserInterface::runOpenPanel(const LGRDocumentOpenPanel& panel)
{
    LGRFilePanels::OpenPanel open;
    open.title = panel.title;
    open.prompt = panel.prompt;
    open.extensions = { panel.extension.isEmpty() ? QStringLiteral("lwaccounts") : panel.extension };
    open.folder = startFolder ? startFolder() : QString();
    return LGRFilePanels::runOpenPanel(open);
}

void LGRApplicationUserInterface::checkForUpdates()
{
    LGRShellServices::call(LGRShellServices::shared().checkForUpdates);
}

void LGRApplicationUserInterface::openURL(const QString& url)
{
    const QUrl address(url);
    // Only web pages leave the application this way.
    if (address.scheme() == QLatin1String("https") || address.scheme() == QLatin1String("http"))
        QDesktopServices::openUrl(address);
}

void LGRApplicationUserInterface::showFolder(const QString& path)
{
    // fromLocalFile() encodes the path, so a folder called "A#1" is not cut off at the "#".
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}
