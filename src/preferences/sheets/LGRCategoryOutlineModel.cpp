/*
 * Presents the category tree of the sheet's edits to a tree view without keeping a copy of it. An
 * index carries a raw pointer to its category, and row numbers are looked up in the sibling lists
 * when asked for. The model does not notice changes made directly to the edits, so whoever makes
 * them calls reload() afterwards. Renames pass the edits' name check before they are stored. A
 * drag turns categories into identities, and a drop turns these back into categories, checks the
 * move and carries it out inside a model reset.
 */
#include "preferences/sheets/LGRCategoryOutlineModel.h"

#include <QColor>
#include <QCoreApplication>
#include <QDataStream>
#include <QIODevice>
#include <QMimeData>

const QString LGRCategoryOutlineModel::draggedCategoryType = QStringLiteral("com.orlix.ledgerwick.draggedcategorydata");

namespace {
// Written first in the payload, so decodeDrag can turn away bytes laid out differently; a change
// to the layout in encodeDrag needs a new number here.
constexpr quint32 dragFormat = 1;
}

LGRCategoryOutlineModel::LGRCategoryOutlineModel(LGRDocumentEdits& edits, QObject* parent)
    : QAbstractItemModel(parent)
    , m_edits(edits)
{
}

// The reset makes views drop their indexes, whose pointers may name categories that are gone, and
// ask for everything again. Selection and expansion are lost with them, so the page restores both.
void LGRCategoryOutlineModel::reload()
{
    beginResetModel();
    endResetModel();
}

// A null category stands for the invisible root and gives the top-level list. Children of another
// type are left out, so row numbers must come from this filtered list and not from children()
// directly.
QList<LGREditingCategoryPtr> LGRCategoryOutlineModel::childrenOf(const LGREditingCategoryPtr& category) const
{
    if (!category)
        return m_edits.categories;
    QList<LGREditingCategoryPtr> children;
    for (const auto& child : category->children())
        if (auto editing = std::dynamic_pointer_cast<LGREditingAccountEntryCategory>(child))
            children.append(editing);
    return children;
}

// Null means the root here, as in childrenOf. The index owns nothing: its raw pointer is turned
// back into a shared one, which works only while the category is still held by a shared pointer.
// Indexes must therefore not outlive a removal.
LGREditingCategoryPtr LGRCategoryOutlineModel::categoryAt(const QModelIndex& index) const
{
    if (!index.isValid())
        return nullptr;
    auto* raw = static_cast<LGREditingAccountEntryCategory*>(index.internalPointer());
    return raw ? std::static_pointer_cast<LGREditingAccountEntryCategory>(raw->shared_from_this()) : nullptr;
}

// Finds the row by searching the siblings. A parent that is missing or of another type casts to
// null, so the search then runs over the top level; a category not found there gives an invalid
// index.
QModelIndex LGRCategoryOutlineModel::indexOfCategory(const LGREditingCategoryPtr& category, int column) const
{
    if (!category)
        return {};
    auto parent = std::dynamic_pointer_cast<LGREditingAccountEntryCategory>(category->parent());
    const qsizetype row = childrenOf(parent).indexOf(category);
    if (row < 0)
        return {};
    return createIndex(static_cast<int>(row), column, category.get());
}

QModelIndex LGRCategoryOutlineModel::index(int row, int column, const QModelIndex& parent) const
{
    const QList<LGREditingCategoryPtr> children = childrenOf(categoryAt(parent));
    if (row < 0 || row >= children.size() || column < 0 || column > 1)
        return {};
    return createIndex(row, column, children.at(row).get());
}

QModelIndex LGRCategoryOutlineModel::parent(const QModelIndex& child) const
{
    const auto category = categoryAt(child);
    if (!category)
        return {};
    return indexOfCategory(std::dynamic_pointer_cast<LGREditingAccountEntryCategory>(category->parent()));
}

int LGRCategoryOutlineModel::rowCount(const QModelIndex& parent) const
{
    // Only the first column has children, which matches parent() answering with column 0.
    if (parent.column() > 0)
        return 0;
    return static_cast<int>(childrenOf(categoryAt(parent)).size());
}

int LGRCategoryOutlineModel::columnCount(const QModelIndex&) const
{
    return 2;
}

QVariant LGRCategoryOutlineModel::data(const QModelIndex& index, int role) const
{
    const auto category = categoryAt(index);
    if (!category)
        return {};
    const bool used = category->inUse();
    // Use is tracked separately for the category and its descendants. An unused parent with a used
    // subcategory still gets the check mark, but in light grey and with the tooltip about the
    // subcategory; its own use gives the dark mark.
    bool childUsed = false;
    for (const auto& child : category->allChildren())
        if (auto editing = std::dynamic_pointer_cast<LGREditingAccountEntryCategory>(child); editing && editing->inUse())
            childUsed = true;
    if (index.column() == 0) {
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return category->name();
        return {};
    }
    switch (role) {
    case Qt::DisplayRole:
        return used || childUsed ? QString(QChar(0x2713)) : QString();
    case Qt::ForegroundRole:
        return used ? QColor(0x1a, 0x1a, 0x1a) : QColor(Qt::lightGray);
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    case Qt::ToolTipRole:
        if (used)
            return tr("This Category is assigned to one or more Entries, Schedules, or split line items.");
        if (childUsed)
            return tr("This Category contains a subcategory that's assigned to one or more Entries, Schedules, or "
                      "split line items.");
        return {};
    default:
        return {};
    }
}

bool LGRCategoryOutlineModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    const auto category = categoryAt(index);
    if (!category || index.column() != 0 || role != Qt::EditRole)
        return false;
    const QString name = value.toString();
    // An unchanged name counts as accepted but emits no dataChanged, so the page does not sort and
    // reload for nothing.
    if (name == category->name())
        return true;
    const auto problem = m_edits.nameProblem(category, name);
    if (problem != LGRDocumentEdits::NameProblem::None) {
        // The sibling's stored spelling is reported, not the typed one: "food" typed beside "Food"
        // passes on "Food". It stays empty when no sibling matches.
        QString sibling;
        for (const auto& other : m_edits.siblingsOf(category))
            if (other != category && other->name().compare(name, Qt::CaseInsensitive) == 0)
                sibling = other->name();
        Q_EMIT nameRefused(problem, name, sibling);
        return false;
    }
    m_edits.renameCategory(category, name);
    Q_EMIT dataChanged(index, index);
    return true;
}

QVariant LGRCategoryOutlineModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return section == 0 ? tr("Category") : tr("In Use");
}

Qt::ItemFlags LGRCategoryOutlineModel::flags(const QModelIndex& index) const
{
    // The invalid index is the root, so a drop on empty space is allowed and moves the categories
    // to the top level.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
    if (index.column() == 0)
        flags |= Qt::ItemIsEditable;
    return flags;
}

QStringList LGRCategoryOutlineModel::mimeTypes() const
{
    return { draggedCategoryType };
}

// The order is format, process id, count, then creator and number for each category; decodeDrag
// reads the same order with the same integer widths.
QByteArray LGRCategoryOutlineModel::encodeDrag(const QList<LGREditingCategoryPtr>& categories)
{
    QByteArray data;
    QDataStream stream(&data, QIODevice::WriteOnly);
    stream << dragFormat << static_cast<qint64>(QCoreApplication::applicationPid())
           << static_cast<quint32>(categories.size());
    for (const auto& category : categories)
        stream << category->idee().creator << category->idee().number;
    return data;
}

std::optional<QList<LGREditingCategoryPtr>> LGRCategoryOutlineModel::decodeDrag(const QByteArray& data) const
{
    QDataStream stream(data);
    quint32 format = 0, count = 0;
    qint64 pid = 0;
    stream >> format >> pid >> count;
    // The count is bounded before the loop relies on it, and the loop also stops at the first read
    // that fails.
    if (stream.status() != QDataStream::Ok || format != dragFormat || pid != QCoreApplication::applicationPid()
        || count == 0 || count > 100000)
        return std::nullopt;
    QList<LGREditingCategoryPtr> categories;
    for (quint32 i = 0; i < count; ++i) {
        UIID idee;
        stream >> idee.creator >> idee.number;
        if (stream.status() != QDataStream::Ok)
            return std::nullopt;
        // Only categories of the tree being edited; a removed or unknown identity ends the drop.
        auto category = m_edits.categoryWithIdee(idee);
        if (!category)
            return std::nullopt;
        if (!categories.contains(category))
            categories.append(category);
    }
    // Bytes left over mean the payload does not match its count, so the whole drop is refused.
    if (!stream.atEnd())
        return std::nullopt;
    return categories;
}

QMimeData* LGRCategoryOutlineModel::mimeData(const QModelIndexList& indexes) const
{
    QList<LGREditingCategoryPtr> categories;
    // A selected row can supply one index per column, so the same category may come up twice; it
    // is packed once.
    for (const QModelIndex& index : indexes)
        if (auto category = categoryAt(index); category && !categories.contains(category))
            categories.append(category);
    if (categories.isEmpty())
        return nullptr;
    auto* data = new QMimeData;
    data->setData(draggedCategoryType, encodeDrag(categories));
    return data;
}

// Row and column are ignored: a drop chooses the new parent, not a place among its children.
bool LGRCategoryOutlineModel::canDropMimeData(
    const QMimeData* data, Qt::DropAction, int, int, const QModelIndex& parent) const
{
    if (!data || !data->hasFormat(draggedCategoryType))
        return false;
    const auto dragged = decodeDrag(data->data(draggedCategoryType));
    if (!dragged)
        return false;
    // A drop that would make two sibling names equal is taken by the view and refused by the drop itself, which says
    // why; refused here, it would only show a forbidden cursor.
    const auto problem = m_edits.dropProblem(*dragged, categoryAt(parent));
    return problem == LGRDocumentEdits::DropProblem::None || problem == LGRDocumentEdits::DropProblem::DuplicateNames;
}

bool LGRCategoryOutlineModel::dropMimeData(
    const QMimeData* data, Qt::DropAction, int, int, const QModelIndex& parent)
{
    if (!data || !data->hasFormat(draggedCategoryType))
        return false;
    const auto dragged = decodeDrag(data->data(draggedCategoryType));
    if (!dragged)
        return false;
    const auto target = categoryAt(parent);
    // Checked again because canDropMimeData lets duplicate names through. Only that problem is
    // announced; the others end the drop silently.
    const auto problem = m_edits.dropProblem(*dragged, target);
    if (problem != LGRDocumentEdits::DropProblem::None) {
        if (problem == LGRDocumentEdits::DropProblem::DuplicateNames)
            Q_EMIT dropRefused(problem, static_cast<int>(dragged->size()));
        return false;
    }
    // The target was fetched before the reset, since the parent index is no longer valid once it
    // begins. The moved signal waits until the reset has ended, so its receivers can look up the
    // new indexes and select the categories.
    beginResetModel();
    m_edits.moveCategories(*dragged, target);
    endResetModel();
    Q_EMIT moved(*dragged);
    // The move is done here; the view must not remove the dragged rows itself.
    return false;
}
