#include "journeys/JourneySteps.h"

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

} // namespace journey
