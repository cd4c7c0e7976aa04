// A month of entries checked against the bank's statement: a debit split three ways and nineteen plain debits put in
// through the sheets, then the statement's balance typed into the reconcile view, the entries the statement lists
// chosen and resolved (the selection kept from one Resolve to the next), the account reconciled, and the program
// started again to read what was kept.

#include "journeys/JourneySteps.h"

#include <QDate>
#include <gtest/gtest.h>

using namespace journey;

namespace {

QString shop(int n) { return QStringLiteral("Shop %1").arg(n); }

constexpr int resolvedFlag = 0x100;
constexpr int reconciledFlag = 0x4000;

} // namespace

TEST(ReconcileJourney, ThreeWaySplitAndTwentyEntriesReconciledAgainstAStatement)
{
    // Each split line's category, payee, description and amount.
    const QStringList lines[] = { { "Food", "Baker", "Bread", "5.00" }, { "Household", "Chemist", "Soap", "7.50" },
        { "Garden", "Nursery", "Seeds", "12.50" } };
    Journey j;
    j.session([&] {
        makeDocument(j, "Statement", "Checking", "1000.00");
        // The lists of earlier names are kept from popping up as a split cell is typed into: the offscreen window
        // system gives a list's window the focus as it shows, though it refuses the focus (a window system honours
        // that), and the cell's edit would end at its first letter.
        j.shortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
        j.waitForWindow("Preferences");
        j.click("Entry");
        j.click("Pop up entry detail menus automatically");
        j.button("OK");
        j.waitForWindowToClose("Preferences");

        // The market bill split three ways, Tab moving from cell to cell and from a line's last cell to a new line.
        j.menu({ "Entry", "New Debit..." });
        j.waitForWindow("Debit");
        j.field("To:");
        j.type("Market");
        j.click("Split");
        j.button("+");
        for (const QStringList& line : lines)
            for (const QString& cell : line) {
                j.type(cell);
                j.press(Qt::Key_Tab);
            }
        EXPECT_TRUE(j.showsText("$ 25.00")) << "the split total: " << j.visibleTexts().join(" | ").toStdString();
        j.button("OK");
        for (int n = 2; n <= 20; ++n)
            enterEntry(j, "New Debit...", { { "Amount:", QStringLiteral("%1.00").arg(n) }, { "To:", shop(n) } });

        // The statement lists the market bill and shops 2 to 15: 1000 - 25 - (2 + ... + 15) = 856.
        j.menu({ "View", "Reconcile" });
        j.field("Statement Balance:");
        j.type("856.00");
        j.press(Qt::Key_Tab);
        j.click("Market");
        for (int n = 2; n <= 15; ++n)
            j.click(shop(n), Qt::ControlModifier);
        ASSERT_EQ(selectedRegisterRows(j), 15);
        j.button("Resolve");
        EXPECT_EQ(selectedRegisterRows(j), 15) << "Resolve keeps the selection";
        // Resolve again takes the marks off the same entries, and once more puts them back.
        j.button("Resolve");
        EXPECT_EQ(selectedRegisterRows(j), 15);
        EXPECT_FALSE(j.menuItemEnabled({ "Account", "Reconcile Account..." })) << "nothing resolved, a difference left";
        j.button("Resolve");
        EXPECT_EQ(selectedRegisterRows(j), 15);

        // No difference left: the account can be reconciled. Return and Enter do not confirm a change of every
        // resolved entry; OK is reached by Tab and pressed with Space.
        j.button("Reconcile Account");
        j.waitForWindow("Are you sure you want to reconcile this Account?");
        j.press(Qt::Key_Return);
        j.press(Qt::Key_Enter, Qt::KeypadModifier);
        EXPECT_TRUE(j.showsText("Are you sure you want to reconcile this Account?")) << "Return and Enter do not confirm";
        pressButtonByKeys(j, "OK");
        j.waitForWindowToClose("Are you sure you want to reconcile this Account?");
    });
    // Started again, the account shows its last reconciliation.
    j.session([&] {
        j.waitForWindow("Statement");
        j.menu({ "View", "Reconcile" });
        const QString reconciled = QStringLiteral("Reconciled %1 for $ 856.00")
                                       .arg(QLocale().toString(QDate::currentDate(), QLocale::ShortFormat));
        EXPECT_TRUE(j.showsText(reconciled)) << reconciled.toStdString() << " in "
                                             << j.visibleTexts().join(" | ").toStdString();
    });

    const Database db = j.db();
    const qint64 market = db.value("SELECT number FROM entries WHERE toFrom = 'Market'").toLongLong();
    EXPECT_DOUBLE_EQ(db.value("SELECT amount FROM entries WHERE number = ?", { market }).toDouble(), -25.00);
    const auto lineRows = db.query("SELECT c.name, s.toFrom, s.description, s.amount FROM splitlineitems s LEFT JOIN "
                                   "categories c ON c.number = s.categoryNumber WHERE s.entryNumber = ? ORDER BY s.amount DESC",
        { market });
    ASSERT_EQ(lineRows.size(), 3) << "three lines, no empty fourth";
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(lineRows[i][0].toString(), lines[i][0]);
        EXPECT_EQ(lineRows[i][1].toString(), lines[i][1]);
        EXPECT_EQ(lineRows[i][2].toString(), lines[i][2]);
        EXPECT_DOUBLE_EQ(lineRows[i][3].toDouble(), -lines[i][3].toDouble());
    }

    // The fifteen entries of the statement are resolved and reconciled, the other five neither.
    QStringList kept;
    for (const QVariantList& row : db.query("SELECT toFrom, entryFlags FROM entries ORDER BY amount DESC")) {
        const int flags = row[1].toInt();
        const bool onStatement = (flags & resolvedFlag) && (flags & reconciledFlag);
        EXPECT_TRUE(onStatement || !(flags & (resolvedFlag | reconciledFlag))) << row[0].toString().toStdString();
        if (onStatement)
            kept << row[0].toString();
    }
    QStringList statement { "Market" };
    for (int n = 2; n <= 15; ++n)
        statement << shop(n);
    kept.sort();
    statement.sort();
    EXPECT_EQ(kept, statement);
    const auto account = db.query("SELECT statementBalance, reconciledBalance, reconciledDate, balance FROM accounts");
    ASSERT_EQ(account.size(), 1);
    EXPECT_DOUBLE_EQ(account[0][0].toDouble(), 856.00);
    EXPECT_DOUBLE_EQ(account[0][1].toDouble(), 856.00);
    EXPECT_EQ(QDate::fromString(account[0][2].toString(), "yyyyMMdd"), QDate::currentDate());
    EXPECT_DOUBLE_EQ(account[0][3].toDouble(), 1000.00 - 25.00 - 209.00);
}

// The reconcile view's entry buttons act on the entry chosen in its list: Change opens the entry's sheet and keeps
// what was typed into it, Remove asks and takes the entry out.
TEST(ReconcileJourney, ChangeAndRemoveActOnTheChosenEntry)
{
    Journey j;
    j.session([&] {
        makeDocument(j, "Statement", "Checking", "100.00");
        enterEntry(j, "New Debit...", { { "Amount:", "4.00" }, { "To:", "Baker" } });
        enterEntry(j, "New Debit...", { { "Amount:", "6.00" }, { "To:", "Grocer" } });
        j.menu({ "View", "Reconcile" });
        j.click("Baker");
        j.button("Change");
        j.waitForWindow("Debit");
        j.field("Amount:");
        j.type("9.00");
        j.button("OK");
        j.waitForWindowToClose("Debit");
        j.click("Grocer");
        j.button("Remove");
        j.waitForWindow("Are you sure you want to permanently remove this Entry?");
        j.button("OK");
        j.waitForWindowToClose("Are you sure you want to permanently remove this Entry?");
        EXPECT_FALSE(j.showsText("Grocer"));
    });
    const Database db = j.db();
    EXPECT_EQ(db.column("SELECT toFrom FROM entries"), QVariantList { "Baker" });
    EXPECT_DOUBLE_EQ(db.value("SELECT amount FROM entries").toDouble(), -9.00);
    EXPECT_DOUBLE_EQ(db.value("SELECT balance FROM accounts").toDouble(), 91.00);
}
