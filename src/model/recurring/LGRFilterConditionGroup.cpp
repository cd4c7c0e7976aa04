/*
 * Runs entries or split lines through a list of conditions, joined as "all" or "any" by the
 * qualifier, and converts the group to and from its dictionary and database forms. Both filter
 * methods go through combine(), which feeds the result of one condition into the next. The group's
 * own logic is stored and written out but has no influence on the filtering done here. A group
 * read from a row starts without conditions, which are then added separately.
 */
#include "model/recurring/LGRFilterConditionGroup.h"

#include "model/LGRModelSupport.h"
#include "platform/LWPropertyList.h"

using namespace LGRModelSupport;

LGRFilterConditionGroup::LGRFilterConditionGroup()
    : m_idee(LGRNewRandomIdee())
{
}

std::shared_ptr<LGRFilterConditionGroup> LGRFilterConditionGroup::filterConditionGroup()
{
    return std::make_shared<LGRFilterConditionGroup>();
}

std::shared_ptr<LGRFilterConditionGroup> LGRFilterConditionGroup::filterConditionGroupWithDictionary(
    const QVariantMap& dictionary)
{
    auto group = filterConditionGroup();
    group->initWithDictionary(dictionary);
    return group;
}

void LGRFilterConditionGroup::initWithDictionary(const QVariantMap& dictionary)
{
    // A key that is absent leaves the present value alone, so a new group without a stored idee
    // keeps its random one.
    if (dictionary.contains(QStringLiteral("idee")))
        m_idee = asUIID(dictionary.value(QStringLiteral("idee")));
    if (LWPropertyList::isNumberOrBoolean(dictionary.value(QStringLiteral("logic"))))
        m_logic = dictionary.value(QStringLiteral("logic")).toInt();
    // The type is tested because toInt() gives 0 for a missing or unreadable value, and a
    // qualifier of 0 would turn "all" into "any".
    if (LWPropertyList::isNumberOrBoolean(dictionary.value(QStringLiteral("qualifier"))))
        m_qualifier = dictionary.value(QStringLiteral("qualifier")).toInt();
    // A list replaces the present conditions, even when it is empty; without a list they stay.
    // Items that are not dictionaries are passed over.
    if (isList(dictionary.value(QStringLiteral("conditions")))) {
        m_conditions.clear();
        for (const QVariant& item : dictionary.value(QStringLiteral("conditions")).toList())
            if (isDictionary(item))
                m_conditions.append(LGRFilterCondition::filterConditionWithDictionary(item.toMap()));
    }
}

QVariantMap LGRFilterConditionGroup::asDictionary() const
{
    QVariantList conditions;
    for (const auto& condition : m_conditions)
        conditions.append(condition->asDictionary());
    return QVariantMap { { QStringLiteral("idee"), dataWithUIID(m_idee) }, { QStringLiteral("logic"), m_logic },
        { QStringLiteral("qualifier"), m_qualifier }, { QStringLiteral("conditions"), conditions } };
}

QVariantMap LGRFilterConditionGroup::SQLite3ToFilterConditionGroupDictionary(sqlite3_stmt* statement)
{
    if (!statement)
        return {};
    // The statement must be standing on a row, since the columns are read without stepping it.
    return QVariantMap {
        { QStringLiteral("idee"),
            dataWithUIID(LGRMakeIdee(sqlite3_column_int(statement, 0), sqlite3_column_int(statement, 1))) },
        { QStringLiteral("logic"), sqlite3_column_int(statement, 2) },
        { QStringLiteral("qualifier"), sqlite3_column_int(statement, 3) },
    };
}

std::shared_ptr<LGRFilterConditionGroup> LGRFilterConditionGroup::filterConditionGroupWithSQLite3(
    sqlite3_stmt* statement)
{
    if (!statement)
        return nullptr;
    return filterConditionGroupWithDictionary(SQLite3ToFilterConditionGroupDictionary(statement));
}

void LGRFilterConditionGroup::addCondition(const std::shared_ptr<LGRFilterCondition>& condition)
{
    // Sameness means the same object, so two conditions with equal fields can both be added. Null
    // is turned away because asDictionary() and combine() use the members without checking them.
    if (condition && !m_conditions.contains(condition))
        m_conditions.append(condition);
}

std::shared_ptr<LGRFilterCondition> LGRFilterConditionGroup::addConditionWithCategoryLogicQualifierData(
    int32_t category, int32_t logic, int32_t qualifier, const QString& data)
{
    if (data.isNull())
        return nullptr;
    // The constructor takes the qualifier before the logic, the reverse of this method; both are
    // int32_t, so the compiler would not notice a swap.
    auto condition = std::make_shared<LGRFilterCondition>(category, qualifier, logic, data);
    m_conditions.append(condition);
    return condition;
}

void LGRFilterConditionGroup::removeCondition(const std::shared_ptr<LGRFilterCondition>& condition)
{
    m_conditions.removeOne(condition);
}

void LGRFilterConditionGroup::removeConditionAtIndex(qsizetype index)
{
    if (index >= 0 && index < m_conditions.size())
        m_conditions.removeAt(index);
}

namespace {

template <typename List, typename Apply>
List combine(const List& input, int32_t qualifier, const LGRFilterConditionList& conditions, Apply apply)
{
    // Each condition sees only what the earlier ones kept. With no conditions the input comes back
    // whole.
    if (qualifier == 1) {
        List current = input;
        for (const auto& condition : conditions)
            current = apply(*condition, current);
        return current;
    }
    if (qualifier == 0) {
        // Holds the members that no condition has matched yet, so a member is not tested again
        // once it has passed. With no conditions all of them remain and the result is empty.
        List remaining = input;
        for (const auto& condition : conditions) {
            if (remaining.isEmpty())
                break;
            LGRRemoveObjectsInArray_Optimized(remaining, apply(*condition, remaining));
        }
        // Taking the unmatched members out of the input keeps its order: for a, b, c, d, where the
        // first condition matches c and the second a, the result is a, c. A qualifier other than 0
        // and 1 gives an empty list.
        List result = input;
        LGRRemoveObjectsInArray_Optimized(result, remaining);
        return result;
    }
    return {};
}

} // namespace

LGRAccountEntryList LGRFilterConditionGroup::filterEntries(const LGRAccountEntryList& entries) const
{
    return combine(
        entries, m_qualifier, m_conditions, [](const LGRFilterCondition& condition, const LGRAccountEntryList& list) {
            return condition.filterEntries(list);
        });
}

LGRAccountEntrySplitLineItemList LGRFilterConditionGroup::filterSplitLineItems(
    const LGRAccountEntrySplitLineItemList& lines) const
{
    return combine(lines, m_qualifier, m_conditions,
        [](const LGRFilterCondition& condition, const LGRAccountEntrySplitLineItemList& list) {
            return condition.filterSplitLineItems(list);
        });
}
