/*
 * Shows a warning alert modally and answers the pressed button's index, or hands the alert to an
 * installed runner.
 */
#include "preferences/sheets/LGRSheetAlert.h"

#include "interface/views/QKAlert.h"

#include <QCoreApplication>
#include <QIcon>
#include <QImage>
#include <QStyle>
#include <QApplication>

namespace {

LGRSheetAlert::Runner& installed()
{
    // Being local to the function, the runner is built at its first use, whatever the start-up
    // order of other static objects.
    static LGRSheetAlert::Runner runner;
    return runner;
}

} // namespace

namespace LGRSheetAlert {

int run(const QString& statement, const QString& message, const QStringList& buttons)
{
    Alert alert { statement, message,
        buttons.isEmpty() ? QStringList { QCoreApplication::translate("LGRSheetAlert", "OK") } : buttons };
    // An empty std::function tests false, which leads on to the real panel.
    if (installed())
        return installed()(alert);
    const QImage icon = QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(64, 64).toImage();
    // The alert's own keys: Return answers a lone button, Escape a "Cancel" one.
    QKAlert panel(QString(), alert.statement, alert.message, icon, alert.buttons);
    return panel.runModal();
}

void setRunner(Runner runner)
{
    installed() = std::move(runner);
}

} // namespace LGRSheetAlert
