/*
 * Finds categories that collide once letter case is ignored, and builds the question about them.
 * Null entries are dropped, the rest are sorted so that variants become neighbours, runs of two or
 * more become groups, and each group is filed by whether its members' names agree exactly. The
 * groups of several spellings can then be turned into parallel lists for the user.
 */
#include "register/LGRCategoryCollisions.h"

#include "foundation/QKStringSorting.h"

#include <QStringList>
#include <algorithm>

namespace {

bool sameIgnoringCase(const QString& a, const QString& b)
{
    return QKCFStringCompare(a, b, QKCompareCaseInsensitive) == 0;
}

// Compares the members' own names, not their full names, so variants that differ only in a
// parent's case count as one spelling.
bool ofOneSpelling(const LGRCategoryList& group)
{
    const QString& first = group.first()->name();
    return std::all_of(group.cbegin(), group.cend(), [&](const auto& member) { return member->name() == first; });
}

} // namespace

LGRCategoryCollisions LGRFindCategoryCollisions(const LGRCategoryList& allCategories)
{
    LGRCategoryCollisions collisions;
    if (allCategories.size() < 2)
        return collisions;
    LGRCategoryList sorted;
    for (const auto& category : allCategories) {
        if (category)
            sorted.append(category);
    }
    // Each member with its full name, for the run comparison below.
    QList<std::pair<QString, std::shared_ptr<LGRCategory>>> named;
    named.reserve(sorted.size());
    for (const auto& category : sorted)
        named.append({ category->fullName(), category });
    std::stable_sort(named.begin(), named.end(),
        [](const auto& a, const auto& b) { return a.second->fullNameIsGreaterThan(*b.second) < 0; });

    QList<LGRCategoryList> groups;
    LGRCategoryList run;
    auto closeRun = [&] {
        if (run.size() >= 2)
            groups.append(run);
        run.clear();
    };
    for (qsizetype i = 0; i < named.size(); ++i) {
        // With Food, food and Rent the run closes at Rent with two members and is kept; Rent alone
        // is closed after the loop and dropped.
        if (i > 0 && !sameIgnoringCase(named.at(i).first, named.at(i - 1).first))
            closeRun();
        run.append(named.at(i).second);
    }
    closeRun();

    for (const LGRCategoryList& group : groups)
        (ofOneSpelling(group) ? collisions.oneSpelling : collisions.severalSpellings).append(group);
    return collisions;
}

QVariantMap LGRCategoryCollisionQuestion(const QList<LGRCategoryList>& severalSpellings)
{
    QVariantList fullNames;
    QVariantList nameArrays;
    for (const LGRCategoryList& group : severalSpellings) {
        fullNames.append(group.first()->fullName());
        QStringList spellings;
        for (const auto& member : group) {
            // Three members named Food, food and Food give two choices.
            if (!spellings.contains(member->name()))
                spellings.append(member->name());
        }
        nameArrays.append(spellings);
    }
    return { { QStringLiteral("fullNames"), fullNames }, { QStringLiteral("nameArrays"), nameArrays } };
}
