#pragma once

#include "model/LGRAccountEntry.h"
#include "model/LGRAccountEntrySplitLineItem.h"

#include <QString>
#include <QVariantMap>
#include <cstdint>
#include <memory>
#include <sqlite3.h>

// The field codes of a condition (what it tests).
namespace LGRFilterConditionField {
enum : int32_t {
    Description = 0,
    Date = 1,
    Amount = 2,
    Type = 3,
    Check = 4,
    ToFrom = 5,
    Category = 8,
    CheckNumber = 10,
    AmountString = 11,
    Notes = 30,
    General = 50,
    DateCreated = 70,
    DateModified = 80,
    Entry = 90,
    AccountName = 100,
};
} // namespace LGRFilterConditionField

// The qualifier codes (how it compares).
namespace LGRFilterConditionQualifier {
enum : int32_t {
    Before = 0,
    EqualTo = 1,
    After = 2,
    GreaterThan = 3,
    LessThan = 4,
    Around = 5,
    Contain = 6,
    Equal = 7,
    StartWith = 8,
    EndWith = 9,
    BetweenDates = 70,
    IsDeposit = 100,
    IsDebit = 105,
    IsLinked = 110,
    IsCheck = 120,
    IsResolved = 130,
    IsReconciled = 140,
    IsVoid = 150,
    IsTaxDeductible = 160,
    IsImported = 170,
    IsSplit = 180,
};
} // namespace LGRFilterConditionQualifier

// One test on register entries: a field, a logic (1 keeps what matches, 0 what does not), a qualifier and the data
// to compare with. Applied to a list it answers the members that pass, in their order (the list it was given, shared
// rather than copied, when every member passes); it changes neither the list nor its members, so it may run on a
// worker thread over entries nobody edits meanwhile. Conditions have no value equality: lists hold them as objects.
class LGRFilterCondition {
public:
    LGRFilterCondition() = default;
    // The qualifier comes before the logic here, as in the stored form's callers.
    LGRFilterCondition(int32_t category, int32_t qualifier, int32_t logic, const QString& data);
    static std::shared_ptr<LGRFilterCondition> filterConditionWithDictionary(const QVariantMap& dictionary);
    void initWithDictionary(const QVariantMap& dictionary);
    QVariantMap asDictionary() const;
    std::shared_ptr<LGRFilterCondition> copy() const;

    // A row whose columns 0 to 3 are category, logic, qualifier and data; empty for no statement.
    static QVariantMap SQLite3ToFilterConditionDictionary(sqlite3_stmt* statement);
    static std::shared_ptr<LGRFilterCondition> filterConditionWithSQLite3(sqlite3_stmt* statement);

    int32_t category() const { return m_category; }
    void setCategory(int32_t category) { m_category = category; }
    int32_t logic() const { return m_logic; }
    void setLogic(int32_t logic) { m_logic = logic; }
    int32_t qualifier() const { return m_qualifier; }
    void setQualifier(int32_t qualifier) { m_qualifier = qualifier; }
    const QString& data() const { return m_data; }
    void setData(const QString& data) { m_data = data.isNull() ? QStringLiteral("") : data; }

    LGRAccountEntryList filterEntries(const LGRAccountEntryList& entries) const;
    // The lines must belong to one entry.
    LGRAccountEntrySplitLineItemList filterSplitLineItems(const LGRAccountEntrySplitLineItemList& lines) const;

    // The evaluators of the fields.
    LGRAccountEntryList filter_Description(const LGRAccountEntryList& entries) const;
    LGRAccountEntryList filter_Type(const LGRAccountEntryList& entries) const;
    LGRAccountEntryList filter_ToFrom(const LGRAccountEntryList& entries) const;
    LGRAccountEntryList filter_Category(const LGRAccountEntryList& entries) const;
    LGRAccountEntryList filter_Notes(const LGRAccountEntryList& entries) const;
    LGRAccountEntryList filter_AccountName(const LGRAccountEntryList& entries) const;
    LGRAccountEntryList filter_General(const LGRAccountEntryList& entries) const;
    LGRAccountEntryList filter_Amount(const LGRAccountEntryList& entries) const;
    LGRAccountEntryList filter_AmountString(const LGRAccountEntryList& entries) const;
    LGRAccountEntryList filter_CheckString(const LGRAccountEntryList& entries) const;
    LGRAccountEntryList filter_CheckNumber(const LGRAccountEntryList& entries) const;
    LGRAccountEntryList filter_Check(const LGRAccountEntryList& entries) const;
    LGRAccountEntryList filter_Entry(const LGRAccountEntryList& entries) const;
    LGRAccountEntryList filter_Date(const LGRAccountEntryList& entries) const;
    LGRAccountEntryList filter_DateCreated(const LGRAccountEntryList& entries) const;
    LGRAccountEntryList filter_DateModified(const LGRAccountEntryList& entries) const;
    LGRAccountEntrySplitLineItemList filter_SplitDescription(const LGRAccountEntrySplitLineItemList& lines) const;
    LGRAccountEntrySplitLineItemList filter_SplitToFrom(const LGRAccountEntrySplitLineItemList& lines) const;
    LGRAccountEntrySplitLineItemList filter_SplitCategory(const LGRAccountEntrySplitLineItemList& lines) const;
    LGRAccountEntrySplitLineItemList filter_SplitGeneral(const LGRAccountEntrySplitLineItemList& lines) const;
    LGRAccountEntrySplitLineItemList filter_SplitAmount(const LGRAccountEntrySplitLineItemList& lines) const;
    LGRAccountEntrySplitLineItemList filter_SplitAmountString(const LGRAccountEntrySplitLineItemList& lines) const;

    // "Category is not equal to Food": the field, logic, qualifier and data texts joined by blanks.
    QString description() const;
    QString categoryDescription() const;
    QString logicDescription() const;
    QString qualifierDescription() const;

    // Amount data as stored: "." is the decimal point and "," groups thousands, in every locale, so a condition
    // reads the same wherever the document is opened. The longest leading number counts; no number reads as 0.
    static double amountOfData(const QString& data, bool ignoreGrouping = true);
    // The two days a date condition compares with (the second is the first when the data has one number).
    static std::pair<int32_t, int32_t> dateNumbersOfData(const QString& data);
    // The first and last day of the window of a date qualifier relative to today; the data's numbers for the
    // qualifiers that use them as they stand.
    static std::pair<int32_t, int32_t> dateWindowForQualifier(int32_t qualifier, const QString& data);

private:
    bool generalPasses(const LGRAccountEntry& entry) const;
    LGRAccountEntryList filterDates(const LGRAccountEntryList& entries, int field) const;

    int32_t m_category = LGRFilterConditionField::Description;
    int32_t m_logic = 1;
    int32_t m_qualifier = LGRFilterConditionQualifier::Contain;
    QString m_data = QStringLiteral("");
};

using LGRFilterConditionList = QList<std::shared_ptr<LGRFilterCondition>>;

// The members for which keep() holds, in their order. Nothing is copied while every member is kept: a test that
// passes a register's 100,000 entries answers the list it was given.
template <typename List, typename Keep> List LGRKeptMembers(const List& members, Keep keep)
{
    for (qsizetype i = 0; i < members.size(); ++i) {
        if (keep(*members.at(i)))
            continue;
        List result = members.first(i);
        for (++i; i < members.size(); ++i)
            if (keep(*members.at(i)))
                result.append(members.at(i));
        return result;
    }
    return members;
}
