/*
 * Holds two editable item models, one for a table and one for a tree. The table keeps an array of
 * values per identifier, and its list of columns says which arrays are shown and in what order; a
 * cell edit goes through setObjectForKeyRow, which stores it and tells the view. The tree's nodes
 * own their children through shared pointers, while its indexes carry plain node pointers and a
 * separate map leads from a node up to its parent. Changing nodes directly sends no signal, so
 * reloadData has to follow before the view uses its old indexes again.
 */
#include "interface/views/VELMTableViewDataSource.h"

#include "foundation/QKLog.h"

#include <algorithm>

namespace {

// A caller broke a rule of the model: the call is refused and logged, never a crash.
void refuse(const char* condition)
{
    QKLog(QStringLiteral("Invalid parameter not satisfying: %1").arg(QString::fromLatin1(condition)));
}

} // namespace

VELMTableViewDataSource::VELMTableViewDataSource(QObject* parent)
    : QAbstractTableModel(parent)
{
}

// The array is stored as it comes, without padding, and neither the row count nor the columns
// change; a new identifier shows up once setTableColumns names it.
void VELMTableViewDataSource::setObjectForKey(const QVariantList& values, const QString& identifier)
{
    beginResetModel();
    dictionary.insert(identifier, values);
    endResetModel();
}

// An unknown identifier gives an empty list, the same as an empty array does.
QVariantList VELMTableViewDataSource::objectForKey(const QString& identifier) const
{
    return dictionary.value(identifier);
}

QStringList VELMTableViewDataSource::allKeys() const
{
    return dictionary.keys();
}

void VELMTableViewDataSource::setNumberOfRows(qint64 n)
{
    if (n < 0) {
        refuse("theNumberOfRows > -1");
        return;
    }
    beginResetModel();
    // Arrays that no column shows are padded too. With n = 4, an array of two values gains two
    // empty texts and one of six stays as it is.
    for (QVariantList& values : dictionary) {
        while (values.size() < n)
            values.append(QStringLiteral(""));
    }
    rows = n;
    endResetModel();
}

void VELMTableViewDataSource::setObjectForKeyRow(const QVariant& value, const QString& identifier, qint64 row)
{
    // A null identifier is refused, but an empty one is a valid key.
    if (row < 0 || row >= rows || identifier.isNull()) {
        refuse("theRow < numberOfRows && theKey");
        return;
    }
    // The lookup creates a missing array, and the padding then makes it at least as long as the
    // row count, so the write to values[row] stays in range.
    QVariantList& values = dictionary[identifier];
    while (values.size() < rows)
        values.append(QStringLiteral(""));
    values[row] = value.isValid() ? value : QVariant(QStringLiteral(""));
    // A value may be stored under an identifier that is not among the columns; no cell shows it,
    // so no signal is sent.
    const int column = static_cast<int>(columns.indexOf(identifier));
    if (column >= 0)
        Q_EMIT dataChanged(index(static_cast<int>(row), column), index(static_cast<int>(row), column));
}

QVariant VELMTableViewDataSource::objectForKeyRow(const QString& identifier, qint64 row) const
{
    const auto found = dictionary.constFind(identifier);
    if (row < 0 || row >= rows || found == dictionary.constEnd()) {
        refuse("theRow < numberOfRows && [self objectForKey:theKey]");
        return QVariant();
    }
    // An array stored whole by the caller may be shorter than the count: its missing cells are empty.
    return row < found->size() ? found->at(row) : QVariant(QStringLiteral(""));
}

// Arrays longer than the row count are emptied to their very end, so raising the count afterwards
// brings no old values back.
void VELMTableViewDataSource::clearAllRows()
{
    beginResetModel();
    for (QVariantList& values : dictionary)
        std::fill(values.begin(), values.end(), QVariant(QStringLiteral("")));
    endResetModel();
}

void VELMTableViewDataSource::setTableColumns(const QStringList& identifiers)
{
    beginResetModel();
    // The first call keeps arrays stored earlier under other identifiers, though those named here
    // are replaced below. Later calls start from an empty map.
    if (laidOut)
        dictionary.clear();
    laidOut = true;
    columns = identifiers;
    // The row count is left alone: with three rows, each named column gets three empty texts. Rows
    // added later are padded by setNumberOfRows.
    for (const QString& identifier : identifiers) {
        QVariantList empty;
        empty.reserve(rows);
        for (qint64 i = 0; i < rows; ++i)
            empty.append(QStringLiteral(""));
        dictionary.insert(identifier, empty);
    }
    endResetModel();
}

int VELMTableViewDataSource::rowCount(const QModelIndex& parent) const
{
    // Qt expects a table's cells to have no children, hence 0 for a valid parent.
    return parent.isValid() ? 0 : static_cast<int>(rows);
}

int VELMTableViewDataSource::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(columns.size());
}

QVariant VELMTableViewDataSource::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    if (index.row() < 0 || index.row() >= rows || index.column() >= columns.size())
        return QVariant();
    // Reads the map directly instead of calling objectForKeyRow, so a miss while painting is not
    // logged.
    const auto found = dictionary.constFind(columns[index.column()]);
    if (found == dictionary.constEnd())
        return QVariant();
    return index.row() < found->size() ? found->at(index.row()) : QVariant(QStringLiteral(""));
}

bool VELMTableViewDataSource::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || index.column() >= columns.size())
        return false;
    // This call also emits dataChanged and turns an invalid value into the empty text, so neither
    // is repeated here.
    setObjectForKeyRow(value, columns[index.column()], index.row());
    return true;
}

Qt::ItemFlags VELMTableViewDataSource::flags(const QModelIndex& index) const
{
    return QAbstractTableModel::flags(index) | (index.isValid() ? Qt::ItemIsEditable : Qt::NoItemFlags);
}

QVariant VELMTableViewDataSource::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The identifier doubles as the column's title.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < columns.size())
        return columns[section];
    return QAbstractTableModel::headerData(section, orientation, role);
}

void VELMOutlineViewItem::setIdentifier(const QString& identifier)
{
    if (!identifier.isNull())
        ident = identifier;
}

VELMOutlineViewItem::Pointer VELMOutlineViewItem::childWithIdentifier(const QString& identifier) const
{
    // Qt compares a null string equal to an empty one, so without this test a null identifier
    // would find a child that still has the empty identifier it started with.
    if (identifier.isNull())
        return nullptr;
    for (const Pointer& child : kids) {
        if (child->identifier() == identifier)
            return child;
    }
    return nullptr;
}

// Null children are dropped here and in InsertChildAtIndex, the two ways into the list, so code
// walking the children can dereference them unchecked.
void VELMOutlineViewItem::AddChild(const Pointer& child)
{
    if (child)
        kids.push_back(child);
}

void VELMOutlineViewItem::AddChildren(const std::vector<Pointer>& children)
{
    for (const Pointer& child : children)
        AddChild(child);
}

void VELMOutlineViewItem::InsertChildAtIndex(const Pointer& child, qint64 index)
{
    // With two children, indexes 0 to 2 are accepted and 3 is ignored.
    if (child && index >= 0 && index <= static_cast<qint64>(kids.size()))
        kids.insert(kids.begin() + index, child);
}

void VELMOutlineViewItem::RemoveChild(const Pointer& child)
{
    if (child)
        std::erase(kids, child);
}

void VELMOutlineViewItem::RemoveChildren()
{
    kids.clear();
}

void VELMOutlineViewItem::RemoveChildAtIndex(qint64 index)
{
    // The cast turns a negative index into a huge number, so one comparison refuses both -1 and an
    // index past the end.
    if (static_cast<quint64>(index) < kids.size())
        kids.erase(kids.begin() + index);
}

VELMOutlineViewDataSource::VELMOutlineViewDataSource(const QStringList& columnIdentifiers, QObject* parent)
    : QAbstractItemModel(parent)
    , columns(columnIdentifiers)
{
}

void VELMOutlineViewDataSource::reloadData()
{
    beginResetModel();
    // Cleared first so that nodes taken out of the tree leave no entry behind; the walk then
    // starts at the model itself, which is the root.
    parents.clear();
    indexParents(this);
    endResetModel();
}

void VELMOutlineViewDataSource::indexParents(const VELMOutlineViewItem* parent)
{
    for (const Pointer& child : parent->children()) {
        // An item listed under two parents is shown under the first one found.
        if (parents.contains(child.get()))
            continue;
        // Recorded before going down, so a node that turns up again among its own descendants is
        // skipped and the walk ends.
        parents.insert(child.get(), parent);
        indexParents(child.get());
    }
}

void VELMOutlineViewDataSource::setColumnIdentifiers(const QStringList& identifiers)
{
    beginResetModel();
    columns = identifiers;
    endResetModel();
}

void VELMOutlineViewDataSource::setDefaultAttributes(const QMap<int, QVariant>& defaults)
{
    attributes = defaults;
    // Without a top-level row there is no valid index to put in the signal.
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

// An invalid index gives the model itself, not null, so callers can use the result at once. The
// pointer in a valid index has to be stored as a VELMOutlineViewItem*, because the cast back from
// void* makes no adjustment for the model's two base classes.
VELMOutlineViewItem* VELMOutlineViewDataSource::itemForIndex(const QModelIndex& index) const
{
    if (!index.isValid())
        return const_cast<VELMOutlineViewDataSource*>(this);
    return static_cast<VELMOutlineViewItem*>(index.internalPointer());
}

// The row is the node's position among its parent's children, found by a linear search: the third
// child gets row 2. The root, a node with no recorded parent and one its parent no longer lists
// give an invalid index.
QModelIndex VELMOutlineViewDataSource::indexForItem(const VELMOutlineViewItem* item, int column) const
{
    if (!item || item == this)
        return QModelIndex();
    const VELMOutlineViewItem* parent = parentOf(item);
    if (!parent)
        return QModelIndex();
    const auto& siblings = parent->children();
    const auto found = std::find_if(siblings.begin(), siblings.end(), [item](const Pointer& p) { return p.get() == item; });
    if (found == siblings.end())
        return QModelIndex();
    return createIndex(static_cast<int>(found - siblings.begin()), column, const_cast<VELMOutlineViewItem*>(item));
}

bool VELMOutlineViewDataSource::isItemExpandable(const VELMOutlineViewItem* item) const
{
    return !item || item == this || !item->children().empty();
}

QModelIndex VELMOutlineViewDataSource::index(int row, int column, const QModelIndex& parent) const
{
    const VELMOutlineViewItem* owner = itemForIndex(parent);
    if (row < 0 || column < 0 || column >= columns.size() || row >= static_cast<int>(owner->children().size()))
        return QModelIndex();
    const VELMOutlineViewItem* child = owner->children()[row].get();
    // Noted as each index is made, because parent() can climb only through this map; this is what
    // lets a tree be shown before any reloadData.
    parents.insert(child, owner);
    return createIndex(row, column, const_cast<VELMOutlineViewItem*>(child));
}

QModelIndex VELMOutlineViewDataSource::parent(const QModelIndex& child) const
{
    if (!child.isValid())
        return QModelIndex();
    // For a top-level node the recorded parent is the model, which indexForItem turns into the
    // invalid index Qt uses for the root.
    return indexForItem(parentOf(itemForIndex(child)));
}

int VELMOutlineViewDataSource::rowCount(const QModelIndex& parent) const
{
    // By Qt's convention children hang from column 0, so the other cells of a row report none.
    if (parent.isValid() && parent.column() != 0)
        return 0;
    return static_cast<int>(itemForIndex(parent)->children().size());
}

int VELMOutlineViewDataSource::columnCount(const QModelIndex&) const
{
    return static_cast<int>(columns.size());
}

bool VELMOutlineViewDataSource::hasChildren(const QModelIndex& parent) const
{
    return rowCount(parent) > 0;
}

QVariant VELMOutlineViewDataSource::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.column() >= columns.size())
        return QVariant();
    const QVariant value = itemForIndex(index)->objectForKey(columns[index.column()]);
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return value;
    // The attributes are keyed by role and apply to texts alone: a number gets no font or colour
    // from them. Entries for the display and edit roles are not reached, as those roles return
    // above.
    if (value.typeId() == QMetaType::QString && attributes.contains(role))
        return attributes.value(role);
    return QVariant();
}

bool VELMOutlineViewDataSource::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || index.column() >= columns.size())
        return false;
    // Like the table model, an edit to nothing stores the empty text.
    itemForIndex(index)->setObjectForKey(value.isValid() ? value : QVariant(QStringLiteral("")), columns[index.column()]);
    // Setting a value on the node itself sends no signal; going through the model does.
    Q_EMIT dataChanged(index, index);
    return true;
}

Qt::ItemFlags VELMOutlineViewDataSource::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Built up from nothing, since the base class's flags already include selectable and a node
    // may have that turned off.
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsEditable;
    if (itemForIndex(index)->Selectable())
        flags |= Qt::ItemIsSelectable;
    return flags;
}

QVariant VELMOutlineViewDataSource::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < columns.size())
        return columns[section];
    return QVariant();
}
