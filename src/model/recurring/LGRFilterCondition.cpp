/*
 * Holds one test of a filter as a field code, a logic, a qualifier and a text, and applies it to
 * entries or to split lines. A condition arrives from a dictionary or a database row; the row is
 * first turned into the same dictionary, so both ways share initWithDictionary. Filtering then
 * only picks the method for the field code, and the filter_ methods do the comparing. The
 * description methods turn the codes into fixed English words that are not translated.
 */
#include "model/recurring/LGRFilterCondition.h"

#include "model/LGRModelSupport.h"
#include "platform/LWPropertyList.h"

using namespace LGRModelSupport;

// Takes the qualifier before the logic, whereas the database columns and the dictionary code have
// the logic first. All three are int32_t, so swapped arguments compile without complaint.
LGRFilterCondition::LGRFilterCondition(int32_t category, int32_t qualifier, int32_t logic, const QString& data)
    : m_category(category)
    , m_logic(logic)
    , m_qualifier(qualifier)
{
    setData(data);
}

std::shared_ptr<LGRFilterCondition> LGRFilterCondition::filterConditionWithDictionary(const QVariantMap& dictionary)
{
    auto condition = std::make_shared<LGRFilterCondition>();
    condition->initWithDictionary(dictionary);
    return condition;
}

// Each key is read only when its value has the expected type; otherwise the member keeps its
// present value.
void LGRFilterCondition::initWithDictionary(const QVariantMap& dictionary)
{
    if (LWPropertyList::isNumberOrBoolean(dictionary.value(QStringLiteral("category"))))
        m_category = dictionary.value(QStringLiteral("category")).toInt();
    if (LWPropertyList::isNumberOrBoolean(dictionary.value(QStringLiteral("logic"))))
        m_logic = dictionary.value(QStringLiteral("logic")).toInt();
    if (LWPropertyList::isNumberOrBoolean(dictionary.value(QStringLiteral("qualifier"))))
        m_qualifier = dictionary.value(QStringLiteral("qualifier")).toInt();
    if (isText(dictionary.value(QStringLiteral("data"))))
        setData(dictionary.value(QStringLiteral("data")).toString());
}

QVariantMap LGRFilterCondition::asDictionary() const
{
    return QVariantMap { { QStringLiteral("category"), m_category }, { QStringLiteral("logic"), m_logic },
        { QStringLiteral("qualifier"), m_qualifier }, { QStringLiteral("data"), m_data } };
}

std::shared_ptr<LGRFilterCondition> LGRFilterCondition::copy() const
{
    return std::make_shared<LGRFilterCondition>(m_category, m_qualifier, m_logic, m_data);
}

// Reads by position, so the SELECT has to deliver category, logic, qualifier and data in this
// order. SQLite returns 0 for a NULL number column. A NULL text leaves the "data" key out, and the
// condition then keeps its initial data.
QVariantMap LGRFilterCondition::SQLite3ToFilterConditionDictionary(sqlite3_stmt* statement)
{
    QVariantMap d;
    if (!statement)
        return d;
    d[QStringLiteral("category")] = sqlite3_column_int(statement, 0);
    d[QStringLiteral("logic")] = sqlite3_column_int(statement, 1);
    d[QStringLiteral("qualifier")] = sqlite3_column_int(statement, 2);
    const QString data = columnTextOrNull(statement, 3);
    if (!data.isNull())
        d[QStringLiteral("data")] = data;
    return d;
}

// No statement gives no condition, rather than a default one built from the empty dictionary.
std::shared_ptr<LGRFilterCondition> LGRFilterCondition::filterConditionWithSQLite3(sqlite3_stmt* statement)
{
    if (!statement)
        return nullptr;
    return filterConditionWithDictionary(SQLite3ToFilterConditionDictionary(statement));
}

// Only the field code is looked at here. A new field needs a case here, and one in
// filterSplitLineItems too if it can be judged line by line; without a case it filters nothing.
LGRAccountEntryList LGRFilterCondition::filterEntries(const LGRAccountEntryList& entries) const
{
    using namespace LGRFilterConditionField;
    switch (m_category) {
    case Description:
        return filter_Description(entries);
    case Date:
        return filter_Date(entries);
    case Amount:
        return filter_Amount(entries);
    case Type:
        return filter_Type(entries);
    case Check:
        return filter_Check(entries);
    case ToFrom:
        return filter_ToFrom(entries);
    case Category:
        return filter_Category(entries);
    case CheckNumber:
        return filter_CheckString(entries);
    case AmountString:
        return filter_AmountString(entries);
    case Notes:
        return filter_Notes(entries);
    case General:
        return filter_General(entries);
    case DateCreated:
        return filter_DateCreated(entries);
    case DateModified:
        return filter_DateModified(entries);
    case Entry:
        return filter_Entry(entries);
    case AccountName:
        return filter_AccountName(entries);
    default:
        // Retired and unknown fields keep everything.
        return entries;
    }
}

// Fields that describe the entry as a whole, such as its date, fall to the default and let all
// lines through, since they cannot tell one line from another.
LGRAccountEntrySplitLineItemList LGRFilterCondition::filterSplitLineItems(
    const LGRAccountEntrySplitLineItemList& lines) const
{
    using namespace LGRFilterConditionField;
    if (lines.isEmpty())
        return {};
    switch (m_category) {
    case Description:
        return filter_SplitDescription(lines);
    case Amount:
        return filter_SplitAmount(lines);
    case ToFrom:
        return filter_SplitToFrom(lines);
    case Category:
        return filter_SplitCategory(lines);
    case AmountString:
        return filter_SplitAmountString(lines);
    case General: {
        // The parent of the first line stands for all of them, so the list must come from a single
        // entry. Lines without a parent do not pass.
        const LGRAccountEntry* parent = lines.first()->entry();
        if (!parent)
            return {};
        // The entry's own texts decide for all its lines when they pass; else the lines' own texts.
        if (m_data.isEmpty() || generalPasses(*parent))
            return lines;
        // The lines pass or fail together: if only the second of three lines matches, all three
        // are returned.
        return filter_SplitGeneral(lines).isEmpty() ? LGRAccountEntrySplitLineItemList() : lines;
    }
    default:
        return lines;
    }
}

// The text is for display and cannot serve as a key: codes 2 and 11 both read "Amount".
QString LGRFilterCondition::categoryDescription() const
{
    switch (m_category) {
    case 0:
        return QStringLiteral("Description");
    case 1:
        return QStringLiteral("Date");
    case 2:
        return QStringLiteral("Amount");
    case 3:
        return QStringLiteral("Type");
    case 4:
        return QStringLiteral("Check");
    case 5:
        return QStringLiteral("To/From");
    case 6:
        return QStringLiteral("Resolved (Retired)");
    case 7:
        return QStringLiteral("TaxDeductible (Retired)");
    case 8:
        return QStringLiteral("Category");
    case 9:
        return QStringLiteral("Void (Retired)");
    case 10:
        return QStringLiteral("Check Number");
    case 11:
        return QStringLiteral("Amount");
    case 20:
        return QStringLiteral("Split Category");
    case 21:
        return QStringLiteral("Split Description");
    case 22:
        return QStringLiteral("Split To/From");
    case 23:
        return QStringLiteral("Split Amount");
    case 24:
        return QStringLiteral("Split Amount String");
    case 30:
        return QStringLiteral("Notes");
    case 50:
        return QStringLiteral("General");
    case 60:
        return QStringLiteral("Reconciled (Retired)");
    case 70:
        return QStringLiteral("Date Created");
    case 80:
        return QStringLiteral("Date Modified");
    case 90:
        return QStringLiteral("Entry");
    case 100:
        return QStringLiteral("Account Name");
    default:
        return QStringLiteral("Unknown");
    }
}

QString LGRFilterCondition::logicDescription() const
{
    // Qualifiers 6 to 9 are verbs and need "does": logic 0 with qualifier 6 reads "does not
    // contain", while logic 1 with qualifier 0 reads "is before".
    const bool does = m_qualifier >= 6 && m_qualifier <= 9;
    if (m_logic == 1)
        return does ? QStringLiteral("does") : QStringLiteral("is");
    if (m_logic == 0)
        return does ? QStringLiteral("does not") : QStringLiteral("is not");
    return QStringLiteral("Unknown");
}

QString LGRFilterCondition::qualifierDescription() const
{
    // The codes have gaps, so the table is searched instead of indexed. The wording has to fit
    // what logicDescription puts before it: a new verb outside 6 to 9 would also need that range
    // extended.
    static const std::pair<int32_t, const char*> texts[] = { { 0, "before" }, { 1, "equal to" }, { 2, "after" },
        { 3, "greater than" }, { 4, "less than" }, { 5, "around" }, { 6, "contain" }, { 7, "equal" },
        { 8, "start with" }, { 9, "end with" }, { 20, "within last days" }, { 21, "within next days" },
        { 22, "between days ago" }, { 23, "today" }, { 24, "yesterday" }, { 30, "within last weeks" },
        { 31, "within next weeks" }, { 32, "between weeks ago" }, { 33, "this week" }, { 34, "last week" },
        { 35, "this week to date" }, { 40, "within last months" }, { 41, "within next months" },
        { 42, "between months ago" }, { 43, "this month" }, { 44, "last month" }, { 45, "this month to date" },
        { 50, "within last quarters" }, { 51, "within next quarters" }, { 52, "between quarters ago" },
        { 53, "this quarter" }, { 54, "last quarter" }, { 55, "this quarter to date" }, { 60, "within last years" },
        { 61, "within next years" }, { 62, "between years ago" }, { 63, "this year" }, { 64, "last year" },
        { 65, "this year to date" }, { 70, "between dates" }, { 100, "a Deposit" }, { 105, "a Debit" },
        { 110, "Linked" }, { 120, "a Check" }, { 130, "Resolved" }, { 140, "Reconciled" }, { 150, "Void" },
        { 160, "Tax-deductible" }, { 170, "Imported" }, { 180, "Split" } };
    for (const auto& [code, text] : texts)
        if (code == m_qualifier)
            return QString::fromLatin1(text);
    return QStringLiteral("Unknown");
}

QString LGRFilterCondition::description() const
{
    // Category 0, logic 1, qualifier 6 and data "rent" give "Description does contain rent". The
    // four texts are filled in by one arg() call, so a "%1" typed into the data is kept as text
    // and not replaced. Empty data leaves a trailing space.
    return QStringLiteral("%1 %2 %3 %4").arg(categoryDescription(), logicDescription(), qualifierDescription(), m_data);
}
