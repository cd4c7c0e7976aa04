#include "SearchFixture.h"

#include "foundation/UIID.h"
#include "interface/controls/LGRTextAttachmentCell.h"
#include "register/LGRQuickFilterLabel.h"
#include "support/ApplicationState.h"

#include <QLocale>
#include <QTextBlock>

namespace lwtest {
namespace {

// Today is Saturday 14 March 2026: this week runs from Sunday the 8th.
class RegisterSearchTest : public SearchFixture {
protected:
    void SetUp() override
    {
        SearchFixture::SetUp();
        account = addAccount(*document, "Checking");
        const auto make = [&](const QString& description, int32_t date, double amount) {
            auto entry = addEntry(*account, date, amount, QString("Payee"));
            entry->setDescription(description);
            return entry;
        };
        coffee = make("Coffee beans", 20260314, 12.50);
        coffee->setToFrom("Roastery");
        coffee->setNotes("weekly");
        hardware = make("Hardware", 20260313, -12.50);
        hardware->setIsCheck(true);
        hardware->setCheckNumber(1012);
        salary = make("Salary", 20260220, 125.00);
        salary->setToFrom("Employer");
        salary->setCleared(true);
        salary->setTaxDeductible(true);
        gift = make("Gift", 20251231, -7.25);
        gift->setNotes("for Anna");
        gift->setReconciled(true);
        split = make("Split", 20260310, -30.00);
        split->addSplitLineItemWithCategoryDescriptionToFromAmount(LGRNewRandomIdee(), "Lunch", "", -12.00);
        split->addSplitLineItemWithCategoryDescriptionToFromAmount(LGRNewRandomIdee(), "Books", "", -18.00);
        // A check number on an entry that is not a check is never searched.
        slip = make("Deposit slip", 20260301, 40.00);
        slip->setCheckNumber(1012);
        for (const auto& entry : account->entries())
            ASSERT_TRUE(entry->writeToSQLite3(document->database()));
    }

    std::shared_ptr<LGRAccount> account;
    std::shared_ptr<LGRAccountEntry> coffee, hardware, salary, gift, split, slip;
};

struct SearchCase {
    const char* name;
    QList<int> tags; // chosen in the field's menu, in turn
    QString text; // typed into the search field
    QStringList expected;
};

TEST_F(RegisterSearchTest, ChoicesAndTextNarrowTheListToTheMatchingEntries)
{
    openWindow(account);
    const QStringList all = { "Coffee beans", "Deposit slip", "Gift", "Hardware", "Salary", "Split" };
    const QList<SearchCase> cases = {
        { "general", { 0 }, "coffee", { "Coffee beans" } },
        { "description", { 10 }, "hard", { "Hardware" } },
        { "descriptionThroughSplitLines", { 10 }, "lunch", { "Split" } },
        { "toFrom", { 11 }, "EMPLOYER", { "Salary" } },
        { "notes", { 13 }, "anna", { "Gift" } },
        { "amountBothSigns", { 14 }, "12.5", { "Coffee beans", "Hardware" } },
        { "checkNumberOnlyOfChecks", { 15 }, "1012", { "Hardware" } },
        { "emptyTextLetsAllPass", { 10 }, "", all },
        { "today", { 21 }, "", { "Coffee beans" } },
        { "yesterday", { 22 }, "", { "Hardware" } },
        { "thisWeekSundayToSaturday", { 30 }, "", { "Coffee beans", "Hardware", "Split" } },
        { "lastMonth", { 41 }, "", { "Salary" } },
        { "lastYear", { 43 }, "", { "Gift" } },
        { "monthToDate", { 51 }, "", { "Coffee beans", "Deposit slip", "Hardware", "Split" } },
        { "resolvedThisYear", { 80, 33 }, "", { "Salary" } },
        { "unresolved", { 81 }, "", { "Coffee beans", "Deposit slip", "Gift", "Hardware", "Split" } },
        { "taxDeductible", { 90 }, "", { "Salary" } },
        { "reconciledWithText", { 100, 13 }, "anna", { "Gift" } },
        { "unreconciledThisWeek", { 101, 30 }, "", { "Coffee beans", "Hardware", "Split" } },
        { "resolvedTag83FiltersNothing", { 83 }, "", all },
        { "tagOutOfRangeChangesNothing", { 110, -7 }, "", all },
    };
    for (const SearchCase& each : cases) {
        SCOPED_TRACE(each.name);
        search().filter_Cancel_MenuItem();
        search().searchField()->clear();
        for (const int tag : each.tags)
            choose(tag);
        typeSearch(each.text);
        EXPECT_EQ(shown(), each.expected);
        EXPECT_EQ(account->entryFilterData(), each.text);
    }
}

// Amounts are read as the user writes them: "12,5" is twelve and a half under German, where "12.5" (the dot is the
// grouping mark there) is 125.
TEST_F(RegisterSearchTest, AmountSearchFollowsTheLocale)
{
    const QLocale before;
    openWindow(account);
    struct Case {
        QLocale locale;
        QString text;
        QStringList expected;
    };
    const QList<Case> cases = {
        { QLocale(QLocale::English, QLocale::UnitedStates), "12.5", { "Coffee beans", "Hardware" } },
        { QLocale(QLocale::German, QLocale::Germany), "12,5", { "Coffee beans", "Hardware" } },
        { QLocale(QLocale::German, QLocale::Germany), "12.5", { "Salary" } },
        { QLocale(QLocale::German, QLocale::Germany), "-12,50", { "Hardware" } },
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(qPrintable(each.locale.name() + " " + each.text));
        QLocale::setDefault(each.locale);
        search().filter_Cancel_MenuItem();
        search().searchField()->clear();
        choose(14);
        typeSearch(each.text);
        EXPECT_EQ(shown(), each.expected);
    }
    QLocale::setDefault(before);
}

// The Search Total counts only the split lines that match, not the whole entry they belong to.
TEST_F(RegisterSearchTest, SearchTotalCountsTheMatchingSplitLines)
{
    openWindow(account);
    choose(10);
    typeSearch("lunch");
    ASSERT_EQ(shown(), QStringList { "Split" });
    EXPECT_DOUBLE_EQ(controller->FilteredBalance(), -12.00);
    search().searchField()->clear();
    search().Search_Cancel();
    choose(14);
    typeSearch("18"); // Books, a line of Split
    ASSERT_EQ(shown(), QStringList { "Split" });
    EXPECT_DOUBLE_EQ(controller->FilteredBalance(), -18.00);
}

// Search Total is the sum of what the list shows: a General search shows (and counts) every line of a matching split
// entry, a field search only the lines that match; void entries never count.
TEST_F(RegisterSearchTest, SearchTotalIsTheSumOfTheShownLines)
{
    auto picnic = addEntry(*account, 20260305, -10.00, QString("Payee"));
    picnic->setDescription("Picnic");
    picnic->addSplitLineItemWithCategoryDescriptionToFromAmount(LGRNewRandomIdee(), "Lunch", "", -4.00);
    picnic->addSplitLineItemWithCategoryDescriptionToFromAmount(LGRNewRandomIdee(), "Ice", "", -6.00);
    auto voided = addEntry(*account, 20260306, -12.00, QString("Payee"));
    voided->setDescription("Voided lunch");
    voided->addSplitLineItemWithCategoryDescriptionToFromAmount(LGRNewRandomIdee(), "Lunch", "", -5.00);
    voided->addSplitLineItemWithCategoryDescriptionToFromAmount(LGRNewRandomIdee(), "Gas", "", -7.00);
    voided->setVoid(true);
    for (const auto& entry : { picnic, voided })
        ASSERT_TRUE(entry->writeToSQLite3(document->database()));
    openWindow(account);
    struct Case {
        int tag;
        QString text;
        double total;
    };
    const QList<Case> cases = {
        { 0, "lunch", -40.00 }, // Split and Picnic whole
        { 0, "picnic", -10.00 }, // through the entry's own description
        { 0, "coffee", 12.50 },
        { 10, "lunch", -16.00 }, // the Lunch lines only
        { 10, "ice", -6.00 },
        { 14, "18", -18.00 },
        { 0, "", 12.50 - 12.50 + 125.00 - 7.25 - 30.00 + 40.00 - 10.00 },
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(qPrintable(QString("%1 '%2'").arg(each.tag).arg(each.text)));
        search().filter_Cancel_MenuItem();
        search().searchField()->clear();
        choose(each.tag);
        typeSearch(each.text);
        EXPECT_DOUBLE_EQ(controller->FilteredBalance(), each.total);
        // The same figure from the rows the list shows: split lines where an entry has them, else the entry.
        const auto* list = controller->entryOutlineViewController();
        double shownTotal = 0;
        for (int row = 0; row < list->rowCount(); ++row) {
            const QModelIndex index = list->index(row, 0);
            const auto entry = list->itemForIndex(index).entry;
            if (entry->isVoid())
                continue;
            if (entry->splitLineItems().isEmpty())
                shownTotal += entry->amount();
            for (int line = 0; line < list->rowCount(index); ++line)
                shownTotal += list->itemForIndex(list->index(line, 0, index)).splitLine->amount();
        }
        EXPECT_NEAR(shownTotal, each.total, 0.001);
    }
}

// Clearing the text restores the selection from before the search; a cancel after an edit drops it.
TEST_F(RegisterSearchTest, ClearingTheSearchRestoresTheEarlierSelection)
{
    openWindow(account);
    auto* list = controller->entryOutlineViewController();
    list->selectEntries({ coffee, gift });
    typeSearch("hard");
    ASSERT_EQ(shown(), QStringList { "Hardware" });
    typeSearch("ware"); // later steps keep the first selection
    QTest::keyClick(search().searchField(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(search().searchField(), Qt::Key_Backspace);
    EXPECT_EQ(shown().size(), 6);
    EXPECT_EQ(list->selectedEntries().size(), 2);
    EXPECT_TRUE(list->selectedEntries().contains(coffee) && list->selectedEntries().contains(gift));
    EXPECT_FALSE(list->preFilterSelectedItems().has_value());

    list->selectEntries({ salary });
    choose(100);
    ASSERT_EQ(shown(), QStringList { "Gift" });
    search()._Filter_Cancel();
    EXPECT_EQ(shown().size(), 6);
    EXPECT_FALSE(list->preFilterSelectedItems().has_value());
    EXPECT_NE(list->selectedEntries(), LGRAccountEntryList { salary });
}

// The images the label draws inside its text, in order; each must be an attachment cell's.
QList<QImage> attachedImages(const LGRQuickFilterLabel& label)
{
    QList<QImage> images;
    for (QTextBlock block = label.document().begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.objectType() == LGRTextAttachmentCell::objectType)
                for (qsizetype i = 0; i < it.fragment().length(); ++i)
                    images.append(LGRTextAttachmentCell::image(format));
        }
    return images;
}

TEST_F(RegisterSearchTest, LabelToolTipAndMenuMarksFollowTheSettings)
{
    openWindow(account);
    LGRQuickFilterLabel* label = search().filterLabel();
    QMenu* field = search().menuTemplate(search().searchField());
    // Nothing chosen and no text: the plain label.
    EXPECT_EQ(label->text(), "Search 'General'");
    EXPECT_FALSE(label->isBold());
    EXPECT_EQ(label->property("quickFilterIcons").toStringList(), QStringList());

    typeSearch("x");
    EXPECT_TRUE(label->isBold());

    choose(31); // This Month, in the submenu tagged -2
    choose(80);
    choose(101);
    choose(13);
    EXPECT_EQ(label->text(), "Search 'Notes' +");
    EXPECT_EQ(label->property("quickFilterIcons").toStringList(),
        (QStringList { "quickfilter_date", "quickfilter_resolved", "quickfilter_reconciled" }));
    EXPECT_EQ(attachedImages(*label).size(), 3);
    EXPECT_EQ(label->toolTip(), "Search 'Notes'\n- This Month\n- Resolved\n- Unreconciled");
    for (const int tag : { 13, 31, 80, 92, 101 })
        EXPECT_EQ(LGRRegisterSearch::itemState(LGRRegisterSearch::itemWithTag(field, tag)), 1) << tag;
    for (const int tag : { 0, 60, 82, 102, 41 })
        EXPECT_EQ(LGRRegisterSearch::itemState(LGRRegisterSearch::itemWithTag(field, tag)), 0) << tag;
    EXPECT_EQ(LGRRegisterSearch::itemState(LGRRegisterSearch::itemWithTag(field, -2)), -1);
    EXPECT_EQ(LGRRegisterSearch::itemState(LGRRegisterSearch::itemWithTag(field, -3)), 0);

    // The View menu's Search Options mirror the field's marks when they open.
    QMenu* options = menu().searchOptionsMenu();
    Q_EMIT options->aboutToShow();
    EXPECT_EQ(LGRRegisterSearch::itemState(LGRRegisterSearch::itemWithTag(options, 31)), 1);
    EXPECT_EQ(LGRRegisterSearch::itemState(LGRRegisterSearch::itemWithTag(options, -2)), -1);
    EXPECT_EQ(LGRRegisterSearch::itemState(LGRRegisterSearch::itemWithTag(options, 82)), 0);

    // A stored tag with no condition marks its group and adds no tool tip line.
    search().filter_Cancel_MenuItem();
    choose(83);
    EXPECT_EQ(label->property("quickFilterIcons").toStringList(), QStringList { "quickfilter_resolved" });
    EXPECT_EQ(label->toolTip(), "Search 'General'");
}

// The pixels of the shading's deep blue end: far more blue than red, which neither the text's flat colours nor the
// earlier single blue (38, 88, 172) give.
int shadedPixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() > 200 && c.blue() >= 200 && c.red() <= 30 && c.green() <= 130)
                ++count;
        }
    return count;
}

// While the application is active a bold label is painted with the blue shading and its icons are tinted with the
// taller shading; while it is not, neither is.
TEST_F(RegisterSearchTest, ActiveLabelTextAndIconsTakeTheBlueShading)
{
    openWindow(account);
    LGRQuickFilterLabel* label = search().filterLabel();
    lwtest::setApplicationActive(true);
    ASSERT_EQ(QGuiApplication::applicationState(), Qt::ApplicationActive);
    EXPECT_EQ(shadedPixels(label->grab().toImage()), 0) << "plain label";

    typeSearch("x");
    EXPECT_GT(shadedPixels(label->grab().toImage()), 0) << "bold label text";
    choose(80);
    const QList<QImage> icons = attachedImages(*label);
    ASSERT_EQ(icons.size(), 1);
    EXPECT_GT(shadedPixels(icons.first()), 0) << "icon";
    // The icon is drawn at the end of the centred line, inside the label.
    const QImage drawn = label->grab().toImage();
    const int lineEnd = (label->width() + static_cast<int>(std::ceil(label->document().idealWidth()))) / 2;
    const int iconWidth = static_cast<int>(icons.first().deviceIndependentSize().width());
    ASSERT_LE(lineEnd, label->width());
    EXPECT_GT(shadedPixels(drawn.copy(QRect(lineEnd - iconWidth, 0, iconWidth, drawn.height()))), 0) << "drawn icon";

    lwtest::setApplicationActive(false);
    search().PopulateFilterInterface();
    EXPECT_EQ(shadedPixels(label->grab().toImage()), 0) << "inactive";
    lwtest::setApplicationActive(true);
}

TEST_F(RegisterSearchTest, CustomRangeAsksForTheDatesAndCancelKeepsThem)
{
    openWindow(account);
    std::optional<std::pair<QDate, QDate>> answer = std::pair { QDate(2026, 3, 1), QDate(2026, 3, 10) };
    QList<std::pair<QDate, QDate>> asked;
    search().askDateRange = [&](const QDate& from, const QDate& to) {
        asked.append({ from, to });
        return answer;
    };
    choose(61);
    EXPECT_EQ(shown(), (QStringList { "Deposit slip", "Split" }));
    EXPECT_EQ(account->entryDateFilterType(), 61);
    EXPECT_EQ(search().filterLabel()->toolTip().count(" - "), 1);

    answer = std::nullopt;
    choose(61);
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked.last(), std::pair(QDate(2026, 3, 1), QDate(2026, 3, 10)));
    EXPECT_EQ(account->entryDateFilterStartDate(), 20260301);
    EXPECT_EQ(shown(), (QStringList { "Deposit slip", "Split" }));

    answer = std::pair { QDate(2026, 3, 10), QDate(2026, 3, 10) };
    choose(61);
    EXPECT_EQ(shown(), QStringList { "Split" });
    EXPECT_EQ(search().filterLabel()->toolTip().count(" - "), 0);
}

// The settings are written to the account's row at once and come back with the document.
TEST_F(RegisterSearchTest, FilterColumnsAreStoredAndAppliedAgainAfterReopening)
{
    openWindow(account);
    choose(10);
    choose(33);
    choose(101);
    typeSearch("hard");
    ASSERT_EQ(shown(), QStringList { "Hardware" });
    const UIID idee = account->idee();
    const auto column = [&](const char* name) {
        return storedNumber(
            *document, QByteArray("SELECT ") + name + " FROM accounts WHERE creator=? AND number=?", idee);
    };
    EXPECT_EQ(column("entryFilterType"), 10);
    EXPECT_EQ(column("entryDateFilterType"), 33);
    EXPECT_EQ(column("entryReconciledFilterType"), 101);
    EXPECT_EQ(column("entryResolvedFilterType"), 82);
    EXPECT_EQ(column("entryFilterData = 'hard'"), 1);

    reopen();
    openWindow(accountNamed("Checking"));
    EXPECT_EQ(shown(), QStringList { "Hardware" });
    EXPECT_EQ(search().searchField()->text(), "hard");
    EXPECT_EQ(search().filterLabel()->property("quickFilterIcons").toStringList(),
        (QStringList { "quickfilter_date", "quickfilter_reconciled" }));
}

// The gate is held while a choice is applied and lowered after it, also when nothing can be applied.
TEST_F(RegisterSearchTest, ChoosingHoldsTheGateOnlyWhileItApplies)
{
    openWindow(account);
    int64_t during = -1;
    search().askDateRange = [&](const QDate&, const QDate&) -> std::optional<std::pair<QDate, QDate>> {
        during = document->canSaveOrSyncCount();
        return std::nullopt;
    };
    choose(61);
    EXPECT_EQ(during, 1);
    EXPECT_EQ(document->canSaveOrSyncCount(), 0);
    controller->Account_Deselect();
    choose(21);
    EXPECT_EQ(document->canSaveOrSyncCount(), 0);
}

} // namespace
} // namespace lwtest
