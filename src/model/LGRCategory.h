#pragma once

#include "foundation/UIID.h"

#include <QList>
#include <QMetaType>
#include <QSet>
#include <QString>
#include <QVariantMap>
#include <memory>
#include <sqlite3.h>

class LGRCategory;
using LGRCategoryList = QList<std::shared_ptr<LGRCategory>>;

// A node of the document's category tree. The document keeps the top-level list; each category owns its children
// (kept in name order) and refers to its parent without owning it. Entries, split lines, schedules and summaries
// refer to a category by identity; lists and exports show its full name, the names on its path joined by ":".
// Always held by std::shared_ptr (the tree links need it).
class LGRCategory : public std::enable_shared_from_this<LGRCategory> {
public:
    LGRCategory();
    virtual ~LGRCategory();
    LGRCategory(const LGRCategory&) = delete;
    LGRCategory& operator=(const LGRCategory&) = delete;

    static std::shared_ptr<LGRCategory> category();
    static std::shared_ptr<LGRCategory> categoryWithDictionary(const QVariantMap& dictionary);
    // The first category of the list named exactly so, else the first whose name differs only in letter case.
    static std::shared_ptr<LGRCategory> categoryWithNameInList(const LGRCategoryList& list, const QString& name);
    // Children are made of the receiver's own kind, so an editing copy has editing children.
    void initWithDictionary(const QVariantMap& dictionary);
    QVariantMap asDictionary() const;
    // A deep copy of the subtree, of the plain kind, without the parent link.
    std::shared_ptr<LGRCategory> copy() const;

    // ---- Tree ------------------------------------------------------------------------------------------------
    std::shared_ptr<LGRCategory> parent() const { return m_parent.lock(); }
    void setParent(const std::shared_ptr<LGRCategory>& parent);
    // The ancestors from the top level down to the parent.
    LGRCategoryList parents() const;
    const LGRCategoryList& children() const { return m_children; }
    // Moves the category under the receiver (out of its former parent) and keeps the children in name order. The
    // receiver itself and its ancestors are refused.
    void addChild(const std::shared_ptr<LGRCategory>& child);
    // As addChild; the index is only checked (0 ... count), the name order decides the place.
    void insertChildAtIndex(const std::shared_ptr<LGRCategory>& child, qsizetype index);
    void removeChildAtIndex(qsizetype index);
    // Nothing for a category that is not one of the children.
    void removeChild(const std::shared_ptr<LGRCategory>& child);
    // Every descendant, depth first: each child followed by its own descendants.
    LGRCategoryList allChildren() const;
    // Lookups ignore case.
    std::shared_ptr<LGRCategory> childWithName(const QString& name) const;
    std::shared_ptr<LGRCategory> childWithFullName(const QString& fullName);
    void sortChildren();

    // Cached; renaming or re-parenting clears the cache of the receiver and of its descendants.
    QString fullName() const;
    QString recacheFullName() const;

    int nameIsGreaterThan(const LGRCategory& other) const;
    int fullNameIsGreaterThan(const LGRCategory& other) const;

    // ---- Record ----------------------------------------------------------------------------------------------
    const QString& name() const { return m_name; }
    void setName(const QString& name); // none leaves the name unchanged
    UIID idee() const { return m_idee; }
    void setIdee(const UIID& idee) { m_idee = idee; }
    double modifiedDate() const { return m_modifiedDate; }
    void setModifiedDate(double date) { m_modifiedDate = date; }

    // ---- Database --------------------------------------------------------------------------------------------
    // "name,creator,number,modifiedDate,parentCreator,parentNumber"
    static const char* categoryColumnList();
    // The dictionary of the category on the statement's row (name, creator, number, modifiedDate first) with its
    // whole subtree read from the statement's database. ok is false when the subtree could not be read completely
    // (errors reported); the caller must then not treat the tree as whole.
    static QVariantMap SQLite3ToEntryCategoryDictionary(sqlite3_stmt* statement, bool* ok = nullptr);
    // The category and its subtree; none for no statement or a subtree that could not be read completely.
    static std::shared_ptr<LGRCategory> categoryWithSQLite3(sqlite3_stmt* statement);
    // The row and every descendant's row, all in one savepoint: a failure anywhere leaves the table as before.
    bool writeToSQLite3(sqlite3* db);
    bool updateModifiedDateWithSQLite3(sqlite3* db);
    // The rows of the subtree and one tombstone per category, all with one time stamp, in one savepoint.
    bool removeFromSQLite3(sqlite3* db);

protected:
    // A new empty category of the receiver's own kind.
    virtual std::shared_ptr<LGRCategory> makeCategory() const;

private:
    static QVariantMap readSubtree(sqlite3_stmt* statement, QSet<quint64>& path, bool& ok);
    bool writeRowsToSQLite3(sqlite3* db);
    bool removeRowsFromSQLite3(sqlite3* db, double removedDate);
    void sortChildrenByName();
    void forgetFullNames();

    QString m_name = QStringLiteral("");
    mutable QString m_fullName;
    UIID m_idee;
    double m_modifiedDate = 0.0;
    LGRCategoryList m_children;
    std::weak_ptr<LGRCategory> m_parent;
};

using LGRAccountEntryCategory = LGRCategory;

// The copy of a category used while the categories are edited: it carries whether some record uses it.
class LGREditingAccountEntryCategory : public LGRCategory {
public:
    static std::shared_ptr<LGREditingAccountEntryCategory> editingCategoryWithDictionary(const QVariantMap& dictionary);
    bool inUse() const { return m_inUse; }
    void setInUse(bool inUse) { m_inUse = inUse; }

protected:
    std::shared_ptr<LGRCategory> makeCategory() const override;

private:
    bool m_inUse = false;
};

Q_DECLARE_METATYPE(std::shared_ptr<LGRCategory>)
