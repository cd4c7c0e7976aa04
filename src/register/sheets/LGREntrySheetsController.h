#pragma once

#include "foundation/UIID.h"
#include "interface/controls/QKComboBoxCell.h"
#include "interface/views/VELMListViewSupport.h"
#include "interface/views/VELMTableViewDelegateProxy.h"
#include "register/sheets/LGREntryDetailComboBoxCell.h"
#include "register/sheets/LGREntrySheet.h"
#include "register/sheets/LGREntrySheetCompletion.h"
#include "register/sheets/LGREntrySheetDictionary.h"

#include <QObject>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QStringList>
#include <memory>
#include <optional>

class LGRAccount;
class LGRAccountEntry;
class LGRAccountsDocument;
class LGREntrySheetHost;
class LGRSplitTableModel;
class LGRAmountFormatter;
class QJsonObject;
class QMimeData;
class VELMTableView;
class LGRCurrency;
struct sqlite3;

// The deposit and debit sheets of the register window: filling them from the entry under edit, showing them,
// moving between their tabs, the split lines, the party or transfer switch, the check number, the completion
// lists, and OK, which stores the entry, its transfer partner and the account's post-edit data in one savepoint (a
// failure puts rows and memory back, shows the errors and keeps the sheet open), and Cancel. The operations keep the
// names the register window's other parts call them by; the debit sheet's and the deposit sheet's are the same
// operations on their own sheet.
class LGREntrySheetsController : public QObject,
                                 public QKComboBoxCellDataSource,
                                 public QKComboBoxCellDelegate,
                                 public VELMTableViewDelegateProxyTarget,
                                 public LGREntryDetailComboBoxCellEditingDelegate {
    Q_OBJECT
public:
    explicit LGREntrySheetsController(LGREntrySheetHost* host, QObject* parent = nullptr);
    ~LGREntrySheetsController() override;

    LGREntrySheetHost* host() const { return sheetHost; }
    LGRAccountsDocument* document() const;

    // ---- The edit fields ----
    std::shared_ptr<LGRAccountEntry> editEntry;
    bool editEntryIsNew = false;
    bool editEntryWasSplit = false;
    int32_t editSplitLineItemIndex = -1;
    QString editIdentifier;
    std::optional<LGREntrySheetDictionary> editEntryDictionary;
    bool autofillDisabled = false;
    // What the open sheet showed when it opened.
    QVariantList valuesAtOpen;
    // The controller lends its controls to the schedule sheets: the entry under edit is a working schedule, which is
    // never reconciled and whose transfer has no partner entry yet.
    bool servesSchedules = false;

    LGREntrySheet* debitSheet = nullptr;
    LGREntrySheet* depositSheet = nullptr;

    // What the entry commands do to edit an entry: they make it the entry under edit, raise the save/sync gate for
    // the sheet, fill and open the sheet of its side (a transfer when asked, with at least two accounts). A transfer
    // account given (a duplicated transfer's) is the one the sheet starts with, not the last one used.
    void beginEditingEntry(const std::shared_ptr<LGRAccountEntry>& entry, bool isNew, int32_t splitLineItemIndex = -1,
        const QString& identifier = QString(), bool transfer = false,
        const std::shared_ptr<LGRAccount>& linkedAccount = nullptr);
    // The sheet of the entry under edit (the debit sheet for a debit), or none.
    LGREntrySheet* editSheet() const;

    // ---- Work kept for the next start ----
    // The name of the sheets' part of the record kept beside the working copy.
    static const QString keptWorkName;
    // Where the kept work goes back to: the entry's account and identity, its side, and whether it was new.
    struct KeptWorkPlace {
        UIID account;
        UIID entry;
        bool debit = false;
        bool isNew = false;
    };
    static std::optional<KeptWorkPlace> placeOfKeptWork(const QJsonObject& work);
    // What the sheet of the entry under edit shows, the date's keys as typed, its tab, and the place it goes back to,
    // as that record holds it (the schedule sheets keep their lent pages so); empty for another sheet.
    QJsonObject workShown(LGREntrySheet& sheet);
    // The sheet just opened on that entry shows again what it showed at that end, the date's keys typed as they were;
    // nothing is stored, and the sheet holds it as its work.
    void takeBackKeptWork(LGREntrySheet& sheet, const QJsonObject& work);

    // ---- The sheets' operations ----
    void DebitSheet_Populate() { populate(*debitSheet); }
    void DepositSheet_Populate() { populate(*depositSheet); }
    void DebitSheet_Open() { open(*debitSheet); }
    void DepositSheet_Open() { open(*depositSheet); }
    bool DebitSheet_OK() { return ok(*debitSheet); }
    bool DepositSheet_OK() { return ok(*depositSheet); }
    void DebitSheet_Cancel() { cancel(*debitSheet); }
    void DepositSheet_Cancel() { cancel(*depositSheet); }
    void DebitSheet_Close() { close(*debitSheet); }
    void DepositSheet_Close() { close(*depositSheet); }
    bool DebitSheet_SaveValuesToEditEntry() { return saveValuesToEditEntry(*debitSheet); }
    bool DepositSheet_SaveValuesToEditEntry() { return saveValuesToEditEntry(*depositSheet); }
    void DebitSheet_Deposit() { rapidEntry(*debitSheet, true); }
    void DebitSheet_Debit() { rapidEntry(*debitSheet, false); }
    void DepositSheet_Deposit() { rapidEntry(*depositSheet, true); }
    void DepositSheet_Debit() { rapidEntry(*depositSheet, false); }
    void debitSheet_Mode_Control() { modeControl(*debitSheet); }
    void depositSheet_Mode_Control() { modeControl(*depositSheet); }
    bool DebitSheet_DebitTab_CanExit() { return mainTabCanExit(*debitSheet); }
    bool DepositSheet_DepositTab_CanExit() { return mainTabCanExit(*depositSheet); }
    bool DebitSheet_SplitTab_CanExit() { return splitTabCanExit(*debitSheet); }
    bool DepositSheet_SplitTab_CanExit() { return splitTabCanExit(*depositSheet); }

    // Split lines.
    bool isSplit() const;
    void Split_SyncUI(LGREntrySheet& sheet);
    void Split_UpdateTotal(LGREntrySheet& sheet);
    void Split_AddLineItem(LGREntrySheet& sheet);
    void Split_RemoveLineItem(LGREntrySheet& sheet);
    void ClearSplit(LGREntrySheet& sheet);
    void Split_ToFrom_Field(LGREntrySheet& sheet, int row, const QString& text);
    void Split_ExchangeHelper_Button(LGREntrySheet& sheet);
    void DebitSheet_Split_SyncUI() { Split_SyncUI(*debitSheet); }
    void DepositSheet_Split_SyncUI() { Split_SyncUI(*depositSheet); }
    void DebitSheet_Split_UpdateTotal() { Split_UpdateTotal(*debitSheet); }
    void DepositSheet_Split_UpdateTotal() { Split_UpdateTotal(*depositSheet); }
    void debitSheet_Split_AddLineItem_Button() { Split_AddLineItem(*debitSheet); }
    void depositSheet_Split_AddLineItem_Button() { Split_AddLineItem(*depositSheet); }
    // The entry, or its partner as it was when the sheet opened, is reconciled: amounts are locked.
    bool lockedByReconciliation() const;
    bool partnerReconciled() const;
    // The transfer account keeps another currency than the entry's account.
    bool currenciesDiffer() const;
    LGRSplitTableModel* splitModel(const LGREntrySheet& sheet) const;

    // Party, transfer account, type and check number.
    void Label_Button(LGREntrySheet& sheet, int tag);
    void Account_Accounts_Button(LGREntrySheet& sheet);
    void Account_ExchangeHelper_Button(LGREntrySheet& sheet);
    void Party_SyncInterface(LGREntrySheet& sheet);
    void Party_Box(LGREntrySheet& sheet);
    void Type_Button(LGREntrySheet& sheet);
    void CheckNumber_Button(LGREntrySheet& sheet);

    // ---- Copy and paste of split lines ----
    static const QString splitLineItemDataType;
    bool canCopySplitLines(const LGREntrySheet& sheet) const;
    void copySplitLines(LGREntrySheet& sheet);
    // Clears the pasteboard and writes the lines in the split-line format; nothing for no lines.
    void addSplitLineItemsToPasteboard(const QList<QVariantMap>& items, const VELMTableView* table, QMimeData* pasteboard) const;
    // The lines a pasteboard carries, checked: only the known keys of their own types, bounded texts, finite
    // amounts rounded to cents.
    // An amount exchanged at the sheet's rate (the calculator's last rate and mode, else the currencies' own rates),
    // rounded to cents; none unless the sheet edits a transfer between two currencies.
    std::optional<double> sheetExchangedAmount(double amount) const;
    static QList<QVariantMap> splitLineItemsFromPasteboard(const QMimeData* pasteboard, bool exchangedShown);
    bool canPasteSplitLines(const LGREntrySheet& sheet) const;
    void pasteSplitLines(LGREntrySheet& sheet);
    // Inserts the lines after the last selected row (at the end without a selection) and selects them.
    void pasteSplitLinesFrom(LGREntrySheet& sheet, const QMimeData* pasteboard);

    // ---- The tab guard of the sheets' tab views ----
    bool tabView_shouldSelectTabViewItem(LGREntrySheet& sheet) { return tabCanExit(sheet, sheet.TabView->currentIndex()); }
    void tabView_reallyDidSelectTabViewItem(LGREntrySheet& sheet) { tabEnter(sheet, sheet.TabView->currentIndex()); }

    // ---- Completion lists ----
    QStringList entrySheetToFroms(const QString* text);
    QStringList entrySheetDescriptions(const QString* text);
    QStringList entrySheetCategories(const QString* text);
    QStringList entrySheetList(LGREntrySheetCompletion::Kind kind, const QString* text, int splitLine = -1);
    void resetEntrySheetToFroms();
    void resetEntrySheetDescriptions();
    void resetEntrySheetCategories();
    void resetEntrySheetLists();
    void resetEntrySheetList(LGREntrySheetCompletion::Kind kind);
    QString lastEntrySheetToFromsStringToMatch;
    QString lastEntrySheetDescriptionsStringToMatch;
    QString lastEntrySheetCategoriesStringToMatch;

    // ---- Combo box data source and delegate (tags 100, 101, 102; a split table cell carries its row) ----
    std::optional<int> numberOfItemsInComboBoxCell(QKComboBoxCell* cell) override;
    std::optional<QVariant> objectValueForItemAtIndex(QKComboBoxCell* cell, int index) override;
    std::optional<QString> completedString(QKComboBoxCell* cell, const QString& typed) override;
    std::optional<int> indexOfItemWithStringValue(QKComboBoxCell* cell, const QString& text) override;
    std::optional<int> indentationForItemAtIndex(QKComboBoxCell* cell, int index) override;
    std::optional<bool> comboBoxCellShouldAutomaticallyPopUp(QKComboBoxCell* cell) override;
    std::optional<bool> comboBoxCellShouldAutomaticallyDismiss(QKComboBoxCell* cell) override;
    void comboBoxCellWillPopUp(QKComboBoxCell* cell) override;
    // The split line of a table cell; -1 for a sheet box or a row outside the lines.
    int splitLineOfComboBoxCell(QKComboBoxCell* cell) const;
    // Typing in a box or cell: the ":" completion of categories, the filtered list and the highlighted text.
    void comboBoxTextEdited(QKComboBoxCell* cell);

    // ---- Split table delegate ----
    QWidget* viewBasedTableViewViewForTableColumnRow(VELMViewBasedTableView* table, int column, const QModelIndex& index) override;
    std::optional<bool> tableViewShouldEditTableColumnRow(QAbstractItemView* view, int column, const QModelIndex& index) override;
    void tableViewWillTabToColumnToRow(QAbstractItemView* view, int& column, int& row, int fromColumn, int fromRow) override;
    void tableViewUserDidChangeSelection(QAbstractItemView* view) override;

    // ---- Replace offer of the entry-detail boxes ----
    std::optional<bool> shouldPresentReplaceOptionForString(const QString& text, LGREntryDetailComboBoxCell* cell) override;
    std::optional<QString> replaceMessageForEntryDetailComboBoxCell(LGREntryDetailComboBoxCell* cell, const QString& text) override;
    std::optional<QString> replaceButtonToolTipForEntryDetailComboBoxCell(
        LGREntryDetailComboBoxCell* cell, const QString& text) override;
    void entryDetailComboBoxCellDidReplaceWithString(LGREntryDetailComboBoxCell* cell, const QString& text) override;

    // The amount formatter of the entry's account currency, and of the transfer account's.
    std::shared_ptr<LGRAmountFormatter> accountFormatter() const;
    std::shared_ptr<LGRAmountFormatter> otherFormatter() const;
    // A typed amount read with a currency formatter (its display or plain editing form); none when it does not read or
    // is too large to keep.
    static std::optional<double> amountFromText(const std::shared_ptr<LGRAmountFormatter>& formatter, const QString& text);
    // The transfer's exchanged amount as the field shows it, in the currency it was last shown in (the field keeps
    // its value when the transfer account, and so the currency, changes).
    std::optional<double> exchangedFieldValue(const LGREntrySheet& sheet) const;
    // The identity of the category a sheet's category text names: found by its full name, else added (with its
    // missing parent levels; the category is stored at once), else, like an empty text, a fresh null identity.
    static UIID categoryForText(LGRAccountsDocument& doc, const QString& text);
    void setExchangedFieldValue(LGREntrySheet& sheet, double value, const std::shared_ptr<LGRCurrency>& currency);
    // What the sheet's controls and split lines show, to tell whether the person changed anything since it opened.
    QVariantList shownValues(const LGREntrySheet& sheet) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class LGRSplitTableModel;
    LGREntrySheet* makeSheet(LGREntrySheet::Side side);
    LGREntrySheet& otherSheet(const LGREntrySheet& sheet) const;
    void populate(LGREntrySheet& sheet);
    void open(LGREntrySheet& sheet);
    bool ok(LGREntrySheet& sheet);
    void cancel(LGREntrySheet& sheet);
    void close(LGREntrySheet& sheet);
    // OK's write, in the steps the note in LGREntrySheetsController.cpp describes.
    bool saveValuesToEditEntry(LGREntrySheet& sheet);
    struct SheetValues;
    struct EntryEdit;
    SheetValues readSheet(LGRAccountsDocument& doc, LGREntrySheet& sheet);
    bool storeEditEntry(LGRAccountsDocument& doc, const SheetValues& values);
    EntryEdit changeEntryInMemory(LGRAccountsDocument& doc, const SheetValues& values);
    static bool writeEntryEdit(sqlite3* db, LGRAccountEntry& entry, const EntryEdit& edit);
    void rapidEntry(LGREntrySheet& sheet, bool deposit);
    // A new entry's sheet as it opened, empty, untouched: nothing in it to keep.
    bool holdsNothingToKeep(const LGREntrySheet& sheet) const;
    // At the program's end with nobody there to answer: what the sheet shows, the date's keys as typed, is written
    // beside the document's working copy, which is then kept as unsaved work for the next start. Nothing is stored:
    // OK would store what nobody confirmed, and may ask what nobody can answer. Answers whether it was kept.
    bool keepWorkForNextStart(LGREntrySheet& sheet);
    void modeControl(LGREntrySheet& sheet);
    bool tabCanExit(LGREntrySheet& sheet, int index);
    void tabEnter(LGREntrySheet& sheet, int index);
    void tabExit(LGREntrySheet& sheet, int index);
    bool mainTabCanExit(LGREntrySheet& sheet);
    bool splitTabCanExit(LGREntrySheet& sheet);
    bool fieldsAcceptTheirValues(LGREntrySheet& sheet);
    bool transferIsValid(LGREntrySheet& sheet);
    // A reconciled entry (or one whose transfer partner is) moved to another day leaves the statement it was
    // reconciled with: the person is asked first. True when the date stays or the person chose to change it.
    bool reconciledDateChangeIsMeant(LGREntrySheet& sheet);
    void populateTypes(LGREntrySheet& sheet);
    void populateAccounts(LGREntrySheet& sheet);
    void fillCheckNumber(LGREntrySheet& sheet);
    void showAlert(const QString& statement, const QString& message);
    LGREntrySheetCompletion::Kind kindOfCell(const QKComboBoxCell* cell) const;
    QStringList candidates(LGREntrySheetCompletion::Kind kind);
    void setExchangedColumnShown(LGREntrySheet& sheet, bool shown);
    // The shared calculator set up for the transfer: labels, the last mode and rate (or the currencies' own rate),
    // the amounts, and both currencies.
    class LGRCurrencyExchangeHelper* prepareExchangeHelper(
        const QString& amountLabel, const QString& exchangedLabel, const QList<double>& amounts);

    LGREntrySheetHost* sheetHost;
    std::optional<QStringList> toFromsCache;
    std::optional<QStringList> descriptionsCache;
    std::optional<QStringList> categoriesCache;
    // The sheets live as children of the register window; whichever goes first takes them along.
    QPointer<LGREntrySheet> ownedDebitSheet;
    QPointer<LGREntrySheet> ownedDepositSheet;
    // The split tables' delegate: it makes them view-based, the controller answering through it.
    VELMTableViewDelegateProxy splitTableProxy { this };
    LGRSplitTableModel* debitModel = nullptr;
    LGRSplitTableModel* depositModel = nullptr;
    // A split cell double-clicked that takes no keys: the release ending the double-click says why (a tip shown
    // before it would go with the release).
    QPersistentModelIndex refusedDoubleClick;
};
