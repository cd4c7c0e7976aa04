/*
 * Keeps three values per entry beside the register's model and shows them as extra columns. Each
 * setter stores its value in a hash keyed by the entry's address, then goes through changed() so
 * that attached views repaint one cell; data() reads the same hashes when it is asked for that
 * cell. Sorting by mark or status reorders a copy of the base class's list and hands it back
 * through setEntries(). Other columns and sort codes pass to the base class, while the index
 * methods hold the tree to a single level.
 */
#include "output/LGRCheckChooserOutlineViewController.h"

#include "preferences/LGRPreferences.h"
#include "document/LGRAccountsDocument.h"
#include "foundation/QKNSDateAdditions.h"
#include "platform/LWClock.h"
#include "register/LGRAccountsDocumentController.h"

#include <QColor>
#include <QFont>
#include <algorithm>

namespace {
// QColor's float form takes components as fractions, with 1.0 as full strength, so nothing is
// scaled to 255 here.
QColor chooserDrawingColor(const LGRRGBAColor& color)
{
    return QColor::fromRgbF(float(color.red), float(color.green), float(color.blue), float(color.alpha));
}
} // namespace

LGRCheckChooserOutlineViewController::LGRCheckChooserOutlineViewController(QObject* parent)
    : LGRAccountEntryOutlineViewController(parent)
{
}

void LGRCheckChooserOutlineViewController::changed(const LGRAccountEntry& entry, const QString& column)
{
    const int row = rowForEntry(&entry);
    const int c = columnForIdentifier(column);
    // Both lookups must succeed before a signal goes out. A value can therefore be stored for an
    // entry that has no row, or while its column is not in the list; it shows once the cell
    // exists.
    if (row >= 0 && c >= 0) {
        const QModelIndex at = index(row, c);
        Q_EMIT dataChanged(at, at);
    }
}

void LGRCheckChooserOutlineViewController::setPrint(const LGRAccountEntry& entry, bool print)
{
    // The hash is updated before the signal, because a view may call data() from within
    // dataChanged. The list is not sorted again, so a newly marked row stays where it is until the
    // next sort.
    m_print.insert(&entry, print);
    changed(entry, QStringLiteral("print"));
}

void LGRCheckChooserOutlineViewController::setPrintStatus(const LGRAccountEntry& entry, const QString& status)
{
    m_printStatus.insert(&entry, status);
    changed(entry, QStringLiteral("printStatus"));
}

void LGRCheckChooserOutlineViewController::setMenuItemIndex(const LGRAccountEntry& entry, int index)
{
    m_menuItem.insert(&entry, index);
    changed(entry, QStringLiteral("address"));
}

void LGRCheckChooserOutlineViewController::sortByColumnIdentifierDescending(const QString& identifier, bool descending)
{
    if (identifier.isEmpty())
        return;
    if (identifier == QLatin1String("print"))
        sortByDescending(SortByPrint, descending);
    else if (identifier == QLatin1String("printStatus"))
        sortByDescending(SortByPrintStatus, descending);
    else
        LGRAccountEntryOutlineViewController::sortByColumnIdentifierDescending(identifier, descending);
}

// Handles the two codes of this class and leaves the rest to the base class.
void LGRCheckChooserOutlineViewController::sortByDescending(int sortCode, bool descending)
{
    if (sortCode != SortByPrint && sortCode != SortByPrintStatus) {
        LGRAccountEntryOutlineViewController::sortByDescending(sortCode, descending);
        return;
    }
    LGRAccountEntryList sorted = entries();
    // Ties fall back to the date, then the entry's identity, so the descending order is the ascending one reversed.
    auto ascending = [&](const std::shared_ptr<LGRAccountEntry>& a, const std::shared_ptr<LGRAccountEntry>& b) {
        if (sortCode == SortByPrint) {
            // Unmarked entries come first in ascending order: with a unmarked and b marked,
            // print(*b) is true and a goes ahead. Descending therefore puts the marked checks on
            // top.
            if (print(*a) != print(*b))
                return print(*b);
        } else {
            const int c = printStatus(*a).localeAwareCompare(printStatus(*b));
            if (c != 0)
                return c < 0;
        }
        if (a->date() != b->date())
            return a->date() < b->date();
        return a->idee().packed() < b->idee().packed();
    };
    // std::sort does not keep the order of equal elements, so the comparison has to settle ties
    // itself for the result to be repeatable.
    std::sort(sorted.begin(), sorted.end(), ascending);
    if (descending)
        std::reverse(sorted.begin(), sorted.end());
    setEntries(sorted);
}

QModelIndex LGRCheckChooserOutlineViewController::index(int row, int column, const QModelIndex& parent) const
{
    // A row has no children, so an index under a valid parent is refused instead of being passed
    // to the base class, which could answer with a split row.
    if (parent.isValid())
        return {};
    return LGRAccountEntryOutlineViewController::index(row, column, parent);
}

QModelIndex LGRCheckChooserOutlineViewController::parent(const QModelIndex&) const
{
    return {};
}

int LGRCheckChooserOutlineViewController::rowCount(const QModelIndex& parent) const
{
    // As in the register, a locked document shows no rows.
    if (parent.isValid() || !document() || !document()->authenticated())
        return 0;
    return int(entries().size());
}

bool LGRCheckChooserOutlineViewController::hasChildren(const QModelIndex& parent) const
{
    // Follows rowCount(), so the root reports no children while the document is locked or absent.
    return !parent.isValid() && rowCount() > 0;
}

QColor LGRCheckChooserOutlineViewController::textColor(const LGRAccountEntry& entry) const
{
    // The comparison is strict: an entry dated today still takes the ordinary colours, and one
    // dated tomorrow takes the future ones.
    const bool future = entry.date() > QKNSDateAdditions::dateNumber(LWClock::now());
    const LGRPreferences* preferences = LGRPreferences::sharedPreferences();
    if (future)
        return entry.isDebit() ? LGRAccountsDocumentController::futureDebitsColor()
                               : LGRAccountsDocumentController::futureDepositsColor();
    return chooserDrawingColor(entry.isDebit() ? preferences->debitsColor() : preferences->depositsColor());
}

QVariant LGRCheckChooserOutlineViewController::data(const QModelIndex& index, int role) const
{
    // An invalid index or a column past the end leaves the name empty. It then matches none of the
    // three own columns, and the base class answers.
    const QString column = index.isValid() && index.column() < columnIdentifiers().size()
        ? columnIdentifiers().at(index.column())
        : QString();
    const bool own = column == QLatin1String("print") || column == QLatin1String("printStatus")
        || column == QLatin1String("address");
    if (!own)
        return LGRAccountEntryOutlineViewController::data(index, role);
    const LGRRegisterItem item = itemForIndex(index);
    if (!item.entry)
        return {};
    const LGRAccountEntry& entry = *item.entry;
    // The address cell yields a menu position, not text, for display and editing; it is 0 until
    // one has been set.
    if (column == QLatin1String("address"))
        return role == Qt::DisplayRole || role == Qt::EditRole ? QVariant(menuItemIndex(entry)) : QVariant();
    const QString text
        = column == QLatin1String("print") ? (print(entry) ? QString(QChar(0x2713)) : QString()) : printStatus(entry);
    // An unmarked entry or an empty status returns nothing for every role, font and colour
    // included.
    if (text.isEmpty())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return text;
    case Qt::ForegroundRole:
        return textColor(entry);
    case Qt::FontRole:
        return LGRAccountsDocumentController::regularTableFont();
    case LGRRegisterRoles::Slanted:
        return entry.isLinked();
    default:
        return {};
    }
}
