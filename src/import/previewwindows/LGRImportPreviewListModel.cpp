/*
 * Supplies the cells of the import preview's list, handling the columns where the preview differs
 * from the register and passing the rest to the base class. What is drawn comes from data,
 * headerData and flags, which read the entry and the preview controller afresh on each call. A
 * click on a check box arrives at setData, which calls the toggle function and then announces the
 * row's new check states, so the view reads them back through data. The controller is held by
 * reference and has to outlive the model.
 */
#include "import/previewwindows/LGRImportPreviewListModel.h"

#include "import/preview/LGRImportPreviewController.h"
#include "model/LGRAccount.h"
#include "interface/views/VELMNSImageAdditions.h"
#include "model/LGRImportEntry.h"

#include <QBrush>
#include <QColor>
#include <QPixmap>

LGRImportPreviewListModel::LGRImportPreviewListModel(LGRImportPreviewController& preview, QObject* parent)
    : LGRAccountEntryOutlineViewController(parent)
    , m_preview(preview)
{
    setTableIdentifier(QStringLiteral("import"));
    setColumnIdentifiers({ "date", "import", "cleared", "check", "type", "toFrom", "description", "category",
        "taxDeductible", "amount" });
}

// The "check" column is not one of these despite its name, so it is drawn by the base class like a
// text column.
bool LGRImportPreviewListModel::isCheckColumn(const QString& identifier)
{
    return identifier == QLatin1String("import") || identifier == QLatin1String("cleared")
        || identifier == QLatin1String("taxDeductible");
}

// Null for a row that is no entry row, and also when the entry there is not an LGRImportEntry, so
// callers test one pointer for both cases.
std::shared_ptr<LGRImportEntry> LGRImportPreviewListModel::importEntryAt(const QModelIndex& index) const
{
    const LGRRegisterItem item = itemForIndex(index);
    return item.isEntry() ? std::dynamic_pointer_cast<LGRImportEntry>(item.entry) : nullptr;
}

QList<std::shared_ptr<LGRImportEntry>> LGRImportPreviewListModel::selectedImportEntries() const
{
    QList<std::shared_ptr<LGRImportEntry>> list;
    for (const auto& entry : selectedEntries())
        if (auto imported = std::dynamic_pointer_cast<LGRImportEntry>(entry))
            list.append(imported);
    return list;
}

QVariant LGRImportPreviewListModel::data(const QModelIndex& index, int role) const
{
    const LGRRegisterItem item = itemForIndex(index);
    // value() answers an empty string for a column out of range, -1 of an invalid index included,
    // and the test below then leaves the cell to the base class.
    const QString column = columnIdentifiers().value(index.column());
    if (!item.entry || column.isEmpty())
        return LGRAccountEntryOutlineViewController::data(index, role);
    // An entry whose values could not be read is shown as such, and says which.
    if (!item.splitLine && (role == Qt::ToolTipRole || role == Qt::ForegroundRole)) {
        const auto entry = std::dynamic_pointer_cast<LGRImportEntry>(item.entry);
        const QStringList unreadable = m_preview.unreadableValues(entry.get());
        if (!unreadable.isEmpty()) {
            if (role == Qt::ForegroundRole)
                return QBrush(QColor(0xB0, 0x00, 0x20));
            return unreadable.join(QLatin1Char('\n')) + QLatin1Char('\n')
                + tr("Change the entry to import it.");
        }
    }
    if (isCheckColumn(column)) {
        if (item.splitLine)
            return {};
        if (role == Qt::CheckStateRole) {
            const auto entry = std::dynamic_pointer_cast<LGRImportEntry>(item.entry);
            // The import switch exists on LGRImportEntry alone, hence the cast; an entry of
            // another class shows an unchecked box. The other two flags are read from the entry as
            // it is.
            const bool on = column == QLatin1String("import") ? (entry && entry->import())
                : column == QLatin1String("cleared")          ? item.entry->cleared()
                                                              : item.entry->isTaxDeductible();
            return on ? Qt::Checked : Qt::Unchecked;
        }
        // An empty text keeps the base class from writing something beside the box. Roles not
        // named here still go to it.
        if (role == Qt::DisplayRole)
            return {};
        if (role == Qt::TextAlignmentRole)
            return Qt::AlignCenter;
    }
    return LGRAccountEntryOutlineViewController::data(index, role);
}

QString LGRImportPreviewListModel::categoryFullNameOf(const LGRAccountEntry& entry, const UIID& idee) const
{
    Q_UNUSED(entry);
    return m_preview.categoryFullNameForIdee(idee);
}

LGRAccount* LGRImportPreviewListModel::figureAccountOf(const LGRAccountEntry& entry) const
{
    Q_UNUSED(entry);
    return m_preview.account();
}

QVariant LGRImportPreviewListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && columnIdentifiers().value(section) == QLatin1String("taxDeductible")) {
        switch (role) {
        case Qt::DisplayRole:
            return QString();
        case Qt::DecorationRole:
            return QPixmap::fromImage(VELMNSImageAdditions::imageNamed(QStringLiteral("taxrelated_12x11")));
        case Qt::ToolTipRole:
            return titleForColumnIdentifier(columnIdentifiers().value(section));
        default:
            break;
        }
    }
    return LGRAccountEntryOutlineViewController::headerData(section, orientation, role);
}

bool LGRImportPreviewListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // The new state is left to the toggle function, which gets the column and the entry but not
    // the value the view proposes.
    Q_UNUSED(value);
    const QString column = columnIdentifiers().value(index.column());
    const auto entry = importEntryAt(index);
    // False tells the view that nothing was changed. With no toggle function set, clicks on the
    // boxes therefore have no effect.
    if (role != Qt::CheckStateRole || !entry || !isCheckColumn(column) || !m_toggle)
        return false;
    m_toggle(column, entry);
    // A box changes and no text: the list's measures of its rows stay as they are (no column of the preview shows the
    // entry's date of change the toggle sets).
    Q_EMIT dataChanged(index.siblingAtColumn(0), index.siblingAtColumn(columnCount() - 1), { Qt::CheckStateRole });
    return true;
}

Qt::ItemFlags LGRImportPreviewListModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags flags = LGRAccountEntryOutlineViewController::flags(index);
    const QString column = columnIdentifiers().value(index.column());
    // importEntryAt is null for split lines, so those keep the base class's flags.
    if (isCheckColumn(column) && importEntryAt(index)) {
        flags |= Qt::ItemIsEnabled;
        // Its import switch waits for the values the file could not give.
        if (column != QLatin1String("import") || m_preview.unreadableValues(importEntryAt(index).get()).isEmpty())
            flags |= Qt::ItemIsUserCheckable;
    }
    return flags;
}
