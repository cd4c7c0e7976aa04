#pragma once

#include <QAbstractItemModel>
#include <QAbstractTableModel>
#include <QHash>
#include <QMap>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

// A column-oriented table model: an array of row values per column identifier and a row count kept apart from
// the arrays. Arrays are padded with "" up to the row count and never cut, so lowering and raising the count shows
// the old values again. The view's columns are the identifiers given by setTableColumns.
class VELMTableViewDataSource : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit VELMTableViewDataSource(QObject* parent = nullptr);

    // The column arrays, as a map.
    void setObjectForKey(const QVariantList& values, const QString& identifier);
    QVariantList objectForKey(const QString& identifier) const;
    QStringList allKeys() const;
    int count() const { return static_cast<int>(dictionary.size()); }

    qint64 numberOfRows() const { return rows; }
    // n < 0 is refused (logged); the arrays are padded to n and never shortened.
    void setNumberOfRows(qint64 n);
    // Stores a value at a row below the row count (logged and refused otherwise), making and padding the column's
    // array as needed.
    void setObjectForKeyRow(const QVariant& value, const QString& identifier, qint64 row);
    // The value at a row below the row count; "" past the end of a shorter array; an invalid QVariant (logged) for
    // a row outside the count or a column without an array.
    QVariant objectForKeyRow(const QString& identifier, qint64 row) const;
    // Every value becomes "", lengths and count kept.
    void clearAllRows();
    // Lays the model out for a table with these columns: a later call first drops every column array; each column
    // gets a fresh array of "" as long as the row count. The identifiers become the view's columns.
    void setTableColumns(const QStringList& identifiers);
    QStringList tableColumns() const { return columns; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QMap<QString, QVariantList> dictionary;
    QStringList columns;
    qint64 rows = 0;
    bool laidOut = false;
};

// A node of a tree: an identifier, values keyed by column identifier, children in display order, and whether the
// row may be selected.
class VELMOutlineViewItem {
public:
    using Pointer = std::shared_ptr<VELMOutlineViewItem>;
    static Pointer make() { return std::make_shared<VELMOutlineViewItem>(); }
    virtual ~VELMOutlineViewItem() = default;

    void setObjectForKey(const QVariant& value, const QString& key) { dictionary.insert(key, value); }
    QVariant objectForKey(const QString& key) const { return dictionary.value(key); }
    bool Selectable() const { return selectable; }
    void setSelectable(bool flag) { selectable = flag; }
    QString identifier() const { return ident; }
    // A null string is ignored: the identifier stays.
    void setIdentifier(const QString& identifier);

    const std::vector<Pointer>& children() const { return kids; }
    // The first direct child with exactly this identifier; null for none.
    Pointer childWithIdentifier(const QString& identifier) const;
    void AddChild(const Pointer& child);
    void AddChildren(const std::vector<Pointer>& children);
    // At 0 ≤ index ≤ count (count appends); anything else is ignored.
    void InsertChildAtIndex(const Pointer& child, qint64 index);
    // Every occurrence.
    void RemoveChild(const Pointer& child);
    void RemoveChildren();
    void RemoveChildAtIndex(qint64 index);

private:
    QHash<QString, QVariant> dictionary;
    std::vector<Pointer> kids;
    QString ident = QStringLiteral("");
    bool selectable = true;
};

// An outline model that is itself the root of its tree of items. After changing the tree, call reloadData.
// Each index learns its item's parent as the view walks down, so a tree can be shown without reloading first.
// With default attributes (a font under Qt::FontRole, a colour under Qt::ForegroundRole), text values are shown in
// them; other values are not.
class VELMOutlineViewDataSource : public QAbstractItemModel, public VELMOutlineViewItem {
    Q_OBJECT
public:
    explicit VELMOutlineViewDataSource(const QStringList& columnIdentifiers = { QStringLiteral("description") },
        QObject* parent = nullptr);

    void reloadData();
    QStringList columnIdentifiers() const { return columns; }
    void setColumnIdentifiers(const QStringList& identifiers);
    QMap<int, QVariant> defaultAttributes() const { return attributes; }
    void setDefaultAttributes(const QMap<int, QVariant>& defaults);

    // The item of an index; null for the root.
    VELMOutlineViewItem* itemForIndex(const QModelIndex& index) const;
    QModelIndex indexForItem(const VELMOutlineViewItem* item, int column = 0) const;
    // Whether the item can be expanded: the root always, another item when it has children.
    bool isItemExpandable(const VELMOutlineViewItem* item) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    void indexParents(const VELMOutlineViewItem* parent);
    const VELMOutlineViewItem* parentOf(const VELMOutlineViewItem* item) const { return parents.value(item, nullptr); }

    QStringList columns;
    QMap<int, QVariant> attributes;
    // Each shown item's parent, rebuilt by reloadData, so that indexes can name their parent.
    mutable QHash<const VELMOutlineViewItem*, const VELMOutlineViewItem*> parents;
};
