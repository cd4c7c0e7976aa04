#include "journeys/JourneySteps.h"

#include "interface/views/QKDrawer.h"
#include "register/LGRAccountEntryOutlineView.h"
#include "register/LGRAccountEntryOutlineViewController.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace journey {

namespace {

// The statement field shown in any window, on the program's thread; none while the reconcile view is not shown.
QLineEdit* shownStatementField()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        for (auto* field :
            window->findChildren<QLineEdit*>(QStringLiteral("reconcile_Statement_StatementBalance_Field")))
            if (field->isVisible())
                return field;
    return nullptr;
}

} // namespace

QString statementShown(Journey& j)
{
    return j.gui([] {
        QLineEdit* field = shownStatementField();
        return field ? field->text() : QStringLiteral("(no statement field shown)");
    });
}

QString statementToolTip(Journey& j)
{
    return j.gui([] {
        QLineEdit* field = shownStatementField();
        return field ? field->toolTip() : QString();
    });
}

void makeDocument(Journey& j, const QString& name, const QString& firstAccount, const QString& startingBalance)
{
    j.close("What's New in Ledgerwick 2");
    j.button("New Accounts Document");
    nameNewDocument(j, name, firstAccount, startingBalance);
}

void makeAnotherDocument(Journey& j, const QString& name, const QString& firstAccount)
{
    j.menu({ "File", "New", "New Accounts Document..." });
    nameNewDocument(j, name, firstAccount);
}

void nameNewDocument(Journey& j, const QString& name, const QString& firstAccount, const QString& startingBalance)
{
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

void enterCheck(Journey& j, const QString& number, const QList<QPair<QString, QString>>& fields)
{
    j.menu({ "Entry", "New Debit..." });
    j.waitForWindow("Debit");
    j.click("Check #:");
    if (!number.isEmpty()) {
        j.field("Check #:");
        j.type(number);
    }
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

void showDrawer(Journey& j)
{
    // The drawer itself is asked: a text it shows (an account's name, "Total:") may show in the register too.
    const bool open = j.gui([] {
        for (QWidget* window : QApplication::topLevelWidgets())
            for (auto* drawer : window->findChildren<QKDrawer*>())
                if (drawer->isVisible())
                    return true;
        return false;
    });
    if (!open)
        j.menu({ "Window", "Show Accounts" });
}

void waitForSheetToClose(Journey& j, const QString& title)
{
    j.waitUntil([&] { return j.frontWindowTitle() != title; }, QStringLiteral("the %1 sheet to close").arg(title));
}

void pressButtonByKeys(Journey& j, const QString& title)
{
    for (int stop = 0; stop < 16 && j.focusedText() != title; ++stop)
        j.press(Qt::Key_Tab);
    ASSERT_EQ(j.focusedText(), title);
    j.press(Qt::Key_Space);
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

QString writeDownload(const Journey& j, const QString& name, const QByteArray& bytes)
{
    const QString folder = j.home() + QStringLiteral("/Downloads");
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + name;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        ADD_FAILURE() << "the fixture " << path.toStdString() << " could not be written";
    return path;
}

void choosePath(Journey& j, const QString& panel, const QString& path)
{
    j.waitForWindow(panel);
    j.type(path);
    j.press(Qt::Key_Return);
    // The first Return may only take the panel's completion of the typed path.
    if (j.frontWindowTitle() == panel)
        j.press(Qt::Key_Return);
}

void makeDocumentFromQIF(Journey& j, const QString& path, const QString& offeredName)
{
    j.menu({ "File", "New", "New from QIF File..." });
    choosePath(j, "Choose a QIF or QMTF file", path);
    j.waitForWindow("QIF Import Options");
    j.button("OK");
    j.waitForWindow("Create Accounts Document");
    j.press(Qt::Key_Return);
    j.waitForWindow(offeredName);
}

void openImport(Journey& j, const QString& item, const QString& path, const QString& optionsWindow)
{
    j.menu({ "File", "Import", item });
    choosePath(j, "Import", path);
    j.waitForWindow(optionsWindow);
}

void chooseImport(Journey& j, const QString& item, const QString& path, const QString& optionsWindow)
{
    openImport(j, item, path, optionsWindow);
    j.button("OK");
}

QString chooseRefusedImport(Journey& j, const QString& item, const QString& path, const QString& refusal)
{
    j.menu({ "File", "Import", item });
    choosePath(j, "Import", path);
    const auto saysIt = [&] { return j.visibleTexts().join(u'\n').contains(refusal); };
    j.waitUntil(saysIt, QStringLiteral("the error window saying \"%1\"").arg(refusal));
    const QString shown = j.visibleTexts().join(u'\n');
    j.press(Qt::Key_Return);
    j.waitUntil([&] { return !saysIt(); }, QStringLiteral("the error window to close"));
    return shown;
}

void commitImportPreview(Journey& j, const QString& fileName, bool anyMarked)
{
    const QString title = QStringLiteral("Importing From:  ") + fileName;
    j.waitForWindow(title);
    j.button("OK");
    if (anyMarked) {
        j.waitForWindow("Import the marked Entries?");
        j.button("OK");
    }
    j.waitForWindowToClose(title);
}

} // namespace journey
