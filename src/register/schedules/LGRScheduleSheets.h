#pragma once

#include "foundation/UIID.h"

#include <QDialog>
#include <QPointer>
#include <QSize>
#include <QVariantMap>
#include <cstdint>
#include <memory>
#include <optional>

class LGRAccountSchedule;
class LGRAccountsDocument;
class QJsonObject;
class LGREntrySheet;
class LGREntrySheetHost;
class LGREntrySheetsController;
class LGRSplitTotalScoop;
class QCheckBox;
class QKMatrix;
class QKPopUpButton;
class QKSegmentedControl;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class VELMTabView;
class VELMTextDatePicker;

// One of the two schedule sheets. Its first three tabs are the entry sheet's own (date field, type pop-up, amount,
// the To/From box or the transfer account area in its place, description and category boxes with their completion
// lists, the split table with its calculator, notes), lent by an entry sheets controller kept for the schedule
// sheets; the fourth tab holds the recurrence. A segmented control (tags 0, 1, 2 and 5) chooses among the four pages.
class LGRScheduleSheet : public QDialog {
    Q_OBJECT
public:
    enum Side { Debit, Deposit };
    LGRScheduleSheet(Side side, LGREntrySheet* entryControls, QWidget* parent = nullptr);

    Side side() const { return sheetSide; }
    bool isDebit() const { return sheetSide == Debit; }
    // The page of a segment tag (0 main, 1 split, 2 notes, 5 schedule); -1 for tags without one.
    static int pageOfTag(int tag);
    static int tagOfPage(int page);
    // The split and notes pages may be resized within the resizable bounds; the main and schedule pages keep the
    // size the tab view gave the sheet for them.
    void setResizableForPage(int page);

    // The entry sheet whose controls fill the main, split and notes pages.
    LGREntrySheet* const controls;

    QKSegmentedControl* Mode_Control = nullptr;
    // Its tabs' contents are the entry sheet's Main_View, Split_View and Notes_View and this sheet's Schedule_View,
    // each at its own size; the tab view sizes the sheet around the one shown.
    VELMTabView* TabView = nullptr;
    QWidget* Main_Tab = nullptr;
    QWidget* Split_Tab = nullptr;
    QWidget* Notes_Tab = nullptr;
    QWidget* Schedule_Tab = nullptr;
    QWidget* Schedule_View = nullptr;

    QKMatrix* RepeatInterval_Matrix = nullptr; // cells tagged 0 preset, 1 every-N
    QRadioButton* RepeatInterval_Preset_Button = nullptr;
    QRadioButton* RepeatInterval_Custom_Button = nullptr;
    QKPopUpButton* RepeatInterval_Preset_PopUp = nullptr; // tags 1-6, 10, 11
    QKPopUpButton* RepeatInterval_Custom_PopUp = nullptr; // tags 20-24
    QLineEdit* RepeatInterval_Custom_Field = nullptr;
    QPushButton* CustomizeSchedule_Button = nullptr;
    QLabel* ScheduleDescription_Field = nullptr;
    QKMatrix* RepeatUntil_Matrix = nullptr; // cells tagged by the repeat-until code
    QRadioButton* RepeatUntil_Forever_Button = nullptr;
    QRadioButton* RepeatUntil_Count_Button = nullptr;
    QRadioButton* RepeatUntil_Date_Button = nullptr;
    QLineEdit* RepeatUntil_Count_Field = nullptr;
    VELMTextDatePicker* RepeatUntil_DatePicker = nullptr;
    QCheckBox* AlternateDayStyle_Button = nullptr;
    QKPopUpButton* AlternateDayStyle_PopUp = nullptr; // tags 1 (Friday before), 2 (Monday after)

    // The backdrop behind the split total (the controller makes it: it knows the lines).
    LGRSplitTotalScoop* Split_Total_Scoop = nullptr;

    QPushButton* OK_Button = nullptr;
    QPushButton* Cancel_Button = nullptr;

    // The control that takes the keyboard focus when the sheet comes up.
    QPointer<QWidget> initialFocus;

    // The road of Tab through the sheet's pages (those not shown are passed over).
    QList<QWidget*> keyViewLoop() const;

protected:
    bool focusNextPrevChild(bool next) override;
    // Escape is the Cancel button's, through the controller; the dialog never closes itself.
    void reject() override;
    void showEvent(QShowEvent* event) override;

Q_SIGNALS:
    void okRequested();
    void cancelRequested();

private:
    // Keys, fonts, date ranges and the split table's look.
    void wireControls();

    Side sheetSide;
};

// The debit and deposit schedule sheets of the register window: filling them from the working schedule, the tabs,
// the transfer link, the recurrence controls, and OK, which asks the two schedule questions, stores the working
// schedule in one savepoint and only then puts it in its account in place of the stored one. A failed write puts the
// working schedule back as it was, shows the errors and keeps the sheet open. The operations keep the names the
// register window's other parts call them by; the deposit sheet's are the debit sheet's with "Deposit".
class LGRScheduleSheetsController : public QObject {
    Q_OBJECT
public:
    explicit LGRScheduleSheetsController(LGREntrySheetHost* host, QObject* parent = nullptr);
    ~LGRScheduleSheetsController() override;

    LGRAccountsDocument* document() const;
    // The entry sheets controller whose controls, completion lists, split table and calculator the sheets use.
    LGREntrySheetsController& entrySheets() const { return *m_entrySheets; }

    // ---- The edit fields ----
    std::shared_ptr<LGRAccountSchedule> editSchedule;
    // The stored schedule OK replaces; none when adding.
    std::shared_ptr<LGRAccountSchedule> editedSchedule;
    // The custom pattern entries of the open sheet (the split lines live in the entry sheets controller's dictionary).
    QVariantMap editScheduleDictionary;
    int32_t editSplitLineItemIndex = -1;
    bool autofillDisabled = true;
    // What the open sheet showed when it opened.
    QVariantList valuesAtOpen;

    LGRScheduleSheet* debitSheet = nullptr;
    LGRScheduleSheet* depositSheet = nullptr;
    // The sheet of the working schedule's side, or none.
    LGRScheduleSheet* editSheet() const;

    // What the schedule commands do: close the gate (unless the command already did), make the schedule the working
    // one (a copy when editing), fill its side's sheet, choose a transfer when asked, and open it on the field named
    // (as the entry sheets name them; the date for none, or for a field that cannot take the keys). OK or Cancel
    // opens the gate again.
    void beginEditingSchedule(const std::shared_ptr<LGRAccountSchedule>& schedule, bool isNew, bool transfer = false,
        bool gateClosed = false, const QString& firstField = QString());

    // ---- Work kept for the next start ----
    // The name of the schedule sheets' part of the record kept beside the working copy.
    static const QString keptWorkName;
    // Where the kept work goes back to: the account, the schedule (a new one's identity is drawn afresh), its side,
    // and whether it was new.
    struct KeptWorkPlace {
        UIID account;
        UIID schedule;
        bool debit = false;
        bool isNew = false;
    };
    static std::optional<KeptWorkPlace> placeOfKeptWork(const QJsonObject& work);
    // The sheet just opened on that schedule shows again what it showed at that end: its pages, split lines and
    // recurrence, custom patterns included, the page it was on, the dates' keys typed as they were. Nothing is
    // stored, and the sheet holds it as its work.
    void takeBackKeptWork(LGRScheduleSheet& sheet, const QJsonObject& work);

    // ---- The sheets' operations ----
    void Schedule_DebitSheet_Populate() { populate(*debitSheet); }
    void Schedule_DepositSheet_Populate() { populate(*depositSheet); }
    void Schedule_DebitSheet_Open() { open(*debitSheet); }
    void Schedule_DepositSheet_Open() { open(*depositSheet); }
    bool Schedule_DebitSheet_OK() { return ok(*debitSheet); }
    bool Schedule_DepositSheet_OK() { return ok(*depositSheet); }
    bool Schedule_DebitSheet_SaveValuesToEditSchedule() { return saveValuesToEditSchedule(*debitSheet); }
    bool Schedule_DepositSheet_SaveValuesToEditSchedule() { return saveValuesToEditSchedule(*depositSheet); }
    void Schedule_DebitSheet_Cancel() { cancel(*debitSheet); }
    void Schedule_DepositSheet_Cancel() { cancel(*depositSheet); }
    void Schedule_DebitSheet_Close() { close(*debitSheet); }
    void Schedule_DepositSheet_Close() { close(*depositSheet); }
    void Schedule_DebitSheet_RevertValues() { }
    void Schedule_DepositSheet_RevertValues() { }
    void schedule_DebitSheet_To_SyncInterface() { toSyncInterface(*debitSheet); }
    void schedule_DepositSheet_From_SyncInterface() { toSyncInterface(*depositSheet); }
    void schedule_DebitSheet_Mode_Control() { modeControl(*debitSheet); }
    void schedule_DepositSheet_Mode_Control() { modeControl(*depositSheet); }
    void schedule_DebitSheet_ToLabel_Button(int tag) { labelButton(*debitSheet, tag); }
    void schedule_DepositSheet_FromLabel_Button(int tag) { labelButton(*depositSheet, tag); }
    bool Schedule_DebitSheet_DebitTab_CanExit();
    bool Schedule_DepositSheet_DepositTab_CanExit();
    bool Schedule_DebitSheet_SplitTab_CanExit();
    bool Schedule_DepositSheet_SplitTab_CanExit();
    bool Schedule_DebitSheet_IsSplit() const { return isSplit(); }
    bool Schedule_DepositSheet_IsSplit() const { return isSplit(); }

    // Recurrence controls (either sheet).
    void RepeatInterval_Preset_Button(LGRScheduleSheet& sheet);
    void RepeatInterval_Custom_Button(LGRScheduleSheet& sheet);
    void RepeatInterval_Preset_PopUp(LGRScheduleSheet& sheet);
    void RepeatInterval_Custom_PopUp(LGRScheduleSheet& sheet);
    void RepeatInterval_Custom_Field(LGRScheduleSheet& sheet);
    void RepeatUntil_Button(LGRScheduleSheet& sheet);
    void AlternateDayStyle_Button(LGRScheduleSheet& sheet);
    void CustomizeSchedule_Button(LGRScheduleSheet& sheet);
    void syncScheduleDescriptionField(LGRScheduleSheet& sheet);
    void syncScheduleCustomizeButton(LGRScheduleSheet& sheet);
    void syncScheduleAlternateDayStyleUI(LGRScheduleSheet& sheet);

    // The exchange rate a linked schedule's two amounts imply: none for a zero amount or a ratio that is not a
    // finite positive number. Never rounded: a rate of 0.0067 is not 0.01.
    static std::optional<double> impliedExchangeRate(double amount, double linkedExchangedAmount);

private:
    LGRScheduleSheet* makeSheet(LGRScheduleSheet::Side side);
    void setAutofillDisabled(bool disabled);
    void populate(LGRScheduleSheet& sheet);
    void open(LGRScheduleSheet& sheet);
    bool ok(LGRScheduleSheet& sheet);
    bool saveValuesToEditSchedule(LGRScheduleSheet& sheet);
    void cancel(LGRScheduleSheet& sheet);
    void close(LGRScheduleSheet& sheet);
    void toSyncInterface(LGRScheduleSheet& sheet);
    void modeControl(LGRScheduleSheet& sheet);
    void labelButton(LGRScheduleSheet& sheet, int tag);
    bool pageCanExit(LGRScheduleSheet& sheet, int page);
    void pageEnter(LGRScheduleSheet& sheet, int page);
    bool isSplit() const;
    // What the sheet's pages show (the lent pages' fields and split lines, the recurrence), to tell whether the person
    // changed anything since it opened.
    QVariantList shownValues(const LGRScheduleSheet& sheet) const;
    // At the program's end with nobody there to answer: what the sheet shows is written beside the document's working
    // copy, which is then kept as unsaved work for the next start. Nothing is stored: OK would store what nobody
    // confirmed, and may ask what nobody can answer. Answers whether it was kept.
    bool keepWorkForNextStart(LGRScheduleSheet& sheet);
    // The page shown, without asking the page left whether it may be: its typing is the person's to finish.
    void showPage(LGRScheduleSheet& sheet, int page);
    // The field the sheet being opened starts in.
    QString openingField;

    LGREntrySheetHost* sheetHost;
    std::unique_ptr<LGREntrySheetsController> m_entrySheets;
    QPointer<LGRScheduleSheet> ownedDebitSheet;
    QPointer<LGRScheduleSheet> ownedDepositSheet;
};
