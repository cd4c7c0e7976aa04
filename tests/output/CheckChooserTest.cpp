/*
 * Checks the list that chooses entries for check printing and the options view of the text export.
 * The first test fixes the clock, fills a chooser with four entries, marks three of them and reads
 * text, colour and slant back through the model's data roles before sorting. The second keeps one
 * view from start to end, so the selection left by one step is the starting point of the next, and
 * its steps can't be reordered freely.
 */
#include "document/AccountsDocumentFixture.h"
#include "support/QtPrinters.h"

#include "preferences/LGRPreferences.h"
#include "model/LGRAccount.h"
#include "model/LGRAccountEntry.h"
#include "output/LGRCheckChooserOutlineViewController.h"
#include "output/LGRExportAccessoryView.h"
#include "platform/LWClock.h"
#include "register/LGRAccountsDocumentController.h"

#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <gtest/gtest.h>

namespace {

// The sign of the amount picks the side: -10 becomes a debit, 30 a deposit, and zero would count
// as a deposit.
std::shared_ptr<LGRAccountEntry> entry(int32_t date, double amount, const QString& description)
{
    auto made = LGRAccountEntry::entry();
    made->setDate(date);
    made->setAmount(amount);
    made->setDescription(description);
    amount < 0 ? made->setIsDebit(true) : made->setIsDeposit(true);
    return made;
}

QColor colour(const LGRRGBAColor& c)
{
    return QColor::fromRgbF(float(c.red), float(c.green), float(c.blue), float(c.alpha));
}

class CheckChooserTest : public documenttest::AccountsDocumentTest { };

TEST_F(CheckChooserTest, FlatRowsWithMarksColouredByDayAndSide)
{
    const auto document = open(makePackage(QStringLiteral("Checks")));
    ASSERT_TRUE(document);
    // With now fixed at 15 June 2026, an entry of 20260615 is today's and one of 20260616 lies in
    // the future. On the real clock the expected colours would change from day to day.
    LWClock::setFixedNow(QDateTime(QDate(2026, 6, 15), QTime(12, 0)));
    const auto today = entry(20260615, -10, QStringLiteral("Today"));
    const auto tomorrow = entry(20260616, -20, QStringLiteral("Tomorrow"));
    const auto deposit = entry(20260616, 30, QStringLiteral("Pay"));
    // Two entries share the future date, but this one alone is linked, and its row is the one
    // expected to be slanted.
    tomorrow->setEntryFlagToValue(LGREntryFlags::Linked, true);
    auto split = entry(20260601, -5, QStringLiteral("Split"));
    split->addSplitLineItemWithCategoryDescriptionToFromAmount(UIID(), QStringLiteral("a"), QString(), -5);

    LGRCheckChooserOutlineViewController chooser;
    chooser.setDocument(document.get());
    chooser.setColumnIdentifiers({ "print", "printStatus", "address", "date", "description", "amount" });
    chooser.setEntries(LGRAccountEntryList { today, tomorrow, deposit, split });
    // The split entry stays unmarked, which gives the table below an empty cell and the sorts a
    // known row at one end.
    for (const auto& e : { today, tomorrow, deposit })
        chooser.setPrint(*e, true);
    chooser.setPrintStatus(*tomorrow, QStringLiteral("Queued"));
    chooser.setMenuItemIndex(*deposit, 2);

    // No row has children, not even a split entry.
    EXPECT_EQ(chooser.rowCount(), 4);
    EXPECT_FALSE(chooser.hasChildren(chooser.index(3, 0)));
    EXPECT_EQ(chooser.rowCount(chooser.index(3, 0)), 0);

    const LGRPreferences* preferences = LGRPreferences::sharedPreferences();
    struct Case {
        int row;
        QString column;
        // A QVariant rather than a QString, so that an unmarked cell can be expected to hold no
        // value at all instead of an empty text.
        QVariant text;
        QColor colour;
        bool slanted;
    };
    // Row 0 is dated today and takes the ordinary debit colour; rows 1 and 2 are a day later and
    // take the future colour of their own side. Row 3 has no mark and expects neither text nor
    // colour.
    const QList<Case> cases {
        { 0, "print", QString(QChar(0x2713)), colour(preferences->debitsColor()), false },
        { 1, "print", QString(QChar(0x2713)), LGRAccountsDocumentController::futureDebitsColor(), true },
        { 1, "printStatus", QStringLiteral("Queued"), LGRAccountsDocumentController::futureDebitsColor(), true },
        { 2, "print", QString(QChar(0x2713)), LGRAccountsDocumentController::futureDepositsColor(), false },
        { 3, "print", QVariant(), QColor(), false },
    };
    for (const Case& c : cases) {
        const QModelIndex at = chooser.index(c.row, chooser.columnForIdentifier(c.column));
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.row).arg(c.column).toStdString());
        EXPECT_EQ(chooser.data(at), c.text);
        // A cell without a colour yields an invalid QColor here, which equals the default one in
        // the last case.
        EXPECT_EQ(chooser.data(at, Qt::ForegroundRole).value<QColor>(), c.colour);
        EXPECT_EQ(chooser.data(at, LGRRegisterRoles::Slanted).toBool(), c.slanted);
    }
    EXPECT_EQ(chooser.data(chooser.index(2, chooser.columnForIdentifier("address"))).toInt(), 2);
    EXPECT_EQ(chooser.data(chooser.index(0, chooser.columnForIdentifier("description"))).toString(), "Today");

    // Sorted by the mark, unmarked first; descending is the exact reverse.
    chooser.sortByColumnIdentifierDescending(QStringLiteral("print"), false);
    EXPECT_EQ(chooser.entries().first(), split);
    chooser.sortByColumnIdentifierDescending(QStringLiteral("print"), true);
    EXPECT_EQ(chooser.entries().last(), split);
    // One entry has a status, so descending order must bring it ahead of the three without.
    chooser.sortByColumnIdentifierDescending(QStringLiteral("printStatus"), true);
    EXPECT_EQ(chooser.entries().first(), tomorrow);
    // The fixed time is static state and would otherwise carry over into later tests of the same
    // process.
    LWClock::setFixedNow(std::nullopt);
}

TEST(ExportAccessoryTest, ChoicesSelectOnlyWhatTheyName)
{
    LGRTextExportAccessoryView view;
    auto account = std::make_shared<LGRAccount>();
    auto other = std::make_shared<LGRAccount>();
    view.populateExportAccounts({ { "Checking", account, true } }, true);
    struct Case {
        const char* name;
        LGRExportChoice choice;
        QString row;
    };
    // The order of the cases counts: the second selects Checking, and the next two name something
    // without a row, so Checking must still be selected after each of them.
    const QList<Case> cases {
        { "all accounts", { nullptr, LGRExportChoice::AllAccounts }, "All Accounts" },
        { "an account", { account, 0 }, "Checking" },
        { "current account number keeps the row", { nullptr, LGRExportChoice::CurrentAccount }, "Checking" },
        { "an account without a row keeps the row", { other, 0 }, "Checking" },
        { "search results", { nullptr, LGRExportChoice::CurrentSearchResults }, "Current Search Results" },
    };
    for (const Case& c : cases) {
        view.setExportAccount(c.choice);
        EXPECT_EQ(view.accountsBox()->currentText(), c.row) << c.name;
    }
    EXPECT_EQ(view.exportAccount().special, LGRExportChoice::CurrentSearchResults);
    // After a rebuild, an unknown account leaves the first row selected.
    view.populateExportAccounts({ { "Checking", account, true } }, true);
    view.setExportAccount({ other, 0 });
    EXPECT_EQ(view.accountsBox()->currentIndex(), 0);

    view.setExportDateFormat(QStringLiteral("d.M.yyyy")); // not a row: the selection stays
    view.setExportDateFormat(QStringLiteral("yyyy/M/d"));
    view.setExportDateFormat(QStringLiteral("d.M.yyyy"));
    EXPECT_EQ(view.exportDateFormat(), QStringLiteral("yyyy/M/d"));
    // The row now carries 7 while its title is untouched, and the view answers with another
    // format. The format is thus taken from the row's data, not from its text.
    view.dateFormatBox()->setItemData(view.dateFormatBox()->currentIndex(), 7);
    EXPECT_EQ(view.exportDateFormat(), QStringLiteral("M/yy/d"));

    // An encoding that is not offered reads back as 0 instead of the number passed in.
    view.setEncoding(987654);
    EXPECT_EQ(view.encoding(), 0u);
    view.setEncoding(4);
    EXPECT_EQ(view.encoding(), 4u);

    view.setIncludeParentEntryAmounts(true);
    // Leaving out the split lines disables the button for parent amounts but must not clear the
    // choice made just before.
    view.setIncludeSplitLineItems(false);
    EXPECT_FALSE(view.parentAmountsButton()->isEnabled());
    EXPECT_TRUE(view.includeParentEntryAmounts());
    QStringList extensions;
    QObject::connect(&view, &LGRTextExportAccessoryView::extensionChanged, [&](const QString& e) { extensions << e; });
    // The whole list is compared, so a signal sent twice for one click would fail as well as a
    // missing one.
    view.tabButton()->click();
    view.commaButton()->click();
    EXPECT_EQ(extensions, QStringList({ "txt", "csv" }));
}

} // namespace
