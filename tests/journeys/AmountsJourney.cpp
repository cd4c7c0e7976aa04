// An amount is stored as the person typed it, however they reached the field: a click into the middle of a field that
// shows a formatted amount, a double-click on the register's Amount cell, Return on a row, Tab from the date. With
// automatic decimal entry on and off, and under regions whose decimal mark is the comma (one grouping with a space).

#include "journeys/JourneySteps.h"

#include "app/sheets/LGRPreferencesSheet.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

#include <vector>

using namespace journey;

namespace amounts {

struct Region {
    const char* name;
    const char* locale;
    bool automatic; // "Enter the decimal separator automatically"
};

class AmountsJourney : public ::testing::TestWithParam<Region> { };

std::string regionName(const ::testing::TestParamInfo<Region>& info)
{
    return info.param.name;
}
void PrintTo(const Region& region, std::ostream* out)
{
    *out << region.name;
}

// Sets the preference through the Preferences window's Entry tab.
void setAutomaticDecimals(Journey& j, bool on)
{
    j.shortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    j.waitForWindow("Preferences");
    j.click("Entry");
    const QString title = "Enter the decimal separator automatically";
    const bool checked = j.gui([title] {
        for (QWidget* widget : QApplication::allWidgets())
            if (auto* box = qobject_cast<QCheckBox*>(widget); box && box->isVisible() && box->text() == title)
                return box->isChecked();
        return false;
    });
    if (checked != on)
        j.click(title);
    j.button("OK");
    j.waitForWindowToClose("Preferences");
}

// The keys a person presses for an amount: with automatic decimals the digits alone (they fill the cents first),
// typing by hand the region's decimal mark in place of ".".
QString keysFor(const Region& region, const char* amount)
{
    QString keys = QString::fromLatin1(amount);
    if (region.automatic)
        keys.remove('.');
    else if (QString::fromLatin1(region.locale).startsWith("de") || QString::fromLatin1(region.locale).startsWith("fr"))
        keys.replace('.', ',');
    return keys;
}

} // namespace amounts

using amounts::AmountsJourney;

TEST_P(AmountsJourney, WhatIsTypedIntoAnAmountIsStored)
{
    const amounts::Region region = GetParam();
    using namespace amounts;
    Journey j;
    Launch launch;
    launch.environment = { { "LC_ALL", region.locale }, { "LANG", region.locale } };
    // A debit typed after a click into the middle of the amount the new sheet offers.
    const auto newDebit = [&](const char* sheet, const char* amount, const char* payee) {
        j.waitForWindow(sheet);
        j.clickInto("Amount:");
        j.type(keysFor(region, amount));
        j.field("To:");
        j.type(payee);
        j.press(Qt::Key_Return);
        waitForSheetToClose(j, sheet);
    };
    // An amount typed into the sheet a double-click on the Amount cell of the payee's row opens.
    const auto overAmountCell = [&](const char* sheet, const char* payee, const char* amount) {
        const auto [list, cell] = cellOf(j, "Amount", payee);
        j.doubleClickControl(list, QStringLiteral("the Amount cell of %1").arg(payee), cell);
        j.waitForWindow(sheet);
        j.type(keysFor(region, amount));
        j.press(Qt::Key_Return);
        waitForSheetToClose(j, sheet);
    };
    j.session(
        [&] {
            makeDocument(j, "Household", "Nationwide Building Society");
            setAutomaticDecimals(j, region.automatic);

            j.menu({ "Entry", "New Debit..." });
            newDebit("Debit", "1650.00", "Severn Trent Water");
            j.menu({ "Entry", "New Debit..." });
            newDebit("Debit", "24.00", "Corner Grocer");
            overAmountCell("Debit", "Corner Grocer", "42.00");
            // Return on the chosen row opens it on the amount too.
            j.menu({ "Entry", "New Debit..." });
            newDebit("Debit", "30.00", "Green Energy");
            j.click("Green Energy");
            j.press(Qt::Key_Return);
            j.waitForWindow("Debit");
            j.type(keysFor(region, "43.00"));
            j.press(Qt::Key_Return);
            waitForSheetToClose(j, "Debit");
            // Tab from the date.
            j.menu({ "Entry", "New Deposit..." });
            j.waitForWindow("Deposit");
            j.press(Qt::Key_Tab);
            j.type(keysFor(region, "2500.00"));
            j.press(Qt::Key_Tab);
            j.type("Acme Payroll");
            j.press(Qt::Key_Return);
            waitForSheetToClose(j, "Deposit");

            // The statement balance: a click into the middle of its zero, then a letter over the figure, refused.
            j.menu({ "View", "Reconcile" });
            j.clickInto("Statement Balance:");
            j.type(keysFor(region, "1650.00"));
            j.press(Qt::Key_Tab);
            const QString statement = statementShown(j);
            j.field("Statement Balance:");
            j.type("x");
            // Longer than the field waits before it stores what is being typed.
            QTest::qWait(800);
            j.press(Qt::Key_Tab);
            // With automatic decimals the letter is refused as it is typed; typing by hand it stays, in red, with
            // the reason in the tooltip. Either way nothing is stored.
            if (region.automatic)
                EXPECT_EQ(statementShown(j), statement) << "the refused letter changed nothing";
            else
                EXPECT_EQ(statementShown(j).toStdString() + " " + statementToolTip(j).toStdString(),
                    "x \u201Cx\u201D is not an amount. Type the amount as a number, such as "
                        + keysFor(region, "1650.00").toStdString() + ".");

            // A schedule's amount, after a click into the middle, then typed over its double-clicked Amount cell.
            j.menu({ "Schedule", "New Scheduled Debit..." });
            newDebit("Scheduled Debit", "61.20", "Thames Water");
            j.menu({ "Schedule", "New Scheduled Debit..." });
            newDebit("Scheduled Debit", "75.00", "Council Tax");
            overAmountCell("Scheduled Debit", "Council Tax", "63.00");
        },
        launch);
    const Database db = j.db();
    const auto stored = [&](const char* table, const char* payee) {
        std::vector<double> amounts;
        for (const QVariant& amount :
            db.column(QStringLiteral("SELECT amount FROM %1 WHERE toFrom = ?").arg(table), { payee }))
            amounts.push_back(amount.toDouble());
        return amounts;
    };
    EXPECT_EQ(stored("entries", "Severn Trent Water"), std::vector { -1650.0 })
        << "typed after a click into the middle";
    EXPECT_EQ(stored("entries", "Corner Grocer"), std::vector { -42.0 }) << "typed over the double-clicked amount";
    EXPECT_EQ(stored("entries", "Green Energy"), std::vector { -43.0 }) << "typed after Return on the row";
    EXPECT_EQ(stored("entries", "Acme Payroll"), std::vector { 2500.0 }) << "typed after Tab from the date";
    EXPECT_DOUBLE_EQ(db.value("SELECT statementBalance FROM accounts").toDouble(), 1650.0)
        << "typed after a click into the middle, and a refused letter stores nothing";
    EXPECT_EQ(stored("schedules", "Thames Water"), std::vector { -61.2 }) << "typed after a click into the middle";
    EXPECT_EQ(stored("schedules", "Council Tax"), std::vector { -63.0 }) << "typed over the double-clicked amount";
}

INSTANTIATE_TEST_SUITE_P(Amounts, AmountsJourney,
    ::testing::Values(amounts::Region { "AutomaticDecimals", "en_US.UTF-8", true },
        amounts::Region { "TypedDecimals", "en_US.UTF-8", false },
        amounts::Region { "GermanTypedDecimals", "de_DE.UTF-8", false },
        amounts::Region { "GermanAutomaticDecimals", "de_DE.UTF-8", true },
        amounts::Region { "QuebecTypedDecimals", "fr_CA.UTF-8", false },
        amounts::Region { "QuebecAutomaticDecimals", "fr_CA.UTF-8", true }),
    amounts::regionName);

namespace amounts {

struct Slip {
    const char* locale;
    const char* slip; // what is no amount in the region: another region's marks, a grouping mark out of place
    const char* amount; // the amount typed over it, as the region writes it
    double stored;
    const char* calculation; // a sum written with the region's decimal mark
};

class AmountSlipsJourney : public ::testing::TestWithParam<Slip> { };

void PrintTo(const Slip& slip, std::ostream* out)
{
    *out << slip.locale << " " << slip.slip;
}

} // namespace amounts

using amounts::AmountSlipsJourney;

// Typing by hand, text the region does not write as an amount is no amount: the sheet keeps the person in the field,
// red with the reason, and nothing is stored until the amount is typed as the region writes it. A sum is typed with
// the region's decimal mark.
TEST_P(AmountSlipsJourney, WhatIsNoAmountInTheRegionIsNotStored)
{
    const amounts::Slip slip = GetParam();
    Journey j;
    Launch launch;
    launch.environment = { { "LC_ALL", slip.locale }, { "LANG", slip.locale } };
    const auto focusedToolTip = [&] {
        return j.gui([] { return QApplication::focusWidget() ? QApplication::focusWidget()->toolTip() : QString(); });
    };
    j.session(
        [&] {
            makeDocument(j, "Household", "Nationwide Building Society");
            amounts::setAutomaticDecimals(j, false);
            j.menu({ "Entry", "New Debit..." });
            j.waitForWindow("Debit");
            j.clickInto("Amount:");
            j.type(QString::fromUtf8(slip.slip));
            j.press(Qt::Key_Tab);
            j.type("Severn Trent Water");
            j.press(Qt::Key_Return);
            // Back in the amount, its text selected and said to be no amount.
            j.waitUntil([&] { return j.focusedText() == QString::fromUtf8(slip.slip); },
                QStringLiteral("the amount field holding the slip"));
            EXPECT_EQ(j.frontWindowTitle(), QStringLiteral("Debit"));
            EXPECT_TRUE(focusedToolTip().contains(QStringLiteral("is not an amount"))) << focusedToolTip().toStdString();
            j.type(QString::fromUtf8(slip.amount));
            j.press(Qt::Key_Return);
            waitForSheetToClose(j, "Debit");

            j.menu({ "Entry", "New Debit..." });
            j.waitForWindow("Debit");
            j.clickInto("Amount:");
            j.type(QString::fromUtf8(slip.calculation));
            j.press(Qt::Key_Tab);
            j.type("Corner Grocer");
            j.press(Qt::Key_Return);
            waitForSheetToClose(j, "Debit");
        },
        launch);
    const Database db = j.db();
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM entries").toInt(), 2);
    EXPECT_DOUBLE_EQ(db.value("SELECT amount FROM entries WHERE toFrom = 'Severn Trent Water'").toDouble(), -slip.stored);
    EXPECT_DOUBLE_EQ(db.value("SELECT amount FROM entries WHERE toFrom = 'Corner Grocer'").toDouble(), -17.49);
}

INSTANTIATE_TEST_SUITE_P(Amounts, AmountSlipsJourney,
    ::testing::Values(amounts::Slip { "de_DE.UTF-8", "1650.00", "1650,00", 1650.00, "=12,99+4,50" },
        amounts::Slip { "de_DE.UTF-8", "1,650.00", "1.650,00", 1650.00, "=12,99+4,50" },
        amounts::Slip { "en_US.UTF-8", "16,50", "16.50", 16.50, "=12.99+4.50" },
        amounts::Slip { "en_US.UTF-8", "1e3", "1000", 1000.00, "=12.99+4.50" },
        amounts::Slip { "fr_CA.UTF-8", "16 50,00", "1 650,00", 1650.00, "=12,99+4,50" }),
    [](const ::testing::TestParamInfo<amounts::Slip>& info) {
        return std::string(info.param.locale).substr(0, 2) + std::to_string(info.index);
    });

namespace {

// The due list's Amount cell of the row showing the party: its text and its tooltip.
std::pair<QString, QString> dueAmountCell(Journey& j, const QString& party)
{
    return j.gui([party] {
        for (QWidget* window : QApplication::topLevelWidgets())
            for (auto* table : window->findChildren<QTableView*>())
                if (table->isVisible() && table->window()->windowTitle() == QStringLiteral("Scheduled Entries"))
                    for (int row = 0; row < table->model()->rowCount(); ++row) {
                        const QAbstractItemModel* model = table->model();
                        if (model->index(row, 5).data().toString() != party)
                            continue;
                        const QModelIndex amount = model->index(row, 6);
                        return std::pair { amount.data().toString(), amount.data(Qt::ToolTipRole).toString() };
                    }
        return std::pair<QString, QString>();
    });
}

} // namespace

// Typing by hand under a German region, the due list's Amount cell reads what is typed as every amount field does: "1e3" and
// "1650.00" are no amounts there, nor is a lone "-". Each stays in the cell, red with the reason, nothing is stored,
// and OK stops at it; the amount typed as the region writes it is committed.
TEST(AmountsJourney, TheDueListsAmountCellRefusesWhatIsNoAmount)
{
    Launch launch;
    launch.environment = { { "LC_ALL", "de_DE.UTF-8" }, { "LANG", "de_DE.UTF-8" } };
    const QString party = QStringLiteral("Stadtwerke München");
    Journey j;
    j.session([&] {
        makeDocument(j, "Haushalt", "Girokonto");
        amounts::setAutomaticDecimals(j, false);
        // Due today: the sheet offers today's date.
        // A lone "-" is no amount either: OK keeps the person in the field, red with the reason.
        j.menu({ "Schedule", "New Scheduled Debit..." });
        j.waitForWindow("Scheduled Debit");
        j.field("To:");
        j.type(party);
        j.field("Amount:");
        j.type("-");
        j.press(Qt::Key_Return);
        const auto focused = [&] {
            return j.gui([] {
                QWidget* focus = QApplication::focusWidget();
                return focus ? std::pair { qobject_cast<QLineEdit*>(focus) ? qobject_cast<QLineEdit*>(focus)->text()
                                                                           : QString(),
                                   focus->toolTip() }
                             : std::pair<QString, QString>();
            });
        };
        EXPECT_EQ(j.frontWindowTitle(), QStringLiteral("Scheduled Debit"));
        EXPECT_EQ(focused().first, QStringLiteral("-"));
        EXPECT_TRUE(focused().second.contains(QStringLiteral("\u201C-\u201D is not an amount"))) << focused().second.toStdString();
        j.type("61,20");
        j.button("OK");
        j.waitForWindowToClose("Scheduled Debit");

        j.menu({ "Schedule", "Scheduled Entries..." });
        j.waitForWindow("Scheduled Entries");
        const auto typeIntoAmount = [&](const QString& text) {
            const auto [list, cell] = cellOf(j, "Amount", party);
            j.doubleClickControl(list, QStringLiteral("the Amount cell of %1").arg(party), cell);
            j.shortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
            j.type(text);
            j.press(Qt::Key_Return);
        };
        for (const QString slip : { QStringLiteral("1e3"), QStringLiteral("1650.00"), QStringLiteral("-") }) {
            SCOPED_TRACE(slip.toStdString());
            typeIntoAmount(slip);
            const auto [shown, tip] = dueAmountCell(j, party);
            EXPECT_EQ(shown, slip) << "kept as typed, not read another way";
            EXPECT_TRUE(tip.contains(QStringLiteral("\u201C%1\u201D is not an amount").arg(slip))) << tip.toStdString();
            // OK stops at it: the sheet stays, nothing is committed.
            j.button("OK");
            EXPECT_EQ(j.frontWindowTitle(), QStringLiteral("Scheduled Entries"));
            j.press(Qt::Key_Escape);
        }
        typeIntoAmount(QStringLiteral("75,00"));
        EXPECT_EQ(dueAmountCell(j, party).second, QString());
        j.button("OK");
        waitForSheetToClose(j, "Scheduled Entries");
    }, launch);
    const Database db = j.db();
    EXPECT_EQ(db.column("SELECT amount FROM entries WHERE toFrom = ?", { party }), QVariantList { -75.0 });
}

namespace amounts {

struct GroupedSum {
    const char* locale;
    const char* misgrouped; // a sum whose grouping mark groups no whole group
    const char* sum; // 1,250.00 + 5 as the region writes it
};

class GroupedSumsJourney : public ::testing::TestWithParam<GroupedSum> { };

void PrintTo(const GroupedSum& sum, std::ostream* out)
{
    *out << sum.locale << " " << sum.sum;
}

} // namespace amounts

using amounts::GroupedSumsJourney;

// A sum typed into the Debit sheet's Amount reads its numbers as the region writes amounts, thousands grouped: it is
// 1,255.00 in every region. One whose grouping mark groups no whole group is refused in the calculation's words when
// the field is left, and nothing is stored until the sum is typed again.
TEST_P(GroupedSumsJourney, ASumReadsTheRegionsMarks)
{
    const amounts::GroupedSum sum = GetParam();
    Journey j;
    Launch launch;
    launch.environment = regionEnvironment(j, QString::fromLatin1(sum.locale), { sum.locale });
    j.session(
        [&] {
            makeDocument(j, "Household", "Current Account");
            amounts::setAutomaticDecimals(j, false);
            j.menu({ "Entry", "New Debit..." });
            j.waitForWindow("Debit");
            j.field("Amount:");
            j.type(QString::fromUtf8(sum.misgrouped));
            j.press(Qt::Key_Tab);
            const QString refusal = QStringLiteral("The calculation \u201C%1\u201D can't be worked out.")
                                        .arg(QString::fromUtf8(sum.misgrouped));
            j.waitForWindow(refusal);
            j.press(Qt::Key_Return);
            j.waitForWindowToClose(refusal);
            EXPECT_EQ(j.frontWindowTitle(), QStringLiteral("Debit"));
            EXPECT_EQ(j.focusedText(), QString::fromUtf8(sum.misgrouped)) << "kept as typed, never another sum";
            j.field("Amount:");
            j.type(QString::fromUtf8(sum.sum));
            j.press(Qt::Key_Tab);
            j.type("Bord Gais Energy");
            j.press(Qt::Key_Return);
            waitForSheetToClose(j, "Debit");
        },
        launch);
    const Database db = j.db();
    EXPECT_EQ(db.column("SELECT amount FROM entries WHERE toFrom = 'Bord Gais Energy'"), QVariantList { -1255.0 });
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM entries").toInt(), 1);
}

INSTANTIATE_TEST_SUITE_P(Amounts, GroupedSumsJourney,
    ::testing::Values(amounts::GroupedSum { "en_US.UTF-8", "=1,25+5", "=1,250.00+5" },
        amounts::GroupedSum { "de_DE.UTF-8", "=1.25+5", "=1.250,00+5" },
        amounts::GroupedSum { "de_CH.UTF-8", "=1'25+5", "=1'250.00+5" },
        amounts::GroupedSum { "fr_FR.UTF-8", "=1 25+5", "=1 250,00+5" }),
    [](const ::testing::TestParamInfo<amounts::GroupedSum>& info) {
        return std::string(info.param.locale).substr(0, 5);
    });
