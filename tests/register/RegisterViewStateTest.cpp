#include "SearchFixture.h"

#include "document/LGRSaveSyncGate.h"
#include "foundation/QKUIIDAdditions.h"
#include "foundation/UIID.h"
#include "interface/views/QKAlert.h"

#include <QHeaderView>
#include <QStackedWidget>

namespace lwtest {
namespace {

class RegisterViewStateTest : public SearchFixture {
protected:
    void SetUp() override
    {
        SearchFixture::SetUp();
        first = addAccount(*document, "First");
        second = addAccount(*document, "Second");
        const double amounts[] = { 5, -40, 12.5, 300, -7, 64 };
        int day = 1;
        for (const double amount : amounts)
            entries.append(addEntry(*first, 20260300 + day++, amount));
        addEntry(*second, 20260302, 9);
        splitEntry = entries[1];
        splitEntry->addSplitLineItemWithCategoryDescriptionToFromAmount(LGRNewRandomIdee(), "Tools", "", -25);
        splitEntry->addSplitLineItemWithCategoryDescriptionToFromAmount(LGRNewRandomIdee(), "Paint", "", -15);
        ASSERT_TRUE(splitEntry->writeToSQLite3(document->database()));
    }

    QAction* item(QMenu* menu, int tag) { return LGRRegisterSearch::itemWithTag(menu, tag); }

    // Opens the submenu as the menu bar does (its marks are set then) and answers whether the item is checked.
    bool checked(QMenu* menu, int tag)
    {
        Q_EMIT menu->aboutToShow();
        return item(menu, tag)->isChecked();
    }

    QList<double> amountsShown()
    {
        QList<double> amounts;
        for (const auto& entry : controller->entryOutlineViewController()->entries())
            amounts.append(entry->amount());
        return amounts;
    }

    // The state the user leaves in the first account: "check" hidden, sorted by amount descending, three selected.
    void arrangeFirstAccount()
    {
        item(menu().columnsMenu(), 1)->trigger();
        item(menu().sortByMenu(), 6)->trigger();
        selected = { entries[0], entries[2], entries[5] };
        controller->entryOutlineViewController()->selectEntries(selected);
    }

    void expectArranged()
    {
        auto* list = controller->entryOutlineViewController();
        EXPECT_FALSE(list->showsColumn("check"));
        EXPECT_TRUE(list->showsColumn("date"));
        EXPECT_EQ(list->highlightedColumnIdentifier(), "amount");
        EXPECT_EQ(amountsShown(), (QList<double> { 300, 64, 12.5, 5, -7, -40 }));
        const LGRAccountEntryList chosen = list->selectedEntries();
        EXPECT_EQ(chosen.size(), selected.size());
        for (const auto& entry : selected)
            EXPECT_TRUE(std::any_of(chosen.begin(), chosen.end(), [&](const auto& each) {
                return each->idee() == entry->idee();
            })) << entry->amount();
    }

    std::shared_ptr<LGRAccount> first, second;
    LGRAccountEntryList entries;
    LGRAccountEntryList selected;
    std::shared_ptr<LGRAccountEntry> splitEntry;
};

TEST_F(RegisterViewStateTest, ViewStateSurvivesSwitchingAccountsAndReopening)
{
    openWindow(first);
    const QVariantMap untouchedDefault = LGRAccountPreferences::defaultAccountPreferences()->asDictionary();
    arrangeFirstAccount();
    expectArranged();

    controller->selectAccount(second);
    // An account never shown starts from the default captured with the window, which the first account's changes
    // did not reach.
    EXPECT_TRUE(controller->entryOutlineViewController()->showsColumn("check"));
    EXPECT_EQ(LGRAccountPreferences::defaultAccountPreferences()->asDictionary(), untouchedDefault);
    EXPECT_EQ(columnsShown(table(document->accountPreferencesForAccountWithIdee(second->idee()), "entry"), true),
        columnsShown(table(untouchedDefault, "entry"), true));

    controller->selectAccount(first);
    expectArranged();

    ASSERT_TRUE(controller->accountPreferences_SaveIfNecessary());
    const QVariantMap stored = table(storedPreferences(first->idee()), "entry");
    EXPECT_TRUE(columnsShown(stored, false).contains("check"));
    EXPECT_FALSE(columnsShown(stored, true).contains("check"));
    EXPECT_EQ(stored.value("selectedColumn").toString(), "amount");
    EXPECT_TRUE(stored.value("sortDescending").toBool());
    EXPECT_EQ(stored.value("selectedIdees").toList().size(), 3);
    EXPECT_EQ(columnsShown(table(storedPreferences(second->idee()), "entry"), true),
        columnsShown(table(untouchedDefault, "entry"), true));

    reopen();
    first = accountNamed("First");
    openWindow(first);
    expectArranged();
}

// The lists start with a copy of the default: what they change before an account is shown never reaches it.
TEST_F(RegisterViewStateTest, ListsStartFromACopyOfTheDefault)
{
    document->setOpeningState(LGROpeningState::Open);
    controller = std::make_unique<LGRAccountsDocumentController>(document.get());
    viewMenu = std::make_unique<QMenu>();
    controller->attachViewParts(viewMenu.get());
    const auto defaults = LGRAccountPreferences::defaultAccountPreferences();
    ASSERT_TRUE(defaults);
    const QVariantMap before = defaults->asDictionary();
    auto* list = controller->entryOutlineViewController();
    ASSERT_TRUE(list->accountPreferences());
    EXPECT_NE(list->accountPreferences(), defaults);
    EXPECT_NE(controller->reconcileOutlineViewController()->accountPreferences(), defaults);
    list->hideColumnWithIdentifier("type");
    list->clickedTableColumn("amount");
    EXPECT_EQ(defaults->asDictionary(), before);
}

// Saving answers what the document's write answered, and a refused write stays waiting for the next save.
TEST_F(RegisterViewStateTest, SavingAnswersTheWriteAndRetriesAfterAFailure)
{
    openWindow(first);
    item(menu().columnsMenu(), 2)->trigger(); // hide "type"
    const auto refuseWrites = [&] {
        ASSERT_EQ(sqlite3_exec(document->database(),
                      "CREATE TEMP TRIGGER refuse BEFORE INSERT ON main.accountpreferences "
                      "BEGIN SELECT RAISE(ABORT, 'refused'); END",
                      nullptr, nullptr, nullptr),
            SQLITE_OK);
    };
    refuseWrites();
    EXPECT_FALSE(controller->accountPreferences_SaveIfNecessary());
    EXPECT_TRUE(controller->saveAccountPreferences());
    ASSERT_EQ(sqlite3_exec(document->database(), "DROP TRIGGER temp.refuse", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_TRUE(controller->accountPreferences_SaveIfNecessary());
    EXPECT_TRUE(columnsShown(table(storedPreferences(first->idee()), "entry"), false).contains("type"));
    // Nothing waits now: the next call writes nothing.
    refuseWrites();
    EXPECT_TRUE(controller->accountPreferences_SaveIfNecessary());
    sqlite3_exec(document->database(), "DROP TRIGGER temp.refuse", nullptr, nullptr, nullptr);
}

TEST_F(RegisterViewStateTest, ColumnsAndSortByItemsActAndShowTheirState)
{
    openWindow(first);
    QMenu* columns = menu().columnsMenu();
    QMenu* sortBy = menu().sortByMenu();
    auto* list = controller->entryOutlineViewController();
    EXPECT_TRUE(checked(columns, 6));
    EXPECT_TRUE(checked(sortBy, 0)); // by date at first

    // Hiding a column that is not the sorted one keeps the sort.
    item(columns, 3)->trigger();
    EXPECT_FALSE(checked(columns, 3));
    EXPECT_EQ(list->highlightedColumnIdentifier(), "date");
    EXPECT_TRUE(controller->accountPreferencesChanged());

    // Hiding the sorted column sorts by the first column shown.
    item(sortBy, 6)->trigger();
    EXPECT_TRUE(checked(sortBy, 6));
    item(columns, 6)->trigger();
    EXPECT_FALSE(list->showsColumn("amount"));
    EXPECT_EQ(list->highlightedColumnIdentifier(), list->shownColumnIdentifiers().first());
    // A hidden column cannot be sorted by; shown again it comes back at the right end.
    const QString sortedBefore = list->highlightedColumnIdentifier();
    item(sortBy, 6)->trigger();
    EXPECT_EQ(list->highlightedColumnIdentifier(), sortedBefore);
    item(columns, 6)->trigger();
    EXPECT_EQ(list->shownColumnIdentifiers().last(), "amount");

    // In the schedules tab every item is off.
    controller->ScheduleTab_Enter();
    EXPECT_FALSE(checked(columns, 0));
    EXPECT_FALSE(checked(sortBy, 0));
    EXPECT_FALSE(checked(sortBy, 14));
    controller->EntryTab_Enter();

    // The tab items show the tab in view and switch it.
    item(menu().menu(), 2)->trigger();
    EXPECT_EQ(controller->controls()->mainTabView()->currentIndex(), 1);
    EXPECT_TRUE(checked(menu().menu(), 2));
    EXPECT_FALSE(item(menu().menu(), 1)->isChecked());
    item(menu().menu(), 1)->trigger();
    EXPECT_EQ(controller->currentOutlineViewController(), list);
}

TEST_F(RegisterViewStateTest, ResetColumnsAsksFirst)
{
    openWindow(first);
    auto* list = controller->entryOutlineViewController();
    const QStringList initial = list->shownColumnIdentifiers();
    item(menu().columnsMenu(), 0)->trigger(); // hide "date"
    ASSERT_FALSE(list->showsColumn("date"));
    for (const int button : { 1, 0 }) {
        bool asked = false;
        QTimer::singleShot(50, [&] {
            QKAlert* alert = menu().presentedAlert();
            if (!alert)
                return;
            asked = alert->window()->isVisible();
            alert->buttonAtIndex(button)->click();
        });
        item(menu().columnsMenu(), 101)->trigger();
        EXPECT_TRUE(asked);
        EXPECT_EQ(list->showsColumn("date"), button == 0) << button;
    }
    EXPECT_EQ(list->shownColumnIdentifiers(), initial);
}

// Expanding and collapsing every split entry is recorded in the entries' flags.
TEST_F(RegisterViewStateTest, ExpandAndCollapseAllAreStoredInTheEntries)
{
    openWindow(first);
    auto* list = controller->entryOutlineViewController();
    auto* view = list->outlineView();
    const QModelIndex index = list->indexForEntryPosition(list->entries().indexOf(splitEntry));
    item(menu().menu(), 20)->trigger();
    EXPECT_TRUE(view->isExpanded(index));
    QTRY_COMPARE(
        storedFlags(splitEntry->idee()) & LGREntryFlags::ExpandedInEntry, int64_t(LGREntryFlags::ExpandedInEntry));
    item(menu().menu(), 21)->trigger();
    EXPECT_FALSE(view->isExpanded(index));
    QTRY_COMPARE(storedFlags(splitEntry->idee()) & LGREntryFlags::ExpandedInEntry, int64_t(0));
}

// What the gate's holder looks like from inside the flags' write: the document's gate count as each row changes.
struct GateDuringWrite {
    LGRAccountsDocument* document = nullptr;
    QList<int> counts;
    static void rowChanged(void* self, int, const char*, const char* table, sqlite3_int64)
    {
        auto* watch = static_cast<GateDuringWrite*>(self);
        if (QLatin1String(table) == QLatin1String("entries"))
            watch->counts.append(watch->document->canSaveOrSyncCount());
    }
};

// Split entries expanded by hand are recorded in one pass: the gate is held while the flags are written, a save
// already running is called off, and the rows that were selected stay selected.
TEST_F(RegisterViewStateTest, ExpandingByHandIsRecordedUnderTheGate)
{
    openWindow(first);
    auto* list = controller->entryOutlineViewController();
    auto* view = list->outlineView();
    const auto gate = LGRSaveSyncGate::forDocument(document.get());
    const int64_t running = gate->nextSaveOrSyncID();
    gate->setSaveOrSyncID(running);
    GateDuringWrite watch { document.get(), {} };
    sqlite3_update_hook(document->database(), &GateDuringWrite::rowChanged, &watch);

    list->selectEntries({ splitEntry });
    view->expand(list->indexForEntryPosition(list->entries().indexOf(splitEntry)));
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return (storedFlags(splitEntry->idee()) & LGREntryFlags::ExpandedInEntry) != 0; }));
    sqlite3_update_hook(document->database(), nullptr, nullptr);
    EXPECT_EQ(watch.counts, QList<int> { 1 });
    EXPECT_EQ(document->canSaveOrSyncCount(), 0);
    EXPECT_FALSE(gate->saveOrSyncShouldContinue(running));
    EXPECT_EQ(list->selectedEntries(), LGRAccountEntryList { splitEntry });
}

// The first entry of a pass decides for all of it; an entry already recorded so writes nothing, an entry the list
// no longer shows is left out, and a refused write puts the flags back as the disk has them.
TEST_F(RegisterViewStateTest, ExpansionPassesWriteOnlyWhatChanged)
{
    auto other = entries[3];
    other->addSplitLineItemWithCategoryDescriptionToFromAmount(LGRNewRandomIdee(), "Rent", "", 200);
    other->addSplitLineItemWithCategoryDescriptionToFromAmount(LGRNewRandomIdee(), "Deposit", "", 100);
    ASSERT_TRUE(other->writeToSQLite3(document->database()));
    splitEntry->setEntryFlagToValue(LGREntryFlags::ExpandedInEntry, true);
    ASSERT_TRUE(document->updateEntryFlagsInEntries({ splitEntry }));
    openWindow(first);
    auto* list = controller->entryOutlineViewController();
    auto* view = list->outlineView();
    const auto index = [&](const std::shared_ptr<LGRAccountEntry>& entry) {
        return list->indexForEntryPosition(list->entries().indexOf(entry));
    };
    ASSERT_TRUE(view->isExpanded(index(splitEntry)));
    GateDuringWrite watch { document.get(), {} };
    sqlite3_update_hook(document->database(), &GateDuringWrite::rowChanged, &watch);

    // Collapsed and expanded again before the pass: already recorded as expanded, nothing is written.
    view->collapse(index(splitEntry));
    view->expand(index(splitEntry));
    QTest::qWait(50); // the pass runs meanwhile and writes nothing
    EXPECT_TRUE(watch.counts.isEmpty());

    // Gone from the list before the pass: only the other one is written.
    view->collapse(index(splitEntry));
    list->removeEntries({ splitEntry });
    view->expand(index(other));
    EXPECT_TRUE(QTest::qWaitFor([&] { return (storedFlags(other->idee()) & LGREntryFlags::ExpandedInEntry) != 0; }));
    EXPECT_EQ(watch.counts.size(), 1);
    EXPECT_TRUE(splitEntry->entryFlag(LGREntryFlags::ExpandedInEntry));
    sqlite3_update_hook(document->database(), nullptr, nullptr);

    // A refused write: memory stays as the disk, and the gate is open again.
    sqlite3_set_authorizer(
        document->database(),
        [](void*, int action, const char* table, const char*, const char*, const char*) {
            return action == SQLITE_UPDATE && table && QLatin1String(table) == QLatin1String("entries") ? SQLITE_DENY
                                                                                                          : SQLITE_OK;
        },
        nullptr);
    view->collapse(index(other));
    QTest::qWait(50); // the pass runs on the next turn of the event loop
    sqlite3_set_authorizer(document->database(), nullptr, nullptr);
    EXPECT_TRUE(other->entryFlag(LGREntryFlags::ExpandedInEntry));
    EXPECT_EQ(storedFlags(other->idee()) & LGREntryFlags::ExpandedInEntry, int64_t(LGREntryFlags::ExpandedInEntry));
    EXPECT_EQ(document->canSaveOrSyncCount(), 0);
}

TEST_F(RegisterViewStateTest, HiddenAccountsItemTogglesAndRetitles)
{
    second->setHidden(true);
    openWindow(first);
    QAction* hidden = item(menu().accountsListMenu(), 10);
    Q_EMIT menu().accountsListMenu()->aboutToShow();
    EXPECT_EQ(hidden->text(), "Show Hidden Accounts");
    hidden->trigger();
    EXPECT_TRUE(controller->showHiddenAccounts());
    EXPECT_EQ(hidden->text(), "Hide Hidden Accounts");
    controller->selectAccount(second);
    hidden->trigger();
    EXPECT_FALSE(controller->showHiddenAccounts());
    EXPECT_EQ(controller->currentAccount(), first);
}

} // namespace
} // namespace lwtest
