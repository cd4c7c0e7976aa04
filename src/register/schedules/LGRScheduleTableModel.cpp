/*
 * Presents an account's schedules as table rows, and keeps column order, widths, sort and
 * selection in step with the account preferences under one table identifier. New preferences or a
 * new schedule list lead to the same path: sort the rows, redraw, then restore the selection,
 * which is found by identity because row numbers change with the sort. A header click takes that
 * path too and also writes the sort into the document's record. Changes the model makes itself run
 * under m_applying, so viewChanged reports the person's changes. The view has to be set before the
 * preferences, or their column layout is not applied.
 */
#include "register/schedules/LGRScheduleTableModel.h"
#include "interface/views/LGRColumnWidths.h"

#include "preferences/LGRAccountPreferences.h"
#include "preferences/LGRPreferences.h"
#include "document/LGRAccountsDocument.h"
#include "foundation/LGRAmountFormatter.h"
#include "foundation/LGRCurrency.h"
#include "foundation/LGRSharedDateFormatters.h"
#include "foundation/QKDateFormatter.h"
#include "foundation/QKNSDateAdditions.h"
#include "model/LGRAccount.h"
#include "model/LGRCategory.h"
#include "model/recurring/LGRAccountSchedule.h"
#include "register/schedules/LGRScheduleReminderDataSource.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLocale>
#include <QScopedValueRollback>
#include <QTableView>
#include <algorithm>

namespace {

// Position in this array is the column number, and kTitles runs parallel to it, so both need the
// same order and ColumnCount entries. The identifiers are also what the preferences store for sort
// and columns; renaming one would make records that use the old name count as unknown.
const char* const kIdentifiers[] = { "date", "description", "type", "amount", "toFrom", "category" };
const char* const kTitles[] = { "Next Date", "Description", "Type", "Amount", "To/From", "Category" };

// A pair gives identities the ordering that std::sort and std::binary_search need: creator first,
// then number, so {2, 9} comes before {3, 1}.
std::pair<int32_t, int32_t> key(const UIID& idee)
{
    return { idee.creator, idee.number };
}

} // namespace

QString LGRScheduleTableModel::identifierOfColumn(int column)
{
    return column >= 0 && column < ColumnCount ? QString::fromLatin1(kIdentifiers[column]) : QString();
}

int LGRScheduleTableModel::columnOfIdentifier(const QString& identifier)
{
    for (int column = 0; column < ColumnCount; ++column)
        if (identifier == QLatin1String(kIdentifiers[column]))
            return column;
    return -1;
}

// Sort keys are a numbering of their own, not column positions: "description" is column 1 but key
// 3. The answer 0 means no key.
int LGRScheduleTableModel::sortKeyOfIdentifier(const QString& identifier)
{
    static const std::pair<const char*, int> keys[]
        = { { "date", 1 }, { "type", 2 }, { "description", 3 }, { "amount", 4 }, { "toFrom", 6 }, { "category", 8 } };
    for (const auto& [name, value] : keys)
        if (identifier == QLatin1String(name))
            return value;
    return 0;
}

LGRScheduleTableModel::LGRScheduleTableModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

LGRScheduleTableModel::~LGRScheduleTableModel() = default;

void LGRScheduleTableModel::setTableView(QTableView* tableView)
{
    m_tableView = tableView;
    // The model goes in first because setModel gives the view a new selection model; the
    // selectionChanged connection below would otherwise listen to the old one.
    if (tableView) {
        tableView->setModel(this);
        tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
        tableView->setSelectionMode(QAbstractItemView::ExtendedSelection);
        tableView->horizontalHeader()->setSectionsClickable(true);
        connect(tableView->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &LGRScheduleTableModel::clickedTableColumn, Qt::UniqueConnection);
        LGRColumnWidths::share(tableView, tableView->horizontalHeader(), LGRColumnWidths::byIdentifier(&identifierOfColumn));
        QHeaderView* header = tableView->horizontalHeader();
        connect(header, &QHeaderView::sectionMoved, this, [this] {
            if (!m_applying)
                Q_EMIT viewChanged();
        });
        // The table sizes its columns itself as its rows and width change; only a width the person gave counts.
        connect(header, &QHeaderView::sectionResized, this, [this, header](int column) {
            // Compares the person's width, not the actual one. When the table stretches a column
            // nobody sized, the given width is still the remembered one and nothing is reported; a
            // drag from 120 to 150 differs and is remembered.
            const int given = LGRColumnWidths::personWidth(header, column);
            if (m_applying || given == m_givenWidths.value(column, -1))
                return;
            m_givenWidths.insert(column, given);
            Q_EMIT viewChanged();
        });
        connect(tableView->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
            if (!m_applying)
                Q_EMIT viewChanged();
        });
    }
}

// May write as well as read: a stored identifier that names no column is replaced in the
// preferences by the first column's, so callers get one that columnOfIdentifier knows. Without
// preferences it answers the first column and stores nothing.
QString LGRScheduleTableModel::sortColumnIdentifier()
{
    if (!m_preferences)
        return identifierOfColumn(0);
    QString identifier = m_preferences->selectedColumnIdentifierForTableIdentifier(m_tableIdentifier);
    if (columnOfIdentifier(identifier) < 0) {
        identifier = identifierOfColumn(0);
        m_preferences->setSelectedColumnIdentifierForTableIdentifier(identifier, m_tableIdentifier);
    }
    return identifier;
}

void LGRScheduleTableModel::showSortIndicator()
{
    if (!m_tableView)
        return;
    const bool descending = m_preferences && m_preferences->sortDescendingForTableIdentifier(m_tableIdentifier);
    m_tableView->horizontalHeader()->setSortIndicatorShown(true);
    // The indicator takes the logical column number, so the arrow stays on its column when the
    // person has moved it. Without preferences it shows the first column ascending.
    m_tableView->horizontalHeader()->setSortIndicator(
        columnOfIdentifier(sortColumnIdentifier()), descending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void LGRScheduleTableModel::setAccountPreferences(std::shared_ptr<LGRAccountPreferences> preferences)
{
    m_preferences = std::move(preferences);
    // Restoring moves sections, sets widths and selects rows, each of which would otherwise be
    // announced as a change by the person. The rollback puts the former value back on leaving, so
    // nested use, as in selectRows, does not lift the guard early.
    const QScopedValueRollback applying(m_applying, true);
    applyColumnsFromPreferences();
    const QString column = sortColumnIdentifier();
    if (m_preferences)
        sortByColumnIdentifierDescending(column, m_preferences->sortDescendingForTableIdentifier(m_tableIdentifier));
    redraw();
    // Comes last because it turns identities into row numbers, which hold only once the sort is
    // done.
    restoreSelectionFromPreferences();
}

void LGRScheduleTableModel::setSchedules(const QList<std::shared_ptr<LGRAccountSchedule>>& schedules)
{
    const QScopedValueRollback applying(m_applying, true);
    beginResetModel();
    m_schedules.clear();
    // Null entries are dropped here, so sorting and selection restoring can dereference every row
    // without a check.
    for (const auto& schedule : schedules)
        if (schedule)
            m_schedules.append(schedule);
    endResetModel();
    if (m_preferences) {
        sortByColumnIdentifierDescending(
            sortColumnIdentifier(), m_preferences->sortDescendingForTableIdentifier(m_tableIdentifier));
        redraw();
        // The model reset cleared the view's selection, so it is rebuilt from the preferences.
        // Without preferences the rows keep the order given and nothing is selected.
        restoreSelectionFromPreferences();
    } else {
        redraw();
    }
}

void LGRScheduleTableModel::removeSchedule(const std::shared_ptr<LGRAccountSchedule>& schedule)
{
    // Finds the row by pointer, not by identity: another object holding the same schedule is not
    // found, and the call then does nothing.
    const qsizetype row = schedule ? m_schedules.indexOf(schedule) : -1;
    if (row < 0)
        return;
    // Runs without the m_applying guard, so a selection change caused by the removal is announced
    // through viewChanged.
    beginRemoveRows(QModelIndex(), int(row), int(row));
    m_schedules.removeAt(row);
    endRemoveRows();
    redraw();
}

// Answers null for a row outside the list, which also covers the row -1 of an invalid index; data
// relies on this.
std::shared_ptr<LGRAccountSchedule> LGRScheduleTableModel::rowToSchedule(int row) const
{
    return row >= 0 && row < m_schedules.size() ? m_schedules.at(row) : nullptr;
}

std::shared_ptr<LGRAccountSchedule> LGRScheduleTableModel::selectedSchedule() const
{
    if (!m_tableView || !m_tableView->selectionModel())
        return nullptr;
    const QModelIndex current = m_tableView->selectionModel()->currentIndex();
    // The current row can be unselected, for instance after a Ctrl-click that deselects it, so it
    // counts only when selected. Otherwise the first row the selection model lists is taken.
    if (current.isValid() && m_tableView->selectionModel()->isRowSelected(current.row(), QModelIndex()))
        return rowToSchedule(current.row());
    const auto rows = m_tableView->selectionModel()->selectedRows();
    return rows.isEmpty() ? nullptr : rowToSchedule(rows.first().row());
}

QList<std::shared_ptr<LGRAccountSchedule>> LGRScheduleTableModel::selectedSchedules() const
{
    QList<std::shared_ptr<LGRAccountSchedule>> selected;
    if (!m_tableView || !m_tableView->selectionModel())
        return selected;
    QList<int> rows;
    for (const QModelIndex& index : m_tableView->selectionModel()->selectedRows())
        rows.append(index.row());
    // The selection model lists rows in no promised order; sorting makes the result follow the
    // table from top to bottom.
    std::sort(rows.begin(), rows.end());
    for (int row : rows)
        if (auto schedule = rowToSchedule(row))
            selected.append(schedule);
    return selected;
}

QList<UIID> LGRScheduleTableModel::selectedSchedulesIdees() const
{
    QList<UIID> idees;
    for (const auto& schedule : selectedSchedules())
        idees.append(schedule->idee());
    return idees;
}

// Replaces the selection with the given rows and makes the first valid one current, so the
// caller's order matters. With five rows, { -1, 3, 1 } selects 3 and 1, and row 3 becomes current,
// is scrolled to and is stored in the preferences.
void LGRScheduleTableModel::selectRows(const QList<int>& givenRows)
{
    if (!m_tableView || !m_tableView->selectionModel())
        return;
    const QScopedValueRollback applying(m_applying, true);
    QItemSelectionModel* selection = m_tableView->selectionModel();
    QList<int> rows;
    for (int row : givenRows)
        if (row >= 0 && row < m_schedules.size())
            rows.append(row);
    // With no valid row the selection is cleared, but the row stored in the preferences stays as
    // it was.
    if (rows.isEmpty()) {
        selection->clearSelection();
        return;
    }
    QItemSelection items;
    for (int row : rows)
        items.select(index(row, 0), index(row, ColumnCount - 1));
    selection->select(items, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // NoUpdate moves the current index alone; a selecting flag here would alter the selection of
    // several rows just made.
    selection->setCurrentIndex(index(rows.first(), 0), QItemSelectionModel::NoUpdate);
    m_tableView->scrollTo(index(rows.first(), 0), QAbstractItemView::PositionAtCenter);
    if (m_preferences)
        m_preferences->setSelectedRowForTableIdentifier(rows.first(), m_tableIdentifier);
}

void LGRScheduleTableModel::selectRow(int row)
{
    selectRows({ row });
}

void LGRScheduleTableModel::selectSchedule(const std::shared_ptr<LGRAccountSchedule>& schedule)
{
    // A schedule not in the list leaves the selection untouched, unlike selectSchedules, which
    // clears it when none of its schedules is found.
    const qsizetype row = schedule ? m_schedules.indexOf(schedule) : -1;
    if (row >= 0)
        selectRow(int(row));
}

void LGRScheduleTableModel::selectSchedules(const QList<std::shared_ptr<LGRAccountSchedule>>& schedules)
{
    QList<int> rows;
    for (const auto& schedule : schedules)
        if (const qsizetype row = m_schedules.indexOf(schedule); row >= 0)
            rows.append(int(row));
    // Sorted so that the topmost schedule, not the first one passed in, becomes the current row.
    std::sort(rows.begin(), rows.end());
    selectRows(rows);
}

void LGRScheduleTableModel::clickedTableColumn(int column)
{
    if (!m_preferences)
        return;
    // Identities are saved before the sort, since afterwards the selected row numbers point at
    // other schedules; restoreSelectionFromPreferences reads them back below.
    m_preferences->setSelectedIdeesForTableIdentifier(selectedSchedulesIdees(), m_tableIdentifier);
    // The direction flips on each click, whichever column is hit: from date ascending, a click on
    // Amount gives amount descending.
    const bool descending = !m_preferences->sortDescendingForTableIdentifier(m_tableIdentifier);
    m_preferences->setSortDescendingForTableIdentifier(descending, m_tableIdentifier);
    const QString identifier = identifierOfColumn(column);
    if (!identifier.isEmpty())
        m_preferences->setSelectedColumnIdentifierForTableIdentifier(identifier, m_tableIdentifier);
    const int sortKey = sortKeyOfIdentifier(identifier);
    // A column without a sort key is sorted by key 1, the next date.
    sortByDescending(sortKey == 0 ? 1 : sortKey, descending);
    restoreSelectionFromPreferences();
    redraw();
    storeSortInDocument();
}

void LGRScheduleTableModel::storeSortInDocument()
{
    // Without a document or an account the sort lives only in m_preferences. That pointer is used
    // below unchecked, so callers must have it set, as clickedTableColumn ensures.
    if (!m_document || !m_account)
        return;
    // The record this model holds was read when its account was shown; only the sort it owns goes onto the
    // document's record as that stands now, so the keys other writers stored since are kept.
    QVariantMap& stored = m_document->accountPreferencesForAccountWithIdee(m_account->idee());
    LGRAccountPreferences current;
    current.setDictionary(stored);
    current.setSelectedColumnIdentifierForTableIdentifier(
        m_preferences->selectedColumnIdentifierForTableIdentifier(m_tableIdentifier), m_tableIdentifier);
    current.setSortDescendingForTableIdentifier(
        m_preferences->sortDescendingForTableIdentifier(m_tableIdentifier), m_tableIdentifier);
    current.storeOwnedValues(stored, {}, { m_tableIdentifier });
    // Sent after the record has been updated, so a listener that reads it finds the new sort.
    Q_EMIT sortStored();
}

void LGRScheduleTableModel::sortByColumnIdentifierDescending(const QString& identifier, bool descending)
{
    if (identifier.isNull())
        return;
    sortByDescending(sortKeyOfIdentifier(identifier), descending);
}

// Reorders the rows through one three-way comparison per key. Persistent indexes are not remapped,
// so a selection stays on its row numbers, and the caller has to restore it by identity
// afterwards.
void LGRScheduleTableModel::sortByDescending(int sortKey, bool descending)
{
    using Compare = int (*)(const LGRAccountSchedule&, const LGRAccountSchedule&);
    Compare compare = nullptr;
    switch (sortKey) {
    case 1:
        compare
            = [](const LGRAccountSchedule& a, const LGRAccountSchedule& b) { return a.nextEntryDateIsGreaterThan(b); };
        break;
    case 2:
        compare = [](const LGRAccountSchedule& a, const LGRAccountSchedule& b) {
            return a.typePrimaryDateSecondaryIsGreaterThan(b);
        };
        break;
    case 3:
        compare
            = [](const LGRAccountSchedule& a, const LGRAccountSchedule& b) { return a.descriptionIsGreaterThan(b); };
        break;
    case 4:
        compare = [](const LGRAccountSchedule& a, const LGRAccountSchedule& b) { return a.amountIsGreaterThan(b); };
        break;
    case 6:
        compare = [](const LGRAccountSchedule& a, const LGRAccountSchedule& b) { return a.toFromIsGreaterThan(b); };
        break;
    case 8:
        compare = [](const LGRAccountSchedule& a, const LGRAccountSchedule& b) {
            return a.categoryPrimaryDateSecondaryIsGreaterThan(b);
        };
        break;
    // An unknown key keeps the present order. Returning here, before layoutAboutToBeChanged, means
    // that signal is not sent without its partner.
    default:
        return;
    }
    Q_EMIT layoutAboutToBeChanged();
    std::stable_sort(m_schedules.begin(), m_schedules.end(), [&](const auto& a, const auto& b) {
        const int order = compare(*a, *b);
        // Descending tests the opposite sign instead of reversing the list, so schedules that
        // compare equal keep their previous relative order in both directions.
        return descending ? order > 0 : order < 0;
    });
    Q_EMIT layoutChanged();
}

void LGRScheduleTableModel::restoreSelectionFromPreferences()
{
    if (m_schedules.isEmpty() || !m_preferences)
        return;
    const auto saved = m_preferences->selectedIdeesForTableIdentifier(m_tableIdentifier);
    // Without saved identities the saved row number is used; if that is outside the list, the
    // selection stays as it is.
    if (!saved) {
        const int32_t index = m_preferences->selectedEntryIndexForTableIdentifier(m_tableIdentifier);
        if (index >= 0 && index < m_schedules.size())
            selectRows({ int(index) });
        return;
    }
    // One pass over the rows against the sorted saved identities.
    std::vector<std::pair<int32_t, int32_t>> wanted;
    for (const UIID& idee : *saved)
        wanted.push_back(key(idee));
    std::sort(wanted.begin(), wanted.end());
    QList<int> rows;
    for (int row = 0; row < m_schedules.size(); ++row)
        if (std::binary_search(wanted.begin(), wanted.end(), key(m_schedules.at(row)->idee())))
            rows.append(row);
    // All or nothing: if three identities were saved and only two are still in the list, the first
    // row is selected instead of the two. An empty saved list also selects the first row.
    if (!rows.isEmpty() && rows.size() == qsizetype(saved->size()))
        selectRows(rows);
    else
        selectRows({ 0 });
}

// Lays out the header from the stored column records. Meant to run under m_applying, as
// setAccountPreferences does, since the section moves would otherwise emit viewChanged.
void LGRScheduleTableModel::applyColumnsFromPreferences()
{
    if (!m_tableView)
        return;
    QHeaderView* header = m_tableView->horizontalHeader();
    // The kept columns first, in their order; a column the record does not name follows in the table's order.
    QList<std::pair<qint64, QVariantMap>> kept;
    const QVariantList stored = m_preferences
        ? m_preferences->columnsForTableIdentifier(m_tableIdentifier).value_or(QVariantList())
        : QVariantList();
    for (const QVariant& value : stored) {
        const QVariantMap column = value.toMap();
        // Entries naming an unknown column are left out, and an entry without a "show" value
        // counts as shown.
        if (columnOfIdentifier(column.value("identifier").toString()) >= 0
            && (!column.contains("show") || column.value("show").toBool()))
            kept.append({ column.value("lastIndex").toLongLong(), column });
    }
    std::stable_sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // Undoes the order left by earlier preferences, so that each column's visual place equals its
    // number before the kept ones are moved.
    for (int column = 0; column < ColumnCount; ++column)
        header->moveSection(header->visualIndex(column), column);
    QHash<int, int> widths;
    int position = 0;
    for (const auto& [index, column] : kept) {
        const int logical = columnOfIdentifier(column.value("identifier").toString());
        // The first entry for a column wins; a repeated one is skipped without using up a
        // position.
        if (widths.contains(logical))
            continue;
        // Filling places from the left leaves the columns already placed undisturbed. Category
        // then amount kept gives category, amount, date, description, type, toFrom.
        header->moveSection(header->visualIndex(logical), position++);
        const double width = column.value("width").toDouble();
        // A missing width reads as 0 and, like anything below 1, becomes -1, no width given; 120.7
        // becomes 120.
        widths.insert(logical, width >= 1 ? int(width) : -1);
    }
    // Covers columns without a kept entry too, so a width given under earlier preferences does not
    // linger on them.
    for (int column = 0; column < ColumnCount; ++column)
        LGRColumnWidths::setPersonWidth(header, column, widths.value(column, -1));
    // The resize handler returns early under m_applying and records nothing, so the remembered
    // widths are set here for its next comparison.
    m_givenWidths = widths;
}

// Lists the visible columns from left to right as the header shows them, each with the person's
// width rather than its present one.
QList<QPair<QString, int>> LGRScheduleTableModel::shownColumns() const
{
    QList<QPair<QString, int>> columns;
    if (!m_tableView)
        return columns;
    const QHeaderView* header = m_tableView->horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (logical >= 0 && logical < ColumnCount && !header->isSectionHidden(logical))
            columns.append({ identifierOfColumn(logical), LGRColumnWidths::personWidth(header, logical) });
    }
    return columns;
}

int LGRScheduleTableModel::selectedRow() const
{
    if (!m_tableView || !m_tableView->selectionModel())
        return -1;
    const QItemSelectionModel* selection = m_tableView->selectionModel();
    const QModelIndex current = selection->currentIndex();
    if (current.isValid() && selection->isRowSelected(current.row(), QModelIndex()))
        return current.row();
    const QModelIndexList rows = selection->selectedRows();
    // Takes the topmost selected row, as the selection model's list need not be in row order.
    return rows.isEmpty() ? -1 : std::min_element(rows.begin(), rows.end())->row();
}

// Cell text is computed from the schedule and its account at each request, so a change in either
// appears once dataChanged has made the view ask again.
void LGRScheduleTableModel::redraw()
{
    showSortIndicator();
    if (!m_schedules.isEmpty())
        Q_EMIT dataChanged(index(0, 0), index(int(m_schedules.size()) - 1, ColumnCount - 1));
}

int LGRScheduleTableModel::rowCount(const QModelIndex& parent) const
{
    // A document that is not authenticated shows no rows although m_schedules stays filled;
    // without a document the rows are counted as usual. A valid parent has none, since this is a
    // flat table.
    if (parent.isValid() || (m_document && !m_document->authenticated()))
        return 0;
    return int(m_schedules.size());
}

int LGRScheduleTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString LGRScheduleTableModel::cellText(const LGRAccountSchedule& schedule, int column) const
{
    const LGRAccount* account = schedule.account();
    switch (column) {
    case DateColumn: {
        // The disabled account comes before the date, so even a completed schedule shows that text
        // there.
        if (account && account->schedulesDisabled())
            return tr("Schedules disabled in this Account");
        const int32_t next = schedule.nextEntryDate();
        // A negative date number means that no entry is left to come.
        if (next < 0)
            return tr("Complete");
        return LGRSharedDateFormatter()->stringFromDateNumber(next);
    }
    case DescriptionColumn:
        return schedule.description();
    case TypeColumn:
        return schedule.typeName();
    case AmountColumn:
        return LGRAmountTextInAccount(account, schedule.amount());
    case ToFromColumn:
        return schedule.toFrom();
    case CategoryColumn:
        return schedule.categoryFullName();
    default:
        return QString();
    }
}

QVariant LGRScheduleTableModel::data(const QModelIndex& index, int role) const
{
    const auto schedule = rowToSchedule(index.row());
    if (!schedule || index.column() < 0 || index.column() >= ColumnCount)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return cellText(*schedule, index.column());
    case Qt::ForegroundRole:
        // Unlike the reminder list, this table has no colour for the future.
        return LGRScheduleReminderDataSource::colorForEntry(*schedule, index.column() == AmountColumn, false);
    case Qt::FontRole: {
        // Only the italic attribute is set; the default delegate takes family and size from the
        // view's own font.
        QFont font;
        font.setItalic(schedule->isLinked());
        return font;
    }
    case Qt::TextAlignmentRole:
        if (index.column() == AmountColumn)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant();
    default:
        return QVariant();
    }
}

QVariant LGRScheduleTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < ColumnCount)
        return tr(kTitles[section]);
    // Vertical headers and other roles go to the base class, which numbers rows from 1.
    return QAbstractTableModel::headerData(section, orientation, role);
}
