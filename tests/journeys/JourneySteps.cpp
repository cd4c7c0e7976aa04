#include "journeys/JourneySteps.h"

#include "register/LGRAccountEntryOutlineView.h"
#include "register/LGRAccountEntryOutlineViewController.h"

#include <QApplication>
#include <QItemSelectionModel>

namespace journey {

void makeDocument(Journey& j, const QString& name, const QString& firstAccount, const QString& startingBalance)
{
    j.close("What's New in Ledgerwick 2");
    j.button("New Accounts Document");
    j.waitForWindow("Create Accounts Document");
    j.type(name);
    j.press(Qt::Key_Return);
    // A new document asks for its first account at once.
    j.waitForWindow("Account Settings");
    j.field("Name:");
    j.type(firstAccount);
    if (!startingBalance.isEmpty()) {
        j.field("Starting Balance:");
        j.type(startingBalance);
    }
    j.button("OK");
    j.waitForWindowToClose("Account Settings");
}

void addAccount(Journey& j, const QString& name, const QString& startingBalance)
{
    j.menu({ "Account", "New Account..." });
    j.waitForWindow("Account Settings");
    j.field("Name:");
    j.type(name);
    if (!startingBalance.isEmpty()) {
        j.field("Starting Balance:");
        j.type(startingBalance);
    }
    j.button("OK");
    j.waitForWindowToClose("Account Settings");
}

void enterEntry(Journey& j, const QString& item, const QList<QPair<QString, QString>>& fields)
{
    j.menu({ "Entry", item });
    j.waitForWindow(item.contains("Deposit") || item.contains("In") ? "Deposit" : "Debit");
    for (const auto& [label, text] : fields) {
        j.field(label);
        j.type(text);
    }
    j.button("OK");
}

void showAccount(Journey& j, const QString& document, const QString& account)
{
    j.menu({ "Account", "Show", account });
    j.waitForWindow(QStringLiteral("%1:  %2").arg(document, account));
}

void makeFolder(Journey& j, const QString& name)
{
    j.menu({ "Account", "New Folder..." });
    j.waitForWindow("Folder Name:");
    if (!name.isEmpty()) {
        j.field("Folder Name:");
        j.type(name);
    }
    j.button("OK");
    j.waitForWindowToClose("Folder Name:");
}

int selectedRegisterRows(Journey& j)
{
    return j.gui([] {
        for (QWidget* window : QApplication::topLevelWidgets())
            for (auto* list : window->findChildren<LGRAccountEntryOutlineView*>())
                if (list->isVisible() && list->selectionModel())
                    return int(list->selectionModel()->selectedRows().size());
        return -1;
    });
}

} // namespace journey
