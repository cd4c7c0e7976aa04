#pragma once

#include "model/recurring/LGRFilterCondition.h"

#include "foundation/UIID.h"

#include <QList>
#include <QSet>
#include <QVariantMap>
#include <memory>
#include <sqlite3.h>

// A group of conditions of a filter: qualifier 1 requires all of them, 0 any one; logic 0 narrows the filter's
// running result, 1 adds the group's matches from the whole input. Holds each condition once (as an object).
class LGRFilterConditionGroup {
public:
    LGRFilterConditionGroup();
    static std::shared_ptr<LGRFilterConditionGroup> filterConditionGroup();
    static std::shared_ptr<LGRFilterConditionGroup> filterConditionGroupWithDictionary(const QVariantMap& dictionary);
    void initWithDictionary(const QVariantMap& dictionary);
    QVariantMap asDictionary() const;

    // A row whose columns 0 to 3 are creator, number, logic and qualifier; without "conditions". Empty for none.
    static QVariantMap SQLite3ToFilterConditionGroupDictionary(sqlite3_stmt* statement);
    static std::shared_ptr<LGRFilterConditionGroup> filterConditionGroupWithSQLite3(sqlite3_stmt* statement);

    UIID idee() const { return m_idee; }
    void setIdee(const UIID& idee) { m_idee = idee; }
    int32_t logic() const { return m_logic; }
    void setLogic(int32_t logic) { m_logic = logic; }
    int32_t qualifier() const { return m_qualifier; }
    void setQualifier(int32_t qualifier) { m_qualifier = qualifier; }
    const LGRFilterConditionList& conditions() const { return m_conditions; }

    void addCondition(const std::shared_ptr<LGRFilterCondition>& condition);
    // The logic comes before the qualifier here. None (and nothing added) for null data.
    std::shared_ptr<LGRFilterCondition> addConditionWithCategoryLogicQualifierData(
        int32_t category, int32_t logic, int32_t qualifier, const QString& data);
    void removeCondition(const std::shared_ptr<LGRFilterCondition>& condition);
    void removeConditionAtIndex(qsizetype index);
    void removeAllConditions() { m_conditions.clear(); }

    LGRAccountEntryList filterEntries(const LGRAccountEntryList& entries) const;
    LGRAccountEntrySplitLineItemList filterSplitLineItems(const LGRAccountEntrySplitLineItemList& lines) const;

private:
    UIID m_idee;
    int32_t m_logic = 0;
    int32_t m_qualifier = 1;
    LGRFilterConditionList m_conditions;
};

using LGRFilterConditionGroupList = QList<std::shared_ptr<LGRFilterConditionGroup>>;

// Removes from a list every member that is the same object as one of the others, keeping the order of the rest.
template <typename T>
void LGRRemoveObjectsInArray_Optimized(QList<std::shared_ptr<T>>& list, const QList<std::shared_ptr<T>>& remove)
{
    if (remove.isEmpty() || list.isEmpty())
        return;
    QSet<const T*> gone;
    gone.reserve(remove.size());
    for (const auto& member : remove)
        gone.insert(member.get());
    list.removeIf([&gone](const std::shared_ptr<T>& member) { return gone.contains(member.get()); });
}
