// The preview's rules without a file format: duplicates, the list's commands and total, check numbers, the
// preferred and completion lists, types and categories.

#include "PreviewTestSupport.h"

#include "foundation/LGRCurrency.h"
#include "model/LGRAccountEntry.h"
#include "model/LGRAccountEntryType.h"
#include "model/LGRCategory.h"
#include "model/LGRImportIdentificationData.h"

#include <limits>

namespace previewtest {
namespace {

namespace K = LGRImportKeys;

class PreviewRulesTest : public PreviewTest {
protected:
    std::shared_ptr<LGRAccountEntry> addEntry(int32_t date, double amount, int32_t check = -1)
    {
        auto entry = LGRAccountEntry::entry();
        entry->setIdee(document->nextIdee());
        entry->setDate(date);
        entry->setAmount(amount);
        amount < 0 ? entry->setIsDebit(true) : entry->setIsDeposit(true);
        entry->setCheckNumber(check);
        account->addNewEntry(entry);
        return entry;
    }
    // An entry as an earlier import made it: its identification holds the imported date, amount and digest.
    std::shared_ptr<LGRAccountEntry> addImported(
        int32_t date, double amount, const QByteArray& digest, int32_t version = 1001)
    {
        auto entry = addEntry(date, amount);
        LGRImportIdentificationData identification;
        identification.setVersion(version);
        identification.setOriginalDate(date);
        identification.setOriginalAmount(amount);
        identification.setOriginalDataHash(digest);
        entry->setImportIdentificationData(&identification);
        entry->setIsImported(true);
        return entry;
    }
    void build(LGRImportPreviewController& preview, FixedReader& reader)
    {
        preview.setImport(&reader);
        preview.setDocument(document.get());
        preview.setAccount(account.get());
        ASSERT_TRUE(preview.Import_Init(reader.parse()));
    }
};

// Account: I imported unchanged, R imported and re-amounted since, T typed by hand with check 7. Lines: two that
// are I (digest and all), one with R's date and new amount, one with T's date and amount but check 8, one a day
// after T. The marks left on, per (style, compare-to).
TEST_F(PreviewRulesTest, DuplicatesByStyleAndCompareTo)
{
    addImported(20240105, -10, "I");
    addImported(20240106, -20, "R")->setAmount(-25);
    addEntry(20240107, -30, 7);
    const QVariantList lines { importLine(20240105, -10, QStringLiteral("i1"), "I"),
        importLine(20240105, -10, QStringLiteral("i2"), "I"), importLine(20240106, -25, QStringLiteral("r"), "X"),
        importLine(20240107, -30, QStringLiteral("t"), "Y", { { K::number, 8 } }),
        importLine(20240108, -30, QStringLiteral("late"), "Z", { { K::number, 7 } }) };
    struct Case {
        int32_t style, compareTo;
        QStringList marked;
        bool review;
    };
    const Case cases[] = {
        { 0, 0, { "i2", "t", "late" }, true },
        { 0, 1, { "i2", "r", "t", "late" }, false },
        { 1, 0, { "i2", "late" }, true },
        { 1, 1, { "i2", "r", "t", "late" }, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("style %1 compare-to %2").arg(c.style).arg(c.compareTo).toStdString());
        FixedReader reader({ { K::entries, lines } });
        reader.setFindDuplicatesStyle(c.style);
        reader.setFindDuplicatesCompareTo(c.compareTo);
        LGRImportPreviewController preview;
        build(preview, reader);
        QStringList marked;
        for (const auto& entry : preview.entriesToImport()) {
            marked << entry->toFrom();
            EXPECT_TRUE(entry->import());
        }
        EXPECT_EQ(marked, c.marked);
        EXPECT_EQ(preview.needsReviewAlert(), c.review);
    }
    // With every line a duplicate there is nothing to review.
    FixedReader all({ { K::entries, QVariantList { lines.at(0) } } });
    LGRImportPreviewController preview;
    build(preview, all);
    EXPECT_TRUE(preview.entriesToImport().isEmpty());
    EXPECT_FALSE(preview.needsReviewAlert());
}

// Entries another program's file brought (a QIF, a text file) are compared by date, amount and check number when the
// identification does not pair them, so the bank's statement over that history adds only what is new; an entry a
// statement brought that the statement does not name again is another entry of the same day and amount.
TEST_F(PreviewRulesTest, HistoryFromAnotherProgramIsComparedByDateAndAmount)
{
    const int32_t ofx = LGRImportIdentificationData::OFXVersion;
    const int32_t qif = LGRImportIdentificationData::QIFVersion;
    const int32_t text = LGRImportIdentificationData::DelimitedTextVersion;
    addImported(20240301, -9000, "owner draw", qif);
    addImported(20240302, -61.25, "power", text);
    addImported(20240303, -4.5, "coffee", ofx);
    addImported(20240304, 2500, "payroll", qif);
    struct Case {
        const char* what;
        int32_t version;
        QStringList marked;
    };
    const auto line = [](int32_t date, double amount, const char* name, const QByteArray& digest, int32_t version) {
        return importLine(date, amount, QString::fromLatin1(name), digest, { { LGRImportKeys::version, version } });
    };
    const Case cases[] = {
        // The statement: the history's draw and bill are there; its own earlier coffee is not this second one.
        { "a statement", ofx, { "coffee again", "rent" } },
        // A file of another program over the same days: every entry the account holds is compared.
        { "another program's file", qif, { "rent" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FixedReader reader({ { K::entries,
            QVariantList { line(20240301, -9000, "draw", "F1", c.version),
                line(20240302, -61.25, "bill", "F2", c.version),
                line(20240303, -4.5, "coffee again", "F3", c.version),
                line(20240305, -1200, "rent", "F4", c.version) } } });
        LGRImportPreviewController preview;
        build(preview, reader);
        QStringList marked;
        for (const auto& entry : preview.entriesToImport())
            marked << entry->toFrom();
        EXPECT_EQ(marked, c.marked);
    }
    // The same QIF again: each line takes its own entry by its identification, and no entry is taken twice.
    FixedReader again({ { K::entries,
        QVariantList { line(20240304, 2500, "payroll", "payroll", qif),
            line(20240304, 2500, "second payroll", "other", qif) } } });
    LGRImportPreviewController preview;
    build(preview, again);
    ASSERT_EQ(preview.entriesToImport().size(), 1);
    EXPECT_EQ(preview.entriesToImport().first()->toFrom(), QStringLiteral("second payroll"));
}

// The bank's statement over history from another program: a check number on one side only, or 0 ("N0" in a QIF, which a
// statement leaves out), is no disagreement; numbers that differ still are. An entry numbered alike is taken before one
// without a number.
TEST_F(PreviewRulesTest, ACheckNumberOnOneSideOnlyIsNoDisagreement)
{
    const int32_t ofx = LGRImportIdentificationData::OFXVersion;
    const int32_t qif = LGRImportIdentificationData::QIFVersion;
    addImported(20240305, -185.2, "zero", qif)->setCheckNumber(0);
    addImported(20240306, -2400, "rent", qif)->setCheckNumber(1041);
    addImported(20240307, -61.25, "power", qif);
    addImported(20240308, -75, "other check", qif)->setCheckNumber(1042);
    addImported(20240309, -30, "unnumbered", qif);
    addImported(20240309, -30, "numbered", qif)->setCheckNumber(1044);
    const auto line = [&](int32_t date, double amount, const char* name, int32_t number) {
        QVariantMap extra { { LGRImportKeys::version, ofx } };
        if (number >= 0)
            extra.insert(K::number, number);
        return importLine(date, amount, QString::fromLatin1(name), QByteArray(name), extra);
    };
    FixedReader reader({ { K::entries,
        QVariantList { line(20240305, -185.2, "check without number", -1),
            line(20240306, -2400, "rent without number", -1), line(20240307, -61.25, "power numbered", 2250),
            line(20240308, -75, "check 1043", 1043), line(20240309, -30, "check 1045", 1045),
            line(20240309, -30, "check 1044", 1044) } } });
    LGRImportPreviewController preview;
    build(preview, reader);
    QStringList marked;
    for (const auto& entry : preview.entriesToImport())
        marked << entry->toFrom();
    EXPECT_EQ(marked, QStringList { QStringLiteral("check 1043") });
}

// Several held entries alike in date and amount, added out of date order: each is taken by one line only, in turn,
// and imported ones only by a line of their own digest.
TEST_F(PreviewRulesTest, EntriesAlikeOnOneDayArePairedOneToOne)
{
    addEntry(20240110, -5, 3);
    addImported(20240109, -7, "B");
    addImported(20240109, -7, "A");
    addEntry(20240110, -5, 3);
    const QVariantMap check3 { { K::number, 3 } };
    FixedReader reader({ { K::entries,
        QVariantList { importLine(20240109, -7, QStringLiteral("a1"), "A"),
            importLine(20240110, -5, QStringLiteral("c1"), {}, check3),
            importLine(20240109, -7, QStringLiteral("a2"), "A"), importLine(20240109, -7, QStringLiteral("b1"), "B"),
            importLine(20240110, -5, QStringLiteral("c2"), {}, check3),
            importLine(20240110, -5, QStringLiteral("c3"), {}, check3) } } });
    LGRImportPreviewController preview;
    build(preview, reader);
    QStringList marked;
    for (const auto& entry : preview.entriesToImport())
        marked << entry->toFrom();
    EXPECT_EQ(marked, (QStringList { QStringLiteral("a2"), QStringLiteral("c3") }));
}

TEST_F(PreviewRulesTest, MarksTotalAndRemoval)
{
    FixedReader reader({ { K::entries,
        QVariantList { importLine(20240101, -12.5, QStringLiteral("a")), importLine(20240102, 40, QStringLiteral("b")),
            importLine(20240103, -7.25, QStringLiteral("c"), {}, { { K::voidKey, true } }) } } });
    LGRImportPreviewController preview;
    build(preview, reader);
    const auto entries = preview.entries();
    EXPECT_DOUBLE_EQ(preview.importTotal(), 27.5) << "the void entry counts in the import, not in the total";

    preview.toggleImport(entries.at(0));
    EXPECT_DOUBLE_EQ(preview.importTotal(), 40);
    preview.toggleImport(entries.at(0));
    EXPECT_EQ(preview.entriesToImport().last(), entries.at(0)) << "marked again: at the end";
    EXPECT_DOUBLE_EQ(preview.importTotal(), 27.5);

    preview.toggleImport(entries.at(1));
    preview.ImportEntry_Import({ entries.at(0), entries.at(1) });
    EXPECT_TRUE(entries.at(1)->import()) << "a mixed selection is marked";
    preview.ImportEntry_Import({ entries.at(0), entries.at(1) });
    EXPECT_FALSE(entries.at(0)->import());
    EXPECT_FALSE(entries.at(1)->import());
    preview.ImportEntry_ImportAll();
    EXPECT_EQ(preview.entriesToImport(), entries);
    preview.ImportEntry_ImportAll();
    EXPECT_TRUE(preview.entriesToImport().isEmpty());
    EXPECT_DOUBLE_EQ(preview.importTotal(), 0);

    preview.ImportEntry_ImportAll();
    preview.ImportEntry_Remove({ entries.at(1) });
    EXPECT_EQ(preview.entries().size(), 2);
    EXPECT_FALSE(preview.entriesToImport().contains(entries.at(1)));
    EXPECT_DOUBLE_EQ(preview.importTotal(), -12.5);

    EXPECT_EQ(entries.at(0)->modifiedDate(), entries.at(0)->createdDate());
    LWClock::advance(1000);
    preview.toggleCleared(entries.at(0));
    EXPECT_TRUE(entries.at(0)->cleared());
    EXPECT_EQ(preview.modifiedEntries(), LGRImportEntryList { entries.at(0) }) << "a flag flipped is a change";
}

// L the last check number, S the starting number; checks in the account (some excluded from numbering) and an
// unmarked check in the preview.
TEST_F(PreviewRulesTest, NextCheckNumber)
{
    constexpr int32_t max = std::numeric_limits<int32_t>::max();
    struct Case {
        const char* name;
        int32_t start, last;
        QList<int32_t> checks;
        int32_t excluded;
        int32_t previewCheck;
        int32_t expected;
    };
    const Case cases[] = {
        { "start 100, last 0", 100, 0, {}, -1, -1, 100 },
        { "101-110 used, last 105", 100, 105, { 101, 102, 103, 104, 105, 106, 107, 108, 109, 110 }, -1, -1, 111 },
        { "108 free", 100, 105, { 101, 102, 103, 104, 105, 106, 107, 109, 110 }, -1, -1, 108 },
        { "106 only on an excluded check", 100, 105, { 101, 102, 103, 104, 105, 107, 108 }, 106, -1, 106 },
        { "a preview check counts, marked or not", 100, 105, { 104, 105 }, -1, 106, 107 },
        { "nothing past the largest number", 1, max - 2, { max - 1, max }, -1, -1, -1 },
        { "the last is the largest", 1, max, { max }, -1, -1, -1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openDocument();
        account->setStartingCheckNumber(c.start);
        account->setLastCheckNumber(c.last);
        for (const int32_t number : c.checks)
            addEntry(20240101, -1, number)->setIsCheck(true);
        if (c.excluded > 0) {
            auto excluded = addEntry(20240101, -1, c.excluded);
            excluded->setIsCheck(true);
            excluded->setExcludedFromAutomaticCheckNumbering(true);
        }
        QVariantList lines;
        if (c.previewCheck > 0)
            lines << importLine(20240102, -5, QStringLiteral("p"), {}, { { K::number, c.previewCheck } });
        FixedReader reader({ { K::entries, lines } });
        LGRImportPreviewController preview;
        build(preview, reader);
        if (!preview.entries().isEmpty())
            preview.toggleImport(preview.entries().first());
        EXPECT_EQ(preview.nextAvailableCheckNumber(), c.expected);
    }
}

TEST_F(PreviewRulesTest, PreferredListsFollowTheEntriesTheUserChanged)
{
    account->setToFromStyle(0);
    addEntry(20240101, -5)->setToFrom(QStringLiteral("Bakery"));
    addEntry(20240102, -6)->setToFrom(QStringLiteral(""));
    FixedReader reader({ { K::entries,
        QVariantList {
            importLine(20240103, -1, QStringLiteral("Zoo")), importLine(20240104, -2, QStringLiteral("Yard")) } } });
    LGRImportPreviewController preview;
    build(preview, reader);
    EXPECT_EQ(preview.preferredTos(), account->preferredTos()) << "untouched entries bring nothing";
    EXPECT_EQ(preview.preferredTos(), (QStringList { QString(), QStringLiteral("Bakery") }));

    LWClock::advance(1000);
    preview.setCategoryOfRows(nullptr, { { preview.entries().at(0), nullptr } });
    EXPECT_EQ(preview.preferredTos(), (QStringList { QString(), QStringLiteral("Bakery"), QStringLiteral("Zoo") }));
    EXPECT_EQ(preview.tos_Some(5), (QStringList { QStringLiteral("Zoo"), QStringLiteral("Bakery") }));
    account->setToFromStyle(7);
    EXPECT_TRUE(preview.preferredTos().isEmpty());
}

TEST_F(PreviewRulesTest, CompletionListsGroupWhatIsTyped)
{
    account->setToFromStyle(0);
    addEntry(20240101, -5)->setToFrom(QStringLiteral("Market"));
    addEntry(20240102, -6)->setToFrom(QStringLiteral("Supermart"));
    FixedReader reader;
    LGRImportPreviewController preview;
    build(preview, reader);
    LGRImportPreviewController::CompletionSources sources;
    sources.editing = true;
    sources.debit = true;
    sources.splitLineTexts = { QStringLiteral("bob") };
    const QString marker = LGRImportPreviewController::headerMarker();
    EXPECT_EQ(marker, QStringLiteral("\u200B\u200B\u200B\u200B"));
    struct Case {
        std::optional<QString> text;
        QStringList expected;
    };
    const Case cases[] = {
        { QStringLiteral("ma"),
            { QStringLiteral("Items starting with \"ma\"") + marker, QStringLiteral("Market"),
                QStringLiteral("Items containing \"ma\"") + marker, QStringLiteral("Supermart") } },
        { QStringLiteral("zz"), { QStringLiteral("No items matching \"zz\"") + marker } },
        { QString(), { QStringLiteral("bob"), QStringLiteral("Market"), QStringLiteral("Supermart") } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(preview.entrySheetToFroms(c.text, std::nullopt, std::nullopt, sources), c.expected);
    // The cache answers no text and the text it was built for; another text rebuilds.
    const QStringList cached { QStringLiteral("cached") };
    EXPECT_EQ(preview.entrySheetToFroms(std::nullopt, QStringLiteral("ma"), cached, sources), cached);
    EXPECT_EQ(preview.entrySheetToFroms(QStringLiteral("ma"), QStringLiteral("ma"), cached, sources), cached);
    EXPECT_NE(preview.entrySheetToFroms(QStringLiteral("m"), QStringLiteral("ma"), cached, sources), cached);
    EXPECT_TRUE(preview.entrySheetToFroms(QStringLiteral("m"), {}, {}, {}).isEmpty()) << "nothing edited";

    // Categories: a split line's text names its parents too; a typed ":" completes with one.
    sources.splitLineTexts = { QStringLiteral("Pets:Vet") };
    const QStringList categories = preview.entrySheetCategories(QString(), std::nullopt, std::nullopt, sources);
    EXPECT_TRUE(categories.contains(QStringLiteral("Pets")));
    EXPECT_TRUE(categories.contains(QStringLiteral("Pets:Vet")));
    EXPECT_EQ(LGRImportPreviewController::completedString(categories, QStringLiteral("pets:"), true),
        QStringLiteral("Pets:"));
    EXPECT_EQ(LGRImportPreviewController::completedString(categories, QStringLiteral("qq:"), true), std::nullopt);
}

TEST_F(PreviewRulesTest, TypesAndCategoriesOfThePreview)
{
    FixedReader reader({ { K::types,
                             QVariantList { QVariantMap { { K::name, QStringLiteral("Gas") }, { K::isDeposit, false } },
                                 QVariantMap { { K::name, QStringLiteral("gas") }, { K::isDeposit, true } } } },
        { K::categories, QStringList { QStringLiteral("Home:Repairs:Roof") } },
        { K::entries,
            QVariantList { importLine(20240101, -5, QStringLiteral("Acme"), {}, { { K::type, QStringLiteral("GAS") } }),
                importLine(
                    20240102, -6, QStringLiteral("acme"), {}, { { K::category, QStringLiteral("food") } }) } } });
    LGRImportPreviewController preview;
    build(preview, reader);
    ASSERT_EQ(preview.types().size(), 2);
    const auto gas = preview.DebitTypeWithName(QStringLiteral("gas"));
    ASSERT_TRUE(gas);
    EXPECT_EQ(gas->name(), QStringLiteral("Gas")) << "deposit types are not looked at";
    EXPECT_EQ(preview.entries().at(0)->type(), gas->idee()) << "entries reuse the import's new type";

    // Home, Repairs and Roof were made once; the file's «food» is the document's Food.
    const auto roof = preview.categoryWithFullName(QStringLiteral("home:repairs:roof"));
    ASSERT_TRUE(roof);
    EXPECT_EQ(roof->fullName(), QStringLiteral("Home:Repairs:Roof"));
    EXPECT_EQ(preview.entries().at(1)->category(), document->categoryWithFullName(QStringLiteral("Food"))->idee());
    EXPECT_FALSE(document->categoryWithFullName(QStringLiteral("Home"))) << "nothing reaches the document yet";
    EXPECT_FALSE(preview.categoryWithIdee(LGRNewRandomIdee()));

    // The type menu: the account's and the new debit types by name, a separator, "None" checked for no type.
    const QList<LGRImportPreviewMenuItem> items = preview.TypeMenuItemsForEntry(preview.entries().at(1).get());
    ASSERT_GE(items.size(), 3);
    EXPECT_TRUE(items.at(items.size() - 2).separator);
    EXPECT_TRUE(items.last().checked);
    for (qsizetype i = 1; i + 2 < items.size(); ++i)
        EXPECT_LE(items.at(i - 1).title.compare(items.at(i).title, Qt::CaseInsensitive), 0);

    // The payee memory: the most recently changed entry of that payee (ignoring case), never the one skipped.
    const auto food = document->categoryWithFullName(QStringLiteral("Food"));
    LWClock::advance(1000);
    preview.toggleCleared(preview.entries().at(1)); // now the most recently changed
    EXPECT_EQ(preview.lastCategoryForToFromExceptInEntry(QStringLiteral("ACME"), nullptr), food->idee());
    EXPECT_TRUE(QKIdeeIsNull(
        preview.lastCategoryForToFromExceptInEntry(QStringLiteral("ACME"), preview.entries().at(1).get())));

    // The category marks of a selection, and "None" applied to an entry and a split line.
    const QList<LGRImportPreviewRow> selection { { preview.entries().at(0), nullptr },
        { preview.entries().at(1), nullptr } };
    QList<LGRImportPreviewMenuItem> categories = preview.categoryMenuItems(selection);
    EXPECT_TRUE(categories.last().checked) << "an entry without a category";
    const auto foodItem = std::find_if(categories.cbegin(), categories.cend(),
        [&](const auto& item) { return item.category && item.category->idee() == food->idee(); });
    ASSERT_NE(foodItem, categories.cend());
    EXPECT_TRUE(foodItem->checked);
    preview.setCategoryOfRows(nullptr, selection);
    preview.syncCategoryMenuItems(categories, selection);
    EXPECT_EQ(std::count_if(categories.cbegin(), categories.cend(), [](const auto& item) { return item.checked; }), 1);
}

// A statement whose amounts are in another currency than the account's is said to be so before the person confirms;
// its amounts are not converted.
TEST_F(PreviewRulesTest, AStatementInAnotherCurrencyIsNoted)
{
    auto euro = std::make_shared<LGRCurrency>();
    euro->setCode(QStringLiteral("EUR"));
    account->setCurrency(euro);
    account->setName(QStringLiteral("Barclaycard"));
    const struct {
        const char* statement; // none: the file names no currency
        bool noted;
    } cases[] = { { "USD", true }, { "eur", false }, { " EUR ", false }, { nullptr, false } };
    for (const auto& c : cases) {
        QVariantMap statement { { K::entries,
            QVariantList { importLine(20230104, -9.99, QStringLiteral("Streaming")) } } };
        if (c.statement)
            statement[K::currency] = QString::fromLatin1(c.statement);
        FixedReader reader({ { K::accounts, QVariantList { statement } } });
        reader.setImportAccount(0);
        ui = ScriptedInterface();
        ui.modal = [](LGRImportPreviewController&) { return 0; };
        runPreview(reader);
        EXPECT_EQ(ui.readingNotes,
            c.noted ? QStringList { QStringLiteral(
                "The statement gives its amounts in USD, but the account \"Barclaycard\" "
                "keeps its amounts in EUR. They are imported as they stand, as amounts "
                "in EUR, without conversion.") }
                    : QStringList())
            << (c.statement ? c.statement : "none");
    }
}

} // namespace
} // namespace previewtest
