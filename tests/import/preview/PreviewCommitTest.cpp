// Committing an import (and not committing it): what reaches the account, the document and the file.

#include "PreviewTestSupport.h"

#include "model/LGRAccountEntry.h"
#include "model/LGRAccountEntryType.h"
#include "model/LGRAccountFolder.h"
#include "model/LGRCategory.h"
#include "model/recurring/LGRAccountSchedule.h"

#include <QCryptographicHash>

namespace previewtest {
namespace {

namespace K = LGRImportKeys;

// Three lines: a debit in «food:Groceries» of a new type Card with a split line in Home:Repairs and a check number,
// a deposit of a new type Bonus, and a debit in a new category Travel. The file also names Travel, Home and Pets.
QVariantMap commitResult()
{
    // The parts add up to the entry's amount: -30 and -12.5 make -42.5. Home:Repairs appears only
    // here, not in the file's category list, so a commit has to find it through the split line.
    const QVariantList splits { QVariantMap { { K::amount, -30.0 }, { K::category, QStringLiteral("food:Groceries") } },
        QVariantMap { { K::amount, -12.5 }, { K::category, QStringLiteral("Home:Repairs") },
            { K::description, QStringLiteral("nails") } } };
    // The small f in food is deliberate: the document already has Food, and the commit must join
    // the two instead of adding another.
    return { { K::categories, QStringList { QStringLiteral("food:Groceries"), QStringLiteral("Travel"),
                                  QStringLiteral("Home"), QStringLiteral("Pets") } },
        { K::types,
            QVariantList { QVariantMap { { K::name, QStringLiteral("Card") }, { K::isDeposit, false } },
                QVariantMap { { K::name, QStringLiteral("Bonus") }, { K::isDeposit, true } } } },
        { K::entries,
            QVariantList { importLine(20240105, -42.5, QStringLiteral("Grocer"), "g",
                               { { K::type, QStringLiteral("Card") }, { K::category, QStringLiteral("food:Groceries") },
                                   { K::splits, splits }, { K::number, 1005 } }),
                importLine(20240106, 100.0, QStringLiteral("Employer"), "b", { { K::type, QStringLiteral("Bonus") } }),
                importLine(20240107, -80.0, QStringLiteral("Airline"), "t",
                    { { K::category, QStringLiteral("Travel") } }) } } };
}

// Each given category comes before its children. Order is kept, so comparing two of these lists
// also notices a move.
QStringList fullNames(const QList<std::shared_ptr<LGRCategory>>& categories)
{
    QStringList names;
    for (const auto& category : categories) {
        names << category->fullName();
        for (const auto& child : category->allChildren())
            names << child->fullName();
    }
    return names;
}

QStringList typeNames(LGRAccount& account)
{
    QStringList names;
    for (const auto& type : account.types())
        names << type->name();
    return names;
}

// Adds a snapshot of disk and memory to the preview fixture, so a test can show that a commit took
// place wholly or not at all.
class PreviewCommitTest : public PreviewTest {
protected:
    // The file's tables that a commit writes, and what memory holds of the same.
    struct State {
        QStringList disk;
        qsizetype entries = 0;
        QStringList types, categories;
        int32_t lastEntryDate = 0, lastCheckNumber = 0;
        QList<QVariantMap> preferences;
        // The defaulted comparison covers each member, so a field added to State is compared
        // without further work, provided state() fills it.
        bool operator==(const State&) const = default;
    };
    // Copies everything by value, so the snapshot stays as it was while the document and account
    // go on changing.
    State state()
    {
        State s;
        // The rows of six tables go into one list in a fixed order, so a row added, lost or
        // altered in one of them makes two snapshots differ.
        for (const char* table : { "entries", "splitlineitems", "categories", "types", "accounts", "accountpreferences" })
            s.disk << rows(table);
        // Memory gives only the number of entries; their content is compared through the table
        // rows.
        s.entries = account->entries().size();
        s.types = typeNames(*account);
        s.categories = fullNames(document->categories());
        s.lastEntryDate = account->lastEntryDate();
        s.lastCheckNumber = account->lastCheckNumber();
        s.preferences = document->accountPreferences();
        return s;
    }
};

// Runs the same import twice, once keeping only the categories in use and once all that the file
// names. Pets, which no entry uses, is what tells the passes apart.
TEST_F(PreviewCommitTest, MarkedEntriesTheirTypesAndCategoriesLandInTheSelectedFolder)
{
    for (const bool allCategories : { false, true }) {
        SCOPED_TRACE(allCategories ? "all categories" : "used categories");
        // A new document for each pass, or the second would find the types and categories of the
        // first. The interface is renewed too, so its counters start at zero.
        openDocument();
        ui = ScriptedInterface();
        auto folder = std::make_shared<LGRAccountFolder>();
        folder->setName(QStringLiteral("Imports"));
        folder->setIdee(document->nextIdee());
        folder->setEntries({});
        // The folder is added to the account first and then selected; the selection is what
        // directs the committed entries into it.
        account->addFolder(folder);
        account->setSubAccountFolder(folder);
        account->setQIFImportAllCategories(allCategories);
        ASSERT_TRUE(account->writeToSQLite3(document->database()));
        // Noted before the import, to prove later that Groceries was hung under this very category
        // and not under a new one of the same name.
        const UIID food = document->categoryWithFullName(QStringLiteral("Food"))->idee();

        FixedReader reader(commitResult());
        QList<UIID> previewIdees;
        // Plays the user in the preview window; the number it returns is the window's result.
        ui.modal = [&](LGRImportPreviewController& preview) {
            // Both new types are there while the preview is open, before it is decided which of
            // them are kept.
            EXPECT_EQ(preview.types().size(), 2);
            for (const auto& entry : preview.entries())
                previewIdees << entry->idee();
            preview.toggleImport(preview.entries().at(1)); // the Bonus deposit stays out
            // Later than any date in the file, so the value found afterwards can't have been taken
            // from an entry.
            preview.setLastEntryDate(20240301);
            preview.setLastCheckNumber(1005);
            // -42.5 and -80 make -122.5; the deposit of 100 no longer counts once it is unmarked.
            EXPECT_DOUBLE_EQ(preview.importTotal(), -122.5);
            return preview.Import_OK() ? 1 : 0;
        };
        EXPECT_EQ(runPreview(reader), 1);

        // Both entries are in the folder, and the account's own count includes them.
        ASSERT_EQ(folder->entries().size(), 2);
        EXPECT_EQ(account->entries().size(), 2);
        for (const auto& entry : folder->entries()) {
            EXPECT_FALSE(previewIdees.contains(entry->idee())) << "a committed entry gets a fresh identity";
            EXPECT_TRUE(entry->isImported());
            EXPECT_EQ(entry->linkedExchangedAmount(), entry->amount());
        }
        // The bars on both sides make the two numbers match whole columns; without them 1 and 2
        // would also be found inside 11 and 23.
        const QString folderColumns = QStringLiteral("|%1|%2|").arg(folder->idee().creator).arg(folder->idee().number);
        const QStringList stored = rows("entries");
        ASSERT_EQ(stored.size(), 2);
        for (const QString& row : stored)
            EXPECT_TRUE(row.contains(folderColumns)) << row.toStdString();
        // Both belong to the Grocer entry.
        EXPECT_EQ(rows("splitlineitems").size(), 2);

        // The new debit type is kept, the deposit type used only by the unmarked entry is not.
        EXPECT_TRUE(typeNames(*account).contains(QStringLiteral("Card")));
        EXPECT_FALSE(typeNames(*account).contains(QStringLiteral("Bonus")));
        EXPECT_EQ(rows("types", "WHERE name='Card'").size(), 1);
        EXPECT_TRUE(rows("types", "WHERE name='Bonus'").isEmpty());

        // «food:Groceries» went under the existing Food; Home stays for its used child; Pets only with all.
        const auto groceries = document->categoryWithFullName(QStringLiteral("Food:Groceries"));
        // Ends the test here if the category is missing, because the next line goes through the
        // pointer.
        ASSERT_TRUE(groceries);
        EXPECT_EQ(groceries->parent()->idee(), food);
        // A second row named Food would mean the spelling in the file had been taken for a new
        // category.
        EXPECT_EQ(rows("categories", "WHERE name='Food'").size(), 1);
        const QStringList names = fullNames(document->categories());
        EXPECT_TRUE(names.contains(QStringLiteral("Travel")));
        EXPECT_TRUE(names.contains(QStringLiteral("Home:Repairs")));
        // The expectation follows the pass: Pets is there exactly when all categories are wanted,
        // in memory and in the file alike.
        EXPECT_EQ(names.contains(QStringLiteral("Pets")), allCategories);
        EXPECT_EQ(rows("categories", "WHERE name='Pets'").size(), allCategories ? 1 : 0);

        // The last date and number are stored: read back from the file.
        EXPECT_EQ(account->lastEntryDate(), 20240301);
        // Memory is emptied first, so the values checked below can only come from the file.
        document->accountPreferences().clear();
        ASSERT_TRUE(document->accountPreferences_Load());
        const auto preferences = document->_accountPreferencesForAccountWithIdee(account->idee());
        ASSERT_TRUE(preferences);
        EXPECT_EQ(preferences->value(QStringLiteral("lastEntryDate")).toInt(), 20240301);
        EXPECT_EQ(preferences->value(QStringLiteral("lastCheckNumber")).toInt(), 1005);
        // One commit reports one change, however many entries it brought.
        EXPECT_EQ(ui.lastModifiedUpdates, 1);
    }
}

// Leaves the window with 0 and with 2 after edits were made in it, without calling Import_OK.
// Those edits may live in the preview alone.
TEST_F(PreviewCommitTest, CancelAndGoBackLeaveTheFileAndMemoryAsTheyWere)
{
    // A hash of the whole file also notices writes to tables that State doesn't list, and rows
    // written again unchanged.
    const auto fileBytes = [&] {
        QFile file(document->workingDatabasePath());
        file.open(QIODevice::ReadOnly);
        return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1);
    };
    for (const int32_t code : { 0, 2 }) {
        SCOPED_TRACE(code);
        const QByteArray before = fileBytes();
        const State memory = state();
        FixedReader reader(commitResult());
        ui.modal = [&](LGRImportPreviewController& preview) {
            // A new category and a check number are changes the preview holds for the commit;
            // neither may reach the document when there is none.
            preview.addCategoryWithFullName(QStringLiteral("Food:Snacks"));
            preview.setLastCheckNumber(77);
            return code;
        };
        // Go Back is passed on as 2, so the caller can reopen the options; Cancel gives 1, the
        // same answer as a finished import.
        EXPECT_EQ(runPreview(reader), code == 2 ? 2 : 1);
        EXPECT_EQ(fileBytes(), before);
        EXPECT_EQ(state(), memory);
        EXPECT_FALSE(document->categoryWithFullName(QStringLiteral("Food:Snacks")));
    }
}

// A write refused midway: nothing of the commit stays, on disk or in memory, and the same preview commits once the
// refusal is gone.
TEST_F(PreviewCommitTest, AFailedCommitChangesNothingAndCanBeTriedAgain)
{
    struct Fault {
        const char* name;
        const char* trigger;
    };
    // Each trigger stops the commit at another point: with two entries already written, at the
    // first split line, or at one of several new categories. RAISE(ABORT) undoes only the
    // statement that failed, so what came before it in the same transaction remains until the
    // commit itself rolls back.
    const Fault faults[] = {
        { "third entry", "CREATE TEMP TRIGGER refuse BEFORE INSERT ON main.entries "
                         "WHEN (SELECT count(*) FROM main.entries) >= 2 BEGIN SELECT RAISE(ABORT, 'refused'); END" },
        { "split line", "CREATE TEMP TRIGGER refuse BEFORE INSERT ON main.splitlineitems "
                        "BEGIN SELECT RAISE(ABORT, 'refused'); END" },
        { "category", "CREATE TEMP TRIGGER refuse BEFORE INSERT ON main.categories WHEN NEW.name = 'Travel' "
                      "BEGIN SELECT RAISE(ABORT, 'refused'); END" },
    };
    openInSetUp = false;
    for (const Fault& fault : faults) {
        SCOPED_TRACE(fault.name);
        ui = ScriptedInterface();
        {
            // A TEMP trigger exists only on the connection that created it, so it has to be put on
            // the document's own connection as that opens. The block ends straight after, so
            // connections opened later don't get it.
            lwtest::TemporaryTriggerOnOpenedConnections refuse(QString::fromUtf8(fault.trigger));
            openDocument();
        }
        // Taken with the trigger already in place, just before the preview runs.
        const State before = state();
        FixedReader reader(commitResult());
        // Counts the tries at committing, not the openings of the window: both happen while one
        // window stays open.
        int attempts = 0;
        ui.modal = [&](LGRImportPreviewController& preview) {
            // A commit gives entries fresh identities, so a failed one must put the old ones back.
            // These are kept for that comparison.
            QList<UIID> idees;
            for (const auto& entry : preview.entries())
                idees << entry->idee();
            preview.setLastEntryDate(20240301);
            preview.setLastCheckNumber(1005);
            ++attempts;
            EXPECT_FALSE(preview.Import_OK());
            EXPECT_TRUE(QKErrors::containsErrorNamed(QStringLiteral("unableToImport")));
            // Cleared so that the second try starts without the error of the first.
            QKErrors::removeAllErrors();
            // Checked while the window is still open: the undoing must be complete when Import_OK
            // returns, not when the preview closes.
            EXPECT_EQ(state(), before);
            // Compared place by place, so the order of the entries must be unchanged as well.
            for (qsizetype i = 0; i < idees.size(); ++i)
                EXPECT_EQ(preview.entries().at(i)->idee(), idees.at(i));
            EXPECT_FALSE(preview.hasCommitted());

            // The refusal gone, OK commits, and commits only once.
            EXPECT_EQ(sqlite3_exec(document->database(), "DROP TRIGGER temp.refuse", nullptr, nullptr, nullptr),
                SQLITE_OK);
            ++attempts;
            EXPECT_TRUE(preview.Import_OK());
            // A repeated OK answers true but adds nothing; the counts after the run would show a
            // second commit as six entries instead of three.
            EXPECT_TRUE(preview.Import_OK());
            return 1;
        };
        EXPECT_EQ(runPreview(reader), 1);
        EXPECT_EQ(attempts, 2);
        // Nothing was unmarked this time, so all three lines of the file arrive.
        EXPECT_EQ(entryRows(), 3);
        EXPECT_EQ(account->entries().size(), 3);
        EXPECT_EQ(rows("splitlineitems").size(), 2);
        EXPECT_EQ(rows("categories", "WHERE name='Travel'").size(), 1);
        EXPECT_EQ(account->lastEntryDate(), 20240301);
        // One update for three calls of Import_OK: the refused one and the repeated one report no
        // change.
        EXPECT_EQ(ui.lastModifiedUpdates, 1);
    }
}

// The account is checked before the reader is touched, so nothing of the file is parsed for
// someone who hasn't unlocked it.
TEST_F(PreviewCommitTest, ALockedAccountIsRefusedBeforeTheFileIsRead)
{
    account->setAuthenticated(false);
    FixedReader reader(commitResult());
    // The answer is 1, as for a run that ended in the ordinary way, so only the error display
    // tells that it was refused.
    EXPECT_EQ(runPreview(reader), 1);
    // No parse and no window, but one error shown: the order of the checks is what these counts
    // hold fast.
    EXPECT_EQ(reader.parses, 0);
    EXPECT_EQ(ui.modalRuns, 0);
    EXPECT_EQ(ui.errorDisplays, 1);
    EXPECT_EQ(entryRows(), 0);
}

// An earliest date before 1970 asks whether the date format is right; Go Back returns to the options (Run answers 2)
// before the window opens. An entry without a date is named and held back instead.
TEST_F(PreviewCommitTest, EarlyDatesAskBeforeTheWindowOpens)
{
    struct Case {
        // Date of the second entry as year, month and day in one number; 0 means it has none.
        int32_t earliest;
        // What the user answers when asked: 1 goes back to the options, 0 carries on to the
        // window.
        int32_t answer;
        int alerts;
        int32_t run;
        int modals;
    };
    // 31 December 1969 asks and 1 January 1970 doesn't, which fixes the limit. Where no question
    // is expected the answer is still set to 1, so a question asked by mistake would show as a run
    // of 2 with no window.
    const Case cases[] = {
        { 19691231, 1, 1, 2, 0 },
        { 0, 1, 0, 1, 1 },
        { 19691231, 0, 1, 1, 1 },
        { 19700101, 1, 0, 1, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.earliest);
        ui = ScriptedInterface();
        ui.dateFormatAnswer = c.answer;
        // The window is cancelled at once, which makes Run answer 1 whenever it gets that far.
        ui.modal = [](LGRImportPreviewController&) { return 0; };
        // The first entry has an ordinary date and the early one comes second, so the question
        // must depend on the earliest date of all, not on the first.
        FixedReader reader({ { K::entries,
            QVariantList { importLine(20240101, -1, QStringLiteral("a")), importLine(c.earliest, -2, QStringLiteral("b")) } } });
        EXPECT_EQ(runPreview(reader), c.run);
        EXPECT_EQ(ui.dateFormatAlerts, c.alerts);
        EXPECT_EQ(ui.modalRuns, c.modals);
    }
}

// "acme corp" typed where "Acme Corp" is in use: the offer, and a respelling that reaches entries, split lines,
// schedules and the stored lists together or not at all.
TEST_F(PreviewCommitTest, TheReplaceOfferRespellsEverywhereOrNowhere)
{
    openInSetUp = false;
    {
        // Fires on updates only, so the schedule can still be stored as a new row below; the later
        // change to the new spelling is what gets refused.
        lwtest::TemporaryTriggerOnOpenedConnections refuse(QStringLiteral(
            "CREATE TEMP TRIGGER refuse BEFORE UPDATE ON main.schedules WHEN NEW.toFrom = 'acme corp' "
            "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        openDocument();
    }
    sqlite3* db = document->database();
    // The name is placed in three spellings at three kinds of place, here as the payee of a plain
    // entry.
    auto plain = LGRAccountEntry::entry();
    plain->setIdee(document->nextIdee());
    plain->setIsDebit(true);
    plain->setAmount(-5);
    plain->setToFrom(QStringLiteral("Acme Corp"));
    account->addNewEntry(plain);
    // The entry itself is for Bob and only its split line carries the name, so a search limited to
    // entries would miss it.
    auto split = LGRAccountEntry::entry();
    split->setIdee(document->nextIdee());
    split->setIsDebit(true);
    split->setToFrom(QStringLiteral("Bob"));
    split->addSplitLineItemWithCategoryDescriptionToFromAmount(LGRNewRandomIdee(), {}, QStringLiteral("ACME corp"), -3);
    account->addNewEntry(split);
    auto schedule = LGRAccountSchedule::schedule();
    schedule->setIdee(document->nextIdee());
    schedule->setIsDebit(true);
    schedule->setAmount(-9);
    schedule->setToFrom(QStringLiteral("Acme CORP"));
    account->addSchedule(schedule);
    // Bob is in the list as a bystander that the respelling must leave alone.
    account->setPreferredTos({ QStringLiteral("Acme Corp"), QStringLiteral("Bob") });
    // All of this is stored before the preview starts, so the disk has old spellings to be
    // replaced.
    ASSERT_TRUE(document->writeEntriesToSQLite3(account->entries(), db));
    ASSERT_TRUE(schedule->writeToSQLite3(db));
    ASSERT_TRUE(account->writeToSQLite3(db));

    // The first line already has the wanted spelling and the second hasn't, which matters for the
    // count of changed entries at the end.
    FixedReader reader({ { K::entries,
        QVariantList { importLine(20240101, -1, QStringLiteral("acme corp")), importLine(20240102, -2, QStringLiteral("ACME Corp")) } } });
    // Driven directly instead of through runPreview, so the interface, reader, document and
    // account are set by hand before Import_Init takes the parsed result.
    LGRImportPreviewController preview;
    preview.setInterface(&ui);
    preview.setImport(&reader);
    preview.setDocument(document.get());
    preview.setAccount(account.get());
    ASSERT_TRUE(preview.Import_Init(reader.parse()));
    // Offered because the same name is in use in other spellings. Bob has just one spelling, and
    // no description holds the name, so the next two answers are false.
    EXPECT_TRUE(preview.shouldPresentReplaceOption(LGRImportEntryDetailKind::ToFrom, QStringLiteral("acme corp")));
    EXPECT_FALSE(preview.shouldPresentReplaceOption(LGRImportEntryDetailKind::ToFrom, QStringLiteral("Bob")));
    EXPECT_FALSE(preview.shouldPresentReplaceOption(LGRImportEntryDetailKind::Description, QStringLiteral("acme corp")));
    // Only the first line of a longer text goes into the message, with dots for the rest.
    EXPECT_EQ(LGRImportPreviewController::replaceMessage(QStringLiteral("two\nlines")), QStringLiteral("Update to \"two...\""));

    // Gathers the spelling from each place in a fixed order: the four single texts first, then the
    // account's list, which the later check of the first four relies on.
    const auto texts = [&] {
        return QStringList { plain->toFrom(), split->splitLineItems().first()->toFrom(), schedule->toFrom(),
            preview.entries().at(1)->toFrom(), account->tos_Specific().join(QLatin1Char(',')) };
    };
    const QStringList textsBefore = texts();
    const QStringList diskBefore = rows("entries") + rows("splitlineitems") + rows("schedules") + rows("accounts");
    // Lines still being edited belong to the caller and not to an entry yet. They are passed by
    // pointer so that the respelling can change them in place.
    QList<QVariantMap> editedLines { { { QStringLiteral("toFrom"), QStringLiteral("Acme corp") } } };
    // The trigger refuses the schedule, and that one refusal must hold back the entries, the split
    // line, the preview and the edited lines too.
    EXPECT_FALSE(preview.replaceEntryDetail(LGRImportEntryDetailKind::ToFrom, QStringLiteral("acme corp"), &editedLines));
    EXPECT_TRUE(QKErrors::hasActualErrors());
    QKErrors::removeAllErrors();
    EXPECT_EQ(texts(), textsBefore);
    EXPECT_EQ(editedLines.first().value(QStringLiteral("toFrom")).toString(), QStringLiteral("Acme corp"));
    EXPECT_EQ(rows("entries") + rows("splitlineitems") + rows("schedules") + rows("accounts"), diskBefore);

    ASSERT_EQ(sqlite3_exec(db, "DROP TRIGGER temp.refuse", nullptr, nullptr, nullptr), SQLITE_OK);
    LWClock::advance(1000);
    EXPECT_TRUE(preview.replaceEntryDetail(LGRImportEntryDetailKind::ToFrom, QStringLiteral("acme corp"), &editedLines));
    const QString respelled = QStringLiteral("acme corp");
    EXPECT_EQ(texts().mid(0, 4), (QStringList { respelled, respelled, respelled, respelled }));
    // Entries, split line and schedule now share one spelling, so the list names it once, and with
    // Bob it has two items.
    EXPECT_EQ(account->tos_Specific().count(respelled), 1);
    EXPECT_EQ(account->tos_Specific().size(), 2);
    EXPECT_EQ(editedLines.first().value(QStringLiteral("toFrom")).toString(), respelled);
    // Both capital forms are looked for with case respected, which covers Acme Corp, ACME corp and
    // Acme CORP while letting acme corp pass.
    for (const char* table : { "entries", "splitlineitems", "schedules", "accounts" })
        for (const QString& row : rows(table))
            EXPECT_FALSE(row.contains(QStringLiteral("Acme"), Qt::CaseSensitive) || row.contains(QStringLiteral("ACME")))
                << table << ": " << row.toStdString();
    // The sweep above would also pass if the schedule's row had been lost; this shows that it is
    // there with the new spelling.
    EXPECT_EQ(rows("schedules", "WHERE toFrom='acme corp'").size(), 1);
    // With a single spelling left there is nothing more to offer.
    EXPECT_FALSE(preview.shouldPresentReplaceOption(LGRImportEntryDetailKind::ToFrom, respelled));
    EXPECT_EQ(preview.modifiedEntries().size(), 1) << "the respelled preview entry counts as changed";
}

} // namespace
} // namespace previewtest
