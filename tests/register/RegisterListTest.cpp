#include "RegisterFixture.h"

#include "interface/views/LGRColumnNeeds.h"
#include "interface/views/LGRColumnWidths.h"
#include "interface/views/QKDrawer.h"
#include "interface/views/VELMAccountIconImages.h"
#include "interface/views/VELMNSImageAdditions.h"
#include "preferences/LGRAccountPreferences.h"
#include "register/LGRAccountEntryOutlineViewController.h"
#include "register/LGRAccountsListModel.h"
#include "register/LGRRegisterControls.h"
#include "register/LGRRegisterLayout.h"
#include "support/RecordingPaintDevice.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHash>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QScrollBar>
#include <QStyle>
#include <QToolTip>
#include <cmath>
#include <functional>

using lwtest::RecordingPaintDevice;
using lwtest::RegisterFixture;

namespace {

QList<UIID> order(const LGRAccountEntryOutlineViewController& list)
{
    QList<UIID> idees;
    for (const auto& entry : list.entries())
        idees.append(entry->idee());
    return idees;
}

} // namespace

class RegisterList : public RegisterFixture {
protected:
    // A savings account of one entry, and a current account whose 300 entries fill more than a list's height.
    std::pair<std::shared_ptr<LGRAccount>, std::shared_ptr<LGRAccount>> shortAndLongAccounts()
    {
        auto savings = addAccount(*document, "Marcus Online Savings");
        auto current = addAccount(*document, "Nationwide FlexDirect Current Account");
        addEntry(*savings, 20260301, 250.00, "Interest");
        for (int day = 0; day < 300; ++day)
            addEntry(*current, 20250101 + (day / 28 % 12) * 100 + day % 28, day % 9 == 0 ? 182345.67 : -1234.56 - day,
                "Nationwide Building Society Mortgage Repayment");
        current->cacheRunningBalances();
        return { savings, current };
    }
};

// Equal dates order by identity, creator first, then number, both signed; descending is the exact reverse.
TEST_F(RegisterList, EqualDatesTieByIdentityAndReverseExactly)
{
    auto account = addAccount(*document, "Checking");
    const QList<UIID> mixed = { { 1, 7 }, { 0, 9 }, { -1, 50 }, { 0, -3 }, { 1, 2 } };
    for (const UIID& idee : mixed)
        addEntry(*account, 20260301, -10.0, "Same", idee);
    addEntry(*account, 20260201, -5.0, "Earlier", UIID { 5, 5 });
    auto& window = showRegister(account);
    LGRAccountEntryOutlineViewController* list = window.entryOutlineViewController();

    list->sortByColumnIdentifierDescending("date", false);
    const QList<UIID> ascending = { { 5, 5 }, { -1, 50 }, { 0, -3 }, { 0, 9 }, { 1, 2 }, { 1, 7 } };
    EXPECT_EQ(order(*list), ascending);
    list->sortByColumnIdentifierDescending("date", true);
    QList<UIID> descending = ascending;
    std::reverse(descending.begin(), descending.end());
    EXPECT_EQ(order(*list), descending);

    // A header click flips the stored direction every time and keeps the selected entry selected.
    list->setAccountPreferences(std::make_shared<LGRAccountPreferences>());
    list->selectEntry(list->entries().at(2));
    const UIID selected = list->selectedEntry()->idee();
    const bool before = list->accountPreferences()->sortDescendingForTableIdentifier("entry");
    list->clickedTableColumn("date");
    EXPECT_NE(list->accountPreferences()->sortDescendingForTableIdentifier("entry"), before);
    EXPECT_EQ(list->selectedEntry()->idee(), selected);
    list->clickedTableColumn("amount");
    EXPECT_EQ(list->accountPreferences()->sortDescendingForTableIdentifier("entry"), before);
    EXPECT_EQ(list->accountPreferences()->selectedColumnIdentifierForTableIdentifier("entry"), "amount");
}

// A stored selection comes back whole or not at all; the virtual columns start hidden.
TEST_F(RegisterList, StoredSelectionComesBackWholeOrAsTheFirstEntry)
{
    auto account = addAccount(*document, "Checking");
    auto a = addEntry(*account, 20260301, -1.0);
    auto b = addEntry(*account, 20260302, -2.0);
    auto c = addEntry(*account, 20260303, -3.0);
    auto& window = showRegister(account);
    LGRAccountEntryOutlineViewController* list = window.entryOutlineViewController();
    auto preferences = std::make_shared<LGRAccountPreferences>();
    preferences->setSelectedColumnIdentifierForTableIdentifier("date", "entry");
    preferences->setSelectedIdeesForTableIdentifier(QList<UIID> { a->idee(), c->idee() }, "entry");
    list->setEntriesAccountPreferences(account->entries(), preferences);
    EXPECT_EQ(list->selectedEntries(), (LGRAccountEntryList { a, c }));
    for (const char* hidden : { "deposit", "debit", "dateCreated", "dateModified" })
        EXPECT_TRUE(list->outlineView()->isColumnHidden(list->columnForIdentifier(hidden))) << hidden;

    preferences->setSelectedIdeesForTableIdentifier(QList<UIID> { a->idee(), c->idee(), UIID { 77, 77 } }, "entry");
    list->setEntries(LGRAccountEntryList { c, b, a });
    EXPECT_EQ(list->selectedEntries(), (LGRAccountEntryList { a }));
}

// The arrow keys move from entry to entry, over the split rows of an expanded entry, which is selected whole.
TEST_F(RegisterList, ArrowKeysMoveByEntryAndSelectWholeGroups)
{
    auto account = addAccount(*document, "Checking");
    auto first = addEntry(*account, 20260301, -1.0);
    auto split = addEntry(*account, 20260302, -30.0);
    split->addSplitLineItemWithCategoryDescriptionToFromAmount(LGRNewRandomIdee(), "one", "A", -10.0);
    split->addSplitLineItemWithCategoryDescriptionToFromAmount(LGRNewRandomIdee(), "two", "B", -20.0);
    split->setIsExpandedInEntry(true);
    ASSERT_TRUE(split->writeToSQLite3(document->database()));
    auto last = addEntry(*account, 20260303, -3.0);
    auto& window = showRegister(account);
    LGRAccountEntryOutlineView* view = window.controls()->entryList_Outline();
    LGRAccountEntryOutlineViewController* list = window.entryOutlineViewController();
    list->sortByColumnIdentifierDescending("date", false);
    list->redraw();
    ASSERT_EQ(view->numberOfRows(), 5);
    // The list's own row arithmetic agrees with the kit's walk of the tree.
    ASSERT_EQ(view->shownRowCount(), 5);
    for (int row = 0; row < 5; ++row) {
        EXPECT_EQ(view->rowIndex(row), view->indexOfRow(row)) << row;
        EXPECT_EQ(list->shownRowOfIndex(view->indexOfRow(row)), row);
    }
    list->selectEntry(first);
    view->setFocus();

    QTest::keyClick(view, Qt::Key_Down);
    EXPECT_EQ(view->selectedRowList(), (QList<int> { 1, 2, 3 }));
    EXPECT_EQ(list->selectedEntries(), (LGRAccountEntryList { split }));
    QTest::keyClick(view, Qt::Key_Down);
    EXPECT_EQ(list->selectedEntries(), (LGRAccountEntryList { last }));
    QTest::keyClick(view, Qt::Key_Down); // the last entry: nothing happens
    EXPECT_EQ(view->selectedRowList(), (QList<int> { 4 }));
    QTest::keyClick(view, Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(view->selectedRowList(), (QList<int> { 1, 2, 3, 4 }));
    EXPECT_EQ(list->selectedEntries(), (LGRAccountEntryList { split, last }));

    // A click on a split row selects its entry with all its lines.
    list->selectEntry(first);
    const QRect lineRect = view->visualRect(view->indexOfRow(3));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, lineRect.center());
    EXPECT_EQ(view->selectedRowList(), (QList<int> { 1, 2, 3 }));
    // Left collapses the selected entries and keeps only their rows selected.
    QTest::keyClick(view, Qt::Key_Left);
    EXPECT_EQ(view->numberOfRows(), 3);
    EXPECT_EQ(list->selectedEntries(), (LGRAccountEntryList { split }));
}

// Ctrl+End selects the last entry with all its shown lines and scrolls to it; Ctrl+Home the first. The lines shown
// under an opened entry count as rows: the last row is the opened entry's last line.
TEST_F(RegisterList, CtrlEndAndCtrlHomeSelectTheLastAndFirstEntriesWhole)
{
    auto account = addAccount(*document, "Nationwide Building Society");
    std::shared_ptr<LGRAccountEntry> first;
    for (int day = 1; day <= 60; ++day) {
        auto entry = addEntry(*account, 20260100 + (day - 1) % 28 + 1 + (day - 1) / 28 * 100, -day, "Thames Water");
        if (day == 1)
            first = entry;
    }
    auto split = addEntry(*account, 20260310, -45.0, "Tesco");
    split->addSplitLineItemWithCategoryDescriptionToFromAmount(LGRNewRandomIdee(), "Groceries", "Tesco", -30.0);
    split->addSplitLineItemWithCategoryDescriptionToFromAmount(LGRNewRandomIdee(), "Household", "Tesco", -15.0);
    split->setIsExpandedInEntry(true);
    ASSERT_TRUE(split->writeToSQLite3(document->database()));
    auto& window = showRegister(account);
    LGRAccountEntryOutlineView* view = window.controls()->entryList_Outline();
    LGRAccountEntryOutlineViewController* list = window.entryOutlineViewController();
    list->sortByColumnIdentifierDescending("date", false);
    list->redraw();
    ASSERT_EQ(view->numberOfRows(), 63);
    list->selectEntry(first);
    view->scrollToTop();
    view->setFocus();

    QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(view->selectedRowList(), (QList<int> { 60, 61, 62 }));
    EXPECT_EQ(list->selectedEntries(), (LGRAccountEntryList { split }));
    EXPECT_TRUE(view->viewport()->rect().intersects(view->visualRect(view->rowIndex(62))));
    QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(view->selectedRowList(), (QList<int> { 0 }));
    EXPECT_EQ(list->selectedEntries(), (LGRAccountEntryList { first }));
    EXPECT_TRUE(view->viewport()->rect().intersects(view->visualRect(view->rowIndex(0))));
}

// Ctrl+T selects today's entry, else the latest before today, else the earliest after it.
TEST_F(RegisterList, CtrlTSelectsTodaysEntry)
{
    struct Case {
        const char* name;
        QList<int32_t> dates;
        int32_t expected;
    };
    const QList<Case> cases = {
        { "today", { 20260301, today, 20260320, today }, today },
        { "latest before", { 20260301, 20260310, 20260320 }, 20260310 },
        { "earliest after", { 20260330, 20260320, 20260325 }, 20260320 },
    };
    auto account = addAccount(*document, "Checking");
    auto& window = showRegister(account);
    LGRAccountEntryOutlineView* view = window.controls()->entryList_Outline();
    for (const Case& c : cases) {
        account->entries().clear();
        for (int32_t date : c.dates)
            addEntry(*account, date, -1.0);
        window.entryOutlineViewController()->setEntries(account->entries());
        window.entryOutlineViewController()->selectEntryIndex(0);
        view->setFocus();
        QTest::keyClick(view, Qt::Key_T, Qt::ControlModifier);
        const auto selected = window.entryOutlineViewController()->selectedEntry();
        ASSERT_TRUE(selected) << c.name;
        EXPECT_EQ(selected->date(), c.expected) << c.name;
    }
}

// Cells: amounts right-aligned in the side's colour, a transfer slanted, a void entry struck through, a future entry
// drawn in the future colour.
TEST_F(RegisterList, CellsCarryColourSlantAndStrikeThrough)
{
    auto account = addAccount(*document, "Checking");
    auto other = addAccount(*document, "Savings");
    auto debit = addEntry(*account, 20260301, -12.34);
    auto future = addEntry(*account, 20260320, 5.00);
    auto voided = addEntry(*account, 20260302, -1.00);
    voided->setVoid(true);
    auto out = addEntry(*account, 20260303, -50.0);
    auto in = addEntry(*other, 20260303, 50.0);
    link(out, in);
    auto& window = showRegister(account);
    LGRAccountEntryOutlineViewController* list = window.entryOutlineViewController();
    const auto cell = [&](const std::shared_ptr<LGRAccountEntry>& entry, const char* column, int role) {
        return list->data(
            list->indexForEntryPosition(list->entries().indexOf(entry), list->columnForIdentifier(column)), role);
    };
    LGRPreferences* preferences = LGRPreferences::sharedPreferences();
    EXPECT_EQ(cell(debit, "amount", Qt::ForegroundRole).value<QColor>(),
        LGRAccountsDocumentController::colorOf(preferences->debitsColor()));
    EXPECT_EQ(
        cell(future, "date", Qt::ForegroundRole).value<QColor>(), LGRAccountsDocumentController::futureDepositsColor());
    EXPECT_TRUE(cell(voided, "date", LGRRegisterRoles::StrikeThrough).toBool());
    EXPECT_FALSE(cell(debit, "date", LGRRegisterRoles::StrikeThrough).toBool());
    EXPECT_TRUE(cell(out, "description", Qt::FontRole).value<QFont>().italic());
    EXPECT_EQ(cell(debit, "amount", Qt::TextAlignmentRole).toInt() & Qt::AlignRight, Qt::AlignRight);
    EXPECT_TRUE(cell(debit, "deposit", Qt::DisplayRole).toString().isEmpty());
    EXPECT_FALSE(cell(debit, "debit", Qt::DisplayRole).toString().isEmpty());

    // A locked document shows no rows although the list holds entries.
    document->setAuthenticated(false);
    EXPECT_EQ(list->rowCount(), 0);
    document->setAuthenticated(true);
    EXPECT_EQ(list->rowCount(), 4);
}

// The balance field follows its mode; totals leave void entries out and count only the lines a filter keeps.
TEST_F(RegisterList, BalanceFieldAndTotals)
{
    auto account = addAccount(*document, "Checking");
    auto a = addEntry(*account, 20260301, 100.0);
    auto b = addEntry(*account, 20260302, -30.0);
    auto voided = addEntry(*account, 20260303, -1000.0);
    voided->setVoid(true);
    auto& window = showRegister(account);
    window.entryOutlineViewController()->selectEntries({ a, voided });
    window.AccountBalance_PopUp(9);
    EXPECT_DOUBLE_EQ(window.selectionTotal(), 100.0);
    EXPECT_DOUBLE_EQ(window.FilteredBalance(), 70.0);
    EXPECT_TRUE(window.controls()->accountBalance_Field()->text().contains("100.00"))
        << window.controls()->accountBalance_Field()->text().toStdString();
    window.Account_Deselect();
    EXPECT_TRUE(window.controls()->accountBalance_Field()->text().contains("0.00"));
    EXPECT_DOUBLE_EQ(LGRAccountsDocumentController::totalOfEntries({ a, b }, nullptr, nullptr), 70.0);
}

// Amounts in the millions show whole in the register's money columns and the drawer's balances, even with the window
// at its smallest, and the drawer keeps room for a name beside a due badge: the names give way, not the figures.
TEST_F(RegisterList, MoneyColumnsShowTheLargestFigureWhole)
{
    auto account = addAccount(*document, "Checking");
    addEntry(*account, 20260301, 1234567.89);
    addEntry(*account, 20260302, -2345678.91);
    auto& window = showRegister(account);
    window.window()->resize(400, 300);
    if (!window.accountsDrawerIsOpen())
        window.toggleAccountsDrawer();
    QTest::qWait(20); // the next turns of the event loop share the columns
    const auto wholeIn = [](QTreeView* view, int column, int row, const char* name) {
        const QModelIndex index = view->model()->index(row, column);
        const QString text = index.data(Qt::DisplayRole).toString();
        QFont font = view->font();
        if (const QVariant own = index.data(Qt::FontRole); own.canConvert<QFont>())
            font = own.value<QFont>();
        const int needed = std::max(QFontMetrics(font).horizontalAdvance(text),
            QFontMetrics(font).horizontalAdvance(QStringLiteral("-$ 1,234,567.89")));
        EXPECT_FALSE(text.isEmpty()) << name;
        EXPECT_GE(view->header()->sectionSize(column), needed + 8) << name << ": " << text.toStdString();
    };
    LGRAccountEntryOutlineView* view = window.controls()->entryList_Outline();
    const QStringList columns = window.entryOutlineViewController()->columnIdentifiers();
    for (int row = 0; row < 2; ++row) {
        wholeIn(view, static_cast<int>(columns.indexOf("amount")), row, "amount");
        wholeIn(view, static_cast<int>(columns.indexOf("balance")), row, "balance");
    }
    VELMOutlineView* drawer = window.controls()->accountsDrawer_Accounts_Outline();
    wholeIn(drawer, 1, 0, "drawer balance");
}

namespace {

// Every row's text in the columns is drawn whole (not cut short), inside its cell and in view once the list is
// scrolled to the column (a list narrower than its columns scrolls sideways).
void expectDrawnWhole(QTreeView* view, const QList<int>& columns, const char* when)
{
    QTest::qWait(20); // the next turns of the event loop share the columns
    QWidget* viewport = view->viewport();
    const QAbstractItemModel* model = view->model();
    for (int column : columns) {
        QScrollBar* sideways = view->horizontalScrollBar();
        const int left = view->header()->sectionPosition(column);
        const int right = left + view->header()->sectionSize(column);
        if (left < sideways->value() || right > sideways->value() + viewport->width())
            sideways->setValue(std::min(left, sideways->maximum()));
        RecordingPaintDevice device(viewport->width(), viewport->height());
        viewport->render(&device);
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex index = model->index(row, column);
            const QString text = index.data(Qt::DisplayRole).toString().trimmed();
            if (text.isEmpty())
                continue;
            const QRect cell = view->visualRect(index);
            int drawn = 0;
            for (const RecordingPaintDevice::Text& t : device.texts()) {
                if (t.origin.y() < cell.top() || t.origin.y() > cell.bottom() || t.origin.x() < cell.left()
                    || t.origin.x() > cell.right())
                    continue;
                ++drawn;
                EXPECT_EQ(t.text.trimmed().toStdString(), text.toStdString()) << when << ", row " << row << ": cut";
                const int end = qCeil(t.origin.x()) + QFontMetrics(t.font).horizontalAdvance(t.text);
                EXPECT_LE(end, std::min(cell.right(), viewport->width()) + 1) << when << ": " << text.toStdString();
            }
            EXPECT_GE(drawn, 1) << when << ": " << text.toStdString() << " not drawn in view";
        }
    }
    view->horizontalScrollBar()->setValue(0);
}

} // namespace

// The drawer draws every balance whole ("$ 1,908.14", not "$ 1,908"), and a name it cuts whole in its tooltip, at its
// default width and with the window at its smallest; the register's figures stay whole, in view or a scroll away, as
// the window narrows. What is read is what the lists draw, not the widths they were given.
TEST_F(RegisterList, TheDrawerDrawsItsNamesAndBalancesWhole)
{
    auto checking = addAccount(*document, "Checking");
    addEntry(*checking, 20260301, 1236476.03);
    addEntry(*checking, 20260302, -1234567.89);
    // A wide date beside the outline's disclosure, and selected (drawn in bold).
    addEntry(*checking, 20880928, -1.0);
    checking->cacheRunningBalances();
    checking->setIcon(VELMAccountIconImages::flattenedIconData(
        VELMNSImageAdditions::imageRepresentationsNamed(QStringLiteral("accounticon_car_blue"))));
    auto savings = addAccount(*document, "Savings");
    addEntry(*savings, 20260301, -1234567.89);
    savings->cacheRunningBalances();
    auto& window = showRegister(checking);
    if (!window.accountsDrawerIsOpen())
        window.toggleAccountsDrawer();
    VELMOutlineView* drawer = window.controls()->accountsDrawer_Accounts_Outline();
    const QAbstractItemModel* model = drawer->model();
    ASSERT_EQ(model->rowCount(), 2);
    drawer->setCurrentIndex(model->index(0, 0));

    // A name the drawer's width cuts shows whole where the pointer rests on it.
    const auto expectNamesReadable = [drawer, model](const char* when) {
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex name = model->index(row, 0);
            // A tip shown for another row goes now (hideText lets it linger a moment).
            QToolTip::hideText();
            for (QWidget* window : QApplication::topLevelWidgets())
                if (window->inherits("QTipLabel"))
                    window->hide();
            const QPoint at = drawer->visualRect(name).center();
            QHelpEvent hover(QEvent::ToolTip, at, drawer->viewport()->mapToGlobal(at));
            QApplication::sendEvent(drawer->viewport(), &hover);
            if (QToolTip::isVisible())
                EXPECT_EQ(QToolTip::text().toStdString(), name.data().toString().trimmed().toStdString()) << when;
            else
                expectDrawnWhole(drawer, { 0 }, when);
        }
    };
    // The Total shows its whole figure (a debt keeps its minus) inside the drawer; its label gives way first, to an
    // ellipsis after its first letter.
    const auto expectTotalWhole = [&window](const char* when) {
        QLabel* total = window.controls()->accountsDrawer_Accounts_Balance_Field();
        QApplication::processEvents();
        ASSERT_TRUE(total->text().startsWith(QLatin1Char('-'))) << total->text().toStdString();
        EXPECT_GE(total->contentsRect().width(), QFontMetrics(total->font()).horizontalAdvance(total->text()))
            << when << ": " << total->text().toStdString();
        for (QLabel* label : total->parentWidget()->findChildren<QLabel*>())
            if (label->isVisible() && label->text() == "Total:")
                EXPECT_GE(label->contentsRect().width(),
                    QFontMetrics(label->font()).horizontalAdvance(QStringLiteral("T\u2026")))
                    << when << ": the Total's label";
        const QRect drawn(total->mapTo(total->window(), QPoint()), total->size());
        QWidget* drawerFrame = window.controls()->accountsDrawer();
        EXPECT_TRUE(QRect(drawerFrame->mapTo(total->window(), QPoint()), drawerFrame->size()).contains(drawn)) << when;
    };
    expectDrawnWhole(drawer, { 1 }, "at the drawer's default width");
    expectNamesReadable("at the drawer's default width");
    expectTotalWhole("at the drawer's default width");
    window.window()->resize(200, 200);
    expectDrawnWhole(drawer, { 1 }, "with the window at its smallest");
    expectNamesReadable("with the window at its smallest");
    expectTotalWhole("with the window at its smallest");

    // The register's figures stay in view and whole as the window narrows: the names give way.
    LGRAccountEntryOutlineView* register_ = window.controls()->entryList_Outline();
    const QStringList columns = window.entryOutlineViewController()->columnIdentifiers();
    const QList<int> money { static_cast<int>(columns.indexOf("amount")), static_cast<int>(columns.indexOf("balance")),
        static_cast<int>(columns.indexOf("date")) };
    register_->selectAll();
    expectDrawnWhole(register_, money, "in the register with the window at its smallest");
    // The names give way together: the description is not squeezed to nothing first.
    const int description = register_->header()->sectionSize(static_cast<int>(columns.indexOf("description")));
    for (const char* name : { "toFrom", "category" })
        EXPECT_GE(description + 4, register_->header()->sectionSize(static_cast<int>(columns.indexOf(name)))) << name;
    // A narrowed name is not the person's width: the list keeps none for it, and widening gives the name its room.
    const int toFrom = static_cast<int>(columns.indexOf("toFrom"));
    const int narrowed = register_->header()->sectionSize(toFrom);
    const QList<LGRViewColumn> stored = window.entryOutlineViewController()->viewSnapshot().shown;
    const auto storedToFrom = std::find_if(
        stored.begin(), stored.end(), [](const LGRViewColumn& column) { return column.identifier == "toFrom"; });
    ASSERT_NE(storedToFrom, stored.end());
    EXPECT_EQ(storedToFrom->width, -1.0);
    window.window()->resize(900, 500);
    expectDrawnWhole(register_, money, "in the register at 900 points");
    window.window()->resize(1600, 500);
    EXPECT_TRUE(QTest::qWaitFor([&] { return register_->header()->sectionSize(toFrom) >= narrowed; }, 2000))
        << "widening gives the name its room back";
}

// The room the register's layout keeps around a list counts the scroll bar its rows will bring, as the rows come and
// before the list lays itself out, so the widths given as an account is shown are those it keeps; and a short
// account's list keeps none.
TEST_F(RegisterList, TheLayoutCountsTheScrollBarTheRowsBring)
{
    const auto [savings, current] = shortAndLongAccounts();
    auto& window = showRegister(savings);
    window.window()->resize(1180, 600);
    QTest::qWait(50);
    LGRRegisterLayout* layout = window.controls()->layout();
    const auto around
        = [&] { return layout->inputs(window.window()->width(), window.accountsDrawerIsOpen()).register_.around; };
    const int short_ = around();
    QScrollBar* bar = window.controls()->entryList_Outline()->verticalScrollBar();
    EXPECT_FALSE(bar->isVisible());
    window.selectAccount(current);
    const int asShown = around();
    QTest::qWait(80);
    ASSERT_TRUE(bar->isVisible());
    EXPECT_EQ(around(), asShown) << "as the long account is shown and once its list laid itself out";
    EXPECT_EQ(asShown, short_ + bar->sizeHint().width());
    window.selectAccount(savings);
    EXPECT_EQ(around(), short_) << "the short account again, before its list lays itself out";
}

// Switching between a short account and one whose rows fill more than the list's height, the window stands at its
// final widths as the switch returns: the first drawing is the last, no drawer or column moving on the next turn.
TEST_F(RegisterList, AnAccountSwitchStandsAtTheWidthsItKeeps)
{
    const auto [savings, current] = shortAndLongAccounts();
    auto& window = showRegister(savings);
    if (!window.accountsDrawerIsOpen())
        window.toggleAccountsDrawer();
    window.window()->resize(1180, 600);
    QTest::qWait(50);
    const auto widths = [&] {
        QList<int> shown { window.controls()->accountsDrawer()->width() };
        QTreeView* list = window.controls()->entryList_Outline();
        for (int column = 0; column < list->header()->count(); ++column)
            shown << list->header()->sectionSize(column);
        return shown;
    };
    for (const auto& to : { current, savings, current }) {
        window.selectAccount(to);
        const QList<int> atReturn = widths();
        QTest::qWait(80);
        EXPECT_EQ(widths(), atReturn) << to->name().toStdString();
    }
}

// A drawer the person has not sized gives the register the room its figures need, and an empty account shown in
// between does not hand that room back to the drawer for the next account to lose its figures.
TEST_F(RegisterList, TheDrawerLeavesTheRegisterItsFiguresAcrossAccounts)
{
    auto savings = addAccount(*document, "Credit Union Savings");
    auto mortgage = addAccount(*document, "Nationwide Building Society Mortgage");
    for (int day = 1; day <= 9; ++day)
        addEntry(*mortgage, 20260300 + day, -1234567.89 * day, "Nationwide Building Society Mortgage Repayment");
    mortgage->cacheRunningBalances();
    auto& window = showRegister(savings);
    if (!window.accountsDrawerIsOpen())
        window.toggleAccountsDrawer();
    window.window()->resize(1180, 600);
    QKDrawer* drawer = window.controls()->accountsDrawer();
    LGRAccountEntryOutlineView* register_ = window.controls()->entryList_Outline();
    const QStringList columns = window.entryOutlineViewController()->columnIdentifiers();
    const int balance = static_cast<int>(columns.indexOf("balance"));
    const auto figuresInView = [&] {
        QApplication::processEvents();
        const int right
            = register_->header()->sectionViewportPosition(balance) + register_->header()->sectionSize(balance);
        return register_->horizontalScrollBar()->value() == 0 && right <= register_->viewport()->width();
    };
    QTest::qWait(50);
    const int besideEmpty = drawer->width();
    window.selectAccount(mortgage);
    EXPECT_TRUE(QTest::qWaitFor(figuresInView, 2000)) << "the mortgage's balances beside a drawer " << drawer->width();
    const int besideMortgage = drawer->width();
    EXPECT_LE(besideMortgage, besideEmpty);
    window.selectAccount(savings);
    QTest::qWait(50);
    window.selectAccount(mortgage);
    EXPECT_TRUE(QTest::qWaitFor(figuresInView, 2000)) << "the mortgage's balances again";
    // The same account in the same window: the same room, whatever account was shown in between.
    EXPECT_EQ(drawer->width(), besideMortgage) << "the drawer after an empty account and back";
}

// With the window at its smallest, the drawer keeps its balances drawn whole in view, and each name gives way to an
// ellipsis beside its picture (what shows of it is its beginning).
TEST_F(RegisterList, AtItsLeastTheDrawerKeepsItsBalancesWholeAndItsNamesGiveWay)
{
    const struct {
        const char* name;
        double balance;
    } households[] = { { "Bank of Ireland Current Account", 412650.18 }, { "Nationwide Building Society", -238200.5 },
        { "Credit Union Savings", 38200.0 }, { "AIB", -2870.45 } };
    std::shared_ptr<LGRAccount> first;
    for (const auto& household : households) {
        auto account = addAccount(*document, QString::fromLatin1(household.name));
        addEntry(*account, 20260301, household.balance);
        account->cacheRunningBalances();
        account->setIcon(VELMAccountIconImages::flattenedIconData(
            VELMNSImageAdditions::imageRepresentationsNamed(QStringLiteral("accounticon_car_blue"))));
        if (!first)
            first = account;
    }
    auto& window = showRegister(first);
    if (!window.accountsDrawerIsOpen())
        window.toggleAccountsDrawer();
    window.window()->resize(200, 200);
    VELMOutlineView* drawer = window.controls()->accountsDrawer_Accounts_Outline();
    const QAbstractItemModel* model = drawer->model();
    drawer->setCurrentIndex(model->index(0, 0));
    QTest::qWait(20);
    drawer->horizontalScrollBar()->setValue(0);
    RecordingPaintDevice device(drawer->viewport()->width(), drawer->viewport()->height());
    drawer->viewport()->render(&device);
    int names = 0;
    for (int row = 0; row < model->rowCount(); ++row) {
        const QString name = model->index(row, 0).data().toString().trimmed();
        if (!std::any_of(std::begin(households), std::end(households),
                [&name](const auto& household) { return name == QLatin1String(household.name); }))
            continue;
        ++names;
        const QRect cell = drawer->visualRect(model->index(row, 0));
        QString drawn;
        for (const RecordingPaintDevice::Text& t : device.texts())
            if (t.origin.y() >= cell.top() && t.origin.y() <= cell.bottom() && t.origin.x() >= cell.left()
                && t.origin.x() <= cell.right())
                drawn += t.text.trimmed();
        drawn.remove(QChar(0x2026));
        EXPECT_TRUE(name.startsWith(drawn)) << drawn.toStdString();
    }
    EXPECT_EQ(names, 4);
    EXPECT_EQ(drawer->horizontalScrollBar()->maximum(), 0) << "the drawer's list scrolls sideways to its balances";
    expectDrawnWhole(drawer, { 1 }, "the balances beside the names");
}

// With the window at its smallest and the drawer open, the names that give way still show readable headers: each
// header is drawn whole or shortened with "…" inside its column, never cut at the column's edges; the figures stay
// whole.
TEST_F(RegisterList, NamesThatGiveWayKeepTheirHeadersReadable)
{
    auto checking = addAccount(*document, "Checking");
    addEntry(*checking, 20260301, 1236476.03)->setDescription(QStringLiteral("Salary for the month of February"));
    checking->cacheRunningBalances();
    auto& window = showRegister(checking);
    if (!window.accountsDrawerIsOpen())
        window.toggleAccountsDrawer();
    window.window()->resize(200, 200);
    QTest::qWait(50); // the next turns of the event loop share the columns
    LGRAccountEntryOutlineView* list = window.controls()->entryList_Outline();
    QHeaderView* header = list->header();
    const QStringList columns = window.entryOutlineViewController()->columnIdentifiers();
    RecordingPaintDevice device(header->viewport()->width(), header->viewport()->height());
    header->viewport()->render(&device);
    const QChar ellipsis(0x2026);
    for (const char* name : { "toFrom", "category", "account", "description" }) {
        const int column = static_cast<int>(columns.indexOf(QLatin1String(name)));
        if (column < 0 || header->isSectionHidden(column))
            continue;
        SCOPED_TRACE(name);
        const QString title = list->model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
        const int left = header->sectionViewportPosition(column);
        const int right = left + header->sectionSize(column);
        int drawn = 0;
        for (const RecordingPaintDevice::Text& t : device.texts()) {
            const int start = qFloor(t.origin.x());
            const int end = qCeil(t.origin.x()) + QFontMetrics(t.font).horizontalAdvance(t.text);
            if ((start + end) / 2 < left || (start + end) / 2 >= right)
                continue;
            ++drawn;
            const QString text = t.text.trimmed();
            const bool whole = text == title;
            const bool elided = text.endsWith(ellipsis) && text.size() > 1 && title.startsWith(text.chopped(1));
            EXPECT_TRUE(whole || elided) << "drawn \"" << text.toStdString() << "\" for \"" << title.toStdString()
                                         << "\"";
            EXPECT_GE(start, left) << text.toStdString() << " cut at the column's left";
            EXPECT_LE(end, right + 1) << text.toStdString() << " cut at the column's right";
        }
        EXPECT_EQ(drawn, 1) << title.toStdString();
    }
    const QList<int> money { static_cast<int>(columns.indexOf("amount")),
        static_cast<int>(columns.indexOf("balance")) };
    expectDrawnWhole(list, money, "in the register with the window at its smallest");
}

// A landlord's two accounts at one bank, their names alike for their first word: in a transfer's To/From each keeps
// the letters that tell it from the other where the room allows, as the drawer does.
TEST_F(RegisterList, AccountsWhoseNamesBeginAlikeAreToldApartInTheRegister)
{
    const QString current = QStringLiteral("Nationwide FlexDirect Current Account");
    const QString mortgage = QStringLiteral("Nationwide Buy To Let Mortgage");
    auto flexDirect = addAccount(*document, current);
    auto buyToLet = addAccount(*document, mortgage);
    auto rent = addAccount(*document, "Santander Rent Collection");
    addAccount(*document, "Direct Line Landlord Insurance");
    for (int month = 1; month <= 3; ++month) {
        addEntry(*rent, 20260100 + month * 100 + 2, 1450.00, "Lettings Management Partnership")
            ->setDescription(QStringLiteral("Rent for flat 2, Harbour View Apartments"));
        addEntry(*rent, 20260100 + month * 100 + 5, -612.40, mortgage)
            ->setDescription(QStringLiteral("Monthly repayment of the buy to let mortgage"));
        addEntry(*rent, 20260100 + month * 100 + 6, -700.00, current)
            ->setDescription(QStringLiteral("Surplus rent to the current account"));
        addEntry(*flexDirect, 20260100 + month * 100 + 6, 700.00, rent->name());
        addEntry(*buyToLet, 20260100 + month * 100 + 5, 612.40, rent->name());
    }
    for (auto* account : { rent.get(), flexDirect.get(), buyToLet.get() })
        account->cacheRunningBalances();
    auto& window = showRegister(rent);
    if (!window.accountsDrawerIsOpen())
        window.toggleAccountsDrawer();
    // A window where the names have more than their first words, short of the two names whole.
    window.window()->resize(1180, 700);
    QTest::qWait(50);
    QTreeView* list = window.controls()->entryList_Outline();
    const int toFrom = static_cast<int>(window.entryOutlineViewController()->columnIdentifiers().indexOf("toFrom"));
    ASSERT_GE(toFrom, 0);
    // The room asked for the telling letters, as a selected row draws them.
    QFont bold = LGRAccountsDocumentController::regularTableFont();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    const LGRRegisterRoom::Inputs in = window.controls()->layout()->inputs(window.window()->width(), true);
    EXPECT_GE(in.register_.columns.value(toFrom).apart, metrics.horizontalAdvance(current.left(14) + QChar(0x2026)));
    // What the two names show in the column's cells.
    const int margins = 2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
    const int room = list->header()->sectionSize(toFrom) - margins;
    const QString shownCurrent = metrics.elidedText(current, Qt::ElideRight, room);
    const QString shownMortgage = metrics.elidedText(mortgage, Qt::ElideRight, room);
    EXPECT_FALSE(mortgage.startsWith(shownCurrent.chopped(1)) || current.startsWith(shownMortgage.chopped(1)))
        << shownCurrent.toStdString() << " beside " << shownMortgage.toStdString() << " in " << room;
}

namespace {

// The contrast of two colours as the web's accessibility guidelines measure it: 1 (none) to 21 (black on white).
double contrastOf(const QColor& a, const QColor& b)
{
    const auto luminance = [](const QColor& c) {
        const auto linear = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The colour most of the area is painted in.
QColor groundOf(const QImage& image, const QRect& area)
{
    QHash<QRgb, int> counts;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ++counts[image.pixel(x, y)];
    QRgb most = 0;
    int best = -1;
    for (auto it = counts.begin(); it != counts.end(); ++it)
        if (it.value() > best) {
            best = it.value();
            most = it.key();
        }
    return QColor(most);
}

// The text's own colour in the area: the pixel that stands out most from the ground (a glyph's full stroke).
QColor inkOf(const QImage& image, const QRect& area, const QColor& ground)
{
    QColor ink = ground;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c(image.pixel(x, y));
            if (contrastOf(c, ground) > contrastOf(ink, ground))
                ink = c;
        }
    return ink;
}

} // namespace

// With another window in front, the selected rows keep their grey band, and every text on it, the green deposit's
// and the red debit's figures, reads against it: at least 3:1 for the coloured figures (the guidelines' large-text and
// graphics figure) and 4.5:1 for the rest of the row's text, while the figures keep their hue.
TEST_F(RegisterList, AnInactiveSelectionKeepsItsFiguresReadable)
{
    auto checking = addAccount(*document, "Checking");
    auto deposit = addEntry(*checking, 20260301, 1250.00);
    deposit->setDescription(QStringLiteral("Salary"));
    auto debit = addEntry(*checking, 20260302, -310.45);
    debit->setDescription(QStringLiteral("Rent"));
    auto voided = addEntry(*checking, 20260303, 20.00);
    voided->setDescription(QStringLiteral("Refund"));
    voided->setVoid(true);
    checking->cacheRunningBalances();
    auto& window = showRegister(checking);
    window.window()->resize(1100, 500);
    LGRAccountEntryOutlineView* list = window.controls()->entryList_Outline();
    const QStringList columns = window.entryOutlineViewController()->columnIdentifiers();
    const QAbstractItemModel* model = list->model();
    ASSERT_EQ(model->rowCount(), 3);
    list->selectionModel()->select(QItemSelection(model->index(0, 0), model->index(2, model->columnCount() - 1)),
        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    QWidget other;
    other.resize(200, 100);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    QTest::qWait(20); // the list's repaint for its window's new state is due on the next turn of the event loop
    const QImage image = list->viewport()->grab().toImage();
    const QColor white(Qt::white);
    for (int row = 0; row < 3; ++row) {
        const QString description
            = model->index(row, static_cast<int>(columns.indexOf("description"))).data().toString();
        const bool isDeposit = description != QLatin1String("Rent");
        SCOPED_TRACE(description.toStdString());
        const QRect line
            = list->visualRect(model->index(row, 0))
                  .united(list->visualRect(model->index(row, static_cast<int>(columns.indexOf("balance")))));
        const QColor band = groundOf(image, line.adjusted(0, 2, 0, -2));
        EXPECT_GT(contrastOf(band, white), 1.3) << "the band is seen";
        if (description == QLatin1String("Refund")) {
            // The void entry's line through the row, seen in its empty check number cell.
            const QRect empty = list->visualRect(model->index(row, static_cast<int>(columns.indexOf("check"))));
            const QColor strike = inkOf(image, QRect(empty.left() + 4, line.top() + 2, 8, line.height() - 4), band);
            EXPECT_GE(contrastOf(strike, band), 3.0) << "void line " << strike.name().toStdString();
        }
        for (const char* name : { "amount", "balance", "description" }) {
            const QRect cell = list->visualRect(model->index(row, static_cast<int>(columns.indexOf(name))))
                                   .adjusted(2, 2, -2, -2)
                                   .intersected(image.rect());
            const QColor ink = inkOf(image, cell, band);
            const bool figure = std::string(name) != "description";
            EXPECT_GE(contrastOf(ink, band), figure ? 3.0 : 4.5)
                << name << ": " << ink.name().toStdString() << " on " << band.name().toStdString();
            if (std::string(name) == "amount") {
                if (isDeposit)
                    EXPECT_GT(ink.green(), ink.red()) << name << " still reads green";
                else
                    EXPECT_GT(ink.red(), ink.green()) << name << " still reads red";
            }
        }
    }
}

// The drawer moves the window to make room on the screen, and narrows it only when both are wider than the screen.
TEST(RegisterDrawer, WindowArithmetic)
{
    const QRect screen(0, 0, 1280, 1000);
    EXPECT_FALSE(LGRDrawerWindowFrame(QRect(100, 50, 800, 600), 200, screen, 2));
    EXPECT_EQ(LGRDrawerWindowFrame(QRect(400, 50, 800, 600), 200, screen, 2), QRect(280, 50, 800, 600));
    EXPECT_EQ(LGRDrawerWindowFrame(QRect(0, 50, 1200, 600), 200, screen, 2), QRect(0, 50, 1080, 600));
    EXPECT_EQ(LGRDrawerWindowFrame(QRect(50, 50, 800, 600), 200, screen, 0), QRect(200, 50, 800, 600));
    EXPECT_FALSE(LGRDrawerWindowFrame(QRect(300, 50, 800, 600), 200, screen, 0));
}

// Expanding an entry by hand is stored in its flags a moment later; the list's own reload stores nothing.
TEST_F(RegisterList, ExpandingAnEntryIsStored)
{
    auto account = addAccount(*document, "Checking");
    auto split = addEntry(*account, 20260302, -30.0);
    split->addSplitLineItemWithCategoryDescriptionToFromAmount(LGRNewRandomIdee(), "one", "A", -10.0);
    split->addSplitLineItemWithCategoryDescriptionToFromAmount(LGRNewRandomIdee(), "two", "B", -20.0);
    ASSERT_TRUE(split->writeToSQLite3(document->database()));
    auto& window = showRegister(account);
    LGRAccountEntryOutlineView* view = window.controls()->entryList_Outline();
    view->expand(view->indexOfRow(0));
    EXPECT_TRUE(QTest::qWaitFor([&] { return storedFlags(split->idee()) & LGREntryFlags::ExpandedInEntry; }, 1000));
    view->collapse(view->indexOfRow(0));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !(storedFlags(split->idee()) & LGREntryFlags::ExpandedInEntry); }, 1000));
    EXPECT_FALSE(split->isExpandedInEntry());
}

// Alt-clicking the Accounts button while the drawer is open on the left reopens it on the right; the accounts list
// shows hidden accounts only behind its show/hide row.
TEST_F(RegisterList, DrawerSidesAndHiddenAccounts)
{
    auto visible = addAccount(*document, "Visible");
    auto hidden = addAccount(*document, "Hidden");
    hidden->setHidden(true);
    document->rebuildVisibleAndHiddenAccounts();
    LGRPreferences::sharedPreferences()->setAccountsDrawerEdge(0);
    auto& window = showRegister(visible);
    window.toggleAccountsDrawer();
    EXPECT_TRUE(window.accountsDrawerIsOpen());
    EXPECT_EQ(window.window()->dockWidgetArea(window.controls()->accountsDrawer()), Qt::LeftDockWidgetArea);
    window.accounts_Button(true);
    EXPECT_TRUE(window.accountsDrawerIsOpen());
    EXPECT_EQ(window.window()->dockWidgetArea(window.controls()->accountsDrawer()), Qt::RightDockWidgetArea);
    EXPECT_EQ(LGRPreferences::sharedPreferences()->accountsDrawerEdge(), 2);
    // The show/hide row's text is centred across the whole row, not cut to the names' column.
    VELMOutlineView* drawer = window.controls()->accountsDrawer_Accounts_Outline();
    EXPECT_EQ(drawer->visualRect(drawer->model()->index(1, 0)).width(), drawer->header()->length());
    window.toggleAccountsDrawer();
    EXPECT_FALSE(window.accountsDrawerIsOpen());
    EXPECT_FALSE(LGRPreferences::sharedPreferences()->showAccountsDrawer());

    LGRAccountsListModel* list = window.accountsListModel();
    EXPECT_EQ(list->rowCount(), 2);
    EXPECT_EQ(list->showHideRow(), 1);
    window.toggleHiddenAccounts();
    EXPECT_EQ(list->rowCount(), 3);
    EXPECT_EQ(list->accountAtRow(2), hidden);
    EXPECT_FALSE(list->accountAtRow(1));
    // Selecting the hidden account lists hidden accounts first; hiding them again goes back to a visible account.
    window.selectAccount(hidden);
    window.toggleHiddenAccounts();
    EXPECT_EQ(window.currentAccount(), visible);
    document->setAuthenticated(false);
    EXPECT_EQ(list->rowCount(), 0);
    document->setAuthenticated(true);
}

// A register of 10,000 entries keeps its columns' needs across its redraws and accounts: a redraw, a selection and
// the first account shown again read no entry, neither the list's nor those of every account the divider's place is
// measured over; an entry whose payee changed is the only one read, and its column
// follows it; another account's entries are read once, when first shown.
TEST_F(RegisterList, ARedrawASelectionAndAnAccountSwitchReadOnlyTheEntriesThatChanged)
{
    auto checking = addAccount(*document, "Nationwide FlexDirect Current Account");
    auto savings = addAccount(*document, "Marcus Online Savings");
    const auto fill = [this](LGRAccount& account, int count, const QString& payee) {
        for (int i = 0; i < count; ++i) {
            auto entry = LGRAccountEntry::entry();
            entry->setIdee(document->nextID());
            entry->setAccount(&account);
            entry->setDate(20100101 + (i / 28 % 12) * 100 + i % 28);
            entry->setAmount(i % 7 == 0 ? 2450.00 : -31.45 - i % 100);
            i % 7 == 0 ? entry->setIsDeposit(true) : entry->setIsDebit(true);
            entry->setToFrom(QString("%1 %2").arg(payee).arg(i % 50));
            entry->setDescription(QString("Direct debit %1").arg(i));
            account.entries().append(entry);
        }
        account.cacheRunningBalances();
    };
    fill(*checking, 10000, "Thames Water");
    fill(*savings, 300, "Interest");
    auto& window = showRegister(checking);
    QTest::qWait(50);
    LGRAccountEntryOutlineView* list = window.controls()->entryList_Outline();
    LGRAccountEntryOutlineViewController* entries = window.entryOutlineViewController();
    const LGRColumnNeeds* needs = LGRColumnNeeds::of(list);
    ASSERT_TRUE(needs);
    ASSERT_EQ(entries->rowCount(), 10000);
    const auto readsDuring = [&](const std::function<void()>& step) {
        // The list's own rows and those of every account the divider's place is measured over.
        const auto read = [needs] { return needs->rowsRead() + needs->rowsReadOver(); };
        (void)needs->needs();
        const qint64 before = read();
        step();
        QTest::qWait(30);
        (void)needs->needs();
        LGRColumnWidths::leastWidth(list->header());
        return read() - before;
    };
    EXPECT_EQ(readsDuring([&] {
        entries->redraw();
        window.AccountsList_Redraw();
        list->viewport()->repaint();
    }),
        0)
        << "a redraw";
    EXPECT_EQ(readsDuring([&] { entries->selectRow(5000); }), 0) << "a selection";

    const int toFrom = static_cast<int>(entries->columnIdentifiers().indexOf("toFrom"));
    const int before = needs->need(toFrom).rows;
    EXPECT_EQ(readsDuring([&] {
        checking->entries()[7000]->setToFrom("Nationwide Building Society FlexDirect");
        entries->redraw();
    }),
        1)
        << "one entry changed";
    EXPECT_GT(needs->need(toFrom).rows, before);

    EXPECT_EQ(readsDuring([&] { window.selectAccount(savings); }), 300) << "another account, first shown";
    EXPECT_EQ(readsDuring([&] { window.selectAccount(checking); }), 0) << "the first account again";
    EXPECT_EQ(entries->rowCount(), 10000);
}
