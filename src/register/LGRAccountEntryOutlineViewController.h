#pragma once

#include "interface/views/LGRColumnNeeds.h"
#include "model/LGRAccountEntry.h"
#include "register/LGRAccountEntryOutlineView.h"
#include "register/LGRViewPreferencesStore.h"

#include <QAbstractItemModel>
#include <QFont>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

class LGRAccountPreferences;
class LGRAccountsDocument;
class LGRAccountsDocumentController;
class LGRFilter;

// The extra roles the register's rows answer besides text, colour, font and alignment.
namespace LGRRegisterRoles {
enum : int {
    // Header: the column's identifier ("date", "amount", ...), which the view preferences store.
    ColumnIdentifier = Qt::UserRole + 1,
    // Rows: the entry is void (the view strikes the row through).
    StrikeThrough,
    // Rows: the entry is one half of a transfer (its text is slanted).
    Slanted,
    // Rows: the row draws in the debit colours (else the deposit colours).
    DebitSide,
};
}

// One item of a register row: an entry, or one of its split lines (whose entry is the row's parent).
struct LGRRegisterItem {
    std::shared_ptr<LGRAccountEntry> entry;
    std::shared_ptr<LGRAccountEntrySplitLineItem> splitLine; // none for an entry row
    bool isEntry() const { return entry && !splitLine; }
    friend bool operator==(const LGRRegisterItem&, const LGRRegisterItem&) = default;
};

// The data source of one entry list: the entries it shows (its own copy of the list it was given, sorted in place),
// their split lines as child rows (filtered by the smart folder and the filter), cell values with the register's
// colours, slant and strike-through, the sort by the clicked column, and the columns, sort and selection it keeps in
// the account's view preferences under its table identifier ("entry", "reconcile", "allAccounts" or "import").
class LGRAccountEntryOutlineViewController : public QAbstractItemModel, public LGRRowStamps {
    Q_OBJECT
public:
    explicit LGRAccountEntryOutlineViewController(QObject* parent = nullptr);
    ~LGRAccountEntryOutlineViewController() override;

    // The columns of the "interface file": every identifier of the column table may be used; "amount" and "date" must
    // be among them, as the virtual columns are copies of them.
    void setColumnIdentifiers(const QStringList& identifiers);
    QStringList columnIdentifiers() const { return m_columns; }
    // Columns of the set that start hidden, as the virtual ones do, until the person shows them (View > Columns).
    void setColumnsHiddenUntilChosen(const QStringList& identifiers) { m_hiddenUntilChosen = identifiers; }
    int columnForIdentifier(const QString& identifier) const { return static_cast<int>(m_columns.indexOf(identifier)); }
    static QString titleForColumnIdentifier(const QString& identifier);
    // The sort code of a column identifier; 0 for one the table does not know.
    static int sortCodeForColumnIdentifier(const QString& identifier);

    // ---- Wiring and filling ----
    void setDocument(LGRAccountsDocument* document) { m_document = document; }
    LGRAccountsDocument* document() const { return m_document; }
    void setDocumentController(LGRAccountsDocumentController* controller) { m_documentController = controller; }
    LGRAccountsDocumentController* documentController() const { return m_documentController; }
    void setOutlineView(LGRAccountEntryOutlineView* view);
    LGRAccountEntryOutlineView* outlineView() const { return m_outlineView; }
    void setTableIdentifier(const QString& identifier)
    {
        m_tableIdentifier = identifier.isNull() ? QString("") : identifier;
    }
    QString tableIdentifier() const { return m_tableIdentifier; }
    void setAccountPreferences(const std::shared_ptr<LGRAccountPreferences>& preferences);
    std::shared_ptr<LGRAccountPreferences> accountPreferences() const { return m_preferences; }
    void setEntries(std::optional<LGRAccountEntryList> entries);
    const LGRAccountEntryList& entries() const { return m_entries; }
    void setEntriesAccountPreferences(
        const std::optional<LGRAccountEntryList>& entries, const std::shared_ptr<LGRAccountPreferences>& preferences);
    void setFilter(const std::shared_ptr<LGRFilter>& filter) { m_filter = filter; }
    std::shared_ptr<LGRFilter> filter() const { return m_filter; }
    void setSmartFolder(const std::shared_ptr<LGRFilter>& smartFolder) { m_smartFolder = smartFolder; }
    std::shared_ptr<LGRFilter> smartFolder() const { return m_smartFolder; }
    void setPreFilterSelectedItems(const std::optional<QList<LGRRegisterItem>>& items)
    {
        m_preFilterSelectedItems = items;
    }
    std::optional<QList<LGRRegisterItem>> preFilterSelectedItems() const { return m_preFilterSelectedItems; }
    void setFont(const QFont& font) { m_font = font; }
    QFont font() const { return m_font; }
    void removeEntries(const LGRAccountEntryList& entries);
    void redraw();
    // While the list expands what the entries' flags say (no user expanding).
    bool isRedrawing() const { return m_redrawing; }
    void ReconfigureOutlineView();
    void addVirtualTableColumns();
    LGRAccountEntrySplitLineItemList filterEntrySplitLineItems(const LGRAccountEntry& entry) const;

    // ---- Selection ----
    std::shared_ptr<LGRAccountEntry> selectedEntry() const;
    QList<LGRRegisterItem> selection() const;
    LGRAccountEntryList selectedEntries() const;
    QList<int> selectedEntriesRowIndexes() const;
    // The position of the first selected row's entry; 0 with nothing selected; -1 for a split row.
    qsizetype selectedEntryIndex() const;
    QList<QByteArray> selectedEntriesIdees() const;
    std::shared_ptr<LGRAccountEntry> rowToEntry(int row) const;
    LGRRegisterItem itemAtRow(int row) const;
    void selectRow(int row);
    void selectRows(const QList<int>& rows);
    void selectEntryIndex(qsizetype index);
    void selectEntryIndexes(const QList<qsizetype>& indexes);
    void selectEntry(const std::shared_ptr<LGRAccountEntry>& entry);
    void selectEntries(const LGRAccountEntryList& entries);
    void selectItems(const QList<LGRRegisterItem>& items);
    void restoreSelectionFromPreferences();
    void scrollToEntry(const std::shared_ptr<LGRAccountEntry>& entry);
    qsizetype indexOfEntryWithIdee(const UIID& idee) const;
    qsizetype indexOfLastEnteredEntry() const;
    int rowForItemTest(const LGRRegisterItem& item) const;
    // Visible rows worked out from the list and the entries the view shows expanded, without walking the view.
    int shownRowCount() const;
    QModelIndex indexOfShownRow(int row, int column = 0) const;
    int shownRowOfIndex(const QModelIndex& index) const;
    // The visible row of an entry (its row in the view), -1 when it is not listed.
    int rowForEntry(const LGRAccountEntry* entry) const;

    // ---- Columns and sorting ----
    void clickedTableColumn(const QString& identifier);
    void selectTableColumnWithIdentifier(const QString& identifier);
    void sortByColumnIdentifierDescending(const QString& identifier, bool descending);
    void sortByDescending(int sortCode, bool descending);

    // ---- Columns shown and hidden, and the view kept in the preferences ----
    // Shown columns in display order; hidden ones in the order they were hidden (or stored).
    QStringList shownColumnIdentifiers() const;
    QStringList hiddenColumnIdentifiers() const;
    bool showsColumn(const QString& identifier) const;
    // The sorted column, when it is shown; else empty.
    QString highlightedColumnIdentifier() const;
    // A column hidden keeps its width for when it comes back; a column shown again goes to the right end.
    void hideColumnWithIdentifier(const QString& identifier);
    void showColumnWithIdentifier(const QString& identifier);
    // The columns, widths and selection as the view shows them (selected is -1 with nothing selected).
    LGRViewTableSnapshot viewSnapshot() const;
    // Copies the view's columns and selection into the list's preferences record, so that the record handed to the
    // document when the account changes is already what the user sees.
    void storeViewInPreferences();

    // ---- Items of the model ----
    LGRRegisterItem itemForIndex(const QModelIndex& index) const;
    QModelIndex indexForEntryPosition(qsizetype position, int column = 0) const;
    // Whether the table's own expanded flag of the entry is set (for the tables that keep one).
    bool entryIsMarkedExpanded(const LGRAccountEntry& entry) const;

    // ---- QAbstractItemModel ----
    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // A stamp of what each entry's row and its split lines show, from the entries' fields without formatting them,
    // told entry by entry: the list's column needs measure at once only the entries whose stamp they have not met.
    bool visitRowStamps(const std::function<void(int row, quint64 stamp)>& visit) const override;
    // What an entry's row and its split lines show, from the entry's fields: a figure or a date formatted once per
    // currency and number of digits (or day), the names as they are.
    bool measureRow(int row, LGRRowMeasure& measure) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

Q_SIGNALS:
    // The list took another preferences record (another account's view, or none).
    void accountPreferencesReplaced();

protected:
    // The full name of the category with the idee, as an entry's row or line shows it: in a register, its account's
    // category. A list of entries no account holds yet (the import preview's) names the categories they will have.
    // Asked once per account and idee in a pass over the rows.
    virtual QString categoryFullNameOf(const LGRAccountEntry& entry, const UIID& idee) const;
    // The account whose currency formats an entry's figures: in a register, the entry's own.
    virtual LGRAccount* figureAccountOf(const LGRAccountEntry& entry) const { return entry.account(); }

private:
    bool showsRows() const;
    const LGRAccountEntrySplitLineItemList& shownLines(qsizetype position) const;
    QString textForItem(const LGRRegisterItem& item, const QString& column) const;
    QVariant colourForItem(const LGRRegisterItem& item, const QString& column) const;
    bool viewShowsExpanded(qsizetype position) const;
    void resetShownLines();
    const QHash<const LGRAccountEntry*, qsizetype>& positions() const;
    const QList<qsizetype>& expandedPositions() const;
    int shownLineCount(qsizetype position) const;

    LGRAccountsDocument* m_document = nullptr;
    LGRAccountsDocumentController* m_documentController = nullptr;
    QPointer<LGRAccountEntryOutlineView> m_outlineView;
    LGRAccountEntryList m_entries;
    // Made when first needed after the list changed.
    mutable QHash<const LGRAccountEntry*, qsizetype> m_positions;
    mutable bool m_positionsValid = false;
    // The positions of the entries the view shows expanded, ascending.
    QSet<qsizetype> m_expanded;
    mutable QList<qsizetype> m_sortedExpanded;
    mutable bool m_sortedExpandedValid = true;
    std::shared_ptr<LGRFilter> m_filter;
    std::shared_ptr<LGRFilter> m_smartFolder;
    std::shared_ptr<LGRAccountPreferences> m_preferences;
    QString m_tableIdentifier = QStringLiteral("");
    std::optional<QList<LGRRegisterItem>> m_preFilterSelectedItems;
    QFont m_font;
    QStringList m_columns;
    // The columns and the formats of dates and times as the last stamps found them (part of every measured key; a
    // figure's key holds its account's format), and the columns' kinds.
    mutable size_t m_formatsSeed = 0;
    mutable QList<int> m_columnKinds;
    // The hashes of the names the entry whose stamp is being told shows, as its stamp found them (its description,
    // payee, notes and the names looked up for it: its category's, type's and account's with its format; then each
    // shown line's description, payee and category), and its place: a new entry is measured by them while its
    // stamp is told, its names' letters not read or looked up again.
    mutable std::vector<quint64> m_nameHashes;
    mutable qsizetype m_nameHashesRow = -1;
    mutable const std::shared_ptr<LGRAccountEntry>* m_nameHashesOf = nullptr;
    QStringList m_hiddenUntilChosen;
    bool m_redrawing = false;
    // While the view is set up from the preferences, its changes are not the user's and are not stored back.
    bool m_applyingPreferences = false;
    QStringList m_hiddenOrder;
    QHash<QString, double> m_hiddenWidths;
    // The split lines the entries that have some show, each worked out when first asked for after a reset (a deque:
    // a list handed out stays where it is as more are worked out).
    mutable std::deque<LGRAccountEntrySplitLineItemList> m_shownLines;
    // Each entry's lines, by position: 0 when it has none, 1 when it has some not yet worked out, else 2 more than
    // their place in m_shownLines. Read for the whole list in one pass when a filtered list is first asked: the view
    // asks every row for its children while it lays out, and one read per entry scattered among its own work waited
    // on memory for each.
    mutable std::vector<quint32> m_linesAt;
};
