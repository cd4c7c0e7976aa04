/*
 * Keeps a tree of named categories and moves it between memory, nested dictionaries and the
 * categories table. Reading goes from a table row to a dictionary holding the whole subtree, and
 * from there to objects; writing and removing walk the objects directly inside a savepoint. A
 * child is held by its parent's list and also knows its parent, and addChild() and the remove
 * methods keep the two in step. The full name is cached from the names of the ancestors, so
 * renaming or moving a category clears the cache of its whole branch.
 */
#include "model/LGRCategory.h"

#include "foundation/QKErrorController.h"
#include "foundation/QKLog.h"
#include "foundation/QKSQLite3.h"
#include "model/LGRModelSupport.h"

#include <algorithm>

namespace {
const QString kCategoryName = QStringLiteral("name");
const QString kCategoryIdee = QStringLiteral("idee");
const QString kCategoryModifiedDate = QStringLiteral("modifiedDate");
const QString kChildren = QStringLiteral("children");
const QString kParent = QStringLiteral("parent");
} // namespace

LGRCategory::LGRCategory()
    : m_modifiedDate(LGRModelSupport::now())
{
}

LGRCategory::~LGRCategory() = default;

// Categories need to be owned by a shared pointer, because addChild() and childWithFullName() call
// shared_from_this().
std::shared_ptr<LGRCategory> LGRCategory::category()
{
    return std::make_shared<LGRCategory>();
}

// An exact match anywhere in the list is preferred to one that differs in case: with "food" before
// "Food", asking for "Food" finds the second. An empty name finds nothing.
std::shared_ptr<LGRCategory> LGRCategory::categoryWithNameInList(const LGRCategoryList& list, const QString& name)
{
    if (name.isEmpty())
        return nullptr;
    for (const auto& category : list)
        if (category->name() == name)
            return category;
    for (const auto& category : list)
        if (category->name().compare(name, Qt::CaseInsensitive) == 0)
            return category;
    return nullptr;
}

std::shared_ptr<LGRCategory> LGRCategory::categoryWithDictionary(const QVariantMap& dictionary)
{
    auto made = category();
    made->initWithDictionary(dictionary);
    return made;
}

// initWithDictionary() makes its children through this method; the editing class answers its own
// type here, so its subtrees consist of editing categories throughout.
std::shared_ptr<LGRCategory> LGRCategory::makeCategory() const
{
    return std::make_shared<LGRCategory>();
}

// Keys that are missing leave the present values alone, so a dictionary without a date keeps the
// one set at construction. A "parent" key is not read: the parent follows from the nesting.
void LGRCategory::initWithDictionary(const QVariantMap& dictionary)
{
    if (dictionary.contains(kCategoryName))
        setName(dictionary.value(kCategoryName).toString());
    if (dictionary.contains(kCategoryIdee))
        m_idee = LGRModelSupport::asUIID(dictionary.value(kCategoryIdee));
    if (dictionary.contains(kCategoryModifiedDate))
        m_modifiedDate = dictionary.value(kCategoryModifiedDate).toDouble();
    const QVariantList children = dictionary.value(kChildren).toList();
    for (const QVariant& childDictionary : children) {
        auto child = makeCategory();
        // The child is filled, with its own subtree, before it is added, because addChild() sorts
        // by name.
        child->initWithDictionary(childDictionary.toMap());
        addChild(child);
    }
}

// Holds the subtree downwards and says nothing about the parent.
QVariantMap LGRCategory::asDictionary() const
{
    QVariantMap dictionary;
    dictionary.insert(kCategoryName, m_name);
    dictionary.insert(kCategoryIdee, LGRModelSupport::dataWithUIID(m_idee));
    dictionary.insert(kCategoryModifiedDate, m_modifiedDate);
    QVariantList children;
    for (const auto& child : m_children)
        children.append(child->asDictionary());
    dictionary.insert(kChildren, children);
    return dictionary;
}

// A deep copy by way of the dictionary: the whole subtree is made anew with the same identities
// and dates. The copy has no parent, and its objects are plain categories.
std::shared_ptr<LGRCategory> LGRCategory::copy() const
{
    return categoryWithDictionary(asDictionary());
}

// ---- Tree --------------------------------------------------------------------------------------------------------

void LGRCategory::setParent(const std::shared_ptr<LGRCategory>& parent)
{
    // Sets this side of the link alone. The parent's list is the business of addChild() and the
    // remove methods, which call this.
    m_parent = parent;
    forgetFullNames();
}

// The full names below change with this one: a descendant that kept its old text would show, export and be found
// under a path that no longer exists.
void LGRCategory::forgetFullNames()
{
    m_fullName.clear();
    // Goes down even when this category had nothing cached, since a descendant builds its full
    // name from the ancestors' names and may hold one of its own.
    for (const auto& child : m_children)
        child->forgetFullNames();
}

LGRCategoryList LGRCategory::parents() const
{
    LGRCategoryList ancestors;
    // Climbs from the nearest ancestor and puts each in front, so the answer starts at the root
    // and ends with the direct parent.
    for (auto ancestor = parent(); ancestor; ancestor = ancestor->parent()) {
        if (ancestors.contains(ancestor))
            break; // a cycle can only come from a damaged tree; stop rather than loop
        ancestors.prepend(ancestor);
    }
    return ancestors;
}

void LGRCategory::sortChildrenByName()
{
    // nameIsGreaterThan() answers a three-way result, and below zero means that a comes first. The
    // stable sort leaves equal names in their former order.
    std::stable_sort(m_children.begin(), m_children.end(),
        [](const auto& a, const auto& b) { return a->nameIsGreaterThan(*b) < 0; });
}

void LGRCategory::addChild(const std::shared_ptr<LGRCategory>& child)
{
    if (!child || child.get() == this)
        return;
    // A category moved under its own descendant would cut its branch off the tree into a loop that every walk of
    // the tree follows forever.
    for (const auto& ancestor : parents()) {
        if (ancestor == child)
            return;
    }
    auto keep = child; // the former parent may hold the only reference
    // Leaves the former parent's list first, so that a moved category is not listed under two
    // parents. When the former parent is the receiver, the child is taken out and added again,
    // which gives one listing.
    if (auto former = keep->parent())
        former->m_children.removeAll(keep);
    m_children.removeAll(keep);
    m_children.append(keep);
    // The receiver must itself be owned by a shared pointer, or shared_from_this() throws. Setting
    // the parent also clears the full names of the moved branch.
    keep->setParent(shared_from_this());
    sortChildrenByName();
}

// The index is checked for range, but the place of the child follows from its name, since
// addChild() sorts the list.
void LGRCategory::insertChildAtIndex(const std::shared_ptr<LGRCategory>& child, qsizetype index)
{
    if (!child || index < 0 || index > m_children.size())
        return;
    addChild(child);
}

void LGRCategory::removeChildAtIndex(qsizetype index)
{
    if (index < 0 || index >= m_children.size())
        return;
    // Taken out as a local pointer, which keeps the category alive while its parent is cleared.
    auto child = m_children.takeAt(index);
    child->setParent(nullptr);
}

void LGRCategory::removeChild(const std::shared_ptr<LGRCategory>& child)
{
    // A category that is not one of the receiver's children keeps its parent: cut loose from it while that parent
    // still lists it, it would read and be written as a top-level category.
    if (!child || !m_children.contains(child))
        return;
    child->setParent(nullptr);
    m_children.removeAll(child);
}

// Lists each child directly before its own descendants. The recursion ends because addChild()
// refuses to create loops.
LGRCategoryList LGRCategory::allChildren() const
{
    LGRCategoryList all;
    for (const auto& child : m_children) {
        all.append(child);
        all.append(child->allChildren());
    }
    return all;
}

// Looks at direct children and ignores case; childWithFullName() searches the whole branch.
std::shared_ptr<LGRCategory> LGRCategory::childWithName(const QString& name) const
{
    if (name.isEmpty())
        return nullptr;
    for (const auto& child : m_children) {
        if (child->name().compare(name, Qt::CaseInsensitive) == 0)
            return child;
    }
    return nullptr;
}

// Full names start at the root, not at the receiver: to find Tools from Garden in
// "Home:Garden:Tools", the whole text is needed. The receiver itself is tried first.
std::shared_ptr<LGRCategory> LGRCategory::childWithFullName(const QString& fullName)
{
    if (fullName.isEmpty())
        return nullptr;
    if (this->fullName().compare(fullName, Qt::CaseInsensitive) == 0)
        return shared_from_this();
    for (const auto& descendant : allChildren()) {
        if (descendant->fullName().compare(fullName, Qt::CaseInsensitive) == 0)
            return descendant;
    }
    return nullptr;
}

void LGRCategory::sortChildren()
{
    sortChildrenByName();
    for (const auto& child : m_children)
        child->sortChildren();
}

QString LGRCategory::fullName() const
{
    // An empty cache means that the name has to be built.
    if (m_fullName.isEmpty())
        return recacheFullName();
    return m_fullName;
}

QString LGRCategory::recacheFullName() const
{
    // Joined from the ancestors' own names, root first, as in "Home:Garden:Tools". It doesn't use
    // their cached full names, so it is right whether or not those are filled.
    QString full;
    for (const auto& ancestor : parents())
        full += ancestor->name() + QLatin1Char(':');
    full += m_name;
    m_fullName = full;
    return full;
}

int LGRCategory::nameIsGreaterThan(const LGRCategory& other) const
{
    return LGRModelSupport::standardCompare(m_name, other.m_name);
}

int LGRCategory::fullNameIsGreaterThan(const LGRCategory& other) const
{
    return LGRModelSupport::standardCompare(fullName(), other.fullName());
}

void LGRCategory::setName(const QString& name)
{
    // A null name is ignored, while an empty one is accepted.
    if (name.isNull())
        return;
    m_name = name;
    forgetFullNames();
}

// ---- Database ----------------------------------------------------------------------------------------------------

const char* LGRCategory::categoryColumnList()
{
    // readSubtree() reads columns by position, 0 to 3, so a statement handed to it must select in
    // this order, as its own query for the children does.
    return "name,creator,number,modifiedDate,parentCreator,parentNumber";
}

// Turns the row the statement stands on into a dictionary, then reads the children by recursion.
// The path holds the identities from the starting row down to this one, so a loop in the table is
// noticed. ok is set to false on failure and not set back, so a failure deep down reaches the
// caller.
QVariantMap LGRCategory::readSubtree(sqlite3_stmt* statement, QSet<quint64>& path, bool& ok)
{
    QVariantMap dictionary;
    const QString name = LGRModelSupport::columnTextOrNull(statement, 0);
    if (!name.isNull())
        dictionary.insert(kCategoryName, name);
    const UIID idee = LGRMakeIdee(sqlite3_column_int(statement, 1), sqlite3_column_int(statement, 2));
    dictionary.insert(kCategoryIdee, LGRModelSupport::dataWithUIID(idee));
    dictionary.insert(kCategoryModifiedDate, sqlite3_column_double(statement, 3));

    QVariantList children;
    path.insert(idee.packed());
    // Every level has a statement of its own on the same connection, because the one above is
    // still in the middle of its rows.
    QKStatement select(sqlite3_db_handle(statement),
        "SELECT name,creator,number,modifiedDate,parentCreator,parentNumber FROM categories "
        "WHERE parentCreator=? AND parentNumber=?");
    if (!select.isValid()) {
        ok = false;
    } else {
        LGRModelSupport::bindIdee(select, 1, idee);
        int result = SQLITE_ROW;
        while ((result = select.step()) == SQLITE_ROW) {
            const UIID childIdee = LGRMakeIdee(select.columnInt(1), select.columnInt(2));
            if (path.contains(childIdee.packed())) {
                // A row that names its own ancestor as parent would make the tree endless.
                QKLog(QStringLiteral("Category %1-%2 is its own ancestor in the categories table; skipped.")
                          .arg(childIdee.creator)
                          .arg(childIdee.number));
                continue;
            }
            // The recursion reads the current row of select, so it has to happen before the next
            // step.
            QVariantMap child = readSubtree(select, path, ok);
            child.insert(kParent, LGRModelSupport::dataWithUIID(idee));
            children.append(child);
        }
        // The loop also ends on an error; only SQLITE_DONE shows that all children were read.
        if (result != SQLITE_DONE)
            ok = false;
    }
    // Taken off again on the way out, so the path keeps to ancestors and doesn't gather siblings.
    path.remove(idee.packed());
    dictionary.insert(kChildren, children);
    return dictionary;
}

// The statement must already stand on a row. After a failure the dictionary may be partial, which
// ok tells; a null statement gives an empty dictionary and false.
QVariantMap LGRCategory::SQLite3ToEntryCategoryDictionary(sqlite3_stmt* statement, bool* ok)
{
    bool whole = statement != nullptr;
    QVariantMap dictionary;
    if (statement) {
        QKInvisibleErrorScope scope;
        QSet<quint64> path;
        dictionary = readSubtree(statement, path, whole);
    }
    if (ok)
        *ok = whole;
    return dictionary;
}

std::shared_ptr<LGRCategory> LGRCategory::categoryWithSQLite3(sqlite3_stmt* statement)
{
    bool ok = false;
    const QVariantMap dictionary = SQLite3ToEntryCategoryDictionary(statement, &ok);
    // A tree read in part is refused, so that missing children can't pass for a complete category.
    if (!ok)
        return nullptr;
    return categoryWithDictionary(dictionary);
}

bool LGRCategory::writeRowsToSQLite3(sqlite3* db)
{
    const int found
        = LGRModelSupport::lookUpRowOfIdee(db, "SELECT rowid FROM categories WHERE creator=? AND number=?", m_idee);
    // A row found leads to an update and none to an insert; any other result is a database error
    // and ends the write.
    if (found != SQLITE_ROW && found != SQLITE_DONE)
        return false;

    const auto parentCategory = parent();
    // A top-level category is stored with a null creator as its parent.
    const UIID parentIdee = parentCategory ? parentCategory->idee() : LGRMakeIdee(QKNullCreator, 0);
    QKStatement write;
    if (found == SQLITE_ROW) {
        if (!write.prepare(db,
                "UPDATE categories SET name=?,parentCreator=?,parentNumber=?,modifiedDate=? WHERE creator=? AND "
                "number=?"))
            return false;
        write.bindText(1, LGRModelSupport::nonNull(m_name));
        // An identity takes two parameters, so the parent fills 2 and 3 and the category's own
        // fills 5 and 6. The insert below has its columns in another order, hence its different
        // indexes.
        LGRModelSupport::bindIdee(write, 2, parentIdee);
        write.bindDouble(4, m_modifiedDate);
        LGRModelSupport::bindIdee(write, 5, m_idee);
    } else {
        if (!write.prepare(db,
                "INSERT into categories (name,creator,number,parentCreator,parentNumber,modifiedDate) VALUES "
                "(?,?,?,?,?,?)"))
            return false;
        write.bindText(1, LGRModelSupport::nonNull(m_name));
        LGRModelSupport::bindIdee(write, 2, m_idee);
        LGRModelSupport::bindIdee(write, 4, parentIdee);
        write.bindDouble(6, m_modifiedDate);
    }
    if (!write.stepDone())
        return false;
    // Finished before the children are written, so statements don't pile up with the depth of the
    // tree.
    write.finalize();

    for (const auto& child : m_children) {
        if (!child->writeRowsToSQLite3(db))
            return false;
    }
    return true;
}

bool LGRCategory::writeToSQLite3(sqlite3* db)
{
    if (!db)
        return false;
    QKInvisibleErrorScope scope;
    // One savepoint around the whole subtree: a child that fails takes its ancestors' rows back with it.
    return QKWithSavepoint(db, "writeToSQLite3", [&] { return writeRowsToSQLite3(db); });
}

bool LGRCategory::updateModifiedDateWithSQLite3(sqlite3* db)
{
    if (!db)
        return false;
    QKInvisibleErrorScope scope;
    // Set in memory before the savepoint, so the date goes into the row on either path: the update
    // itself, or the full write passed along, whose savepoint nests in this one.
    m_modifiedDate = LGRModelSupport::now();
    return QKWithSavepoint(db, "updateModifiedDateWithSQLite3", [&] {
        return LGRModelSupport::updateModifiedDateOfRow(
            db, "categories", m_idee, m_modifiedDate, [&] { return writeToSQLite3(db); });
    });
}

bool LGRCategory::removeRowsFromSQLite3(sqlite3* db, double removedDate)
{
    // Removes from the leaves upwards, and stops at the first failure.
    for (const auto& child : m_children) {
        if (!child->removeRowsFromSQLite3(db, removedDate))
            return false;
    }
    QKStatement remove(db, "DELETE FROM categories WHERE creator=? AND number=?");
    if (!remove.isValid())
        return false;
    LGRModelSupport::bindIdee(remove, 1, m_idee);
    if (!remove.stepDone())
        return false;
    remove.finalize();
    // Each removed category leaves a row with its identity and the removal date in
    // removedcategories.
    QKStatement tombstone(db, "INSERT into removedcategories (creator,number,removedDate) VALUES (?,?,?)");
    if (!tombstone.isValid())
        return false;
    LGRModelSupport::bindIdee(tombstone, 1, m_idee);
    tombstone.bindDouble(3, removedDate);
    return tombstone.stepDone();
}

bool LGRCategory::removeFromSQLite3(sqlite3* db)
{
    if (!db)
        return false;
    QKInvisibleErrorScope scope;
    // Taken once, so the whole branch carries the same removal date. The savepoint covers
    // deletions and removal records together; the objects in memory are not changed.
    const double removedDate = LGRModelSupport::now();
    return QKWithSavepoint(db, "removeFromSQLite3", [&] { return removeRowsFromSQLite3(db, removedDate); });
}

// ---- Editing copy ------------------------------------------------------------------------------------------------

std::shared_ptr<LGREditingAccountEntryCategory> LGREditingAccountEntryCategory::editingCategoryWithDictionary(
    const QVariantMap& dictionary)
{
    // Made here as the editing type, after which initWithDictionary() builds the children through
    // makeCategory() below.
    auto made = std::make_shared<LGREditingAccountEntryCategory>();
    made->initWithDictionary(dictionary);
    return made;
}

std::shared_ptr<LGRCategory> LGREditingAccountEntryCategory::makeCategory() const
{
    return std::make_shared<LGREditingAccountEntryCategory>();
}
