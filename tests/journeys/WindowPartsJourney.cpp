// The smaller parts of the register window a person meets on the way: the register they left comes back at the next
// start, split lines are chosen several at a time by the mouse, the drawer's Total carries its picture, and the
// Preferences samples write money as the person's region does before any document is open.

#include "journeys/JourneySteps.h"

#include "interface/views/VELMViewBasedTableView.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>

using namespace journey;

namespace {

// The split lines' table of the open sheet.
VELMViewBasedTableView* shownSplitTable()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible())
            for (auto* table : window->findChildren<VELMViewBasedTableView*>())
                if (table->isVisible())
                    return table;
    return nullptr;
}

// The descriptions of the selected split lines, in row order.
QStringList selectedLines(Journey& j)
{
    return j.gui([] {
        QStringList lines;
        VELMViewBasedTableView* table = shownSplitTable();
        if (!table)
            return lines;
        const int description = [&] {
            for (int column = 0; column < table->model()->columnCount(); ++column)
                if (table->model()->headerData(column, Qt::Horizontal).toString() == QLatin1String("Description"))
                    return column;
            return -1;
        }();
        for (int row = 0; row < table->model()->rowCount(); ++row)
            if (table->selectionModel()->isRowSelected(row, QModelIndex()))
                lines << table->model()->index(row, description).data().toString();
        return lines;
    });
}

// The field of a split line's cell showing the text.
QPointer<QWidget> lineCell(Journey& j, const QString& text)
{
    return j.gui([text] {
        VELMViewBasedTableView* table = shownSplitTable();
        for (auto* field : table ? table->viewport()->findChildren<QLineEdit*>() : QList<QLineEdit*>())
            if (field->isVisible() && field->text() == text)
                return QPointer<QWidget>(field);
        return QPointer<QWidget>();
    });
}

// The text of the visible label with this object name.
QString labelText(Journey& j, const QString& name)
{
    return j.gui([name] {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible())
                for (auto* label : window->findChildren<QLabel*>(name))
                    if (label->isVisible())
                        return label->text();
        return QString();
    });
}

// The two Preferences samples (debits, deposits), as they read.
QStringList preferencesSamples(Journey& j)
{
    return j.gui([] {
        QStringList samples;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible() && window->windowTitle() == QLatin1String("Preferences"))
                for (auto* label : window->findChildren<QLabel*>())
                    if (label->text().startsWith(QLatin1String("Sample ")))
                        samples << label->text();
        return samples;
    });
}

} // namespace

// Quit while All Accounts is shown: the next start shows All Accounts again, with every account's entries and the
// balance of them all, and the window's title names no missing account.
TEST(WindowPartsJourney, AllAccountsLeftAtQuitComesBackAtTheNextStart)
{
    Journey j;
    j.session([&] {
        makeDocument(j, "Household", "Nationwide Building Society FlexDirect", "152340.17");
        enterEntry(j, "New Debit...", { { "Amount:", "1187.45" }, { "To:", "Halifax Mortgage Repayment" } });
        waitForSheetToClose(j, "Debit");
        addAccount(j, "Bank of Ireland Current Account", "2718.40");
        enterEntry(j, "New Deposit...", { { "Amount:", "3125.00" }, { "From:", "Dublin City Council Payroll" } });
        waitForSheetToClose(j, "Deposit");
        j.menu({ "Account", "All Accounts" });
        j.waitUntil(
            [&] { return j.showsText("Halifax Mortgage Repayment") && j.showsText("Dublin City Council Payroll"); },
            "every account's entries in All Accounts");
        const QString balance = labelText(j, "allAccounts_AccountBalance_Field");
        EXPECT_TRUE(balance.contains("156,996.12")) << balance.toStdString();
    });
    EXPECT_EQ(j.db().value("SELECT selectedAccountCreator FROM general").toLongLong(), 2147483647)
        << "All Accounts is stored as a placeholder account";
    j.session([&] {
        j.waitForWindow("Household");
        j.waitUntil(
            [&] { return j.showsText("Halifax Mortgage Repayment") && j.showsText("Dublin City Council Payroll"); },
            "All Accounts shown again");
        EXPECT_EQ(j.frontWindowTitle(), "Household");
        EXPECT_FALSE(j.showsText("No Account Selected"));
        const QString balance = labelText(j, "allAccounts_AccountBalance_Field");
        EXPECT_TRUE(balance.contains("156,996.12")) << "the balance of every account: " << balance.toStdString();
        // The register works as it did: an account chosen from the menu shows its own entries.
        showAccount(j, "Household", "Bank of Ireland Current Account");
        EXPECT_TRUE(j.showsText("Dublin City Council Payroll"));
    });
}

// Split lines are chosen as in any list: a click chooses one line, Shift+click the lines up to another, Ctrl+click
// takes a line out of the choice or adds it, and a drag over the lines chooses those it passes. "-" removes every
// chosen line, and OK stores the lines left.
TEST(WindowPartsJourney, SplitLinesAreChosenSeveralAtATimeByTheMouseAndRemovedTogether)
{
    struct Line {
        const char* category;
        const char* description;
        const char* amount;
    };
    const QList<Line> lines {
        { "Food:Groceries", "Weekly groceries", "84.37" },
        { "Children:Clothing", "School uniform", "46.00" },
        { "Gifts", "Birthday card for Gran", "3.49" },
        { "Car:Fuel", "Unleaded petrol", "61.20" },
    };
    Journey j;
    j.session([&] {
        makeDocument(j, "Household", "Nationwide Building Society FlexDirect", "152340.17");
        j.menu({ "Entry", "New Debit..." });
        j.waitForWindow("Debit");
        j.field("To:");
        j.type("Tesco Extra Gateshead");
        j.click("Split");
        for (const Line& line : lines) {
            j.button("+");
            j.type(line.category);
            j.press(Qt::Key_Tab);
            j.type("Tesco Extra Gateshead");
            j.press(Qt::Key_Tab);
            j.type(line.description);
            j.press(Qt::Key_Tab);
            j.type(line.amount);
        }

        j.click("Weekly groceries");
        EXPECT_EQ(selectedLines(j), QStringList({ "Weekly groceries" }));
        j.click("Birthday card for Gran", Qt::ShiftModifier);
        EXPECT_EQ(selectedLines(j), QStringList({ "Weekly groceries", "School uniform", "Birthday card for Gran" }));
        j.click("School uniform", Qt::ControlModifier);
        EXPECT_EQ(selectedLines(j), QStringList({ "Weekly groceries", "Birthday card for Gran" }));
        EXPECT_TRUE(j.focusedText().isEmpty()) << "a choosing click edits nothing: " << j.focusedText().toStdString();
        j.button("-");
        EXPECT_FALSE(j.showsText("Weekly groceries"));
        EXPECT_FALSE(j.showsText("Birthday card for Gran"));

        // A drag from the first line left down onto the next chooses both.
        const QPointer<QWidget> uniform = lineCell(j, "School uniform");
        const int rowHeight = j.gui([] { return shownSplitTable()->rowHeight(0); });
        const QPoint from = j.gui([uniform] { return uniform ? uniform->rect().center() : QPoint(); });
        j.dragControl(uniform, "the School uniform line", from, from + QPoint(0, rowHeight));
        EXPECT_EQ(selectedLines(j), QStringList({ "School uniform", "Unleaded petrol" }));
        // A click in one of the chosen lines chooses it alone.
        j.click("Unleaded petrol");
        EXPECT_EQ(selectedLines(j), QStringList({ "Unleaded petrol" }));
        EXPECT_TRUE(j.focusedText().isEmpty()) << j.focusedText().toStdString();
        j.button("OK");
        waitForSheetToClose(j, "Debit");
    });
    const Database db = j.db();
    const auto stored = db.query("SELECT description, amount FROM splitlineitems ORDER BY amount");
    ASSERT_EQ(stored.size(), 2) << "the two lines left";
    EXPECT_EQ(stored[0][0].toString(), "Unleaded petrol");
    EXPECT_DOUBLE_EQ(stored[0][1].toDouble(), -61.20);
    EXPECT_EQ(stored[1][0].toString(), "School uniform");
    EXPECT_DOUBLE_EQ(stored[1][1].toDouble(), -46.00);
    EXPECT_DOUBLE_EQ(db.value("SELECT amount FROM entries").toDouble(), -107.20);
}

// The drawer's Total is followed by the "locked" picture, beside the figure on its line.
TEST(WindowPartsJourney, TheDrawersTotalIsFollowedByItsPicture)
{
    Journey j;
    j.session([&] {
        makeDocument(j, "Household", "Nationwide Building Society FlexDirect", "152340.17");
        addAccount(j, "Bank of Ireland Current Account", "-2718.40");
        showDrawer(j);
        j.waitUntil([&] { return labelText(j, "accountsDrawer_Accounts_Balance_Field").contains("149,621.77"); },
            "the drawer's Total");
        const auto [figure, picture, shown] = j.gui([] {
            QRect figure, picture;
            bool shown = false;
            for (QWidget* window : QApplication::topLevelWidgets()) {
                auto* total = window->findChild<QLabel*>(QStringLiteral("accountsDrawer_Accounts_Balance_Field"));
                auto* lock = window->findChild<QLabel*>(QStringLiteral("accountsDrawer_Accounts_Balance_Picture"));
                if (!total || !lock || !total->isVisible())
                    continue;
                // Where the right-aligned figure's text ends, and where the picture is drawn.
                const int textWidth = total->fontMetrics().horizontalAdvance(total->text());
                const QRect field(total->mapTo(window, QPoint()), total->size());
                figure = QRect(field.right() - textWidth, field.top(), textWidth, field.height());
                picture = QRect(lock->mapTo(window, QPoint()), lock->size());
                shown = lock->isVisible() && !lock->pixmap().isNull();
            }
            return std::tuple(figure, picture, shown);
        });
        EXPECT_TRUE(shown) << "the locked picture shows";
        EXPECT_GT(picture.left(), figure.right()) << "after the figure";
        EXPECT_LT(picture.left() - figure.right(), 16) << "a space after the figure";
        EXPECT_LT(std::abs(picture.center().y() - figure.center().y()), 4) << "on the figure's line";
    });
}

// With no document open, the Preferences samples write money as a new document's own currency writes it in the
// person's region; the document made next shows the same samples.
TEST(WindowPartsJourney, WithNoDocumentOpenTheSamplesWriteMoneyAsTheRegionsNewDocumentWill)
{
    struct Region {
        const char* locale;
        const char* debits;
        const char* deposits;
    };
    for (const Region& region : { Region { "en_IE.UTF-8", "Sample -€ 1,234.56", "Sample € 1,234.56" },
             Region { "de_DE.UTF-8", "Sample -1.234,56 €", "Sample 1.234,56 €" } }) {
        SCOPED_TRACE(region.locale);
        Journey j;
        Launch launch;
        launch.environment
            = regionEnvironment(j, QString::fromLatin1(region.locale), { QString::fromLatin1(region.locale) });
        j.session(
            [&] {
                j.close("What's New in Ledgerwick 2");
                j.waitForWindow("New Accounts Document");
                j.shortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
                j.waitForWindow("Preferences");
                const QStringList none = preferencesSamples(j);
                EXPECT_EQ(none, QStringList({ QString::fromUtf8(region.debits), QString::fromUtf8(region.deposits) }));
                j.button("Cancel");
                j.waitForWindowToClose("Preferences");

                j.button("New Accounts Document");
                nameNewDocument(j, "Haushalt", "Sparkasse KölnBonn Girokonto");
                j.shortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
                j.waitForWindow("Preferences");
                EXPECT_EQ(preferencesSamples(j), none) << "as the new document's currency writes it";
                j.button("Cancel");
                j.waitForWindowToClose("Preferences");
            },
            launch);
    }
}
