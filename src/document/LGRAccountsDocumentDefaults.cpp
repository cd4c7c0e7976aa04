/*
 * Builds the document's default smart folders, summaries and entry types from small tables, and
 * turns the current All Accounts search settings into a filter. The three default builders hand
 * back lists without storing them in the document, and give each listed object an idee from
 * nextIdee(), so a second call yields new objects rather than the same ones. allAccountsFilter()
 * reads the allAccounts... settings afresh on each call and puts one text condition, then optional
 * date and flag conditions, into a single group.
 */
#include "document/LGRAccountsDocument.h"

#include "foundation/QKDateRangeForStyle.h"
#include "foundation/QKNSDateAdditions.h"
#include "model/LGRAccountEntry.h"
#include "model/LGRAccountEntryType.h"
#include "model/LGRFilterCodes.h"
#include "model/recurring/LGRAccountSummary.h"
#include "model/recurring/LGRFilter.h"
#include "model/recurring/LGRFilterCondition.h"
#include "model/recurring/LGRFilterConditionGroup.h"
#include "platform/LWClock.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

// Looks the text up under the fixed context "LGRAccountsDocument"; Qt hands back the source text
// itself when there is no translation, so a default name is never lost for want of one.
QString trDefaults(const char* text)
{
    return QCoreApplication::translate("LGRAccountsDocument", text);
}

} // namespace

// The filter and its condition group each take an idee of their own, so the two rows use up four.
QList<std::shared_ptr<LGRFilter>> LGRAccountsDocument::defaultSmartFolders()
{
    QList<std::shared_ptr<LGRFilter>> list;
    const struct {
        const char* name;
        int32_t qualifier;
    } folders[] = { { "This Year", 63 }, { "Last Year", 64 } };
    for (const auto& folder : folders) {
        auto filter = LGRFilter::filter();
        filter->setName(trDefaults(folder.name));
        filter->setIdee(nextIdee());
        auto group = LGRFilterConditionGroup::filterConditionGroup();
        group->setIdee(nextIdee());
        // Category 1 is the one allAccountsFilter() also uses for its date bounds. Here the
        // qualifier alone names the period and no day number is stored, so the saved condition is
        // not tied to a particular year.
        group->addConditionWithCategoryLogicQualifierData(1, 1, folder.qualifier, QStringLiteral(""));
        filter->addConditionGroup(group);
        list.append(filter);
    }
    return list;
}

QList<std::shared_ptr<LGRAccountSummary>> LGRAccountsDocument::defaultSummaries()
{
    enum Kind { Plain, CategoryDetails, CategorySubtotals, Expenses, Income, TaxDeductible };
    const struct {
        const char* name;
        // Says whether the name goes through trDefaults(). Rows with false keep their English text
        // in every language.
        bool localized;
        int32_t dateRangeStyle;
        Kind kind;
    } rows[] = {
        { " Custom...", false, 0, Plain },
        { "All Entries, Month To Date", false, 16, Plain },
        { "All Entries, Quarter To Date", false, 17, Plain },
        { "All Entries, Year To Date", false, 18, Plain },
        { "Category Details, Last Year", true, 7, CategoryDetails },
        { "Category Details, This Year", true, 11, CategoryDetails },
        { "Category Subtotals, Last Year", true, 7, CategorySubtotals },
        { "Category Subtotals, This Year", true, 11, CategorySubtotals },
        { "Expenses, Month To Date", false, 16, Expenses },
        { "Expenses, Quarter To Date", false, 17, Expenses },
        { "Expenses, Year To Date", false, 18, Expenses },
        { "Income, Month To Date", false, 16, Income },
        { "Income, Quarter To Date", false, 17, Income },
        { "Income, Year To Date", false, 18, Income },
        { "Tax-Deductible, Last Year", false, 7, TaxDeductible },
        { "Tax-Deductible, This Year", false, 11, TaxDeductible },
    };
    QList<std::shared_ptr<LGRAccountSummary>> list;
    for (const auto& row : rows) {
        auto summary = LGRAccountSummary::accountSummary();
        summary->setIdee(nextIdee());
        summary->setEntries(LGRAccountEntryList());
        summary->setName(row.localized ? trDefaults(row.name) : QString::fromUtf8(row.name));
        summary->setDateRangeStyle(row.dateRangeStyle);
        // Only what differs from a fresh accountSummary() is set here, so a Plain row keeps those
        // initial settings and differs by name and date range style alone.
        switch (row.kind) {
        case CategoryDetails:
        case CategorySubtotals:
            // The two category kinds share every setting but two, which move in opposite
            // directions: details get show style 1 without category subtotals, subtotals get show
            // style 0 with them.
            summary->setShowStyle(row.kind == CategoryDetails ? 1 : 0);
            summary->setGroupEntriesStyle(5);
            summary->setSubtotalDescriptions(false);
            summary->setSubtotalToFroms(false);
            summary->setSubtotalTypes(false);
            summary->setSubtotalCategories(row.kind == CategorySubtotals);
            summary->setSubtotalPeriodStyle(5);
            break;
        case Expenses:
            // An expenses summary is made by leaving deposits out, and the income one below by
            // leaving debits out.
            summary->setShowDeposits(false);
            break;
        case Income:
            summary->setShowDebits(false);
            break;
        case TaxDeductible:
            summary->setShowTaxDeductible(0);
            break;
        case Plain:
            break;
        }
        list.append(summary);
    }
    // nameIsGreaterThan() is used as a three-way comparison, where a negative result puts a before
    // b. Testing for < 0 gives the strict order the sort needs: equal names compare false both
    // ways and keep their table order. Sorting comes after naming, so translated names are the
    // ones compared.
    std::stable_sort(
        list.begin(), list.end(), [](const auto& a, const auto& b) { return a->nameIsGreaterThan(*b) < 0; });
    return list;
}

// Unlike the default smart folders, this filter and its group are given no idee.
std::shared_ptr<LGRFilter> LGRAccountsDocument::allAccountsFilter()
{
    auto filter = LGRFilter::filter();
    auto group = LGRFilterConditionGroup::filterConditionGroup();
    // Field 50 with the name "General" stands for any filter type not listed in the switch. The
    // name and the field are changed together in each case, since the name becomes the filter's
    // own.
    int32_t field = 50;
    QString name = trDefaults("General");
    switch (allAccountsFilterType) {
    case 10:
        field = 0, name = trDefaults("Description");
        break;
    case 11:
        field = 5, name = trDefaults("To/From");
        break;
    case 12:
        field = 3, name = trDefaults("Type");
        break;
    case 13:
        field = 30, name = trDefaults("Notes");
        break;
    case 14:
        field = 11, name = trDefaults("Amount");
        break;
    case 15:
        field = 10, name = trDefaults("Check Number");
        break;
    case 16:
        field = 8, name = trDefaults("Category");
        break;
    case 71:
        field = 21, name = trDefaults("Split Description");
        break;
    case 72:
        field = 20, name = trDefaults("Split Category");
        break;
    default:
        break;
    }
    filter->setName(name);
    // The text condition is added in every case, even with nothing typed; a null search text is
    // first replaced by an empty, non-null string.
    group->addConditionWithCategoryLogicQualifierData(
        field, 1, 6, allAccountsFilterData.isNull() ? QStringLiteral("") : allAccountsFilterData);

    const int32_t today = QKNSDateAdditions::dateNumber(LWClock::now());
    // Stays unset when no date limit applies, in which case no date condition is added at all.
    std::optional<std::pair<int32_t, int32_t>> range;
    auto namedRange = [](int32_t style) {
        QDateTime start;
        QDateTime end;
        QKDateRangeForStyle(style, &start, &end);
        return std::make_pair(QKNSDateAdditions::dateNumber(start), QKNSDateAdditions::dateNumber(end));
    };
    const int32_t type = allAccountsDateFilterType;
    if (type == 20) {
        // With no entries the range shrinks to today alone. The lookup may first have to build the
        // document's combined entry list.
        auto first = allAccountsFirstEntry();
        range = std::make_pair(first ? first->date() : today, today);
    } else if (type == 21 || type == 22) {
        // Each block of consecutive type codes is shifted onto a block of range styles: 21 and 22
        // give 0 and 1, 30 to 33 give 6 to 9, 40 to 43 give 2 to 5, and 50 to 53 give 10 to 13.
        // For example, type 51 becomes 51 - 50 + 10 = 11.
        range = namedRange(type - 21);
    } else if (type >= 30 && type <= 33) {
        range = namedRange(type - 30 + 6);
    } else if (type >= 40 && type <= 43) {
        range = namedRange(type - 40 + 2);
    } else if (type >= 50 && type <= 53) {
        range = namedRange(type - 50 + 10);
    } else if (type == LGRFilterCode::allDates) {
        // From the first entry's date to the last one's holds every entry the filter is given (they are all among
        // the register's entries), so it asks for no condition, nor for a walk through every entry to find its ends.
    } else if (type == LGRFilterCode::customDates) {
        range = std::make_pair(allAccountsDateFilterStartDate, allAccountsDateFilterEndDate);
    }
    // A range from day number 100 to 130 is written as the bounds 99 and 131, passed as decimal
    // text.
    if (range) {
        // One day outside at each end, so that both end days are included.
        group->addConditionWithCategoryLogicQualifierData(1, 1, 2, QString::number(range->first - 1));
        group->addConditionWithCategoryLogicQualifierData(1, 1, 0, QString::number(range->second + 1));
    }
    // A setting equal to neither of its two codes adds no condition, so entries of both sorts
    // pass. Otherwise the yes code gives logic 1 and the no code logic 0, while the qualifier
    // tells which flag is meant: unreconciled becomes category 90, logic 0, qualifier 140.
    auto flag = [&](int32_t value, int32_t yes, int32_t no, int32_t qualifier) {
        if (value == yes || value == no)
            group->addConditionWithCategoryLogicQualifierData(90, value == yes ? 1 : 0, qualifier, QStringLiteral(""));
    };
    flag(allAccountsResolvedFilterType, LGRFilterCode::resolved, LGRFilterCode::unresolved, 130);
    flag(allAccountsTaxDeductibleFilterType, LGRFilterCode::taxDeductible, LGRFilterCode::notTaxDeductible, 160);
    flag(allAccountsReconciledFilterType, LGRFilterCode::reconciled, LGRFilterCode::unreconciled, 140);
    filter->addConditionGroup(group);
    return filter;
}

// "Transfer" is listed twice on purpose of direction: one row is for money going out, the other
// has the deposit flag set. Code that looks up a type by name must therefore check the flag as
// well.
QList<std::shared_ptr<LGRAccountEntryType>> LGRAccountsDocument::defaultTypes()
{
    const struct {
        const char* name;
        bool deposit;
        bool check;
    } rows[] = {
        { "ATM", false, false },
        { "Automatic Draft", false, false },
        { "Cash", false, false },
        { "Cashier's Check", false, false },
        { "Check", false, true },
        { "Credit Card", false, false },
        { "Debit Card", false, false },
        { "Draft", false, false },
        { "Money Order", false, false },
        { "Online Payment", false, false },
        { "Transfer", false, false },
        { "Deposit", true, false },
        { "Direct Debit", false, false },
        { "Direct Deposit", true, false },
        { "Standing Order", false, false },
        { "Transfer", true, false },
    };
    QList<std::shared_ptr<LGRAccountEntryType>> list;
    for (const auto& row : rows) {
        auto type = std::make_shared<LGRAccountEntryType>();
        type->setName(trDefaults(row.name));
        type->setIsDeposit(row.deposit);
        type->setIsCheck(row.check);
        type->setIdee(nextIdee());
        type->setModifiedDate(LWClock::timeIntervalSinceReferenceDate());
        list.append(type);
    }
    // Should the two "Transfer" rows compare as equal, the stable sort leaves the non-deposit one
    // first, as in the table.
    std::stable_sort(
        list.begin(), list.end(), [](const auto& a, const auto& b) { return a->nameIsGreaterThan(*b) < 0; });
    return list;
}
