/*
 * Serves scheduled entries to a table view, with a tick on each entry to be committed, and takes
 * edits back into the entries themselves. The rows, the ticked entries and the amount texts that
 * could not be read are kept separately, and an entry may be ticked after its row is gone.
 * Painting goes through data, which asks cellText and colorForEntry; an edit comes in through
 * setData, which checks that the cell is editable and hands it to setValueForColumnRow. Changes to
 * ticks and amounts are also signalled apart from the model's own signals, so totals can be
 * followed.
 */
#include "register/schedules/LGRScheduleReminderDataSource.h"

#include "preferences/LGRAccountPreferences.h"
#include "preferences/LGRPreferences.h"
#include "foundation/LGRAmountFormatter.h"
#include "foundation/LGRCurrency.h"
#include "foundation/LGRSharedDateFormatters.h"
#include "foundation/QKDateFormatter.h"
#include "foundation/QKLog.h"
#include "foundation/QKNSDateAdditions.h"
#include "foundation/QKRounding.h"
#include "interface/controls/LGRAmountFieldEditor.h"
#include "model/LGRAccount.h"
#include "platform/LWClock.h"

#include <QLocale>
#include <cmath>

namespace {

// Both arrays are indexed by column number, so they must stay in the order of the column constants
// and hold ColumnCount items each.
const char* const kReminderIdentifiers[]
    = { "commit", "date", "check", "type", "description", "toFrom", "amount", "account" };
const char* const kReminderTitles[] = { "", "Date", "Check", "Type", "Description", "To/From", "Amount", "Account" };

// Read from the clock at each call, so a table left open over midnight compares with the new day
// the next time it asks.
int32_t todayNumber()
{
    return QKNSDateAdditions::dateNumber(LWClock::now());
}

} // namespace

QColor LGRColorFromRGBA(double red, double green, double blue, double alpha)
{
    return QColor::fromRgbF(float(red), float(green), float(blue), float(alpha));
}

// Without an account, currency or formatter the text falls back to two decimals in the C locale,
// so 1234.5 becomes "1234.50" whatever the user's locale.
QString LGRAmountTextInAccount(const LGRAccount* account, double amount)
{
    if (account && account->currency())
        if (auto formatter = account->currency()->formatter())
            return formatter->stringForObjectValue(amount);
    return QLocale::c().toString(amount, 'f', 2);
}

QString LGRScheduleReminderDataSource::identifierOfColumn(int column)
{
    return column >= 0 && column < ColumnCount ? QString::fromLatin1(kReminderIdentifiers[column]) : QString();
}

// The inverse of identifierOfColumn; an unknown identifier gives -1, which that function in turn
// answers with an empty string.
int LGRScheduleReminderDataSource::columnOfIdentifier(const QString& identifier)
{
    for (int column = 0; column < ColumnCount; ++column)
        if (identifier == QLatin1String(kReminderIdentifiers[column]))
            return column;
    return -1;
}

LGRScheduleReminderDataSource::LGRScheduleReminderDataSource(QObject* parent)
    : QAbstractTableModel(parent)
{
}

LGRScheduleReminderDataSource::~LGRScheduleReminderDataSource() = default;

// A currency set here wins over the document's, which is asked for anew at each call. The result
// can be null, and convertedAmount allows for that.
std::shared_ptr<LGRCurrency> LGRScheduleReminderDataSource::baseCurrency() const
{
    if (m_baseCurrency)
        return m_baseCurrency;
    return m_documentCurrency ? m_documentCurrency() : nullptr;
}

// Starts the table afresh: entries dated today or earlier begin ticked, later ones unticked.
// Refused texts are keyed by raw entry pointer, so they are cleared with the old list and cannot
// attach to a new entry at the same address. marksChanged follows the end of the reset, so its
// receivers see the finished model.
void LGRScheduleReminderDataSource::setEntries(const LGRAccountEntryList& entries)
{
    beginResetModel();
    m_entries = entries;
    m_entriesToCommit.clear();
    m_refusedAmounts.clear();
    const int32_t today = todayNumber();
    for (const auto& entry : entries)
        if (entry && entry->date() <= today)
            m_entriesToCommit.append(entry);
    endResetModel();
    Q_EMIT marksChanged();
}

// A flat snapshot of what the table holds: for each row the entry's address and its texts from the
// date column on, then the ticked entries' addresses. Ticks are listed in the order they were
// made, so unticking and reticking an entry can change the snapshot.
QVariantList LGRScheduleReminderDataSource::heldValues() const
{
    QVariantList values;
    for (const auto& entry : m_entries) {
        values << quintptr(entry.get());
        for (int column = DateColumn; column < ColumnCount; ++column)
            values << cellText(*entry, column);
    }
    // The invalid value marks where the rows end and the ticks begin.
    values << QVariant();
    for (const auto& entry : m_entriesToCommit)
        values << quintptr(entry.get());
    return values;
}

bool LGRScheduleReminderDataSource::isEntryCommitted(const std::shared_ptr<LGRAccountEntry>& entry) const
{
    return entry && m_entriesToCommit.contains(entry);
}

// An entry already ticked is left alone without signals, which keeps the tick list free of
// duplicates. An entry without a row can be ticked as well; then there is no row to repaint and
// only marksChanged is sent.
void LGRScheduleReminderDataSource::commitEntry(const std::shared_ptr<LGRAccountEntry>& entry)
{
    if (!entry || m_entriesToCommit.contains(entry))
        return;
    m_entriesToCommit.append(entry);
    if (const int row = int(m_entries.indexOf(entry)); row >= 0)
        Q_EMIT dataChanged(index(row, 0), index(row, ColumnCount - 1));
    Q_EMIT marksChanged();
}

void LGRScheduleReminderDataSource::uncommitEntry(const std::shared_ptr<LGRAccountEntry>& entry)
{
    if (!entry || !m_entriesToCommit.removeOne(entry))
        return;
    if (const int row = int(m_entries.indexOf(entry)); row >= 0)
        Q_EMIT dataChanged(index(row, 0), index(row, ColumnCount - 1));
    Q_EMIT marksChanged();
}

// Takes the row away but leaves the entry ticked, whether or not it was before.
// entriesToCommitTotal therefore has to check that a ticked entry still has a row.
void LGRScheduleReminderDataSource::removeEntry(const std::shared_ptr<LGRAccountEntry>& entry)
{
    const int row = entry ? int(m_entries.indexOf(entry)) : -1;
    if (row < 0)
        return;
    // Removing before appending leaves the entry in the list once, at its end.
    m_entriesToCommit.removeOne(entry);
    m_entriesToCommit.append(entry);
    m_refusedAmounts.remove(entry.get());
    beginRemoveRows(QModelIndex(), row, row);
    m_entries.removeAt(row);
    endRemoveRows();
    Q_EMIT marksChanged();
}

// With no base currency, or no currency on the entry's account, the amount is taken unconverted
// and rounded to cents.
double LGRScheduleReminderDataSource::convertedAmount(const LGRAccountEntry& entry) const
{
    const auto base = baseCurrency();
    const LGRAccount* account = entry.account();
    if (!base || !account || !account->currency())
        return QKRoundToCents(entry.amount());
    return account->currency()->convertAmountToCurrency(entry.amount(), *base);
}

double LGRScheduleReminderDataSource::entriesToCommitTotal() const
{
    double total = 0.0;
    for (const auto& entry : m_entriesToCommit)
        if (m_entries.contains(entry))
            total += convertedAmount(*entry);
    return total;
}

double LGRScheduleReminderDataSource::entriesTotal() const
{
    double total = 0.0;
    for (const auto& entry : m_entries)
        total += convertedAmount(*entry);
    // Rounding the sum removes the binary residue of adding doubles, as when 0.1 + 0.2 gives
    // slightly more than 0.3.
    return QKRoundToCents(total);
}

std::shared_ptr<LGRAccountEntry> LGRScheduleReminderDataSource::rowToEntry(int row) const
{
    return row >= 0 && row < m_entries.size() ? m_entries.at(row) : nullptr;
}

// A negative row, meaning no selection, leaves the remembered row as it was.
void LGRScheduleReminderDataSource::recordSelectedRow(int row)
{
    if (m_preferences && row >= 0)
        m_preferences->setSelectedRowForTableIdentifier(row, m_tableIdentifier);
}

// An empty reset makes attached views read all cells again; it also clears their selection, as any
// model reset does.
void LGRScheduleReminderDataSource::redraw()
{
    beginResetModel();
    endResetModel();
}

// The table is flat, so a valid parent, which would be a cell, has no rows beneath it.
int LGRScheduleReminderDataSource::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_entries.size());
}

int LGRScheduleReminderDataSource::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString LGRScheduleReminderDataSource::cellText(const LGRAccountEntry& entry, int column) const
{
    switch (column) {
    case DateColumn:
        return LGRSharedDateFormatter()->stringFromDateNumber(entry.date());
    case CheckColumn:
        return entry.isCheck() ? QString::number(entry.checkNumber()) : QString();
    case TypeColumn:
        return entry.typeName();
    case DescriptionColumn:
        return entry.description();
    case ToFromColumn:
        return entry.toFrom();
    case AmountColumn:
        // A refused text is shown in place of the stored amount, so what the user typed stays
        // visible and can be corrected.
        if (const auto refused = m_refusedAmounts.constFind(&entry); refused != m_refusedAmounts.constEnd())
            return *refused;
        return LGRAmountTextInAccount(entry.account(), entry.amount());
    case AccountColumn:
        return entry.account() ? entry.account()->name() : QString();
    default:
        return QString();
    }
}

// The colour normally follows the entry's kind. In the amount column, with the preference on, it
// follows the sign instead, so an amount of zero takes the deposit colour even on a debit.
QColor LGRScheduleReminderDataSource::colorForEntry(const LGRAccountEntry& entry, bool amountColumn, bool paleFuture)
{
    const LGRPreferences* preferences = LGRPreferences::sharedPreferences();
    bool debit = entry.isDebit();
    if (amountColumn && preferences->useColorsForAccountBalancesAndTotals())
        debit = entry.amount() < 0.0;
    const LGRRGBAColor rgba = debit ? preferences->debitsColor() : preferences->depositsColor();
    QColor color = LGRColorFromRGBA(rgba.red, rgba.green, rgba.blue, rgba.alpha);
    // Occurrences that are only inside the look-ahead window are drawn paler than the due ones.
    if (paleFuture && entry.date() > todayNumber())
        color = QColor::fromHslF(color.hslHueF(), color.hslSaturationF() * 0.6f,
            std::min(1.0f, color.lightnessF() + (1.0f - color.lightnessF()) * 0.45f), color.alphaF());
    return color;
}

QVariant LGRScheduleReminderDataSource::data(const QModelIndex& index, int role) const
{
    const auto entry = rowToEntry(index.row());
    if (!entry || index.column() < 0 || index.column() >= ColumnCount)
        return QVariant();
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        if (column == CommitColumn)
            return QVariant();
        return cellText(*entry, column);
    case Qt::EditRole:
        // Text for every column, so the cell is edited in a text field and a typed amount is read by the rules here.
        return cellText(*entry, column);
    case Qt::CheckStateRole:
        if (column == CommitColumn)
            return isEntryCommitted(entry) ? Qt::Checked : Qt::Unchecked;
        return QVariant();
    case Qt::ForegroundRole:
        // Text that is no amount in red, as an amount field shows it.
        if (column == AmountColumn && m_refusedAmounts.contains(entry.get()))
            return QColor(200, 0, 0);
        return colorForEntry(*entry, column == AmountColumn);
    case Qt::FontRole: {
        QFont font;
        // Transfers are drawn slanted, as in the register.
        font.setItalic(entry->isLinked());
        return font;
    }
    case Qt::TextAlignmentRole:
        if (column == CheckColumn || column == AmountColumn)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        if (column == CommitColumn)
            return int(Qt::AlignCenter);
        return QVariant();
    case Qt::ToolTipRole: {
        // An unreadable amount is explained first; otherwise the tip gives the reason a cell is
        // locked, if there is one.
        if (const auto refused = m_refusedAmounts.constFind(entry.get());
            column == AmountColumn && refused != m_refusedAmounts.constEnd()) {
            const LGRAccount* account = entry->account();
            return LGRAmountFieldEditor::refusal(
                account && account->currency() ? account->currency()->formatter().get() : nullptr, *refused);
        }
        QString refusal;
        if (!isEditableAtColumnRow(column, index.row(), &refusal) && !refusal.isEmpty())
            return refusal;
        return QVariant();
    }
    default:
        return QVariant();
    }
}

QVariant LGRScheduleReminderDataSource::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < ColumnCount)
        return tr(kReminderTitles[section]);
    return QAbstractTableModel::headerData(section, orientation, role);
}

// Writes to refusal just for split amounts and transfers, the two cases with a reason to show. For
// other locked cells it returns false and leaves the string untouched, so callers should pass an
// empty one.
bool LGRScheduleReminderDataSource::isEditableAtColumnRow(int column, int row, QString* refusal) const
{
    const auto entry = rowToEntry(row);
    if (!entry)
        return false;
    switch (column) {
    case DescriptionColumn:
        return true;
    case CheckColumn:
        return entry->isDebit();
    case AmountColumn:
        if (entry->isSplit() || !entry->splitLineItems().isEmpty()) {
            if (refusal)
                *refusal = tr("This Scheduled Entry is split so its Amount can only be changed after you commit the "
                              "Entry.");
            return false;
        }
        return true;
    case ToFromColumn:
        if (entry->isLinked()) {
            if (refusal)
                *refusal = tr("A Scheduled Transfer Entry's To/From can only be changed after you commit the Entry.");
            return false;
        }
        return true;
    default:
        return false;
    }
}

Qt::ItemFlags LGRScheduleReminderDataSource::flags(const QModelIndex& index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (index.column() == CommitColumn)
        flags |= Qt::ItemIsUserCheckable;
    if (isEditableAtColumnRow(index.column(), index.row()))
        flags |= Qt::ItemIsEditable;
    return flags;
}

// Does not ask isEditableAtColumnRow itself; setData does so first, and a direct caller must do
// the same. True means the cell's shown content was taken, which includes an amount text that was
// refused and kept.
bool LGRScheduleReminderDataSource::setValueForColumnRow(const QVariant& given, int column, int row)
{
    const auto entry = rowToEntry(row);
    if (!entry)
        return false;
    const QString text = given.isNull() ? QString() : given.toString();
    switch (column) {
    case CheckColumn: {
        bool isNumber = false;
        const int number
            = given.typeId() == QMetaType::QString ? text.trimmed().toInt(&isNumber) : given.toInt(&isNumber);
        // Text " 102 " makes a check numbered 102, other text such as "abc" a check numbered 0,
        // and blank text no check at all.
        if (isNumber || (given.typeId() == QMetaType::QString && !text.trimmed().isEmpty())) {
            entry->setIsCheck(true);
            entry->setCheckNumber(isNumber ? number : 0);
        } else {
            entry->setIsCheck(false);
        }
        break;
    }
    case DateColumn:
        // The date of an occurrence is its schedule's; the value is only noted.
        QKLog(text);
        return false;
    case DescriptionColumn:
        entry->setDescription(text);
        break;
    case ToFromColumn:
        entry->setToFrom(text);
        break;
    case AmountColumn: {
        std::optional<double> amount;
        if (given.typeId() == QMetaType::Double || given.typeId() == QMetaType::Int
            || given.typeId() == QMetaType::LongLong) {
            amount = given.toDouble();
            // Infinity and NaN are dropped here and end in the false return below, before they can
            // reach the entry or the totals.
            if (!std::isfinite(*amount))
                amount.reset();
        } else if (!text.trimmed().isEmpty()) {
            const LGRAccount* account = entry->account();
            amount = LGRAmountFieldEditor::amountFromText(
                account && account->currency() ? account->currency()->formatter().get() : nullptr, text);
            if (!amount) {
                // The entry keeps its old amount while the text is held beside it, so amountEdited
                // is not sent. firstRefusedRow finds such rows later.
                m_refusedAmounts.insert(entry.get(), text.trimmed());
                Q_EMIT dataChanged(index(row, 0), index(row, ColumnCount - 1));
                return true;
            }
        }
        // Blank text also arrives here and changes nothing: the amount and an earlier refused text
        // both stay.
        if (!amount)
            return false;
        m_refusedAmounts.remove(entry.get());
        // The sign comes from the entry's kind, not from what was typed: 25 on a debit is stored
        // as -25, and -25 on a deposit as 25.
        double value = std::fabs(*amount);
        if (entry->isDebit())
            entry->setAmount(-value);
        else if (entry->isDeposit())
            entry->setAmount(value);
        Q_EMIT amountEdited();
        break;
    }
    default:
        return false;
    }
    Q_EMIT dataChanged(index(row, 0), index(row, ColumnCount - 1));
    return true;
}

// Answers the topmost row whose amount text is still unread, or -1 when there is none. It walks
// the rows because the refused texts are keyed by entry and have no row order.
int LGRScheduleReminderDataSource::firstRefusedRow() const
{
    for (int row = 0; row < m_entries.size(); ++row)
        if (m_refusedAmounts.contains(m_entries.at(row).get()))
            return row;
    return -1;
}

bool LGRScheduleReminderDataSource::setData(const QModelIndex& index, const QVariant& value, int role)
{
    const auto entry = rowToEntry(index.row());
    if (!entry)
        return false;
    // The given value is not looked at: each call flips the present tick. commitEntry and
    // uncommitEntry send the signals.
    if (role == Qt::CheckStateRole && index.column() == CommitColumn) {
        if (isEntryCommitted(entry))
            uncommitEntry(entry);
        else
            commitEntry(entry);
        return true;
    }
    if (role != Qt::EditRole || !isEditableAtColumnRow(index.column(), index.row()))
        return false;
    return setValueForColumnRow(value, index.column(), index.row());
}
