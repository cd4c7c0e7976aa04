/*
 * Merges categories that collide once letter case is ignored and stores the result as one unit.
 * The groups found are paired with a name for their survivor, either kept or picked by the
 * answerer; then the tree is rearranged in memory, the records that used a removed category are
 * re-pointed, and the tree and the tombstones are written inside a savepoint. CategoryTreeMemory
 * is filled before the first change, so a failed write can be undone in memory as well. The
 * document's save and sync gate is closed at the start and opened on both ways out.
 */
#include "register/LGRDuplicateCategoryResolution.h"

#include "document/LGRAccountsDocument.h"
#include "foundation/QKSQLite3.h"
#include "model/LGRAccount.h"
#include "model/LGRAccountEntry.h"
#include "model/LGRAccountEntrySplitLineItem.h"
#include "model/recurring/LGRAccountSchedule.h"
#include "model/LGRCategory.h"
#include "platform/LWClock.h"
#include "register/LGRCategoryCollisions.h"

#include <QHash>
#include <QSet>

namespace {

// What a failed write must put back: the tree as it was (names, times, children, the top-level list) and every
// record that pointed at a category merged away.
class CategoryTreeMemory {
public:
    // Must be built before the first rename or move: names, dates and child lists are copied here,
    // and later changes to the tree do not reach the copies.
    CategoryTreeMemory(LGRAccountsDocument& document, const QSet<UIID>& mergedAway)
        : document(document)
        , topLevel(document.categories())
    {
        for (const auto& category : document.allCategories())
            nodes.append({ category, category->name(), category->modifiedDate(), category->children() });
        for (const auto& account : document.accounts_All()) {
            for (const auto& entry : account->allEntries())
                noteRecord(entry, mergedAway);
            for (const auto& schedule : account->schedules())
                noteRecord(schedule, mergedAway);
        }
    }

    void putBack()
    {
        // Two passes: the children are detached from all nodes first, because a moved child hangs
        // under the survivor now and would otherwise be taken away again when that survivor's turn
        // came.
        for (const Node& node : std::as_const(nodes)) {
            while (!node.category->children().isEmpty())
                node.category->removeChildAtIndex(0);
        }
        for (const Node& node : std::as_const(nodes)) {
            node.category->setName(node.name);
            node.category->setModifiedDate(node.modifiedDate);
            for (const auto& child : node.children)
                node.category->addChild(child);
        }
        // No node above lists a top-level category as a child, so its parent is cleared by hand.
        for (const auto& category : topLevel)
            category->setParent(nullptr);
        document.categories() = topLevel;
        for (const Record& record : std::as_const(records)) {
            record.entry->setCategory(record.category);
            record.entry->setModifiedDate(record.modifiedDate);
            for (const auto& [item, category] : record.lines)
                item->setCategory(category);
        }
        document.recacheAllCategories();
    }

private:
    struct Node {
        std::shared_ptr<LGRCategory> category;
        QString name;
        double modifiedDate;
        LGRCategoryList children;
    };
    struct Record {
        std::shared_ptr<LGRAccountEntry> entry;
        UIID category;
        double modifiedDate;
        QList<std::pair<std::shared_ptr<LGRAccountEntrySplitLineItem>, UIID>> lines;
    };

    // Notes a record when its own category or that of a split line goes away. The entry's category
    // and date are kept in either case, but only the affected lines.
    void noteRecord(const std::shared_ptr<LGRAccountEntry>& entry, const QSet<UIID>& mergedAway)
    {
        Record record { entry, entry->category(), entry->modifiedDate(), {} };
        bool uses = mergedAway.contains(entry->category());
        for (const auto& item : entry->splitLineItems()) {
            if (mergedAway.contains(item->category())) {
                record.lines.append({ item, item->category() });
                uses = true;
            }
        }
        if (uses)
            records.append(record);
    }

    LGRAccountsDocument& document;
    LGRCategoryList topLevel;
    QList<Node> nodes;
    QList<Record> records;
};

// Moves the member's children under the survivor and takes the member out of the tree. The records that use the
// member are re-pointed by the document afterwards, inside the savepoint.
void mergeIntoSurvivor(LGRAccountsDocument& document, const std::shared_ptr<LGRCategory>& survivor,
    const std::shared_ptr<LGRCategory>& member, double now)
{
    // A copy, since moving the children may change the member's own list during the loop.
    const LGRCategoryList children = member->children();
    for (const auto& child : children) {
        survivor->addChild(child);
        // The child's row now names another parent: a copy still holding the old row must not win a merge.
        child->setModifiedDate(now);
    }
    if (auto parent = member->parent())
        parent->removeChild(member);
    else
        document.categories().removeAll(member);
}

} // namespace

LGRDuplicateCategoryResult LGRResolveDuplicateCategories(
    LGRAccountsDocument& document, const LGRCategorySpellingAnswerer& answerer)
{
    LGRDuplicateCategoryResult result;
    document.setCanSaveOrSync(false);
    const LGRCategoryList all = document.allCategories();
    const LGRCategoryCollisions collisions = all.size() < 2 ? LGRCategoryCollisions {} : LGRFindCategoryCollisions(all);
    result.groupsFound = static_cast<int>(collisions.oneSpelling.size() + collisions.severalSpellings.size());
    if (collisions.isEmpty()) {
        document.setCanSaveOrSync(true);
        return result;
    }

    // The groups to merge, each with the name its survivor takes (none: keep the name).
    QList<std::pair<LGRCategoryList, std::optional<QString>>> merges;
    for (const LGRCategoryList& group : collisions.oneSpelling)
        merges.append({ group, std::nullopt });
    // Without an answerer the groups of several spellings stay unmerged and asked stays false.
    if (!collisions.severalSpellings.isEmpty() && answerer) {
        result.asked = true;
        const QStringList chosen = answerer(LGRCategoryCollisionQuestion(collisions.severalSpellings));
        // Anything but one usable name per group counts as a cancel: a name that is blank or holds the separator
        // would make a category no full name can find.
        bool usable = chosen.size() == collisions.severalSpellings.size();
        for (const QString& name : chosen)
            usable = usable && !name.trimmed().isEmpty() && !name.contains(QLatin1Char(':'));
        if (usable) {
            // Row i of the answer belongs to group i, because the question was built in the same
            // order.
            for (qsizetype i = 0; i < chosen.size(); ++i)
                merges.append({ collisions.severalSpellings.at(i), chosen.at(i) });
        }
    }

    QSet<UIID> mergedAway;
    QList<std::pair<UIID, UIID>> substitutions; // survivor, member
    for (const auto& [group, name] : std::as_const(merges)) {
        // Starts at 1 because member 0 survives: a group of three gives two substitutions.
        for (qsizetype i = 1; i < group.size(); ++i) {
            mergedAway.insert(group.at(i)->idee());
            substitutions.append({ group.first()->idee(), group.at(i)->idee() });
        }
    }

    CategoryTreeMemory memory(document, mergedAway);
    const double now = LWClock::timeIntervalSinceReferenceDate();
    // A parent's collision brings those of its children: Food and food, each holding Out, give a
    // second group for Food:Out and food:Out. Either group may come first; the two Out end up as
    // one under the one survivor.
    for (const auto& [group, name] : std::as_const(merges)) {
        const auto& survivor = group.first();
        if (name)
            survivor->setName(*name);
        survivor->setModifiedDate(now);
        for (qsizetype i = 1; i < group.size(); ++i)
            mergeIntoSurvivor(document, survivor, group.at(i), now);
    }
    result.categoriesMerged = static_cast<int>(mergedAway.size());

    sqlite3* db = document.database();
    const bool stored = db && QKWithSavepoint(db, "resolveDuplicateCategories", [&] {
        for (const auto& [survivor, member] : std::as_const(substitutions)) {
            if (!document.substituteCategoryIdeeForCategoryIdee(survivor, member))
                return false;
        }
        if (!document.categories_Save(db))
            return false;
        // The set is empty when no group was left to merge, as after a cancel; then there is no
        // tombstone to write.
        return mergedAway.isEmpty()
            || document.addIdeesToRemovedTableNamedInSQLite3(mergedAway.values(), QStringLiteral("removedcategories"), db);
    });
    if (stored) {
        // The date and the caches follow the stored state; on failure putBack restores and
        // recaches instead.
        document.setLastModifiedDate(now);
        document.recacheAllCategories();
    } else {
        memory.putBack();
        result.stored = false;
    }
    document.setCanSaveOrSync(true);
    return result;
}
