/*
 * Keeps a category tree together with a flat list and two name indexes derived from it. Look-ups
 * by full name build the derived parts on first use, and adding a category rebuilds them all after
 * the tree has changed. Identities for new levels come from the function given at construction.
 */
#include "import/controllers/LGRCategoryFamily.h"

#include "platform/LWClock.h"

LGRCategoryFamily::LGRCategoryFamily(std::function<UIID()> nextIdee)
    : m_nextIdee(std::move(nextIdee))
{
}

const LGRCategoryList& LGRCategoryFamily::allCategories()
{
    // A list once built is returned as it stands, so a change made directly through categories()
    // is not seen here until recacheAllCategories() runs.
    if (!m_allCategories)
        recacheAllCategories();
    return *m_allCategories;
}

void LGRCategoryFamily::recacheAllCategories()
{
    LGRCategoryList list;
    m_byFullName.clear();
    m_byFoldedFullName.clear();
    for (const auto& category : std::as_const(m_categories)) {
        list.append(category);
        list.append(category->allChildren());
    }
    // The first of equal names wins, as a walk of the flat list would find it.
    for (const auto& category : std::as_const(list)) {
        const QString fullName = category->recacheFullName();
        if (!m_byFullName.contains(fullName))
            m_byFullName.insert(fullName, category);
        const QString folded = fullName.toCaseFolded();
        if (!m_byFoldedFullName.contains(folded))
            m_byFoldedFullName.insert(folded, category);
    }
    m_allCategories = list;
}

std::shared_ptr<LGRCategory> LGRCategoryFamily::categoryWithName(const QString& name) const
{
    return LGRCategory::categoryWithNameInList(m_categories, name);
}

std::shared_ptr<LGRCategory> LGRCategoryFamily::categoryWithFullName(const QString& fullName)
{
    if (fullName.isEmpty())
        return nullptr;
    // Called for its effect: it makes sure both indexes are filled before they are searched.
    allCategories();
    if (auto exact = m_byFullName.value(fullName))
        return exact;
    return m_byFoldedFullName.value(fullName.toCaseFolded());
}

std::shared_ptr<LGRCategory> LGRCategoryFamily::addCategoryWithFullName(const QString& fullName)
{
    if (fullName.isEmpty())
        return nullptr;
    if (auto existing = categoryWithFullName(fullName))
        return existing;
    // Empty parts are dropped, so "Food::Fruit" names the same levels as "Food:Fruit", and ":"
    // alone names nothing.
    const QStringList components = fullName.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    if (components.isEmpty())
        return nullptr;
    const double now = LWClock::timeIntervalSinceReferenceDate();
    const auto make = [&](const QString& name) {
        auto made = LGRCategory::category();
        made->setName(name);
        made->setIdee(m_nextIdee());
        made->setModifiedDate(now);
        return made;
    };
    std::shared_ptr<LGRCategory> current = categoryWithName(components.first());
    // index is the first level still to be made. With only "Food" present, "Food:Fruit:Apple"
    // stops the walk at 1, and the last loop makes Fruit and Apple.
    qsizetype index = 1;
    if (current) {
        for (; index < components.size(); ++index) {
            auto child = current->childWithName(components.at(index));
            if (!child)
                break;
            current = child;
        }
    } else {
        current = make(components.first());
        m_categories.append(current);
        std::stable_sort(m_categories.begin(), m_categories.end(),
            [](const auto& a, const auto& b) { return a->nameIsGreaterThan(*b) < 0; });
    }
    for (; index < components.size(); ++index) {
        auto made = make(components.at(index));
        current->addChild(made);
        current = made;
    }
    // The indexes must take in the new levels, or the next call with this name would miss them.
    recacheAllCategories();
    return current;
}
