#pragma once

#include "model/LGRCategory.h"

#include <QList>
#include <QVariantMap>

// Categories whose full names differ only in letter case (documents merged from another copy, or written by older
// versions, can hold them). Each group lists its members in the sorted order; its first member survives the merge.
struct LGRCategoryCollisions {
    QList<LGRCategoryList> oneSpelling; // every member's name spelled exactly as the first's: merged without asking
    QList<LGRCategoryList> severalSpellings; // the user picks the spelling
    bool isEmpty() const { return oneSpelling.isEmpty() && severalSpellings.isEmpty(); }
};

// The collision groups among the document's flat category list, which is not changed. The list is sorted by full
// name with the model's standard comparison, stably, so among case variants the document's order decides the
// survivor; runs of neighbours whose full names are equal without regard to case form the groups.
LGRCategoryCollisions LGRFindCategoryCollisions(const LGRCategoryList& allCategories);

// The question put to the user for the groups of several spellings, one row per group in order: "fullNames" (the
// first member's full name) and "nameArrays" (the distinct spellings of the members' names, in the group's order).
QVariantMap LGRCategoryCollisionQuestion(const QList<LGRCategoryList>& severalSpellings);
