#pragma once

#include "interface/controls/QKEnableControlsButton.h"
#include "interface/controls/QKPopUpButton.h"
#include "interface/controls/QKSegmentedControl.h"
#include "interface/controls/QKTextField.h"
#include "interface/controls/VELMChiseledTextPopUpButton.h"
#include "interface/controls/VELMSpeechSynthesizer.h"
#include "interface/controls/VELMTextDatePicker.h"
#include "interface/views/VELMTabView.h"
#include "interface/views/VELMViewBasedTableView.h"
#include "register/sheets/LGREntryDetailComboBoxCell.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <functional>

class LGREntryDetailComboBoxCell;
class LGRSplitTableModel;
class QKComboBox;
class QKPopUpButton;
class QKSegmentedControl;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class VELMSpeakingTextField;
class VELMTextDatePicker;

// One of the two entry sheets, built in code: the first tab (date, type, check number on the debit sheet, amount,
// party or transfer account, description, category, resolved and tax-deductible), the split tab and the notes tab,
// chosen by a segmented control whose segment tags 0, 1 and 2 name them. The sheet only holds its controls; the
// entry sheets' controller fills, reads and checks them.
// The field an entry or schedule sheet opens on, by the preferences: "amount", "" for the first field of its first tab,
// or "keep" for the sheet's own choice. Changing, a double-clicked list column's field comes first.
QString LGRFirstFieldWhenAdding();
QString LGRFirstFieldWhenChanging(const QString& clickedField = QString());

class LGREntrySheet : public QDialog {
    Q_OBJECT
public:
    enum Side { Debit, Deposit };
    explicit LGREntrySheet(Side side, QWidget* parent = nullptr);
    ~LGREntrySheet() override;

    Side side() const { return sheetSide; }
    bool isDebit() const { return sheetSide == Debit; }
    // The identifiers of the three tabs: "debit" or "deposit", "split", "notes".
    QString tabIdentifier(int index) const;
    int tabIndexOfIdentifier(const QString& identifier) const;
    // What entering a tab does to the sheet itself (focus, size limits); the controller's own part comes first for
    // the main tab (`syncSplits`) and after the focus for the split tab (`resetLists`).
    void enterTab(int index, const std::function<void()>& syncSplits, const std::function<void()>& resetLists);
    // Leaving the split or notes tab keeps its section's size in the preferences.
    void storeSectionSizeOfTab(int index) const;
    // Adds or removes the split table's exchanged amount column, the split section widening or narrowing by it (the
    // sheet with it when the split tab shows); the other columns keep their widths and the column's width is kept
    // for the next time. The stored split size never counts the column.
    void setExchangedColumnShown(LGRSplitTableModel& model, bool shown);
    // The split and notes sections take the sizes kept in the preferences (those not on screen: the one shown keeps
    // the size the person gives it now).
    void giveSectionsStoredSizes();
    // Shows the tab the mode control asks for when the shown one lets the user leave (leaving keeps its section's
    // size), else puts the control back; `enter` runs for the tab shown afterwards, also when it did not change:
    // once the tab view has sized the sheet for it and put it in.
    void followModeControl(const std::function<bool(int)>& canExit, const std::function<void(int)>& enter);

    QKSegmentedControl* Mode_Control = nullptr;
    // The tabs' contents are Main_View, Split_View and Notes_View, each at its own size; the tab view sizes the
    // sheet around the one shown.
    VELMTabView* TabView = nullptr;
    QWidget* Main_Tab = nullptr; // "debit" or "deposit"
    QWidget* Split_Tab = nullptr;
    QWidget* Notes_Tab = nullptr;
    QWidget* Main_View = nullptr;

    VELMTextDatePicker* DatePicker = nullptr;
    QKPopUpButton* Type_Button = nullptr;
    // Debit sheet only (none on the deposit sheet).
    // Turning it on enables the number field; off disables it.
    QKEnableControlsButton* CheckNumber_Button = nullptr;
    QLineEdit* CheckNumber_Field = nullptr;
    VELMSpeakingTextField* Amount_Field = nullptr;
    // The To/From label: a pop-up of the party item (tag 0) and the account item (tag 1), or a plain label when the
    // document has fewer than two accounts.
    VELMChiseledTextPopUpButton* Label_Button = nullptr;
    QLabel* Label_Field = nullptr;
    LGREntryDetailComboBoxCell* Party_Box = nullptr; // tag 100
    QWidget* Account_View = nullptr;
    QKPopUpButton* Account_Accounts_Button = nullptr;
    QLineEdit* Account_Exchanged_Field = nullptr;
    QLabel* Account_Exchanged_Label_Field = nullptr;
    QPushButton* Account_ExchangeHelper_Button = nullptr;
    LGREntryDetailComboBoxCell* Description_Box = nullptr; // tag 101
    QKComboBox* Category_Box = nullptr; // tag 102
    QCheckBox* Cleared_Button = nullptr;
    // Says, while the entry or its transfer partner is reconciled, why its Amount can't be changed.
    QLabel* Reconciled_Field = nullptr;
    QCheckBox* TaxDeductible_Button = nullptr;

    QWidget* Split_View = nullptr;
    VELMViewBasedTableView* Split_Table = nullptr;
    QLabel* Split_Total_Field = nullptr;
    QPushButton* ClearSplit_Button = nullptr;
    QPushButton* Split_AddLineItem_Button = nullptr;
    QPushButton* Split_RemoveLineItem_Button = nullptr;
    QPushButton* Split_ExchangeHelper_Button = nullptr;

    QWidget* Notes_View = nullptr;
    QPlainTextEdit* Notes_TextView = nullptr;

    QPushButton* OK_Button = nullptr;
    QPushButton* Cancel_Button = nullptr;
    QPushButton* RapidDeposit_Button = nullptr;
    QPushButton* RapidDebit_Button = nullptr;

    // The control that takes the keyboard focus when the sheet comes up.
    QPointer<QWidget> initialFocus;

    // Check # ticked (by the mouse or Space) hands the keys to its number, selected whole so that typing replaces it.
    // The person is still at the box: a Tab before anything else is done there goes on from the box, to the number.
    void focusCheckNumberFromItsBox();

    // False while the date holds keys it refused: the first tab then shows with the keys back in the date and the word
    // on why, so the sheet is not stored over them.
    bool dateTakesTypedKeys();

    // The road of Tab through the sheet's three tabs (controls not shown are passed over), with the buttons of the
    // sheet they are in: a sheet that lends its tabs walks them the same way with its own buttons.
    QList<QWidget*> keyViewLoop(const QList<QWidget*>& sheetButtons) const;

    // The field a sheet that shows these controls opens on for a field's name ("date", "amount", "type", "toFrom",
    // "category", "description", "check"): the transfer's account in place of a party that is not there. None for
    // another name, or for a field that cannot take the keys in that sheet now.
    QWidget* fieldNamed(const QString& field, const QWidget* sheet) const;

protected:
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Escape is the Cancel button's, through the controller; the dialog never closes itself.
    void reject() override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

Q_SIGNALS:
    void cancelRequested();
    void okRequested();

private:
    // Page keys, the amount's spoken characters, the date field and the split lines' look.
    void wireControls();

    Side sheetSide;
    bool checkNumberFromItsBox = false;
};
