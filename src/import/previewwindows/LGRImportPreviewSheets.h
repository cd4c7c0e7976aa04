#pragma once

#include "interface/controls/QKComboBoxCell.h"
#include "interface/views/VELMListViewSupport.h"
#include "interface/views/VELMTableViewDelegateProxy.h"
#include "register/sheets/LGREntryDetailComboBoxCell.h"
#include "register/sheets/LGREntrySheet.h"

#include <QAbstractTableModel>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantMap>
#include <memory>
#include <optional>

class LGRAmountFormatter;
class LGRImportEntry;
class LGRImportPreviewController;
class LGRImportPreviewSheets;
class QMimeData;

// What the preview's sheets ask of the window they come down on.
class LGRImportPreviewSheetsHost {
public:
    virtual ~LGRImportPreviewSheetsHost() = default;
    virtual QWidget* previewWindow() = 0;
    // A sheet comes up (the window remembers its focus) and went away (the focus goes back).
    virtual void previewSheetWillOpen() = 0;
    virtual void previewSheetDidClose() = 0;
    // A sheet stored the entry: the list, the total, the buttons and the menus follow.
    virtual void previewSheetDidStoreEntry(const std::shared_ptr<LGRImportEntry>& entry) = 0;
};

// The rows of a preview sheet's split table: the lines under edit, amounts shown with the sheet's sign in the
// account's currency. A typed amount that does not read keeps the line's old amount and stays in its cell as typed,
// stopping OK and the leaving of the Split tab until an amount replaces it.
class LGRImportPreviewSplitModel : public QAbstractTableModel {
    Q_OBJECT
public:
    LGRImportPreviewSplitModel(LGRImportPreviewSheets* sheets, LGREntrySheet* sheet);
    static QStringList columnIdentifiers();
    void reload();
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    LGRImportPreviewSheets* sheets;
    LGREntrySheet* sheet;
};

// The preview's debit and deposit sheets: the register's sheet widgets over the preview's entries in memory. OK stores
// into the entry only (no database, no transfer, no gate); the split table edits, copies and pastes lines; the boxes
// complete from the preview's lists and offer to respell texts that differ only in letter case.
class LGRImportPreviewSheets : public QObject,
                               public QKComboBoxCellDataSource,
                               public QKComboBoxCellDelegate,
                               public VELMTableViewDelegateProxyTarget,
                               public LGREntryDetailComboBoxCellEditingDelegate {
    Q_OBJECT
public:
    LGRImportPreviewSheets(LGRImportPreviewController& preview, LGRImportPreviewSheetsHost& host, QObject* parent = nullptr);
    ~LGRImportPreviewSheets() override;

    LGRImportPreviewController& preview() const { return m_preview; }
    LGREntrySheet* debitSheet() const { return m_debit; }
    LGREntrySheet* depositSheet() const { return m_deposit; }
    // The sheet of the entry under edit while one is up, else none.
    LGREntrySheet* openSheet() const;
    std::shared_ptr<LGRImportEntry> editEntry() const { return m_editEntry; }
    QList<QVariantMap>* editLines() { return m_lines ? &*m_lines : nullptr; }
    bool autofillDisabled() const { return m_autofillDisabled; }
    LGRImportPreviewSplitModel* splitModel(const LGREntrySheet& sheet) const;

    // The sheets' mode segments show their pictures in the deposit and debit colours; done when the sheets are made
    // and again whenever the preferences change.
    void updateImageTints();

    // Opens the entry in the sheet of its side: on the split line given (its column in editing), or with the first
    // control by the clicked column or the preferences. False for an entry that is neither debit nor deposit.
    bool change(const std::shared_ptr<LGRImportEntry>& entry, int splitLine, const QString& column);

    void populate(LGREntrySheet& sheet);
    // Shows the sheet on the preview window with the focus on the control given (else the shown tab's first).
    void open(LGREntrySheet& sheet, QWidget* first = nullptr);
    bool ok(LGREntrySheet& sheet);
    void cancel(LGREntrySheet& sheet);
    void close(LGREntrySheet& sheet);
    void modeControl(LGREntrySheet& sheet);
    bool tabCanExit(LGREntrySheet& sheet, int index);
    void tabEnter(LGREntrySheet& sheet, int index);
    void tabExit(LGREntrySheet& sheet, int index);

    void checkNumberButton(LGREntrySheet& sheet);
    void typeButton(LGREntrySheet& sheet);
    // Fills an empty category from the payee (the To or From box's action).
    void partyBox(LGREntrySheet& sheet);
    // Fills the line's empty category from its payee.
    void splitToFromField(LGREntrySheet& sheet, int row, const QString& payee);

    void splitSyncUI(LGREntrySheet& sheet);
    void splitUpdateTotal(LGREntrySheet& sheet);
    void splitAddLineItem(LGREntrySheet& sheet);
    void splitRemoveLineItem(LGREntrySheet& sheet);
    void clearSplit(LGREntrySheet& sheet);

    // Copy and paste of split lines in the register's clipboard form.
    bool copySplitLines(LGREntrySheet& sheet, QMimeData* into);
    bool canPasteSplitLines(const LGREntrySheet& sheet, const QMimeData* from) const;
    void pasteSplitLines(LGREntrySheet& sheet, const QMimeData* from);

    // The account currency's formatter: any amount, or amounts of 0 or more (the sheets' amount fields).
    std::shared_ptr<LGRAmountFormatter> accountFormatter(bool positive) const;
    // The amount of a text in the account's currency; none when it does not read.
    std::optional<double> amountFromText(const QString& text) const;
    QString amountText(double amount, bool positive) const;

    // ---- Completion (tags 100 to/from, 101 description, 102 category) ----
    void resetLists();
    QStringList listFor(QKComboBoxCell* cell, const QString* text);
    std::optional<int> numberOfItemsInComboBoxCell(QKComboBoxCell* cell) override;
    std::optional<QVariant> objectValueForItemAtIndex(QKComboBoxCell* cell, int index) override;
    std::optional<QString> completedString(QKComboBoxCell* cell, const QString& typed) override;
    std::optional<int> indexOfItemWithStringValue(QKComboBoxCell* cell, const QString& text) override;
    std::optional<int> indentationForItemAtIndex(QKComboBoxCell* cell, int index) override;
    std::optional<bool> comboBoxCellShouldAutomaticallyPopUp(QKComboBoxCell* cell) override;
    std::optional<bool> comboBoxCellShouldAutomaticallyDismiss(QKComboBoxCell* cell) override;
    void comboBoxCellWillPopUp(QKComboBoxCell* cell) override;
    void textEdited(QKComboBoxCell* cell);

    // ---- Split table delegate ----
    void tableViewWillTabToColumnToRow(QAbstractItemView* view, int& column, int& row, int fromColumn, int fromRow) override;
    QWidget* viewBasedTableViewViewForTableColumnRow(VELMViewBasedTableView* table, int column, const QModelIndex& index) override;

    // ---- Replace offer ----
    std::optional<bool> shouldPresentReplaceOptionForString(const QString& text, LGREntryDetailComboBoxCell* cell) override;
    std::optional<QString> replaceMessageForEntryDetailComboBoxCell(LGREntryDetailComboBoxCell* cell, const QString& text) override;
    std::optional<QString> replaceButtonToolTipForEntryDetailComboBoxCell(
        LGREntryDetailComboBoxCell* cell, const QString& text) override;
    void entryDetailComboBoxCellDidReplaceWithString(LGREntryDetailComboBoxCell* cell, const QString& text) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    LGREntrySheet* makeSheet(LGREntrySheet::Side side);
    bool fieldsAcceptTheirValues(LGREntrySheet& sheet);
    void fillCheckNumber(LGREntrySheet& sheet);
    void populateTypes(LGREntrySheet& sheet);
    void saveValuesToEditEntry(LGREntrySheet& sheet);
    // The line under edit whose cell this is, or none for the sheets' own boxes.
    QVariantMap* splitLineOfCell(const QKComboBoxCell* cell);

    LGRImportPreviewController& m_preview;
    LGRImportPreviewSheetsHost& m_host;
    QPointer<LGREntrySheet> m_debit;
    QPointer<LGREntrySheet> m_deposit;
    // The split tables' delegate: it makes them view-based, the sheets answering through it.
    VELMTableViewDelegateProxy m_splitTableProxy { this };
    LGRImportPreviewSplitModel* m_debitModel = nullptr;
    LGRImportPreviewSplitModel* m_depositModel = nullptr;
    std::shared_ptr<LGRImportEntry> m_editEntry;
    std::optional<QList<QVariantMap>> m_lines;
    int m_editSplitLineItemIndex = -1;
    bool m_autofillDisabled = false;
    std::optional<QStringList> m_toFroms, m_descriptions, m_categories;
    std::optional<QString> m_lastToFroms, m_lastDescriptions, m_lastCategories;
};
