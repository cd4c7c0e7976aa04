/*
 * Feeds the register's entry lists to a tree view: entries are the top-level rows and their split
 * lines the children, and both are addressed by position in one entry list. Because positions
 * carry everything, a change to the list, its order or its columns runs inside a model reset that
 * also drops the caches of expanded rows, filtered lines and positions. Preferences flow in as
 * column layout, sort order and selection, and the user's own changes flow back out, with two
 * flags telling the two directions apart. Rows stay hidden until the document is authenticated.
 * For column widths, a pass over all entries gives out one stamp per row, and a row can be
 * measured only while its stamp is being given out.
 */
#include "register/LGRAccountEntryOutlineViewController.h"

#include "document/LGRAccountsDocument.h"
#include "foundation/LGRAmountFormatter.h"
#include "foundation/LGRCurrency.h"
#include "foundation/LGRSharedDateFormatters.h"
#include "foundation/QKDateFormatter.h"
#include "foundation/QKNSDateAdditions.h"
#include "foundation/QKUIIDAdditions.h"
#include "interface/views/LGRColumnWidths.h"
#include "interface/views/QKNSTableViewAdditions.h"
#include "model/LGRAccount.h"
#include "model/LGRCategory.h"
#include "model/LGRImportEntry.h"
#include "model/LGRModelSupport.h"
#include "model/recurring/LGRFilter.h"
#include "platform/LWClock.h"
#include "preferences/LGRAccountPreferences.h"
#include "preferences/LGRPreferences.h"
#include "register/LGRAccountEntryOutlineView.h"
#include "register/LGRAccountsDocumentController.h"
#include "register/LGRRegisterColumn.h"

#include <QHeaderView>
#include <QScopedValueRollback>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string_view>
#include <tuple>
#include <vector>

namespace {

// addVirtualTableColumns adds these to a list that lacks them. They stay hidden until the stored
// columns say they are shown.
const QStringList virtualColumns = { "deposit", "debit", "dateCreated", "dateModified" };
// An identifier that names no register column counts as no amount column. The header and the cells
// both ask here, so a title and its figures are aligned alike.
bool isAmountColumn(const QString& identifier)
{
    const std::optional<LGRRegisterColumn> column = LGRRegisterColumnOf(identifier);
    return column && LGRIsAmountColumn(*column);
}

// Rows of split lines carry the position of their entry + 1 as the index's id; entry rows carry 0.
constexpr quintptr entryRowId = 0;

using Comparator = int (LGRAccountEntry::*)(const LGRAccountEntry&) const;

// Each sort code gives its ascending and its reversed comparator. Codes 4, 11 and 12 share one
// pair, since the amount, deposit and debit columns all show the entry's amount. The codes have to
// match those in sortCodeForColumnIdentifier. Code 100 is not here because entryOrderForCode
// answers it first, and an unknown code gives two null pointers.
std::pair<Comparator, Comparator> comparatorsForCode(int code)
{
    using E = LGRAccountEntry;
    switch (code) {
    case 0:
        return { &E::checkNumberIsGreaterThan, &E::checkNumberIsGreaterThan_Reversed };
    case 1:
        return { &E::dateIsGreaterThan, &E::dateIsGreaterThan_Reversed };
    case 2:
        return { &E::typePrimaryDateSecondaryIsGreaterThan, &E::typePrimaryDateSecondaryIsGreaterThan_Reversed };
    case 3:
        return { &E::descriptionIsGreaterThan, &E::descriptionIsGreaterThan_Reversed };
    case 4:
    case 11:
    case 12:
        return { &E::amountIsGreaterThan, &E::amountIsGreaterThan_Reversed };
    case 5:
        return { &E::clearedIsGreaterThan, &E::clearedIsGreaterThan_Reversed };
    case 6:
        return { &E::toFromIsGreaterThan, &E::toFromIsGreaterThan_Reversed };
    case 7:
        return { &E::balanceIsGreaterThan, &E::balanceIsGreaterThan_Reversed };
    case 8:
        return { &E::categoryPrimaryDateSecondaryIsGreaterThan,
            &E::categoryPrimaryDateSecondaryIsGreaterThan_Reversed };
    case 10:
        return { &E::notesIsGreaterThan, &E::notesIsGreaterThan_Reversed };
    case 20:
        return { &E::accountIsGreaterThan, &E::accountIsGreaterThan_Reversed };
    case 30:
        return { &E::taxDeductibleIsGreaterThan, &E::taxDeductibleIsGreaterThan_Reversed };
    case 40:
        return { &E::createdDateIsGreaterThan, &E::createdDateIsGreaterThan_Reversed };
    case 50:
        return { &E::modifiedDateIsGreaterThan, &E::modifiedDateIsGreaterThan_Reversed };
    default:
        return { nullptr, nullptr };
    }
}

// The order of the import switch (code 100), which only previewed entries carry: those not to be imported first,
// then by identity. An entry without the switch counts as one not to be imported, so a list mixing both still has
// one consistent order.
int importIsGreaterThan(const LGRAccountEntry& a, const LGRAccountEntry& b)
{
    // The casts give null for an entry that is no import entry. The tests below check the pointer
    // before they read the switch, so a plain entry compares as false.
    const auto* left = dynamic_cast<const LGRImportEntry*>(&a);
    const auto* right = dynamic_cast<const LGRImportEntry*>(&b);
    if (left && right)
        return left->importIsGreaterThan(*right);
    if (const int flag = LGRModelSupport::compareValues(left && left->import(), right && right->import()))
        return flag;
    // With equal switches the identity decides, so that different entries do not compare as equal.
    return LGRModelSupport::compareIdeesAscending(a.idee(), b.idee());
}

int importIsGreaterThan_Reversed(const LGRAccountEntry& a, const LGRAccountEntry& b)
{
    // Negating turns the identity tie-break round as well, so descending is the exact mirror of
    // ascending.
    return -importIsGreaterThan(a, b);
}

using EntryOrder = std::function<int(const LGRAccountEntry&, const LGRAccountEntry&)>;

// Gives one callable for both kinds of order, the free import functions and the entry's member
// comparators. For an unknown code it is empty, and the caller has to test it before calling, as
// sortByDescending does.
EntryOrder entryOrderForCode(int code, bool descending)
{
    if (code == 100)
        return descending ? importIsGreaterThan_Reversed : importIsGreaterThan;
    const auto [ascending, reversed] = comparatorsForCode(code);
    const Comparator member = descending ? reversed : ascending;
    if (!member)
        return {};
    return [member](const LGRAccountEntry& a, const LGRAccountEntry& b) { return (a.*member)(b); };
}

// Today by the application's clock rather than the system's directly. colourForItem asks for dates
// greater than this, so an entry dated today is not yet a future one.
int32_t outlineTodayDateNumber()
{
    return QKNSDateAdditions::dateNumber(LWClock::now());
}

QString amountText(const LGRAccount* account, double amount)
{
    if (account && account->currency())
        return account->currency()->formatter()->stringFromNumber(amount);
    return QString::number(amount, 'f', 2);
}

// A pass over a long list reads entries that lie apart in memory: it asks for the one a few places ahead of the one
// it reads (every line of memory its fields take), so that it does not wait on each in turn.
constexpr qsizetype entriesAhead = 16;
void fetchEntry(const LGRAccountEntry& entry)
{
    // Prefetching is only a hint to the processor and changes no result. The loop steps by 64
    // bytes so that each line of the object is asked for once.
    const char* at = reinterpret_cast<const char*>(&entry);
    for (size_t line = 0; line < sizeof(LGRAccountEntry); line += 64)
        __builtin_prefetch(at + line);
}
void fetchEntryAhead(const LGRAccountEntryList& entries, qsizetype position)
{
    // The last sixteen positions of a list have no entry that far ahead, so nothing is asked for
    // there.
    if (position + entriesAhead < entries.size())
        fetchEntry(*entries[position + entriesAhead]);
}

// The positions of a list's entries in about the order the entries lie in memory: a pass that needs no order of its
// own reads them so, one after another, rather than jumping about as a sorted list does. The entries are counted
// into as many stretches of memory as there are entries, then taken stretch after stretch (two passes, no sort).
std::vector<quint32> positionsInMemoryOrder(const LGRAccountEntryList& entries)
{
    // Take three entries at the addresses 1000, 1400 and 1100. The range is 400, and a shift of 8
    // brings it down to 1, below the count of 3. The entries fall into stretches 0, 1 and 0, and
    // the result is the positions 0, 2, 1. Entries of one stretch keep their list order among
    // themselves, so the order is only roughly that of memory.
    const auto count = static_cast<size_t>(entries.size());
    std::vector<quint32> order(count);
    // Needed for more than speed: with a count of zero the shift loop below could never end, since
    // every number is at least zero.
    if (count == 0)
        return order;
    quintptr lowest = std::numeric_limits<quintptr>::max();
    quintptr highest = 0;
    for (const auto& entry : entries) {
        lowest = std::min(lowest, quintptr(entry.get()));
        highest = std::max(highest, quintptr(entry.get()));
    }
    int shift = 0;
    // Stops at the smallest shift that puts even the highest address in a stretch numbered below
    // the count. That bound keeps the indexes into starts within range.
    while (((highest - lowest) >> shift) >= count)
        ++shift;
    // One slot more than there are stretches: each count is written one place further on, so that
    // after summing, starts[s] is the first free place of stretch s.
    std::vector<quint32> starts(count + 1, 0);
    for (const auto& entry : entries)
        ++starts[((quintptr(entry.get()) - lowest) >> shift) + 1];
    // Turns counts into starting places. In the example above, the counts 0, 2, 1, 0 become 0, 2,
    // 3, 3.
    for (size_t stretch = 1; stretch <= count; ++stretch)
        starts[stretch] += starts[stretch - 1];
    // Each entry takes the next free place of its stretch and moves that place on by one, so no
    // two positions land in the same slot.
    for (size_t position = 0; position < count; ++position)
        order[starts[(quintptr(entries[qsizetype(position)].get()) - lowest) >> shift]++]
            = static_cast<quint32>(position);
    return order;
}

// A figure's or a time's bits, as a stamp or a key takes them.
quint64 bitsOf(double value)
{
    // Copying the bytes is the defined way to read a double's bits. It compares representations
    // and not values: 0.0 and -0.0 are equal numbers but give different words.
    quint64 word = 0;
    std::memcpy(&word, &value, sizeof word);
    return word;
}

// How many names' hashes the stamps keep of an entry (its description, payee, notes, category, type and account)
// and of each shown split line (its description, payee and category).
constexpr int entryNameCount = 6;
// Both counts fix the layout of m_nameHashes, which visitRowStamps fills and measureRow reads back
// by index. A name added or moved in one of them needs the same change in the other.
constexpr int lineNameCount = 3;

// The stamp of a row, its fields mixed in one after another: each step is one-to-one, so two rows that differ in
// one field never share a stamp.
class StampMix {
public:
    // The seed holds what all rows share, so a change there changes the stamps of rows whose own
    // fields stayed the same.
    explicit StampMix(quint64 seed)
        : m_value(seed)
    {
    }
    StampMix& operator<<(quint64 field)
    {
        // The multiplier is odd, so the product can be undone modulo 2^64, and so can the shifted
        // xor that follows. No information is lost in a step. The order of the fields matters: the
        // same values mixed in another order are not the same stamp.
        m_value = (m_value ^ field) * 0x9e3779b97f4a7c15ULL;
        m_value ^= m_value >> 29;
        return *this;
    }
    quint64 value() const { return m_value; }

private:
    quint64 m_value;
};

// The hashes of names looked up by an account and an idee (or the account alone), each looked up once: the last
// met are kept by a few bits of their key in front of the table, as a long list meets a few of them over and over.
class NamesByKey {
public:
    // The lookup function runs only when the key is in neither the near slots nor the table. It
    // has to depend on nothing but the key, since its first answer is given for every later call
    // with that key.
    template <typename Look> quint64 find(quintptr account, quint64 idee, const Look& look)
    {
        const quint64 mixed = (quint64(account) ^ (idee * 0xff51afd7ed558ccdULL)) * 0x9e3779b97f4a7c15ULL;
        // The top eight bits pick one of the 256 slots. The multiplication carries the differences
        // between keys upwards, so those are the best mixed bits.
        Near& near = m_near[mixed >> 56];
        // The whole key is compared, not only the slot. Two keys that share a slot push each other
        // out and cost a table lookup, but never get each other's hash.
        if (near.known && near.account == account && near.idee == idee)
            return near.hash;
        const std::pair key(account, idee);
        auto found = m_all.find(key);
        if (found == m_all.end())
            found = m_all.insert(key, look());
        near = { account, idee, *found, true };
        return *found;
    }

private:
    // The known flag tells an unused slot from the key of account 0 and idee 0, which an entry
    // without an account can really ask for.
    struct Near {
        quintptr account = 0;
        quint64 idee = 0;
        quint64 hash = 0;
        bool known = false;
    };
    std::array<Near, 256> m_near {};
    QHash<std::pair<quintptr, quint64>, quint64> m_all;
};

// A text's hash for the rows' stamps, taken over its letters in one quick pass (the stamps of a long list hash three
// names of every entry).
quint64 textHash(const QString& text)
{
    // A QString holds UTF-16 units of the same size as char16_t, so its letters are read in place
    // without a copy.
    return std::hash<std::u16string_view> {}(
        std::u16string_view(reinterpret_cast<const char16_t*>(text.constData()), static_cast<size_t>(text.size())));
}

bool isDebitRow(const LGRRegisterItem& item)
{
    // A line of amount zero has no sign to go by and takes the side of its entry: a line of 0.00
    // under a debit is a debit row.
    if (item.splitLine)
        return item.splitLine->amount() < 0 || (item.splitLine->amount() == 0 && item.entry->isDebit());
    return item.entry->isDebit();
}

} // namespace

// These columns hold until setColumnIdentifiers replaces them. The virtual columns are not among
// them and are appended later by addVirtualTableColumns.
LGRAccountEntryOutlineViewController::LGRAccountEntryOutlineViewController(QObject* parent)
    : QAbstractItemModel(parent)
{
    // A new table sorts by its first column: the date.
    m_columns = { "date", "cleared", "check", "type", "toFrom", "description", "category", "amount", "balance" };
}

LGRAccountEntryOutlineViewController::~LGRAccountEntryOutlineViewController() = default;

// Columns are addressed by their place in this list, so a new list needs a full reset and not only
// new headers. The view collapses its rows in a reset, and resetShownLines forgets the expanded
// positions along with it.
void LGRAccountEntryOutlineViewController::setColumnIdentifiers(const QStringList& identifiers)
{
    beginResetModel();
    m_columns = identifiers;
    resetShownLines();
    endResetModel();
}

// An identifier without a title is returned as it stands. The table is filled at the first call,
// so its titles keep the translation that was installed then.
QString LGRAccountEntryOutlineViewController::titleForColumnIdentifier(const QString& identifier)
{
    static const QHash<QString, QString> titles = {
        { "check", QObject::tr("Check") },
        { "date", QObject::tr("Date") },
        { "type", QObject::tr("Type") },
        { "description", QObject::tr("Description") },
        { "amount", QObject::tr("Amount") },
        { "deposit", QObject::tr("Deposit") },
        { "debit", QObject::tr("Debit") },
        { "balance", QObject::tr("Balance") },
        { "cleared", QStringLiteral("\u2713") },
        { "toFrom", QObject::tr("To/From") },
        { "category", QObject::tr("Category") },
        { "account", QObject::tr("Account") },
        { "import", QObject::tr("Import") },
        { "taxDeductible", QObject::tr("Tax") },
        { "notes", QObject::tr("Notes") },
        { "dateCreated", QObject::tr("Date Created") },
        { "dateModified", QObject::tr("Date Modified") },
    };
    return titles.value(identifier, identifier);
}

// An identifier not listed here gets code 0, the check number order. The numbers are the cases of
// comparatorsForCode, with 100 for the import switch.
int LGRAccountEntryOutlineViewController::sortCodeForColumnIdentifier(const QString& identifier)
{
    static const QHash<QString, int> codes = { { "check", 0 }, { "date", 1 }, { "type", 2 }, { "description", 3 },
        { "amount", 4 }, { "deposit", 11 }, { "debit", 12 }, { "balance", 7 }, { "cleared", 5 }, { "toFrom", 6 },
        { "category", 8 }, { "account", 20 }, { "import", 100 }, { "taxDeductible", 30 }, { "notes", 10 },
        { "dateCreated", 40 }, { "dateModified", 50 } };
    return codes.value(identifier, 0);
}

// ---- Wiring and filling ---------------------------------------------------------------------------------------------

void LGRAccountEntryOutlineViewController::setOutlineView(LGRAccountEntryOutlineView* view)
{
    // A null view only clears the reference, and nothing is wired. The methods that need the view
    // test for it and then do nothing or answer with an empty result.
    m_outlineView = view;
    if (!view)
        return;
    // Has to come before the connections below: setting a model gives the view a new selection
    // model, and a connection made to the earlier one would hear nothing of later selections.
    if (view->model() != this)
        view->setModel(this);
    view->setListController(this);
    // Keeps m_expanded in step with what the view shows, as the arithmetic between shown rows and
    // positions rests on it. Only entry rows are recorded, since split lines have no children. The
    // sorted copy is marked stale rather than rebuilt, so expanding many rows in a row sorts only
    // once.
    connect(view, &QTreeView::expanded, this, [this](const QModelIndex& index) {
        if (index.model() == this && index.internalId() == entryRowId) {
            m_expanded.insert(index.row());
            m_sortedExpandedValid = false;
        }
    });
    connect(view, &QTreeView::collapsed, this, [this](const QModelIndex& index) {
        if (index.model() == this && index.internalId() == entryRowId) {
            m_expanded.remove(index.row());
            m_sortedExpandedValid = false;
        }
    });
    // Reset Columns goes back to the list as it first showed: without the columns hidden until chosen.
    for (const QString& identifier : std::as_const(m_hiddenUntilChosen))
        if (const int logical = columnForIdentifier(identifier); logical >= 0)
            view->setColumnHidden(logical, true);
    view->saveDefaultTableColumns();
    // Covers preferences that were set before there was a view. setAccountPreferences does the
    // same for the other order of calls.
    if (m_preferences)
        addVirtualTableColumns();
    // Moves and resizes made while preferences are being applied arrive here too. Without this
    // test they would be stored back half applied and would mark the preferences as changed by the
    // user.
    const auto userChangedColumns = [this] {
        if (m_applyingPreferences || !m_preferences)
            return;
        storeViewInPreferences();
        if (m_documentController)
            m_documentController->setAccountPreferencesChanged(true);
    };
    connect(view->header(), &QHeaderView::sectionMoved, this, userChangedColumns);
    connect(view->header(), &QHeaderView::sectionResized, this, [this, userChangedColumns](int logical) {
        // A hidden column's section shrinks to nothing; its width is the one it had when shown.
        if (m_outlineView && !m_outlineView->isColumnHidden(logical))
            userChangedColumns();
    });
    // The resets and expansions of redraw can touch the selection in passing, so while m_redrawing
    // is set nothing is stored.
    connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!m_applyingPreferences && !m_redrawing && m_preferences)
            storeViewInPreferences();
    });
}

// The order of steps matters. The virtual columns must exist before the layout is applied to them,
// the layout must stand before a sort column is chosen among the visible ones, and the selection
// comes last because sorting and redrawing both reset the model.
void LGRAccountEntryOutlineViewController::setAccountPreferences(
    const std::shared_ptr<LGRAccountPreferences>& preferences)
{
    m_preferences = preferences;
    // Puts the earlier value back on each way out. Methods called from here that set the same flag
    // restore it to true, so it holds until the end of this method.
    const QScopedValueRollback applying(m_applyingPreferences, true);
    if (m_outlineView)
        addVirtualTableColumns();
    ReconfigureOutlineView();
    // With no preferences there is no stored order or selection: the entries keep the order they
    // came in and the first one is selected.
    if (!m_preferences) {
        redraw();
        if (!m_entries.isEmpty())
            selectEntryIndex(0);
        return;
    }
    selectTableColumnWithIdentifier(m_preferences->selectedColumnIdentifierForTableIdentifier(m_tableIdentifier));
    // The identifier is read from the preferences a second time on purpose. The call above may
    // have replaced it there with the first shown column, if the stored one is hidden or unknown.
    sortByColumnIdentifierDescending(m_preferences->selectedColumnIdentifierForTableIdentifier(m_tableIdentifier),
        m_preferences->sortDescendingForTableIdentifier(m_tableIdentifier));
    redraw();
    restoreSelectionFromPreferences();
    // Emitted while the applying flag is still set, so column changes made by a directly connected
    // slot are not taken for the user's.
    Q_EMIT accountPreferencesReplaced();
}

// No list at all is treated like an empty one. The layout of the columns stays as it is; only the
// sort order and the selection are taken from the preferences again.
void LGRAccountEntryOutlineViewController::setEntries(std::optional<LGRAccountEntryList> entries)
{
    beginResetModel();
    // Taken rather than shared, so that a sort reorders the list in place.
    m_entries = entries ? std::move(*entries) : LGRAccountEntryList();
    entries.reset();
    resetShownLines();
    endResetModel();
    if (m_preferences) {
        const QScopedValueRollback applying(m_applyingPreferences, true);
        sortByColumnIdentifierDescending(m_preferences->selectedColumnIdentifierForTableIdentifier(m_tableIdentifier),
            m_preferences->sortDescendingForTableIdentifier(m_tableIdentifier));
        redraw();
        restoreSelectionFromPreferences();
    } else {
        // Without preferences the entries stay in the order given, and no entry is chosen here.
        redraw();
    }
}

void LGRAccountEntryOutlineViewController::setEntriesAccountPreferences(
    const std::optional<LGRAccountEntryList>& entries, const std::shared_ptr<LGRAccountPreferences>& preferences)
{
    beginResetModel();
    // Here the list stays shared with the caller, unlike in setEntries. A sort that follows
    // therefore leaves the caller's order alone and builds a list of its own.
    m_entries = entries.value_or(LGRAccountEntryList());
    resetShownLines();
    endResetModel();
    setAccountPreferences(preferences);
}

// Entries are matched by object and not by identity, so another object with the same idee stays.
// The reset leaves the remaining rows collapsed until the next redraw expands the marked ones.
void LGRAccountEntryOutlineViewController::removeEntries(const LGRAccountEntryList& entries)
{
    QSet<const LGRAccountEntry*> gone;
    for (const auto& entry : entries)
        gone.insert(entry.get());
    beginResetModel();
    m_entries.removeIf([&](const std::shared_ptr<LGRAccountEntry>& entry) { return gone.contains(entry.get()); });
    resetShownLines();
    endResetModel();
}

// Drops whatever is kept by position. It has to run between beginResetModel and endResetModel
// whenever the entries, their order or the columns change, or old positions would be read against
// the new list. The sorted list of expanded positions counts as valid at once, because an empty
// list is right for an empty set.
void LGRAccountEntryOutlineViewController::resetShownLines()
{
    m_shownLines.clear();
    m_linesAt.clear();
    m_positions.clear();
    m_positionsValid = false;
    m_expanded.clear();
    m_sortedExpanded.clear();
    m_sortedExpandedValid = true;
}

// Built at the first question after a reset, so a reset that nobody queries costs nothing. If one
// entry stood in the list twice, its last position would be the one found.
const QHash<const LGRAccountEntry*, qsizetype>& LGRAccountEntryOutlineViewController::positions() const
{
    if (!m_positionsValid) {
        m_positions.reserve(m_entries.size());
        for (qsizetype i = 0; i < m_entries.size(); ++i)
            m_positions.insert(m_entries[i].get(), i);
        m_positionsValid = true;
    }
    return m_positions;
}

// The set has no order, but the row arithmetic walks the expanded entries from the top and stops
// early, which works only on ascending positions.
const QList<qsizetype>& LGRAccountEntryOutlineViewController::expandedPositions() const
{
    if (!m_sortedExpandedValid) {
        m_sortedExpanded = QList<qsizetype>(m_expanded.begin(), m_expanded.end());
        std::sort(m_sortedExpanded.begin(), m_sortedExpanded.end());
        m_sortedExpandedValid = true;
    }
    return m_sortedExpanded;
}

int LGRAccountEntryOutlineViewController::shownLineCount(qsizetype position) const
{
    return static_cast<int>(shownLines(position).size());
}

// Each entry is one row, and an expanded one adds its shown lines: five entries with one expanded
// to three lines make eight rows.
int LGRAccountEntryOutlineViewController::shownRowCount() const
{
    if (!showsRows())
        return 0;
    int count = static_cast<int>(m_entries.size());
    for (qsizetype position : expandedPositions())
        count += shownLineCount(position);
    return count;
}

QModelIndex LGRAccountEntryOutlineViewController::indexOfShownRow(int row, int column) const
{
    if (row < 0 || !showsRows())
        return {};
    int offset = 0;
    for (qsizetype position : expandedPositions()) {
        const int entryRow = static_cast<int>(position) + offset;
        if (row <= entryRow)
            break;
        const int lines = shownLineCount(position);
        if (row <= entryRow + lines)
            return index(row - entryRow - 1, column, indexForEntryPosition(position));
        offset += lines;
    }
    return indexForEntryPosition(row - offset, column);
}

int LGRAccountEntryOutlineViewController::shownRowOfIndex(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != this)
        return -1;
    const bool child = index.internalId() != entryRowId;
    const qsizetype position = child ? static_cast<qsizetype>(index.internalId()) - 1 : index.row();
    if (child && !m_expanded.contains(position))
        return -1;
    int row = static_cast<int>(position);
    for (qsizetype expanded : expandedPositions()) {
        if (expanded >= position)
            break;
        row += shownLineCount(expanded);
    }
    return child ? row + 1 + index.row() : row;
}

// Each of the three lists has its own flag on the entry, so an entry can be open in one and closed
// in another. In a list with any other identifier nothing counts as expanded.
bool LGRAccountEntryOutlineViewController::entryIsMarkedExpanded(const LGRAccountEntry& entry) const
{
    if (m_tableIdentifier == QLatin1String("entry"))
        return entry.isExpandedInEntry();
    if (m_tableIdentifier == QLatin1String("reconcile"))
        return entry.isExpandedInReconcile();
    if (m_tableIdentifier == QLatin1String("allAccounts"))
        return entry.isExpandedInAllAccounts();
    return false;
}

void LGRAccountEntryOutlineViewController::redraw()
{
    // A reload keeps what was selected, as the rows are the same entries.
    const QList<LGRRegisterItem> kept = m_outlineView ? selection() : QList<LGRRegisterItem>();
    // The selection was read above because the reset empties it in the view. The kept items hold
    // the entry and the line themselves, so they stay usable when every index is void.
    beginResetModel();
    resetShownLines();
    endResetModel();
    if (!m_outlineView)
        return;
    if (m_tableIdentifier != QLatin1String("entry") && m_tableIdentifier != QLatin1String("reconcile")
        && m_tableIdentifier != QLatin1String("allAccounts"))
        return;
    // After a reset nothing is shown expanded; the entries whose flag says so are expanded in one pass, by position
    // (the kit's batch finds each row by walking the tree).
    m_redrawing = true;
    const qsizetype count = m_entries.size();
    for (qsizetype i = 0; i < count; ++i) {
        fetchEntryAhead(m_entries, i);
        // The cheap tests come first. Filtered lines are worked out only for an entry that has
        // lines and is marked expanded, and one whose lines are all filtered away is not expanded.
        if (!m_entries[i]->splitLineItems().isEmpty() && entryIsMarkedExpanded(*m_entries[i])
            && !shownLines(i).isEmpty())
            m_outlineView->expand(indexForEntryPosition(i));
    }
    m_redrawing = false;
    // By now the view's expanded signals have filled m_expanded, so rowForItemTest counts the open
    // lines too. An item that is no longer shown gives -1 and drops out of the selection.
    QList<int> selectedRows;
    for (const LGRRegisterItem& item : kept) {
        const int row = rowForItemTest(item);
        if (row >= 0)
            selectedRows.append(row);
    }
    if (!selectedRows.isEmpty())
        m_outlineView->selectRowIndexes(selectedRows, false);
}

// Works in three passes over the stored columns: widths with every column visible, then hiding,
// then order. The hidden columns' widths and sequence are built anew each time, as they describe
// this layout alone.
void LGRAccountEntryOutlineViewController::ReconfigureOutlineView()
{
    if (!m_outlineView)
        return;
    QHeaderView* header = m_outlineView->header();
    const QScopedValueRollback applying(m_applyingPreferences, true);
    const auto stored = m_preferences ? m_preferences->columnsForTableIdentifier(m_tableIdentifier) : std::nullopt;
    m_hiddenOrder.clear();
    m_hiddenWidths.clear();
    QHash<QString, QVariantMap> byIdentifier;
    if (stored) {
        for (const QVariant& value : *stored) {
            const QVariantMap column = value.toMap();
            byIdentifier.insert(column.value("identifier").toString(), column);
        }
    }
    // A stored width is one the person gave the column; a column without one takes what the list gives it.
    for (int c = 0; c < m_columns.size(); ++c) {
        m_outlineView->setColumnHidden(c, false);
        const QVariantMap column = byIdentifier.value(m_columns[c]);
        // A stored width of -1, or none, leaves the column without a width of the person's, and it
        // sizes itself.
        LGRColumnWidths::setPersonWidth(header, c,
            column.contains("width") && column.value("width").toDouble() > -1 ? column.value("width").toInt() : -1);
    }
    if (!stored)
        return;
    for (const QVariant& value : *stored) {
        const QVariantMap column = value.toMap();
        const int c = columnForIdentifier(column.value("identifier").toString());
        // A record without a "show" value does not hide its column, and a column recorded twice is
        // hidden only once.
        if (c < 0 || !column.contains("show") || column.value("show").toBool() || m_hiddenOrder.contains(m_columns[c]))
            continue;
        // The width is read before the column is hidden, because a hidden section has none of its
        // own.
        m_hiddenWidths.insert(m_columns[c], LGRColumnWidths::personWidth(header, c));
        m_hiddenOrder.append(m_columns[c]);
        m_outlineView->setColumnHidden(c, true);
    }
    // Only shown columns are counted and moved. With the date shown, the check hidden and the
    // amount shown, the date goes to place 0 and the amount to place 1, and the hidden column is
    // pushed to the right.
    int position = 0;
    for (const QVariant& value : *stored) {
        const QVariantMap column = value.toMap();
        const int logical = columnForIdentifier(column.value("identifier").toString());
        if (!column.value("show").toBool() || logical < 0)
            continue;
        header->moveSection(header->visualIndex(logical), position++);
    }
}

// Goes by visual place, so the result is the order the user sees, while m_columns keeps the
// model's order.
QStringList LGRAccountEntryOutlineViewController::shownColumnIdentifiers() const
{
    QStringList shown;
    if (!m_outlineView)
        return shown;
    const QHeaderView* header = m_outlineView->header();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (logical >= 0 && logical < m_columns.size() && !m_outlineView->isColumnHidden(logical))
            shown.append(m_columns[logical]);
    }
    return shown;
}

// Follows the sequence in which the columns were hidden, so that storing and restoring a view
// keeps that sequence.
QStringList LGRAccountEntryOutlineViewController::hiddenColumnIdentifiers() const
{
    QStringList hidden;
    if (!m_outlineView)
        return hidden;
    for (const QString& identifier : m_hiddenOrder)
        if (m_outlineView->isColumnHidden(columnForIdentifier(identifier)))
            hidden.append(identifier);
    // Columns hidden by other means (the virtual columns of a new list) follow in the table's order.
    for (int c = 0; c < m_columns.size(); ++c)
        if (m_outlineView->isColumnHidden(c) && !hidden.contains(m_columns[c]))
            hidden.append(m_columns[c]);
    return hidden;
}

bool LGRAccountEntryOutlineViewController::showsColumn(const QString& identifier) const
{
    const int logical = columnForIdentifier(identifier);
    return m_outlineView && logical >= 0 && !m_outlineView->isColumnHidden(logical);
}

// The header's sort indicator is the mark of the chosen column, and no second record of it is kept
// here. A hidden column does not count as highlighted.
QString LGRAccountEntryOutlineViewController::highlightedColumnIdentifier() const
{
    if (!m_outlineView || !m_outlineView->header()->isSortIndicatorShown())
        return QString();
    const int logical = m_outlineView->header()->sortIndicatorSection();
    if (logical < 0 || logical >= m_columns.size() || m_outlineView->isColumnHidden(logical))
        return QString();
    return m_columns[logical];
}

void LGRAccountEntryOutlineViewController::hideColumnWithIdentifier(const QString& identifier)
{
    const int logical = columnForIdentifier(identifier);
    if (!m_outlineView || logical < 0 || m_outlineView->isColumnHidden(logical))
        return;
    // Kept so that showing the column again brings back its width. This has to be read while the
    // column still has a section.
    m_hiddenWidths.insert(identifier, LGRColumnWidths::personWidth(m_outlineView->header(), logical));
    // Removing the identifier first keeps it in the list once and puts it at the end, as the
    // column hidden last.
    m_hiddenOrder.removeAll(identifier);
    m_hiddenOrder.append(identifier);
    m_outlineView->setColumnHidden(logical, true);
    if (m_preferences && !m_applyingPreferences)
        storeViewInPreferences();
}

// A column shown again goes to the far right and not to its former place.
void LGRAccountEntryOutlineViewController::showColumnWithIdentifier(const QString& identifier)
{
    const int logical = columnForIdentifier(identifier);
    if (!m_outlineView || logical < 0 || !m_outlineView->isColumnHidden(logical))
        return;
    QHeaderView* header = m_outlineView->header();
    {
        // Moving and resizing the section would each store the view through the header's signals.
        // The flag holds them back, and the finished state is stored once below.
        const QScopedValueRollback applying(m_applyingPreferences, true);
        header->moveSection(header->visualIndex(logical), header->count() - 1);
        m_outlineView->setColumnHidden(logical, false);
        LGRColumnWidths::setPersonWidth(header, logical, int(m_hiddenWidths.value(identifier, -1)));
    }
    m_hiddenOrder.removeAll(identifier);
    m_hiddenWidths.remove(identifier);
    if (m_preferences && !m_applyingPreferences)
        storeViewInPreferences();
}

// Takes the layout and the selection as plain values and changes nothing. Hidden columns carry the
// width they had when hidden, or -1 if none is known.
LGRViewTableSnapshot LGRAccountEntryOutlineViewController::viewSnapshot() const
{
    LGRViewTableSnapshot snapshot;
    if (!m_outlineView)
        return snapshot;
    const QHeaderView* header = m_outlineView->header();
    // Only the widths the person gave are kept: the others follow what the columns hold when the list is shown again.
    for (const QString& identifier : shownColumnIdentifiers())
        snapshot.shown.append(
            { identifier, double(LGRColumnWidths::personWidth(header, columnForIdentifier(identifier))) });
    for (const QString& identifier : hiddenColumnIdentifiers())
        snapshot.hidden.append({ identifier, m_hiddenWidths.value(identifier, -1) });
    const LGRAccountEntryList selected = selectedEntries();
    // selectedEntryIndex answers 0 when nothing is selected, so the empty case is settled here
    // first and stored as -1.
    snapshot.selected = selected.isEmpty() ? -1 : int32_t(selectedEntryIndex());
    for (const auto& entry : selected)
        snapshot.selectedIdees.append(entry->idee());
    return snapshot;
}

// The sort column and direction are handed back as the preferences have them. What is new here is
// the columns and the selection, given both as a position and as identities, since a position
// loses its meaning when the list changes.
void LGRAccountEntryOutlineViewController::storeViewInPreferences()
{
    if (!m_preferences || !m_outlineView)
        return;
    const LGRViewTableSnapshot snapshot = viewSnapshot();
    m_preferences->setSelectedColumnIdentifierSortDescendingSelectedEntryIndexColumnsForTableIdentifier(
        m_preferences->selectedColumnIdentifierForTableIdentifier(m_tableIdentifier),
        m_preferences->sortDescendingForTableIdentifier(m_tableIdentifier), snapshot.selected,
        LGRViewColumnArray(snapshot, LGRViewColumnWidths::real, LGRViewColumnIndexes::positions), m_tableIdentifier);
    m_preferences->setSelectedIdeesForTableIdentifier(snapshot.selectedIdees, m_tableIdentifier);
}

void LGRAccountEntryOutlineViewController::addVirtualTableColumns()
{
    // The virtual columns are part of every list's column set; a list whose set lacks them gets them here.
    QStringList columns = m_columns;
    // setColumnIdentifiers resets the model and collapses the rows, so it is called only if a
    // column was really missing.
    bool added = false;
    for (const QString& identifier : virtualColumns) {
        if (!columns.contains(identifier)) {
            columns.append(identifier);
            added = true;
        }
    }
    if (added)
        setColumnIdentifiers(columns);
    if (!m_preferences)
        return;
    QVariantList stored = m_preferences->columnsForTableIdentifier(m_tableIdentifier).value_or(QVariantList());
    for (const QString& identifier : virtualColumns + m_hiddenUntilChosen) {
        const int logical = columnForIdentifier(identifier);
        if (logical < 0)
            continue;
        // A column the preferences already know keeps its stored choice. One they do not know is
        // recorded as hidden, so that it does not appear unasked.
        auto found = std::find_if(stored.begin(), stored.end(),
            [&](const QVariant& value) { return value.toMap().value("identifier").toString() == identifier; });
        if (found == stored.end()) {
            // No width of the person's yet: shown, the column takes the width its values need.
            stored.append(QVariantMap { { "identifier", identifier }, { "width", -1 }, { "show", false },
                { "lastIndex", static_cast<int>(m_columns.size()) - 1 } });
            if (m_outlineView)
                m_outlineView->setColumnHidden(logical, true);
        } else if (!found->toMap().value("show").toBool() && m_outlineView) {
            // Hidden again in the view although it is stored as hidden: newly added columns start
            // out visible there.
            m_outlineView->setColumnHidden(logical, true);
        }
    }
    m_preferences->setColumnsForTableIdentifier(stored, m_tableIdentifier);
}

// A line has to pass both the smart folder and the filter when both are set, as the second works
// on what the first left. The entry's own lines are not touched, since a copy is filtered.
LGRAccountEntrySplitLineItemList LGRAccountEntryOutlineViewController::filterEntrySplitLineItems(
    const LGRAccountEntry& entry) const
{
    LGRAccountEntrySplitLineItemList lines = entry.splitLineItems();
    if (lines.isEmpty())
        return lines;
    if (m_smartFolder)
        lines = m_smartFolder->filterSplitLineItems(lines);
    if (m_filter)
        lines = m_filter->filterSplitLineItems(lines);
    return lines;
}

const LGRAccountEntrySplitLineItemList& LGRAccountEntryOutlineViewController::shownLines(qsizetype position) const
{
    // The view asks every row whether it has children: a list without filters answers from the entry itself.
    if (!m_filter && !m_smartFolder)
        return m_entries[position]->splitLineItems();
    // One number is kept per entry: 0 for no lines, 1 for lines not yet filtered, and from 2 on
    // the place in m_shownLines plus 2. The third list to be filtered is stored at place 2 and
    // marked 4. Filters thus run only for entries somebody asks about, and once each until the
    // next reset.
    if (m_linesAt.size() != static_cast<size_t>(m_entries.size())) {
        const qsizetype count = m_entries.size();
        m_linesAt.resize(static_cast<size_t>(count));
        for (qsizetype i = 0; i < count; ++i) {
            fetchEntryAhead(m_entries, i);
            m_linesAt[static_cast<size_t>(i)] = m_entries[i]->splitLineItems().isEmpty() ? 0 : 1;
        }
    }
    static const LGRAccountEntrySplitLineItemList none;
    quint32& at = m_linesAt[static_cast<size_t>(position)];
    if (at == 0)
        return none;
    // Kept by position (the list does not change order without a reset), so no hashing per row.
    if (at == 1) {
        m_shownLines.push_back(filterEntrySplitLineItems(*m_entries[position]));
        at = static_cast<quint32>(m_shownLines.size() + 1);
    }
    return m_shownLines[at - 2];
}

// ---- Selection
// --------------------------------------------------------------------------------------------------------

LGRRegisterItem LGRAccountEntryOutlineViewController::itemForIndex(const QModelIndex& index) const
{
    // The view may still hold an index from before a change. An index that fits nothing now gives
    // an empty item, which callers recognise by its null entry.
    if (!index.isValid() || index.model() != this)
        return {};
    if (index.internalId() == entryRowId) {
        if (index.row() < 0 || index.row() >= m_entries.size())
            return {};
        return { m_entries[index.row()], nullptr };
    }
    const qsizetype position = static_cast<qsizetype>(index.internalId()) - 1;
    // Has to be tested before shownLines is called, as that method reads the list at this position
    // without a check of its own.
    if (position < 0 || position >= m_entries.size())
        return {};
    const auto& lines = shownLines(position);
    if (index.row() < 0 || index.row() >= lines.size())
        return {};
    return { m_entries[position], lines[index.row()] };
}

// A position outside the list gives an invalid index, which shownRowOfIndex in turn answers with
// -1, so callers can chain the two without a test between them.
QModelIndex LGRAccountEntryOutlineViewController::indexForEntryPosition(qsizetype position, int column) const
{
    if (position < 0 || position >= m_entries.size())
        return {};
    return createIndex(static_cast<int>(position), column, entryRowId);
}

LGRRegisterItem LGRAccountEntryOutlineViewController::itemAtRow(int row) const
{
    if (!m_outlineView)
        return {};
    return itemForIndex(indexOfShownRow(row));
}

std::shared_ptr<LGRAccountEntry> LGRAccountEntryOutlineViewController::rowToEntry(int row) const
{
    return itemAtRow(row).entry;
}

// If the first selected row is a split line, its entry is returned. Use selectedEntries where only
// rows of whole entries should count.
std::shared_ptr<LGRAccountEntry> LGRAccountEntryOutlineViewController::selectedEntry() const
{
    if (!m_outlineView)
        return nullptr;
    const QList<int> rows = m_outlineView->selectedRowList();
    return rows.isEmpty() ? nullptr : rowToEntry(rows.first());
}

// Split lines are kept as items of their own here, which redraw needs to select the same lines
// again. selectedEntries leaves them out.
QList<LGRRegisterItem> LGRAccountEntryOutlineViewController::selection() const
{
    QList<LGRRegisterItem> items;
    if (!m_outlineView)
        return items;
    for (int row : m_outlineView->selectedRowList()) {
        LGRRegisterItem item = itemAtRow(row);
        if (item.entry)
            items.append(item);
    }
    return items;
}

QList<int> LGRAccountEntryOutlineViewController::selectedEntriesRowIndexes() const
{
    QList<int> rows;
    if (!m_outlineView)
        return rows;
    // An expanded entry is selected together with its lines. Keeping entry rows alone means that
    // such a group counts once and not once per line.
    for (int row : m_outlineView->selectedRowList()) {
        if (itemAtRow(row).isEntry())
            rows.append(row);
    }
    return rows;
}

LGRAccountEntryList LGRAccountEntryOutlineViewController::selectedEntries() const
{
    LGRAccountEntryList entries;
    for (int row : selectedEntriesRowIndexes())
        entries.append(itemAtRow(row).entry);
    return entries;
}

// Two answers need care: 0 is also returned when nothing is selected, and -1 means that the first
// selected row is a split line. The result is a position in the entry list, which differs from the
// shown row as soon as an entry above is expanded.
qsizetype LGRAccountEntryOutlineViewController::selectedEntryIndex() const
{
    if (!m_outlineView)
        return 0;
    const QList<int> rows = m_outlineView->selectedRowList();
    if (rows.isEmpty())
        return 0;
    // An entry's own row is its place in the list; a split line's is not an entry's.
    const QModelIndex index = indexOfShownRow(rows.first());
    if (!index.isValid() || index.internalId() != entryRowId || index.row() >= m_entries.size())
        return -1;
    return index.row();
}

QList<QByteArray> LGRAccountEntryOutlineViewController::selectedEntriesIdees() const
{
    QList<QByteArray> idees;
    // The order is that of the selected rows, one block of bytes for each entry.
    for (const auto& entry : selectedEntries())
        idees.append(QKNSDataAdditions::dataWithUIID(entry->idee()));
    return idees;
}

// Counts shown rows, lines included, where selectEntryIndex counts entries. A row outside the list
// leaves the selection and the stored row as they are.
void LGRAccountEntryOutlineViewController::selectRow(int row)
{
    if (m_entries.isEmpty() || !m_outlineView || row < 0 || row >= shownRowCount())
        return;
    m_outlineView->selectRowIndexes({ row }, false);
    // A row out of sight comes to the middle of the list, not to its edge.
    QKNSTableViewAdditions::centerSelectionIfNotInVisibleArea(m_outlineView);
    if (m_preferences)
        m_preferences->setSelectedRowForTableIdentifier(row, m_tableIdentifier);
}

void LGRAccountEntryOutlineViewController::selectRows(const QList<int>& rows)
{
    if (!m_outlineView)
        return;
    // An empty list clears the selection but leaves the stored row alone.
    if (rows.isEmpty()) {
        m_outlineView->selectRowIndexes({}, false);
        return;
    }
    m_outlineView->selectRowIndexes(rows, false);
    // The list jumps to the rows without animation here. It is switched on again right after,
    // because the setting stays with the view.
    QKNSTableViewAdditions::setAnimateCenterSelection(m_outlineView, false);
    QKNSTableViewAdditions::centerSelectionIfNotInVisibleArea(m_outlineView);
    QKNSTableViewAdditions::setAnimateCenterSelection(m_outlineView, true);
    if (m_preferences)
        m_preferences->setSelectedRowForTableIdentifier(rows.first(), m_tableIdentifier);
}

bool LGRAccountEntryOutlineViewController::viewShowsExpanded(qsizetype position) const
{
    return m_expanded.contains(position);
}

// Goes through the position map, so finding one entry does not walk the list. An entry that is not
// listed gives -1.
int LGRAccountEntryOutlineViewController::rowForEntry(const LGRAccountEntry* entry) const
{
    const qsizetype position = positions().value(entry, -1);
    if (position < 0)
        return -1;
    return shownRowOfIndex(indexForEntryPosition(position));
}

void LGRAccountEntryOutlineViewController::selectEntryIndexes(const QList<qsizetype>& indexes)
{
    if (!m_outlineView)
        return;
    if (indexes.isEmpty()) {
        selectRows({});
        return;
    }
    QList<qsizetype> sorted = indexes;
    std::sort(sorted.begin(), sorted.end());
    QList<int> rows;
    // Sorting lets the loop stop at the first position past the end, and negative ones are passed
    // over. The rows therefore reach selectRows from top to bottom.
    for (qsizetype position : sorted) {
        if (position >= m_entries.size())
            break;
        if (position >= 0)
            rows.append(shownRowOfIndex(indexForEntryPosition(position)));
    }
    selectRows(rows);
    // Stores the first position as it was handed in and not the lowest one.
    // restoreSelectionFromPreferences puts a chosen position in front for this reason.
    if (m_preferences)
        m_preferences->setSelectedEntryIndexForTableIdentifier(
            static_cast<int32_t>(indexes.first()), m_tableIdentifier);
}

void LGRAccountEntryOutlineViewController::selectEntryIndex(qsizetype index)
{
    if (m_entries.isEmpty() || !m_outlineView || index < 0 || index >= m_entries.size())
        return;
    // selectRow stores the shown row, and the entry's position is stored below. The two numbers
    // differ once an entry above is expanded.
    selectRow(shownRowOfIndex(indexForEntryPosition(index)));
    if (m_preferences)
        m_preferences->setSelectedEntryIndexForTableIdentifier(static_cast<int32_t>(index), m_tableIdentifier);
}

void LGRAccountEntryOutlineViewController::selectEntry(const std::shared_ptr<LGRAccountEntry>& entry)
{
    const qsizetype position = entry ? positions().value(entry.get(), -1) : -1;
    if (position >= 0)
        selectEntryIndex(position);
}

void LGRAccountEntryOutlineViewController::selectEntries(const LGRAccountEntryList& entries)
{
    QList<qsizetype> found;
    for (const auto& entry : entries) {
        const qsizetype position = positions().value(entry.get(), -1);
        if (position >= 0)
            found.append(position);
    }
    // Entries no longer in the list have been left out. If none remains, the empty list clears the
    // selection.
    selectEntryIndexes(found);
}

void LGRAccountEntryOutlineViewController::selectItems(const QList<LGRRegisterItem>& items)
{
    if (m_entries.isEmpty())
        return;
    // Nothing to select means the first entry here, unlike in selectRows. If items are given but
    // none is shown any more, the selection stays as it is.
    if (items.isEmpty()) {
        selectEntryIndex(0);
        return;
    }
    QList<int> rows;
    for (const LGRRegisterItem& item : items) {
        const int row = rowForItemTest(item);
        if (row >= 0)
            rows.append(row);
    }
    if (!rows.isEmpty())
        selectRows(rows);
}

void LGRAccountEntryOutlineViewController::restoreSelectionFromPreferences()
{
    if (m_entries.isEmpty() || !m_preferences)
        return;
    const std::optional<QList<UIID>> stored = m_preferences->selectedIdeesForTableIdentifier(m_tableIdentifier);
    // With no identities stored, the stored position is all there is to go by. One that lies
    // outside the list selects nothing.
    if (!stored) {
        const qsizetype index = m_preferences->selectedEntryIndexForTableIdentifier(m_tableIdentifier);
        if (index >= 0 && index < m_entries.size())
            selectEntryIndexes({ index });
        return;
    }
    const auto below = [](const UIID& a, const UIID& b) {
        return a.creator != b.creator ? a.creator < b.creator : a.number < b.number;
    };
    // The stored identities are few and the list long: one walk of the list against a set of them. The position
    // handed on first (stored as the selected index) is the lowest identity's, as it always was.
    const QSet<UIID> wanted(stored->begin(), stored->end());
    QList<qsizetype> found;
    qsizetype lowest = -1;
    const qsizetype count = m_entries.size();
    // Ends as soon as every wanted identity has been met, so a selection near the top does not
    // cost a walk of the whole list.
    for (qsizetype i = 0; i < count && found.size() < wanted.size(); ++i) {
        fetchEntryAhead(m_entries, i);
        const UIID& idee = m_entries[i]->idee();
        if (!wanted.contains(idee))
            continue;
        // lowest is a place in found and not in the list; found.size() is the place this entry
        // takes a line further on. If positions 3 and 7 match and the entry at 7 has the lower
        // identity, found is {3, 7} and lowest is 1. The swap then makes it {7, 3}, and 7 is
        // stored as the selected index.
        if (lowest < 0 || below(idee, m_entries[found[lowest]]->idee()))
            lowest = found.size();
        found.append(i);
    }
    if (lowest > 0)
        std::swap(found[0], found[lowest]);
    const QList<UIID>& idees = *stored;
    // The stored selection is restored whole or not at all. If one identity of three is gone, or
    // none was stored, the first entry is selected.
    if (!found.isEmpty() && found.size() == idees.size())
        selectEntryIndexes(found);
    else
        selectEntryIndexes({ 0 });
}

void LGRAccountEntryOutlineViewController::scrollToEntry(const std::shared_ptr<LGRAccountEntry>& entry)
{
    // Works from the entry's position, so it needs no selection. An entry that is null or not
    // listed scrolls nowhere.
    const qsizetype position = entry ? positions().value(entry.get(), -1) : -1;
    if (position >= 0 && m_outlineView)
        m_outlineView->scrollTo(indexForEntryPosition(position), QAbstractItemView::PositionAtCenter);
}

qsizetype LGRAccountEntryOutlineViewController::indexOfEntryWithIdee(const UIID& idee) const
{
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i]->idee() == idee)
            return i;
    }
    return -1;
}

qsizetype LGRAccountEntryOutlineViewController::indexOfLastEnteredEntry() const
{
    qsizetype best = -1;
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        // The comparison lets an equal time win, so of entries created at the same moment the one
        // furthest down is returned. An empty list gives -1.
        if (best < 0 || m_entries[i]->createdDate() >= m_entries[best]->createdDate())
            best = i;
    }
    return best;
}

// Finds a row by comparing the entry and line objects, so it also works for items kept from before
// a reset. It counts the lines of expanded entries only, and a line whose entry is collapsed gives
// -1.
int LGRAccountEntryOutlineViewController::rowForItemTest(const LGRRegisterItem& item) const
{
    int row = 0;
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i] == item.entry && !item.splitLine)
            return row;
        ++row;
        if (viewShowsExpanded(i)) {
            const auto& lines = shownLines(i);
            for (const auto& line : lines) {
                if (m_entries[i] == item.entry && line == item.splitLine)
                    return row;
                ++row;
            }
        }
    }
    return -1;
}

// ---- Columns and sorting --------------------------------------------------------------------------------------------

void LGRAccountEntryOutlineViewController::clickedTableColumn(const QString& identifier)
{
    // Taken as entries before the sort, because their rows and positions mean something else
    // afterwards.
    const LGRAccountEntryList remembered = selectedEntries();
    bool descending = false;
    if (m_preferences) {
        // There is one direction per table and not one per column, and each click turns it round.
        // Without preferences the order is ascending.
        descending = !m_preferences->sortDescendingForTableIdentifier(m_tableIdentifier);
        m_preferences->setSortDescendingForTableIdentifier(descending, m_tableIdentifier);
        m_preferences->setSelectedColumnIdentifierForTableIdentifier(identifier, m_tableIdentifier);
    }
    selectTableColumnWithIdentifier(identifier);
    if (m_documentController)
        m_documentController->setAccountPreferencesChanged(true);
    // The redraw that follows is needed even if the order was already right: the sort then returns
    // without a reset.
    sortByDescending(sortCodeForColumnIdentifier(identifier), descending);
    redraw();
    selectEntries(remembered);
}

void LGRAccountEntryOutlineViewController::selectTableColumnWithIdentifier(const QString& identifier)
{
    if (!m_outlineView)
        return;
    QString chosen = identifier;
    const int logical = columnForIdentifier(identifier);
    // A sort mark on a hidden or unknown column could not be seen, so the leftmost column takes
    // over. It is written to the preferences, where the callers read the sort column next.
    if (identifier.isEmpty() || logical < 0 || m_outlineView->isColumnHidden(logical)) {
        const int first = m_outlineView->header()->logicalIndex(0);
        chosen = first >= 0 && first < m_columns.size() ? m_columns[first] : QString("");
        if (m_preferences)
            m_preferences->setSelectedColumnIdentifierForTableIdentifier(chosen, m_tableIdentifier);
    }
    const bool descending = m_preferences && m_preferences->sortDescendingForTableIdentifier(m_tableIdentifier);
    m_outlineView->header()->setSortIndicatorShown(true);
    m_outlineView->header()->setSortIndicator(
        columnForIdentifier(chosen), descending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void LGRAccountEntryOutlineViewController::sortByColumnIdentifierDescending(const QString& identifier, bool descending)
{
    // A null identifier means that no column was ever chosen, and the entries keep their order. An
    // empty but non-null one goes on and gets code 0.
    if (identifier.isNull())
        return;
    sortByDescending(sortCodeForColumnIdentifier(identifier), descending);
}

// Opens a model reset only if the order really changes, so sorting a list that is in order already
// keeps the selection and the expanded rows.
void LGRAccountEntryOutlineViewController::sortByDescending(int sortCode, bool descending)
{
    const EntryOrder compare = entryOrderForCode(sortCode, descending);
    if (!compare || m_entries.isEmpty())
        return;
    // Code 7 compares balances, so the account of the first entry is asked to bring its running
    // balances up to date before any two are compared.
    if (sortCode == 7 && m_entries.first()->account())
        m_entries.first()->account()->cacheRunningBalances();
    if (sortCode == 1) {
        // The date order (date, then identity) is found on keys held side by side, taken in one pass over the
        // entries (a few ahead asked for, as they lie apart in memory), rather than through each entry at every
        // comparison; a register usually arrives in date order already, and stays as it is.
        // Each key one number: the date, the identity's creator and number (each as an unsigned number of the same
        // order), then the position, so that plain comparisons sort them.
        using Key = unsigned __int128;
        // Flipping the sign bit maps signed order onto unsigned order: -1 becomes 0x7FFFFFFF, 0
        // becomes 0x80000000 and 1 becomes 0x80000001. Without it negative numbers would sort
        // after the positive ones.
        const auto ordered = [](int32_t value) { return Key(quint32(value) ^ 0x80000000U); };
        const qsizetype count = m_entries.size();
        std::vector<Key> keys;
        keys.reserve(static_cast<size_t>(count));
        for (qsizetype i = 0; i < count; ++i) {
            fetchEntryAhead(m_entries, i);
            const LGRAccountEntry& entry = *m_entries[i];
            // The date takes the top 32 bits, then the creator, the number and the position, 32
            // bits each. An earlier field outweighs all later ones, and the position makes each
            // key unique. Each part is widened to 128 bits before it is shifted, so no bits are
            // lost.
            keys.push_back(ordered(entry.date()) << 96 | ordered(entry.idee().creator) << 64
                | ordered(entry.idee().number) << 32 | Key(quint32(i)));
        }
        // The lowest 32 bits hold the place the entry had before the sort.
        const auto positionOf = [](Key key) { return qsizetype(quint32(key)); };
        // Returns true with the model reset already begun, and the end of the method closes it. A
        // return added in between would leave the view waiting in the middle of a reset.
        const auto sortedBy = [&](const auto& before) {
            if (std::is_sorted(keys.begin(), keys.end(), before))
                return false;
            beginResetModel();
            std::sort(keys.begin(), keys.end(), before);
            return true;
        };
        if (!(descending ? sortedBy(std::greater<Key>()) : sortedBy(std::less<Key>())))
            return;
        LGRAccountEntryList sorted;
        // A list of its own gives its entries over; one shared with its giver is copied, in the giver's order, each
        // to its sorted place: a copy counts one more holder in the entry's own memory, which the giver's order
        // meets one entry after another where the sorted order would jump about.
        if (m_entries.isDetached()) {
            sorted.reserve(count);
            for (const Key key : keys)
                sorted.append(std::move(m_entries[positionOf(key)]));
        } else {
            // The inverse of the sorted keys. If the sorted order takes positions 2, 0, 1, then
            // position 0 goes to place 1, position 1 to place 2 and position 2 to place 0.
            std::vector<quint32> placeOf(static_cast<size_t>(count));
            for (size_t place = 0; place < keys.size(); ++place)
                placeOf[static_cast<size_t>(positionOf(keys[place]))] = static_cast<quint32>(place);
            sorted.resize(count);
            // Read through a const reference, since indexing a shared list that is not const would
            // first make a full copy of it.
            const LGRAccountEntryList& given = std::as_const(m_entries);
            for (qsizetype position = 0; position < count; ++position)
                sorted[placeOf[static_cast<size_t>(position)]] = given[position];
        }
        m_entries = std::move(sorted);
    } else {
        // Turns the three-way result into the strict "comes before" that std::sort demands:
        // entries that compare equal must give false both ways. The sort is not stable, so such
        // entries may change places.
        const auto before = [&compare](const std::shared_ptr<LGRAccountEntry>& a,
                                const std::shared_ptr<LGRAccountEntry>& b) { return compare(*a, *b) < 0; };
        // A register usually arrives in order already: one pass finds that out.
        if (std::is_sorted(m_entries.begin(), m_entries.end(), before))
            return;
        beginResetModel();
        std::sort(m_entries.begin(), m_entries.end(), before);
    }
    // Both branches arrive here only with a reset begun and the order changed. The kept positions
    // go before the view is told to read again.
    resetShownLines();
    endResetModel();
}

// ---- The model ------------------------------------------------------------------------------------------------------

bool LGRAccountEntryOutlineViewController::showsRows() const
{
    // The lock on the list's contents: while this is false, the model reports no rows and gives
    // out no indexes. The columns are still reported, so the header stays.
    return m_document && m_document->authenticated();
}

QModelIndex LGRAccountEntryOutlineViewController::index(int row, int column, const QModelIndex& parent) const
{
    if (row < 0 || column < 0 || column >= m_columns.size() || !showsRows())
        return {};
    if (!parent.isValid())
        return row < m_entries.size() ? createIndex(row, column, entryRowId) : QModelIndex();
    // Lines have no children of their own, so an index with a line as its parent is refused.
    if (parent.internalId() != entryRowId || parent.row() >= m_entries.size())
        return {};
    if (row >= shownLines(parent.row()).size())
        return {};
    // The parent's position is stored one higher, so that the id 0 stays free for entry rows.
    // Lines of the entry at position 4 carry 5, and parent() takes the one off again.
    return createIndex(row, column, static_cast<quintptr>(parent.row()) + 1);
}

QModelIndex LGRAccountEntryOutlineViewController::parent(const QModelIndex& child) const
{
    if (!child.isValid() || child.internalId() == entryRowId)
        return {};
    // A parent is given in column 0 whichever column the child is in, matching rowCount, which
    // reports children under column 0 only.
    return createIndex(static_cast<int>(child.internalId() - 1), 0, entryRowId);
}

int LGRAccountEntryOutlineViewController::rowCount(const QModelIndex& parent) const
{
    if (!showsRows())
        return 0;
    if (!parent.isValid())
        return static_cast<int>(m_entries.size());
    if (parent.internalId() != entryRowId || parent.column() != 0 || parent.row() >= m_entries.size())
        return 0;
    return static_cast<int>(shownLines(parent.row()).size());
}

int LGRAccountEntryOutlineViewController::columnCount(const QModelIndex&) const
{
    return static_cast<int>(m_columns.size());
}

bool LGRAccountEntryOutlineViewController::hasChildren(const QModelIndex& parent) const
{
    // Counts the filtered lines, so an entry whose lines are all filtered away shows no expander.
    return rowCount(parent) > 0;
}

Qt::ItemFlags LGRAccountEntryOutlineViewController::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

QVariant LGRAccountEntryOutlineViewController::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return {};
    if (role == Qt::DisplayRole)
        return titleForColumnIdentifier(m_columns[section]);
    // Gives the raw identifier, which does not change with the language as the title does.
    if (role == LGRRegisterRoles::ColumnIdentifier)
        return m_columns[section];
    if (role == Qt::TextAlignmentRole && isAmountColumn(m_columns[section]))
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

// Null and empty text differ here: a null string means that the cell has no value at all, and
// data() turns it into an empty variant, while an empty string is a value that shows nothing. The
// item must have an entry, as it is read without a test.
QString LGRAccountEntryOutlineViewController::textForItem(const LGRRegisterItem& item, const QString& identifier) const
{
    const std::optional<LGRRegisterColumn> column = LGRRegisterColumnOf(identifier);
    if (!column)
        return QString();
    const LGRAccountEntry& entry = *item.entry;
    const auto categoryName = [this, &entry](const UIID& idee) { return categoryFullNameOf(entry, idee); };
    const LGRAccount* figures = figureAccountOf(entry);
    const auto figureText = [figures](double amount) { return amountText(figures, amount); };
    using Column = LGRRegisterColumn;
    if (item.splitLine) {
        const LGRAccountEntrySplitLineItem& line = *item.splitLine;
        switch (*column) {
        case Column::description:
            return line.description();
        case Column::toFrom:
            return line.toFrom();
        case Column::amount:
            return figureText(line.amount());
        case Column::deposit:
            // A line goes into the deposit or the debit column by the sign of its own amount,
            // whatever side the entry is on. Only a line of zero follows the entry.
            return line.amount() > 0 || (line.amount() == 0 && entry.isDeposit()) ? figureText(line.amount())
                                                                                  : QString("");
        case Column::debit:
            return line.amount() < 0 || (line.amount() == 0 && entry.isDebit()) ? figureText(line.amount())
                                                                                : QString("");
        case Column::category:
            return categoryName(line.category());
        default:
            return QString();
        }
    }
    switch (*column) {
    case Column::check:
        return entry.isCheck() ? QString::number(entry.checkNumber()) : QString("");
    case Column::date:
        return LGRSharedDateFormatter()->stringFromDateNumber(entry.date());
    case Column::type:
        return entry.typeName();
    case Column::description:
        return entry.description();
    case Column::amount:
        return figureText(entry.amount());
    case Column::deposit:
        return entry.isDeposit() ? figureText(entry.amount()) : QString("");
    case Column::debit:
        return entry.isDebit() ? figureText(entry.amount()) : QString("");
    case Column::balance:
        return figureText(entry.cachedRunningBalance());
    case Column::cleared:
        return entry.cleared() ? QStringLiteral("\u2713") : QString();
    case Column::toFrom:
        return entry.toFrom();
    case Column::category:
        return categoryName(entry.category());
    case Column::account:
        return entry.account() ? entry.account()->name() : QString("");
    case Column::imported:
        return entry.isImported() ? QStringLiteral("X") : QString();
    case Column::taxDeductible:
        return entry.isTaxDeductible() ? QStringLiteral("\u2713") : QString();
    case Column::notes:
        return entry.notes();
    case Column::dateCreated:
    case Column::dateModified: {
        // The times are seconds counted from the clock's reference date, with fractions. They are
        // turned into milliseconds before being added, so 1.5 becomes 1500, and are then shown in
        // local time.
        const double stamp = *column == Column::dateCreated ? entry.createdDate() : entry.modifiedDate();
        return LGRSharedDateTimeFormatter()->stringFromDate(
            LWClock::referenceDate().addMSecs(static_cast<qint64>(stamp * 1000.0)).toLocalTime());
    }
    }
    return QString();
}

QString LGRAccountEntryOutlineViewController::categoryFullNameOf(const LGRAccountEntry& entry, const UIID& idee) const
{
    // Categories belong to an account, so an entry without one has no category name, and neither
    // has an idee the account does not know.
    const auto category = entry.account() ? entry.account()->categoryWithIdee(idee) : nullptr;
    return category ? category->fullName() : QString("");
}

QVariant LGRAccountEntryOutlineViewController::colourForItem(const LGRRegisterItem& item, const QString& column) const
{
    const bool future = item.entry->date() > outlineTodayDateNumber();
    bool debit = isDebitRow(item);
    LGRPreferences* preferences = LGRPreferences::sharedPreferences();
    // With this preference on, the colour of an entry's amount and balance follows the sign of the
    // figure shown. A deposit that leaves the balance at -20 then has its balance in the debit
    // colour, while its other cells keep the deposit colour. Split lines are left to isDebitRow.
    if (!item.splitLine && (column == QLatin1String("amount") || column == QLatin1String("balance"))
        && preferences->useColorsForAccountBalancesAndTotals()) {
        const double value
            = column == QLatin1String("amount") ? item.entry->amount() : item.entry->cachedRunningBalance();
        debit = value < 0;
    }
    // Future entries have colours of their own, which come before the two from the preferences.
    // The side chosen above still decides between debit and deposit.
    if (future)
        return debit ? LGRAccountsDocumentController::futureDebitsColor()
                     : LGRAccountsDocumentController::futureDepositsColor();
    return LGRAccountsDocumentController::colorOf(debit ? preferences->debitsColor() : preferences->depositsColor());
}

QVariant LGRAccountEntryOutlineViewController::data(const QModelIndex& index, int role) const
{
    const LGRRegisterItem item = itemForIndex(index);
    // A stale or foreign index gives an item without an entry and ends here, before the column
    // list is read.
    if (!item.entry || index.column() >= m_columns.size())
        return {};
    const QString& column = m_columns[index.column()];
    switch (role) {
    case Qt::DisplayRole: {
        const QString text = textForItem(item, column);
        return text.isNull() ? QVariant() : QVariant(text);
    }
    case Qt::ForegroundRole:
        return colourForItem(item, column);
    case Qt::FontRole: {
        QFont font = LGRAccountsDocumentController::regularTableFont();
        // Qt has no obliqueness; the italic face stands for the slant of a transfer.
        if (item.entry->isLinked())
            font.setItalic(true);
        if (!item.splitLine
            && (column == QLatin1String("amount") || column == QLatin1String("deposit")
                || column == QLatin1String("debit"))) {
            // An entry's row is its place in the list.
            const qsizetype position = index.internalId() == entryRowId ? index.row() : -1;
            // The underline marks a figure that is broken down in the lines below it. An empty
            // deposit or debit cell is left out, as there is no figure to mark.
            if (position >= 0 && viewShowsExpanded(position) && !textForItem(item, column).isEmpty())
                font.setUnderline(true);
        }
        return font;
    }
    case Qt::TextAlignmentRole:
        if (isAmountColumn(column))
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
    case LGRRegisterRoles::StrikeThrough:
        return item.entry->isVoid();
    case LGRRegisterRoles::Slanted:
        return item.entry->isLinked();
    case LGRRegisterRoles::DebitSide:
        return isDebitRow(item);
    default:
        return {};
    }
}

bool LGRAccountEntryOutlineViewController::visitRowStamps(
    const std::function<void(int row, quint64 stamp)>& visit) const
{
    if (!showsRows())
        return true;
    // What every row shows alike: the columns, and the formats of dates and times as they stand now.
    size_t shared = qHash(m_columns);
    // A sample date and time go into the seed as formatted text. When a format changes, the text
    // changes, and with it the stamp of every row.
    shared = qHashMulti(shared, LGRSharedDateFormatter()->stringFromDateNumber(20881231),
        LGRSharedDateTimeFormatter()->stringFromDate(LWClock::referenceDate()), LGRAccountEntry::transferTypeName());
    m_columnKinds.clear();
    for (const QString& identifier : m_columns) {
        const std::optional<LGRRegisterColumn> kind = LGRRegisterColumnOf(identifier);
        // Worked out once per pass, so that measureRow does not compare identifiers for every
        // cell. Unknown columns get -1 and are skipped there.
        m_columnKinds.append(kind ? static_cast<int>(*kind) : -1);
    }
    // Names and formats kept by the accounts (a category's full name, a type's, the account's name and currency), each
    // looked up once per account and idee. A figure's key holds its account's, a date's the formats in `shared`.
    NamesByKey accounts;
    // Separate tables, because the same pair of account and idee can occur in both and would mean
    // a different name in each.
    NamesByKey categories;
    NamesByKey types;
    // The account's name with the format of the figures (its currency's, or that of the account the list formats
    // them by).
    const auto accountHash = [&](const LGRAccount* account, const LGRAccount* figures) {
        // The second half of the key is the address of the account that formats the figures, not
        // an idee. Two lists of the same account with other figures would thus be told apart.
        return accounts.find(quintptr(account), quintptr(figures), [&] {
            size_t hash = account ? qHash(account->name()) : 0;
            if (figures && figures->currency())
                hash = qHashMulti(hash, figures->currency()->formatter()->stringFromNumber(-1234567.89));
            return hash;
        });
    };
    const auto categoryHash = [&](const LGRAccountEntry& entry, const UIID& idee) {
        return categories.find(quintptr(entry.account()), idee.packed(), [&] {
            const QString name = categoryFullNameOf(entry, idee);
            return name.isEmpty() ? size_t(0) : qHash(name);
        });
    };
    // Each entry's names are kept before its stamp is told, so that measureRow finds them when the row is new.
    const qsizetype count = m_entries.size();
    // The address of the list's data marks which entries the hashes belong to. measureRow refuses
    // to work if it finds another one.
    m_nameHashesOf = m_entries.constData();
    m_formatsSeed = shared;
    // The rows are told in the order their entries lie in memory, not in the list's: a list sorted otherwise than
    // its entries were loaded (by date where they came by number, say) would otherwise wait on every entry in turn.
    const std::vector<quint32> order = positionsInMemoryOrder(m_entries);
    // Each name lies in a place of its own too: they are asked for once their entry, asked for earlier, is at hand.
    const auto fetchNames = [](const LGRAccountEntry& entry) {
        __builtin_prefetch(entry.description().constData());
        __builtin_prefetch(entry.toFrom().constData());
        __builtin_prefetch(entry.notes().constData());
    };
    for (qsizetype at = 0; at < count; ++at) {
        // The entry itself is asked for sixteen places ahead and its texts only eight. Finding
        // where a text lies means reading the entry, which should have arrived by then.
        if (at + entriesAhead < count)
            fetchEntry(*m_entries[order[static_cast<size_t>(at + entriesAhead)]]);
        if (at + entriesAhead / 2 < count)
            fetchNames(*m_entries[order[static_cast<size_t>(at + entriesAhead / 2)]]);
        const qsizetype position = order[static_cast<size_t>(at)];
        const LGRAccountEntry& entry = *m_entries[position];
        const LGRAccount* account = entry.account();
        const quint64 accountName = accountHash(account, figureAccountOf(entry));
        // A type's name is looked up through the entry (an import entry asks its preview) once per account and idee.
        const quint64 type
            = types.find(quintptr(account), entry.type().packed(), [&] { return qHash(entry.typeName()); });
        const quint64 category = categoryHash(entry, entry.category());
        // The names in the order measureRow reads them: an entry's description, payee, notes, category, type and
        // account, then each shown line's description, payee and category.
        const quint64 names[entryNameCount] = { textHash(entry.description()), textHash(entry.toFrom()),
            textHash(entry.notes()), category, type, accountName };
        // Kept for the row told now only: a new row is measured while its stamp is told.
        m_nameHashesRow = position;
        m_nameHashes.assign(std::begin(names), std::end(names));
        StampMix stamp(shared);
        // The entry's address is part of the stamp, so another object in the same row counts as a
        // change even if its fields are equal. A field shown in a column but left out here would
        // keep its old width after an edit.
        stamp << quintptr(&entry) << quint64(entry.date()) << bitsOf(entry.amount()) << quint64(entry.checkNumber())
              << quint64(entry.entryFlags()) << bitsOf(entry.cachedRunningBalance()) << bitsOf(entry.createdDate())
              << bitsOf(entry.modifiedDate());
        for (const quint64 name : names)
            stamp << name;
        // These are the lines left by the filters, so a changed filter changes the stamp of the
        // entries it affects. Lines of a collapsed entry are counted as well.
        for (const auto& line : shownLines(position)) {
            const quint64 lineNames[lineNameCount]
                = { textHash(line->description()), textHash(line->toFrom()), categoryHash(entry, line->category()) };
            m_nameHashes.insert(m_nameHashes.end(), std::begin(lineNames), std::end(lineNames));
            stamp << bitsOf(line->amount());
            for (const quint64 name : lineNames)
                stamp << name;
        }
        // Called in memory order, so the rows do not arrive from top to bottom. A visitor that
        // wants the row measured has to call measureRow before it returns, as the next turn
        // overwrites the hashes.
        visit(static_cast<int>(position), stamp.value());
    }
    // The names serve this pass only: the entries may be reordered in place after it.
    m_nameHashesOf = nullptr;
    m_nameHashesRow = -1;
    return true;
}

// Returns false when the row cannot be measured: no rows shown, a column list that has changed
// since the stamps, or a call made outside visitRowStamps for this very row. Cells already handed
// over before a later failure are not taken back.
bool LGRAccountEntryOutlineViewController::measureRow(int row, LGRRowMeasure& measure) const
{
    if (!showsRows() || row < 0 || row >= m_entries.size() || m_columnKinds.size() != m_columns.size())
        return false;
    // The names' and looked-up names' hashes the stamps took, when they were taken of these entries.
    if (m_nameHashesOf != m_entries.constData() || m_nameHashesRow != row)
        return false;
    const std::shared_ptr<LGRAccountEntry>& entry = m_entries[row];
    measure.setSlanted(entry->isLinked());
    // An entry takes six hashes and each line three, so an entry with two lines needs twelve.
    // Having fewer means that the lines changed since the hashes were taken.
    const size_t nameCount = entryNameCount + lineNameCount * static_cast<size_t>(shownLines(row).size());
    if (nameCount > m_nameHashes.size())
        return false;
    const quint64* entryNames = m_nameHashes.data();
    const quint64* namesEnd = entryNames + nameCount;
    // A key of what every cell of its kind with those fields shows alike, in the formats the stamps found.
    const auto key = [this](int code, bool line, std::initializer_list<quint64> fields) {
        // Starting from the seed of the pass makes a key from before a format change differ from
        // one after it. The column kind and the line flag keep equal fields of different columns
        // apart.
        StampMix mix(m_formatsSeed);
        mix << quint64(code) << quint64(line);
        for (const quint64 field : fields)
            mix << field;
        return mix.value();
    };
    // A figure's text differs from another's of its column by its digits alone when both have as many digits, the
    // same sign and the same currency (and, for a deposit or debit, the entry's side).
    const quint64 accountName = entryNames[5];
    const auto figureKey = [&](int code, bool line, double value) {
        // Counts the digits of the amount in cents. -12.34 and -98.76 give 1234 and 9876, four
        // digits each with the same sign, so they share a key. 12.34 has another sign and gets a
        // key of its own. Zero counts as one digit.
        const auto cents = static_cast<qint64>(std::llround(std::fabs(value) * 100.0));
        int digits = 1;
        for (qint64 rest = cents; rest >= 10; rest /= 10)
            ++digits;
        // Packed into one number below: the sign in the lowest two bits, the digit count from bit
        // 2, the deposit and debit sides in bits 8 and 9. A 64-bit figure has at most 19 digits,
        // so the count stays below bit 8.
        const int sign = value < 0 ? 0 : (value == 0 ? 1 : 2);
        return key(code, line,
            { accountName,
                quint64(sign) | quint64(digits) << 2 | quint64(entry->isDeposit()) << 8
                    | quint64(entry->isDebit()) << 9 });
    };
    const quint64* names = entryNames;
    // One bit per column: a value of 5 asks for columns 0 and 2. Columns from 64 on have no bit
    // and are always measured.
    const quint64 measured = measure.measuredColumns();
    // An entry's row (no line) or one of its split lines; the item is made only for a text the keys have not met.
    const auto cells = [&](const std::shared_ptr<LGRAccountEntrySplitLineItem>* splitLine, int depth) {
        const LGRAccountEntrySplitLineItem* lineItem = splitLine ? splitLine->get() : nullptr;
        const bool line = lineItem != nullptr;
        // names points to the first hash of this row or line. The test makes sure that its whole
        // block lies within what was counted above.
        if (names + (line ? lineNameCount : entryNameCount) > namesEnd)
            return false;
        for (int column = 0; column < m_columns.size(); ++column) {
            const int code = m_columnKinds[column];
            if (code < 0 || (column < 64 && !(measured >> column & 1)))
                continue;
            // Formats the text only when called. A cell whose key is already known thus costs no
            // formatting.
            const auto shown = [&] { return textForItem({ entry, line ? *splitLine : nullptr }, m_columns[column]); };
            const LGRRowMeasure::Text text = LGRRowMeasure::Text::of(shown);
            using Column = LGRRegisterColumn;
            const auto kind = static_cast<Column>(code);
            switch (kind) {
            case Column::category:
                // The line flag is left false on purpose: an entry and a line of the same category
                // show the same text and can share one key. The hash is the third of a line's
                // block and the fourth of an entry's.
                measure.keyed(column, key(code, false, { names[line ? 2 : 3] }), text, depth);
                break;
            case Column::type:
                measure.keyed(column, key(code, line, { entryNames[4] }), text, depth);
                break;
            case Column::account:
                measure.keyed(column, key(code, line, { accountName }), text, depth);
                break;
            case Column::amount:
            case Column::deposit:
            case Column::debit:
                measure.keyed(column, figureKey(code, line, line ? lineItem->amount() : entry->amount()), text, depth);
                break;
            case Column::balance:
                // Split lines show no balance, so one key without fields serves them all.
                measure.keyed(column,
                    line ? key(code, true, {}) : figureKey(code, false, entry->cachedRunningBalance()), text, depth);
                break;
            case Column::date:
            case Column::check:
                // Whether the entry is a check is part of the key, because the check column stays
                // blank for other entries whatever number they hold.
                measure.keyed(column,
                    key(code, line,
                        { quint64(kind == Column::date ? entry->date() : entry->checkNumber()),
                            quint64(entry->isCheck()) }),
                    text, depth);
                break;
            case Column::cleared:
            case Column::imported:
            case Column::taxDeductible:
                measure.keyed(column, key(code, line, { quint64(entry->entryFlags()) }), text, depth);
                break;
            case Column::dateCreated:
            case Column::dateModified: {
                // Both times go into the key of either column. That only keeps some equal texts
                // apart, and never joins two different ones.
                measure.keyed(column, key(code, line, { bitsOf(entry->createdDate()), bitsOf(entry->modifiedDate()) }),
                    text, depth);
                break;
            }
            // The names as they are, read from the fields without a copy, measured by the hashes the stamps took.
            case Column::description:
                measure.named(column, names[0], line ? lineItem->description() : entry->description(), depth);
                break;
            case Column::toFrom:
                measure.named(column, names[1], line ? lineItem->toFrom() : entry->toFrom(), depth);
                break;
            case Column::notes:
                if (!line)
                    measure.named(column, names[2], entry->notes(), depth);
                break;
            default:
                // A column kind without a key of its own is measured from its text every time.
                measure.text(column, text(), depth);
                break;
            }
        }
        // Moves on to the next block of hashes. This has to happen for each row and line in the
        // order visitRowStamps wrote them, or the names would be paired with the wrong hashes.
        names += line ? lineNameCount : entryNameCount;
        return true;
    };
    // The entry's row comes first at depth 0, then its lines at depth 1. Lines are measured even
    // while the entry is collapsed, so expanding it later finds columns already wide enough.
    if (!cells(nullptr, 0))
        return false;
    for (const auto& line : shownLines(row))
        if (!cells(&line, 1))
            return false;
    return true;
}
