/*
 * Builds the dialog in which one scheduled debit or deposit is edited and carries that edit from
 * filling the controls to writing the schedule to the database. The amount, split and notes pages
 * are borrowed from an entry sheet, so an inner entry sheets controller fills and checks them,
 * while the recurrence page is handled here. beginEditingSchedule chooses a working schedule,
 * populate shows it and open presents the dialog; the recurrence handlers then keep the working
 * schedule in step, and ok reads the controls once more before it stores anything. The working
 * schedule also decides which of the two sheets is live, and is let go on OK and on cancel. Saving
 * and syncing are held off from the start of an edit until one of those two ends it.
 */
#include "register/schedules/LGRScheduleSheets.h"

#include "preferences/LGRPreferences.h"
#include "document/LGRAccountsDocument.h"
#include "document/LGRUnsavedWork.h"
#include "foundation/LGRCurrency.h"
#include "foundation/QKErrorController.h"
#include "foundation/QKRounding.h"
#include "foundation/QKSQLite3.h"
#include "foundation/QKUIIDAdditions.h"
#include "interface/controls/QKPopUpButton.h"
#include "interface/controls/QKSegmentedControl.h"
#include "interface/controls/VELMKeyViewLoop.h"
#include "interface/controls/VELMSpeechSynthesizer.h"
#include "interface/controls/VELMTextDatePicker.h"
#include "interface/views/QKNSAttributedStringAdditions.h"
#include "interface/views/VELMNumberFieldLimit.h"
#include "interface/views/VELMSheetService.h"
#include "interface/views/VELMTabView.h"
#include "interface/views/VELMTableView.h"
#include "model/LGRAccount.h"
#include "model/LGRAccountDates.h"
#include "model/LGRAccountEntrySplitLineItem.h"
#include "model/LGRAccountEntryType.h"
#include "model/LGRCategory.h"
#include "model/recurring/LGRAccountSchedule.h"
#include "platform/LWClock.h"
#include "register/schedules/LGRCustomScheduleEditor.h"
#include "register/schedules/LGRCustomSchedulePatterns.h"
#include "register/schedules/LGRReminderCommit.h"
#include "register/schedules/LGRScheduleQuestions.h"
#include "register/schedules/LGRScheduleTableView.h"
#include "register/schedules/LGRSplitTotalScoop.h"
#include "register/sheets/LGREntrySheet.h"
#include "register/sheets/LGREntrySheetHost.h"
#include "register/sheets/LGREntrySheetsController.h"
#include "register/sheets/LGRSheetSupport.h"
#include "register/sheets/LGRSplitTableModel.h"
#include "interface/views/VELMWindow.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QTabBar>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

using namespace LGRSplitLineKeys;

// ---- The sheet --------------------------------------------------------------------------------------------------

namespace {

// The space between the rows of the schedule page, and between the cells of its matrices, so that a cell stands
// level with the controls beside it.
constexpr int matrixRowSpacing = 6;

// One cell of a matrix, the tag it is added under, and the widgets in the same grid row whose
// height it has to match.
struct MatrixRow {
    QAbstractButton* cell;
    int tag;
    QList<QWidget*> beside;
};

// A one-column matrix spanning as many rows of the grid as it has cells, from `row` in `column`; each cell is as
// tall as the row it stands in, so it lines up with the controls placed beside it.
void addMatrixBesideRows(QGridLayout* grid, int row, int column, QKMatrix* matrix, const QList<MatrixRow>& rows)
{
    // No margin above or below: the first cell has to start exactly at the top of its grid row, or
    // the whole column would sit lower than the controls beside it.
    matrix->layout()->setContentsMargins(3, 0, 3, 0);
    // The matrix needs the same gap as the vertical spacing of the grid. With rows 26 high, the
    // second row starts at 26 + 6 = 32 in both layouts; different gaps would let the cells drift
    // further off with each row.
    matrix->setIntercellSpacing(QSize(0, matrixRowSpacing));
    for (const MatrixRow& line : rows) {
        // The tallest size hint in the row wins: a radio button of 20 beside a pop-up of 26 gives
        // both 26.
        int height = line.cell->sizeHint().height();
        for (QWidget* widget : line.beside)
            height = std::max(height, widget->sizeHint().height());
        line.cell->setFixedHeight(height);
        for (QWidget* widget : line.beside)
            widget->setMinimumHeight(height);
        matrix->addCell(line.cell, line.tag);
    }
    // The span equals the number of cells, and the top alignment keeps spare height in the grid
    // from spreading the cells away from their rows.
    grid->addWidget(matrix, row, column, static_cast<int>(rows.size()), 1, Qt::AlignTop);
}

} // namespace

// Builds the pages around the controls of an entry sheet, which must outlive this dialog's use of
// them, and measures the result at the end. The dialog decides nothing about the schedule itself:
// OK and Cancel are passed on as signals for the controller to answer.
LGRScheduleSheet::LGRScheduleSheet(Side side, LGREntrySheet* entryControls, QWidget* parent)
    : QDialog(parent)
    , controls(entryControls)
    , sheetSide(side)
{
    const bool debit = side == Debit;
    setObjectName(debit ? QStringLiteral("schedule_DebitSheet") : QStringLiteral("schedule_DepositSheet"));
    VELMWindow::attach(this)->setBackgroundMode(VELMWindow::StretchedTopHalf);
    setWindowTitle(debit ? tr("Scheduled Debit") : tr("Scheduled Deposit"));
    auto* outer = new QVBoxLayout(this);

    // The segment tags are not page numbers: the recurrence page is the fourth tab, index 3, but
    // has tag 5. pageOfTag and tagOfPage translate between the two.
    Mode_Control = LGRAddSheetModeControl(this, outer,
        { { debit ? tr("Debit") : tr("Deposit"), 0 }, { tr("Split"), 1 }, { tr("Notes"), 2 }, { tr("Schedule"), 5 } });

    // The entry sheet's tab contents move here; the check number is an entry's, not a schedule's.
    TabView = new VELMTabView(this);
    // The pages are chosen with Mode_Control, so the tab view's own bar would be a second switch
    // that could get out of step with it.
    TabView->tabBar()->hide();
    TabView->setDocumentMode(true);
    // The tab buttons stay under the pointer as the sheet takes each tab's size.
    TabView->setStillControl(Mode_Control);
    // The button may be null, and the field is taken to exist whenever the button does.
    if (controls->CheckNumber_Button) {
        controls->CheckNumber_Button->hide();
        controls->CheckNumber_Field->hide();
    }
    outer->addWidget(TabView, 1);

    // ---- Schedule page ----
    Schedule_View = new QWidget;
    Schedule_View->setObjectName(QStringLiteral("Schedule_View"));
    auto* grid = new QGridLayout(Schedule_View);
    int row = 0;
    // Has to stay equal to the cell spacing set in addMatrixBesideRows, which is why both use the
    // one constant.
    grid->setVerticalSpacing(matrixRowSpacing);
    RepeatInterval_Matrix = new QKMatrix(1, Schedule_View);
    RepeatInterval_Matrix->setObjectName(QStringLiteral("RepeatInterval_Matrix"));
    RepeatInterval_Preset_Button = new QRadioButton(tr("Repeat:"));
    RepeatInterval_Preset_PopUp = new QKPopUpButton(Schedule_View);
    RepeatInterval_Preset_PopUp->setObjectName(QStringLiteral("RepeatInterval_Preset_PopUp"));
    // The tags are the interval type codes the schedule itself stores: populate looks an item up
    // by the schedule's code and the handlers write the tag back. Changing a tag would change what
    // existing schedules mean. They must also stay apart from the tags of the second pop-up,
    // because populate searches this list first.
    const QList<std::pair<QString, int>> presets { { tr("Daily"), 1 }, { tr("Weekly"), 2 },
        { tr("Every Two Weeks"), 3 }, { tr("Monthly"), 4 }, { tr("Yearly"), 5 },
        { tr("On the Last Day of Each Month"), 6 }, { tr("Quarterly"), 10 },
        { tr("On the Last Day of Each Quarter"), 11 } };
    for (const auto& [title, tag] : presets)
        RepeatInterval_Preset_PopUp->addItemWithTag(title, tag);
    grid->addWidget(RepeatInterval_Preset_PopUp, row, 1, 1, 2);
    RepeatInterval_Custom_Button = new QRadioButton(tr("Every:"));
    RepeatInterval_Custom_Field = new QLineEdit(Schedule_View);
    RepeatInterval_Custom_Field->setObjectName(QStringLiteral("RepeatInterval_Custom_Field"));
    // The validator lets 0 through, and a field can also be left empty; customInterval turns both
    // into 1 when the value is read. The upper limit has four digits, the same length
    // takeBackKeptWork accepts for this field.
    RepeatInterval_Custom_Field->setValidator(new QIntValidator(0, 9999, RepeatInterval_Custom_Field));
    VELMNumberFieldLimit::watch(RepeatInterval_Custom_Field);
    // The radio buttons are these fields' labels: screen readers name the fields by them.
    RepeatInterval_Custom_Field->setAccessibleName(RepeatInterval_Custom_Button->text());
    RepeatInterval_Custom_PopUp = new QKPopUpButton(Schedule_View);
    RepeatInterval_Custom_PopUp->setObjectName(QStringLiteral("RepeatInterval_Custom_PopUp"));
    // Positions do not follow the tags here: Quarters, tag 24, stands at index 3, before Years,
    // tag 23. Items therefore have to be found by tag and not by arithmetic on the index.
    const QList<std::pair<QString, int>> everyN { { tr("Days"), 20 }, { tr("Weeks"), 21 }, { tr("Months"), 22 },
        { tr("Quarters"), 24 }, { tr("Years"), 23 } };
    for (const auto& [title, tag] : everyN)
        RepeatInterval_Custom_PopUp->addItemWithTag(title, tag);
    grid->addWidget(RepeatInterval_Custom_Field, row + 1, 1);
    grid->addWidget(RepeatInterval_Custom_PopUp, row + 1, 2);
    // Called once the controls beside the cells exist, since their size hints set the row heights.
    addMatrixBesideRows(grid, row, 0, RepeatInterval_Matrix,
        { { RepeatInterval_Preset_Button, 0, { RepeatInterval_Preset_PopUp } },
            { RepeatInterval_Custom_Button, 1, { RepeatInterval_Custom_Field, RepeatInterval_Custom_PopUp } } });
    row += 2;
    CustomizeSchedule_Button = new QPushButton(tr("Customize..."), Schedule_View);
    ScheduleDescription_Field = new QLabel(Schedule_View);
    ScheduleDescription_Field->setObjectName(QStringLiteral("ScheduleDescription_Field"));
    ScheduleDescription_Field->setWordWrap(true);
    grid->addWidget(CustomizeSchedule_Button, row, 0);
    grid->addWidget(ScheduleDescription_Field, row, 1, 1, 2);
    ++row;

    RepeatUntil_Matrix = new QKMatrix(1, Schedule_View);
    RepeatUntil_Matrix->setObjectName(QStringLiteral("RepeatUntil_Matrix"));
    RepeatUntil_Forever_Button = new QRadioButton(tr("Forever"));
    RepeatUntil_Count_Button = new QRadioButton(tr("Number of times:"));
    RepeatUntil_Date_Button = new QRadioButton(tr("Until:"));
    RepeatUntil_Count_Field = new QLineEdit(Schedule_View);
    RepeatUntil_Count_Field->setObjectName(QStringLiteral("RepeatUntil_Count_Field"));
    // Five digits at most, matched by the length check in takeBackKeptWork.
    RepeatUntil_Count_Field->setValidator(new QIntValidator(1, 99999, RepeatUntil_Count_Field));
    VELMNumberFieldLimit::watch(RepeatUntil_Count_Field);
    RepeatUntil_DatePicker = new VELMTextDatePicker(Schedule_View);
    RepeatUntil_Count_Field->setAccessibleName(RepeatUntil_Count_Button->text());
    RepeatUntil_DatePicker->datePicker()->setAccessibleName(RepeatUntil_Date_Button->text());
    auto* untilLabel = new QLabel(tr("Repeat until:"), Schedule_View);
    grid->addWidget(untilLabel, row, 0);
    grid->addWidget(RepeatUntil_Count_Field, row + 1, 2);
    grid->addWidget(RepeatUntil_DatePicker, row + 2, 2);
    // The label in column 0 is listed beside the first cell so that it shares that cell's height.
    // The tags 1 to 3 are also what the kept record stores as the checked choice, so they have to
    // keep their meaning between program starts.
    addMatrixBesideRows(grid, row, 1, RepeatUntil_Matrix,
        { { RepeatUntil_Forever_Button, 1, { untilLabel } }, { RepeatUntil_Count_Button, 2, { RepeatUntil_Count_Field } },
            { RepeatUntil_Date_Button, 3, { RepeatUntil_DatePicker } } });
    row += 3;
    AlternateDayStyle_Button = new QCheckBox(tr("If on a weekend:"), Schedule_View);
    // The tags are the stored weekend styles. There is no item for 0, the value saved when the box
    // is unticked or the interval cannot use the adjustment.
    AlternateDayStyle_PopUp = new QKPopUpButton(Schedule_View);
    AlternateDayStyle_PopUp->addItemWithTag(tr("Use the Friday before"), 1);
    AlternateDayStyle_PopUp->addItemWithTag(tr("Use the Monday after"), 2);
    grid->addWidget(AlternateDayStyle_Button, row, 0);
    grid->addWidget(AlternateDayStyle_PopUp, row, 1, 1, 2);
    // Spare width goes to the last column and spare height to an empty row below the controls, so
    // the matrix rows keep the heights they were given.
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(row + 1, 1);

    // The three views are noted before their tabs go. Removing index 0 three times empties the
    // entry sheet's tab view, as the remaining tabs move down after each removal, and Qt's
    // removeTab does not delete the page itself.
    QWidget* views[] = { controls->Main_View, controls->Split_View, controls->Notes_View };
    for (int index = 0; index < 3; ++index)
        controls->TabView->removeTab(0);
    // The order of these four calls is the page numbering used by the rest of the code: 0 for the
    // main page, 1 for split lines, 2 for notes and 3 for the recurrence.
    Main_Tab = TabView->widget(TabView->addCustomTab(views[0], debit ? tr("Debit") : tr("Deposit")));
    Split_Tab = TabView->widget(TabView->addCustomTab(views[1], tr("Split")));
    Notes_Tab = TabView->widget(TabView->addCustomTab(views[2], tr("Notes")));
    Schedule_Tab = TabView->widget(TabView->addCustomTab(Schedule_View, tr("Schedule")));
    TabView->setInitialFocusOfTab(1, controls->Split_Table);
    TabView->setInitialFocusOfTab(2, controls->Notes_TextView);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    Cancel_Button = new QPushButton(tr("Cancel"), this);
    OK_Button = new QPushButton(tr("OK"), this);
    OK_Button->setDefault(true);
    buttons->addWidget(Cancel_Button);
    buttons->addWidget(OK_Button);
    outer->addLayout(buttons);
    connect(OK_Button, &QPushButton::clicked, this, &LGRScheduleSheet::okRequested);
    connect(Cancel_Button, &QPushButton::clicked, this, &LGRScheduleSheet::cancelRequested);
    wireControls();
    // Return answers OK from whatever control has the keys, the lent pages' too.
    VELMKeyViewLoop::returnAnswersDefaultButton(this);
    // The sheet's own limits follow every page that comes in, however it was chosen.
    connect(TabView, &VELMTabView::reallyDidSelectTabViewItem, this, &LGRScheduleSheet::setResizableForPage);
    // Style and fonts have to be applied before any size hint is read, otherwise the widths
    // measured below could be those of an unstyled dialog.
    ensurePolished();
    adjustSize();
    // The first page's controls lose the check number, so it is measured afresh; the two fixed pages share the
    // wider one's width, so the sheet keeps its width between them.
    QWidget* main = controls->Main_View;
    // A hint can be smaller than the minimum in one direction, so the larger of each is taken: a
    // hint of 400 by 200 with a minimum of 420 by 180 gives 420 by 200.
    const QSize mainSize = main->sizeHint().expandedTo(main->minimumSizeHint());
    const QSize scheduleSize = Schedule_View->sizeHint().expandedTo(Schedule_View->minimumSizeHint());
    const int fixedWidth = std::max(mainSize.width(), scheduleSize.width());
    main->resize(fixedWidth, mainSize.height());
    Schedule_View->resize(fixedWidth, scheduleSize.height());
    TabView->resizeToFitContent(false);
    setResizableForPage(0);
    LGRKeepFixedTabWhole(Schedule_View);
}

void LGRScheduleSheet::wireControls()
{
    // Ctrl+1 to Ctrl+4 choose the pages in the order the control shows them.
    const std::pair<const char*, int> keys[] = { { "1", 0 }, { "2", 1 }, { "3", 2 }, { "4", 5 } };
    for (const auto& [key, tag] : keys)
        Mode_Control->setKeyEquivalentForSegmentWithTag(QString::fromLatin1(key), Qt::ControlModifier, tag);

    // The lent pages' own controls (label pop-up, amount, notes, split lines, start date) are set up by the entry
    // sheet they come from; the repeat-until date is this sheet's.
    LGRSetUpSheetDateField(RepeatUntil_DatePicker);
}

// Builds the Tab order afresh on each call: the lent pages' own loop, given this sheet's Cancel
// and OK, followed by the recurrence controls. A control added to the recurrence page has to be
// listed here to get its place in the walk.
QList<QWidget*> LGRScheduleSheet::keyViewLoop() const
{
    // The lent pages are walked as in the entry sheet (its fields in the order a person fills them, then its pop-ups
    // and boxes); the schedule page row by row, each matrix walking its cells before Tab leaves it.
    return controls->keyViewLoop({ Cancel_Button, OK_Button })
        + QList<QWidget*> { RepeatInterval_Matrix, RepeatInterval_Preset_PopUp, RepeatInterval_Custom_Field,
              RepeatInterval_Custom_PopUp, CustomizeSchedule_Button, RepeatUntil_Matrix, RepeatUntil_Count_Field,
              RepeatUntil_DatePicker->datePicker(), RepeatUntil_DatePicker->datePickerButton(),
              AlternateDayStyle_Button, AlternateDayStyle_PopUp };
}

// Tab and Shift+Tab follow keyViewLoop; Qt's own focus order is tried when that walk answers
// false.
bool LGRScheduleSheet::focusNextPrevChild(bool next)
{
    return VELMKeyViewLoop::focusNextKeyView(keyViewLoop(), next) || QDialog::focusNextPrevChild(next);
}

void LGRScheduleSheet::setResizableForPage(int page)
{
    // The split lines and the notes may be given room; the other pages keep the size they are shown at.
    LGRSetSheetLimitsForTab(this, TabView, page == 1 || page == 2);
}

// Turns a segment tag into a tab index: 0, 1 and 2 stay as they are and 5 becomes 3. Any other tag
// gives -1, which modeControl takes as no choice.
int LGRScheduleSheet::pageOfTag(int tag)
{
    switch (tag) {
    case 0:
    case 1:
    case 2:
        return tag;
    case 5:
        return 3;
    default:
        return -1;
    }
}

// The inverse of pageOfTag for pages 0 to 3. It does not check its argument: a page outside that
// range comes back unchanged.
int LGRScheduleSheet::tagOfPage(int page)
{
    return page == 3 ? 5 : page;
}

// QDialog comes here for Escape and for closing the window. The base method is deliberately not
// called, as it would hide the dialog while the controller still held the working schedule and the
// save/sync gate; the controller's cancel closes the sheet instead.
void LGRScheduleSheet::reject()
{
    Q_EMIT cancelRequested();
}

// initialFocus has to be set before the sheet is shown; the controller's open does that just
// before beginning the sheet.
void LGRScheduleSheet::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    LGRFocusWhenShown(this, initialFocus);
}

// ---- The controller ---------------------------------------------------------------------------------------------

LGRScheduleSheetsController::LGRScheduleSheetsController(LGREntrySheetHost* host, QObject* parent)
    : QObject(parent)
    , sheetHost(host)
    , m_entrySheets(std::make_unique<LGREntrySheetsController>(host))
{
    m_entrySheets->servesSchedules = true;
    debitSheet = makeSheet(LGRScheduleSheet::Debit);
    depositSheet = makeSheet(LGRScheduleSheet::Deposit);
    // These second handles are what the destructor deletes through. The sheets can also have the
    // register window as their parent.
    ownedDebitSheet = debitSheet;
    ownedDepositSheet = depositSheet;
}

// Members are destroyed after this body has run, so deleting the two sheets here puts them ahead
// of m_entrySheets.
LGRScheduleSheetsController::~LGRScheduleSheetsController()
{
    // The lent pages die with the schedule sheets, before the entry sheets they came from.
    delete ownedDebitSheet.data();
    delete ownedDepositSheet.data();
}

// Answers null when there is no host, so callers have to test the result.
LGRAccountsDocument* LGRScheduleSheetsController::document() const
{
    return sheetHost ? sheetHost->document() : nullptr;
}

// Makes one of the two sheets and connects it. Both sheets exist for the controller's whole life
// while there is a single working schedule, so several connections first ask whether their own
// sheet is the live one.
LGRScheduleSheet* LGRScheduleSheetsController::makeSheet(LGRScheduleSheet::Side side)
{
    const bool debit = side == LGRScheduleSheet::Debit;
    LGREntrySheet* controls = debit ? m_entrySheets->debitSheet : m_entrySheets->depositSheet;
    auto* sheet = new LGRScheduleSheet(side, controls, sheetHost ? sheetHost->registerWindow() : nullptr);
    sheet->hide();
    // The total is worked out whenever it is asked for, from the lines as they stand. Rounding
    // happens once, on the sum, to remove binary fractions: 0.1 + 0.2 adds up to
    // 0.30000000000000004 and is given as 0.3. With no edit under way there is no total.
    sheet->Split_Total_Scoop = new LGRSplitTotalScoop(controls->Split_Total_Field, [this]() -> std::optional<double> {
        if (!m_entrySheets->editEntryDictionary)
            return std::nullopt;
        double sum = 0.0;
        for (const QVariantMap& line : m_entrySheets->editEntryDictionary->splitLineItems)
            sum += line.value(amount).toDouble();
        return QKRoundToCents(sum);
    });
    // The entry sheet's own OK never runs for a schedule: Return in the lent pages reaches this sheet's default
    // button instead.
    controls->OK_Button->setDefault(false);
    // The sheet's work is what its pages hold against what they showed when it opened, however the program has
    // rewritten what was typed (an amount formatted, a completion taken, a split line's cell closed).
    VELMSheetService::setHoldsWorkMeasure(sheet, [this, sheet] {
        // Compares against the values taken at the end of open, so something typed and then
        // changed back does not count as work. A hidden sheet, or the one for the other side,
        // holds none.
        return editSheet() == sheet && sheet->isVisible() && shownValues(*sheet) != valuesAtOpen;
    });
    VELMSheetService::setKeepsWorkAtTheEnd(sheet, [this, sheet] { return keepWorkForNextStart(*sheet); });
    connect(sheet, &LGRScheduleSheet::okRequested, this, [this, sheet] {
        if (editSheet() == sheet)
            ok(*sheet);
    });
    // The visibility test drops a second cancel: close hides the sheet before ok or cancel lets go
    // of the working schedule, so for a moment editSheet still names a sheet that is already
    // closing.
    connect(sheet, &LGRScheduleSheet::cancelRequested, this, [this, sheet] {
        if (editSheet() == sheet && sheet->isVisible())
            cancel(*sheet);
    });
    connect(sheet->Mode_Control, &QKSegmentedControl::action, this, [this, sheet] { modeControl(*sheet); });
    // The transfer switch: the entry sheets controller swaps the account area with the To/From box in place; the
    // schedule follows at once, so the recurrence page and OK see the link.
    connect(controls->Label_Button->itemMenu(), &QMenu::triggered, this, [this, sheet](QAction* item) {
        if (editSheet() == sheet)
            labelButton(*sheet, VELMPopUpButton::tagOfItem(item));
    });
    // These connections use clicked, activated, editingFinished and idClicked, which Qt sends for
    // user actions and not for setChecked, setCurrentIndex or setText. That lets populate and
    // takeBackKeptWork set the controls without running the handlers, and it is why both call the
    // enabling and description methods themselves.
    connect(sheet->RepeatInterval_Preset_Button, &QRadioButton::clicked, this,
        [this, sheet] { RepeatInterval_Preset_Button(*sheet); });
    connect(sheet->RepeatInterval_Custom_Button, &QRadioButton::clicked, this,
        [this, sheet] { RepeatInterval_Custom_Button(*sheet); });
    connect(sheet->RepeatInterval_Preset_PopUp, &QComboBox::activated, this,
        [this, sheet] { RepeatInterval_Preset_PopUp(*sheet); });
    connect(sheet->RepeatInterval_Custom_PopUp, &QComboBox::activated, this,
        [this, sheet] { RepeatInterval_Custom_PopUp(*sheet); });
    // Comes when Return is pressed or the field loses focus, so the working schedule can lag
    // behind the typing. saveValuesToEditSchedule reads the field again for that reason.
    connect(sheet->RepeatInterval_Custom_Field, &QLineEdit::editingFinished, this,
        [this, sheet] { RepeatInterval_Custom_Field(*sheet); });
    connect(sheet->RepeatUntil_Matrix->cellGroup(), &QButtonGroup::idClicked, this,
        [this, sheet] { RepeatUntil_Button(*sheet); });
    connect(sheet->AlternateDayStyle_Button, &QCheckBox::clicked, this,
        [this, sheet] { AlternateDayStyle_Button(*sheet); });
    connect(sheet->CustomizeSchedule_Button, &QPushButton::clicked, this,
        [this, sheet] { CustomizeSchedule_Button(*sheet); });
    return sheet;
}

// The live sheet, decided by asking the working schedule for its side each time, or null when
// nothing is being edited.
LGRScheduleSheet* LGRScheduleSheetsController::editSheet() const
{
    if (!editSchedule)
        return nullptr;
    return editSchedule->isDebit() ? debitSheet : depositSheet;
}

// The flag exists here and in the inner controller, which serves the lent fields; setting both
// together keeps them from disagreeing. Code that raises it and then returns to an open sheet has
// to lower it again.
void LGRScheduleSheetsController::setAutofillDisabled(bool disabled)
{
    autofillDisabled = disabled;
    m_entrySheets->autofillDisabled = disabled;
}

bool LGRScheduleSheetsController::isSplit() const
{
    return m_entrySheets->isSplit();
}

// The rate that turns the amount into the amount on the other account. For -50 and -40 the signs
// cancel and the rate is 0.8. A zero amount, a result that is not finite, and a zero or negative
// rate, as from -50 and 40, give no rate at all.
std::optional<double> LGRScheduleSheetsController::impliedExchangeRate(double amount, double linkedExchangedAmount)
{
    if (amount == 0.0)
        return std::nullopt;
    const double rate = linkedExchangedAmount / amount;
    if (!std::isfinite(rate) || rate <= 0.0)
        return std::nullopt;
    return rate;
}

// Starts an edit; without a schedule, its account or a host it does nothing. Pass gateClosed when
// the caller has already closed the save/sync gate, so that it is not closed twice. ok or cancel
// opens it again.
void LGRScheduleSheetsController::beginEditingSchedule(const std::shared_ptr<LGRAccountSchedule>& schedule, bool isNew,
    bool transfer, bool gateClosed, const QString& firstField)
{
    if (!schedule || !schedule->account() || !sheetHost)
        return;
    if (!gateClosed)
        sheetHost->setCanSaveOrSyncAgent(
            false, LGRRegisterAgent(schedule->isDebit() ? "Schedule_DebitSheet_Open" : "Schedule_DepositSheet_Open"));
    // A new schedule is edited directly, since nobody else holds a stored version of it, while an
    // existing one is edited as a copy so that Cancel leaves it untouched. A null editedSchedule
    // is what marks the edit as new for ok and for the kept record.
    editedSchedule = isNew ? nullptr : schedule;
    editSchedule = isNew ? schedule : schedule->scheduleCopy();
    editSplitLineItemIndex = -1;
    // editSchedule was set just above, so there is a live sheet to dereference here.
    LGRScheduleSheet& sheet = *editSheet();
    populate(sheet);
    // A transfer needs an account other than the schedule's own, so with fewer than two the
    // request is passed over and the sheet opens as an ordinary schedule.
    if (transfer && document() && document()->accounts_All().size() >= 2)
        labelButton(sheet, 1);
    // Must be set before open, which reads the name and clears it.
    openingField = firstField;
    open(sheet);
}

// ---- Populate, Open ---------------------------------------------------------------------------------------------

void LGRScheduleSheetsController::populate(LGRScheduleSheet& sheet)
{
    if (!editSchedule || !editSchedule->account())
        return;
    LGRAccountSchedule& schedule = *editSchedule;
    LGRAccountsDocument* doc = document();
    // Amounts of debits are stored negative and shown positive. The same factor is used in both
    // directions: a stored -40 is shown as 40, and saving multiplies by -1 again.
    const double sign = sheet.isDebit() ? -1.0 : 1.0;

    // The sheets and this dictionary are reused, so the patterns of the last edit go first. The
    // dictionary is then set up from the schedule's date, and the schedule's own pattern is synced
    // into it further down, once the interval controls are set.
    editScheduleDictionary.clear();
    LGRCustomSchedulePatterns::populate(editScheduleDictionary, schedule.date());

    // The entry sheets controller fills the lent pages (date, types, amount, boxes, split lines, notes) from the
    // working schedule, which is an entry of its account.
    LGREntrySheetsController& entries = *m_entrySheets;
    entries.editEntry = editSchedule;
    // False even for a new schedule; whether it is new is recorded by editedSchedule alone.
    entries.editEntryIsNew = false;
    entries.editSplitLineItemIndex = -1;
    entries.editIdentifier.clear();
    // Has to come before the transfer part below, which writes to editEntryDictionary without
    // testing that it exists.
    sheet.isDebit() ? entries.DebitSheet_Populate() : entries.DepositSheet_Populate();
    // Overrides whatever the entry rules left on this box: for a schedule it can be ticked in
    // every case and needs no explanation.
    sheet.controls->Cleared_Button->setEnabled(true);
    sheet.controls->Cleared_Button->setToolTip(QString());

    // A schedule's transfer has no partner entry yet: only the account it will go to.
    const auto linked = schedule.isLinked() && doc ? doc->accountWithIdee(schedule.linkedAccount()) : nullptr;
    // The link counts if its account can still be found in the document and is not the schedule's
    // own. Otherwise the working schedule drops it, so the pages show an ordinary debit or
    // deposit.
    if (linked && linked.get() != schedule.account()) {
        entries.editEntryDictionary->linked = true;
        entries.editEntryDictionary->linkedAccount = linked;
        entries.editEntryDictionary->currencyExchangeRate
            = impliedExchangeRate(schedule.amount(), schedule.linkedExchangedAmount());
        entries.setExchangedFieldValue(*sheet.controls, schedule.linkedExchangedAmount() * sign, linked->currency());
    } else {
        schedule.setIsLinked(false);
    }

    // Interval.
    sheet.RepeatInterval_Matrix->setExclusive(false);
    // Qt does not let the checked button of an exclusive group be unchecked, so exclusivity is off
    // while both are cleared. Without that, the choice of the last schedule could stay on.
    sheet.RepeatInterval_Preset_Button->setChecked(false);
    sheet.RepeatInterval_Custom_Button->setChecked(false);
    sheet.RepeatInterval_Matrix->setExclusive(true);
    // Everything on this part of the page goes back to a neutral, disabled state first; the branch
    // that matches below then fills and enables its own controls.
    sheet.RepeatInterval_Preset_PopUp->setCurrentIndex(0);
    sheet.RepeatInterval_Preset_PopUp->setEnabled(false);
    sheet.RepeatInterval_Custom_Field->setText(QStringLiteral("1"));
    sheet.RepeatInterval_Custom_PopUp->setCurrentIndex(0);
    sheet.RepeatInterval_Custom_Field->setEnabled(false);
    sheet.RepeatInterval_Custom_PopUp->setEnabled(false);
    const int32_t code = schedule.repeatIntervalType();
    // The stored code decides the row: 4 is found among the presets as Monthly, 22 is found in the
    // second pop-up as Months. A code in neither list leaves both rows unticked and disabled, and
    // saving then keeps the schedule's interval type as it was.
    if (const int preset = sheet.RepeatInterval_Preset_PopUp->indexOfItemWithTag(code); preset >= 0) {
        sheet.RepeatInterval_Preset_Button->setChecked(true);
        sheet.RepeatInterval_Preset_PopUp->setCurrentIndex(preset);
        sheet.RepeatInterval_Preset_PopUp->setEnabled(true);
    } else if (const int custom = sheet.RepeatInterval_Custom_PopUp->indexOfItemWithTag(code); custom >= 0) {
        sheet.RepeatInterval_Custom_Button->setChecked(true);
        sheet.RepeatInterval_Custom_PopUp->setCurrentIndex(custom);
        sheet.RepeatInterval_Custom_PopUp->setEnabled(true);
        sheet.RepeatInterval_Custom_Field->setText(QString::number(schedule.repeatInterval()));
        sheet.RepeatInterval_Custom_Field->setEnabled(true);
    }
    LGRCustomSchedulePatterns::syncScheduleToDictionary(schedule, editScheduleDictionary);
    // These three read the radio button set above and the interval type, so they have to follow
    // the choice of row.
    syncScheduleCustomizeButton(sheet);
    syncScheduleDescriptionField(sheet);
    syncScheduleAlternateDayStyleUI(sheet);

    // Repeat until.
    sheet.RepeatUntil_Count_Field->setText(QStringLiteral("1"));
    // A starting value for when the user turns to Until: tomorrow. It is replaced below if the
    // schedule already ends on a date.
    sheet.RepeatUntil_DatePicker->setDateValue(LWClock::now().date().addDays(1));
    // repeatUntil is one number with two meanings: a date number for the Date type and a count for
    // the Times type. It must be read together with the type.
    switch (schedule.repeatUntilType()) {
    case LGRRepeatUntil::Date:
        sheet.RepeatUntil_Date_Button->setChecked(true);
        sheet.RepeatUntil_DatePicker->setDateValue(LGRAccountDates::dateFromDateNumber(schedule.repeatUntil()));
        break;
    case LGRRepeatUntil::Times:
        sheet.RepeatUntil_Count_Button->setChecked(true);
        sheet.RepeatUntil_Count_Field->setText(QString::number(schedule.repeatUntil()));
        break;
    default:
        sheet.RepeatUntil_Forever_Button->setChecked(true);
        break;
    }
    RepeatUntil_Button(sheet);

    // Weekend adjustment.
    sheet.AlternateDayStyle_Button->setChecked(schedule.alternateDayStyle() != 0);
    // Style 0 matches no item, so the pop-up is left alone and the unticked box says that there is
    // no adjustment.
    if (const int style = sheet.AlternateDayStyle_PopUp->indexOfItemWithTag(schedule.alternateDayStyle()); style >= 0)
        sheet.AlternateDayStyle_PopUp->setCurrentIndex(style);
    // Needed again here: the sync further up ran before the box had this schedule's tick, so it
    // may have enabled the pop-up by the previous one.
    AlternateDayStyle_Button(sheet);

    sheet.controls->giveSectionsStoredSizes();
    sheet.Mode_Control->selectSegmentWithTag(0);
    sheet.TabView->setCurrentIndex(0);
    // Called directly because setCurrentIndex does not do it: pageEnter is connected just for the
    // length of a switch in modeControl or showPage.
    pageEnter(sheet, 0);
    toSyncInterface(sheet);
}

// Presents a populated sheet. The parent and the initial focus are settled before the sheet
// begins, and the comparison values are taken after everything else.
void LGRScheduleSheetsController::open(LGRScheduleSheet& sheet)
{
    VELMSpeechSynthesizer::sharedSpeechSynthesizer()->stopSpeaking();
    sheetHost->scheduleSheetWillOpen();
    QWidget* window = sheetHost->registerWindow();
    if (window) {
        window->show();
        window->raise();
        window->activateWindow();
    }
    // The flags are passed along because Qt's setParent without them clears the window flags,
    // which would turn the dialog into a plain child widget inside the register window.
    if (window && sheet.parentWidget() != window)
        sheet.setParent(window, sheet.windowFlags());
    // An unknown or empty field name falls back to the start date. The name is cleared at once so
    // that the next opening does not inherit it.
    QWidget* chosen = sheet.controls->fieldNamed(openingField, &sheet);
    openingField.clear();
    sheet.initialFocus = chosen ? chosen : sheet.controls->DatePicker->datePicker();
    VELMSheetService::beginSheet(&sheet, window);
    LGRFocusOpeningField(sheet.initialFocus);
    // close leaves the flag raised, so this is where it comes down again for the next edit.
    setAutofillDisabled(false);
    // Taken last, so that whatever the program itself changed while filling and showing the sheet
    // belongs to the starting point and is not mistaken for the user's work.
    valuesAtOpen = shownValues(sheet);
}

// A flat picture of all that counts as input, compared as a whole with an earlier one. The pattern
// dictionary is included because the pattern editor changes it without touching a control here. A
// control missing from this list could be changed without the sheet counting as holding work.
QVariantList LGRScheduleSheetsController::shownValues(const LGRScheduleSheet& sheet) const
{
    QVariantList values = m_entrySheets->shownValues(*sheet.controls);
    values << sheet.RepeatInterval_Preset_Button->isChecked() << sheet.RepeatInterval_Preset_PopUp->currentIndex()
           << sheet.RepeatInterval_Custom_Button->isChecked() << sheet.RepeatInterval_Custom_Field->text()
           << sheet.RepeatInterval_Custom_PopUp->currentIndex() << sheet.RepeatUntil_Forever_Button->isChecked()
           << sheet.RepeatUntil_Count_Button->isChecked() << sheet.RepeatUntil_Count_Field->text()
           << sheet.RepeatUntil_Date_Button->isChecked() << sheet.RepeatUntil_DatePicker->datePicker()->text()
           << sheet.AlternateDayStyle_Button->isChecked() << sheet.AlternateDayStyle_PopUp->currentIndex()
           << editScheduleDictionary;
    return values;
}

// ---- Tabs -------------------------------------------------------------------------------------------------------

bool LGRScheduleSheetsController::Schedule_DebitSheet_DebitTab_CanExit()
{
    return m_entrySheets->DebitSheet_DebitTab_CanExit();
}

bool LGRScheduleSheetsController::Schedule_DepositSheet_DepositTab_CanExit()
{
    return m_entrySheets->DepositSheet_DepositTab_CanExit();
}

bool LGRScheduleSheetsController::Schedule_DebitSheet_SplitTab_CanExit()
{
    return m_entrySheets->DebitSheet_SplitTab_CanExit();
}

bool LGRScheduleSheetsController::Schedule_DepositSheet_SplitTab_CanExit()
{
    return m_entrySheets->DepositSheet_SplitTab_CanExit();
}

// Asks whether a page may be left, using the inner controller's check for the sheet's side.
// modeControl asks before each switch, which is why ok has to ask just for the page on view;
// showPage does not ask.
bool LGRScheduleSheetsController::pageCanExit(LGRScheduleSheet& sheet, int page)
{
    switch (page) {
    case 0:
        return sheet.isDebit() ? Schedule_DebitSheet_DebitTab_CanExit() : Schedule_DepositSheet_DepositTab_CanExit();
    case 1:
        return sheet.isDebit() ? Schedule_DebitSheet_SplitTab_CanExit() : Schedule_DepositSheet_SplitTab_CanExit();
    default:
        // The notes and the recurrence refuse nothing.
        return true;
    }
}

// Brings a page up to date after it has come in: the main page follows changes made to the split
// lines, and the recurrence page shows its description again.
void LGRScheduleSheetsController::pageEnter(LGRScheduleSheet& sheet, int page)
{
    sheet.setResizableForPage(page);
    switch (page) {
    case 0:
        m_entrySheets->Split_SyncUI(*sheet.controls);
        break;
    case 1:
        m_entrySheets->resetEntrySheetLists();
        sheet.controls->Split_Table->setFocus(Qt::OtherFocusReason);
        break;
    case 2:
        sheet.controls->Notes_TextView->setFocus(Qt::OtherFocusReason);
        break;
    case 3:
        syncScheduleDescriptionField(sheet);
        break;
    default:
        break;
    }
}

// Answers a click on the page control. The control has already moved to the new segment by now, so
// each path that does not switch has to move it back to the page on view.
void LGRScheduleSheetsController::modeControl(LGRScheduleSheet& sheet)
{
    setAutofillDisabled(true);
    const int wanted = LGRScheduleSheet::pageOfTag(sheet.Mode_Control->selectedSegmentTag());
    const int shown = sheet.TabView->currentIndex();
    if (sheet.TabView->isResizing()) {
        // A choice made while the sheet still changes size for the last one waits for it.
        sheet.Mode_Control->selectSegmentWithTag(LGRScheduleSheet::tagOfPage(shown));
    } else if (wanted >= 0 && wanted != shown) {
        if (pageCanExit(sheet, shown)) {
            // The section sizes are shared with the entry sheets.
            sheet.controls->storeSectionSizeOfTab(shown);
            // Connected for this one switch: the signal has to arrive before setCurrentIndex
            // returns. Other page changes, such as close going back to the first page, therefore
            // do not run pageEnter and do not move the focus.
            const QMetaObject::Connection entered = connect(sheet.TabView, &VELMTabView::reallyDidSelectTabViewItem,
                this, [this, &sheet](int page) { pageEnter(sheet, page); });
            sheet.TabView->setCurrentIndex(wanted);
            disconnect(entered);
        } else {
            // The page refused to be left, so the control goes back: from page 3, for example, it
            // selects tag 5.
            sheet.Mode_Control->selectSegmentWithTag(LGRScheduleSheet::tagOfPage(shown));
        }
    }
    setAutofillDisabled(false);
}

// Switches pages from code, without asking whether the old page may be left and without touching
// the autofill flag. takeBackKeptWork, its caller, holds that flag itself. If the page is already
// on view, pageEnter does not run.
void LGRScheduleSheetsController::showPage(LGRScheduleSheet& sheet, int page)
{
    const int shown = sheet.TabView->currentIndex();
    sheet.Mode_Control->selectSegmentWithTag(LGRScheduleSheet::tagOfPage(page));
    if (page == shown)
        return;
    sheet.controls->storeSectionSizeOfTab(shown);
    const QMetaObject::Connection entered = connect(sheet.TabView, &VELMTabView::reallyDidSelectTabViewItem, this,
        [this, &sheet](int index) { pageEnter(sheet, index); });
    sheet.TabView->setCurrentIndex(page);
    disconnect(entered);
}

// ---- Transfer link ----------------------------------------------------------------------------------------------

void LGRScheduleSheetsController::labelButton(LGRScheduleSheet& sheet, int tag)
{
    // Both the working schedule and the entry dictionary record the link, and they have to be
    // changed together; without either one there is nothing to do.
    if (!editSchedule || !m_entrySheets->editEntryDictionary)
        return;
    LGRAccountsDocument* doc = document();
    LGRAccount* own = editSchedule->account();
    // A tag other than 0 asks for a transfer. Without a document or an account the request ends in
    // the other branch, which unlinks.
    if (tag != 0 && doc && own) {
        // Kept before Label_Button puts the account area in the place of this box.
        editSchedule->setToFrom(sheet.controls->Party_Box->text());
        // A first transfer goes to the account last used on this side, else the first other account by name.
        std::shared_ptr<LGRAccount> target = doc->accountWithIdee(editSchedule->linkedAccount());
        // A link to the schedule's own account counts as no target, here and for the last used
        // account below.
        if (!target || target.get() == own) {
            target = doc->accountWithIdee(sheet.isDebit() ? own->lastFromAccount() : own->lastToAccount());
            if (!target || target.get() == own) {
                target.reset();
                LGRAccountList accounts = doc->accounts_All();
                // Sorts a local copy of the list, and the loop takes the first account that is not
                // the schedule's own. From Checking, with Savings and Cash beside it, the target
                // is Cash.
                std::stable_sort(accounts.begin(), accounts.end(),
                    [](const auto& a, const auto& b) { return a->nameIsGreaterThan(*b) < 0; });
                for (const auto& account : accounts)
                    if (account.get() != own) {
                        target = account;
                        break;
                    }
            }
        }
        // With no other account the schedule is still marked as linked, but
        // saveValuesToEditSchedule drops a link that has no account other than its own.
        if (target) {
            editSchedule->setLinkedAccount(target->idee());
            m_entrySheets->editEntryDictionary->linkedAccount = target;
        }
        editSchedule->setIsLinked(true);
    } else {
        editSchedule->setIsLinked(false);
    }
    // The entry sheets controller selects the label item, shows the account area in the box's place (or the box
    // again) and selects the linked account in it.
    m_entrySheets->Label_Button(*sheet.controls, tag);
    toSyncInterface(sheet);
}

// Copies the link flag from the working schedule to the entry dictionary and then lets the lent
// pages redraw from it. The schedule is the source here, so it has to be right before this is
// called.
void LGRScheduleSheetsController::toSyncInterface(LGRScheduleSheet& sheet)
{
    if (!editSchedule || !m_entrySheets->editEntryDictionary)
        return;
    m_entrySheets->editEntryDictionary->linked = editSchedule->isLinked();
    m_entrySheets->Party_SyncInterface(*sheet.controls);
    m_entrySheets->Split_SyncUI(*sheet.controls);
}

// ---- Recurrence -------------------------------------------------------------------------------------------------

namespace {

// The number for "Every:", never less than 1. An empty field, a 0 and text that is not a number
// all give 1; " 3 " gives 3.
int32_t customInterval(const LGRScheduleSheet& sheet)
{
    const int value = sheet.RepeatInterval_Custom_Field->text().trimmed().toInt();
    return value < 1 ? 1 : value;
}

} // namespace

// Makes the preset row the active one. The type is stored first because the description, the
// Customize button and the weekend box are all worked out from it. The schedule's repeat number is
// left as it was.
void LGRScheduleSheetsController::RepeatInterval_Preset_Button(LGRScheduleSheet& sheet)
{
    if (!editSchedule)
        return;
    editSchedule->setRepeatIntervalType(sheet.RepeatInterval_Preset_PopUp->currentData(Qt::UserRole + 1).toInt());
    sheet.RepeatInterval_Preset_PopUp->setEnabled(true);
    sheet.RepeatInterval_Custom_PopUp->setEnabled(false);
    sheet.RepeatInterval_Custom_Field->setEnabled(false);
    syncScheduleDescriptionField(sheet);
    syncScheduleCustomizeButton(sheet);
    syncScheduleAlternateDayStyleUI(sheet);
}

// Makes the "Every:" row the active one. Type and number go in before the pattern: the dictionary
// has separate patterns for weeks, months, quarters and years, while the schedule holds one custom
// pattern at a time. The interface is then synced from the result.
void LGRScheduleSheetsController::RepeatInterval_Custom_Button(LGRScheduleSheet& sheet)
{
    if (!editSchedule)
        return;
    editSchedule->setRepeatIntervalType(sheet.RepeatInterval_Custom_PopUp->currentData(Qt::UserRole + 1).toInt());
    editSchedule->setRepeatInterval(customInterval(sheet));
    sheet.RepeatInterval_Preset_PopUp->setEnabled(false);
    sheet.RepeatInterval_Custom_PopUp->setEnabled(true);
    sheet.RepeatInterval_Custom_Field->setEnabled(true);
    LGRCustomSchedulePatterns::syncDictionaryToSchedule(editScheduleDictionary, *editSchedule);
    syncScheduleDescriptionField(sheet);
    syncScheduleCustomizeButton(sheet);
    syncScheduleAlternateDayStyleUI(sheet);
}

// The pop-up is enabled just while the preset row is chosen, so no controls need enabling or
// disabling, and the Customize button, which needs the other row, stays as it is.
void LGRScheduleSheetsController::RepeatInterval_Preset_PopUp(LGRScheduleSheet& sheet)
{
    if (!editSchedule)
        return;
    editSchedule->setRepeatIntervalType(sheet.RepeatInterval_Preset_PopUp->currentData(Qt::UserRole + 1).toInt());
    syncScheduleAlternateDayStyleUI(sheet);
    syncScheduleDescriptionField(sheet);
}

// A change of unit, say from Weeks to Months, also needs the other pattern, so the schedule's
// custom pattern is filled again from the dictionary. Without that, the schedule would carry a
// pattern made for the old unit.
void LGRScheduleSheetsController::RepeatInterval_Custom_PopUp(LGRScheduleSheet& sheet)
{
    if (!editSchedule)
        return;
    editSchedule->setRepeatIntervalType(sheet.RepeatInterval_Custom_PopUp->currentData(Qt::UserRole + 1).toInt());
    editSchedule->setRepeatInterval(customInterval(sheet));
    LGRCustomSchedulePatterns::syncDictionaryToSchedule(editScheduleDictionary, *editSchedule);
    syncScheduleAlternateDayStyleUI(sheet);
    syncScheduleCustomizeButton(sheet);
    syncScheduleDescriptionField(sheet);
}

// This also runs when the field merely loses focus, so the radio button is tested: a preset
// schedule must not pick up the number. The unit is unchanged, so the pattern needs no sync.
void LGRScheduleSheetsController::RepeatInterval_Custom_Field(LGRScheduleSheet& sheet)
{
    if (!editSchedule || !sheet.RepeatInterval_Custom_Button->isChecked())
        return;
    editSchedule->setRepeatInterval(customInterval(sheet));
    syncScheduleDescriptionField(sheet);
}

// Enables the field that belongs to the choice and nothing more. Unlike the interval, the end of
// the repetition reaches the working schedule first in saveValuesToEditSchedule.
void LGRScheduleSheetsController::RepeatUntil_Button(LGRScheduleSheet& sheet)
{
    sheet.RepeatUntil_Count_Field->setEnabled(sheet.RepeatUntil_Count_Button->isChecked());
    sheet.RepeatUntil_DatePicker->setEnabled(sheet.RepeatUntil_Date_Button->isChecked());
}

// The pop-up needs both a ticked box and an enabled one, since a box can stay ticked after the
// interval has changed to one that cannot be adjusted.
void LGRScheduleSheetsController::AlternateDayStyle_Button(LGRScheduleSheet& sheet)
{
    sheet.AlternateDayStyle_PopUp->setEnabled(
        sheet.AlternateDayStyle_Button->isChecked() && sheet.AlternateDayStyle_Button->isEnabled());
}

// Depends on the interval type already stored in the working schedule. The tick is not cleared
// when the box is disabled, so it is still there if the user goes back; saving stores 0 in the
// meantime.
void LGRScheduleSheetsController::syncScheduleAlternateDayStyleUI(LGRScheduleSheet& sheet)
{
    const bool can = editSchedule && editSchedule->canUseAlternateDays();
    sheet.AlternateDayStyle_Button->setEnabled(can);
    AlternateDayStyle_Button(sheet);
}

// Needs an interval type that can be customized and the "Every:" row chosen.
void LGRScheduleSheetsController::syncScheduleCustomizeButton(LGRScheduleSheet& sheet)
{
    sheet.CustomizeSchedule_Button->setEnabled(editSchedule && editSchedule->canBeCustomized()
        && sheet.RepeatInterval_Custom_Button->isChecked());
}

// Uses the custom description under the same two conditions that enable the Customize button, and
// the plain interval text otherwise.
void LGRScheduleSheetsController::syncScheduleDescriptionField(LGRScheduleSheet& sheet)
{
    if (!editSchedule)
        return;
    sheet.ScheduleDescription_Field->setText(
        editSchedule->canBeCustomized() && sheet.RepeatInterval_Custom_Button->isChecked()
            ? editSchedule->customScheduleDescription()
            : editSchedule->repeatIntervalAsString());
}

// Opens the pattern editor at the lower left corner of the button, in screen coordinates. The
// editor is given both the working schedule and the dictionary, so the two can change together;
// the description is redrawn when it answers true.
void LGRScheduleSheetsController::CustomizeSchedule_Button(LGRScheduleSheet& sheet)
{
    if (!editSchedule)
        return;
    const QPoint at = sheet.CustomizeSchedule_Button->mapToGlobal(
        QPoint(0, sheet.CustomizeSchedule_Button->height()));
    if (LGRCustomScheduleEditor::customizeSchedule(*editSchedule, editScheduleDictionary, at))
        syncScheduleDescriptionField(sheet);
}

// ---- Work kept for the next start --------------------------------------------------------------------------------

const QString LGRScheduleSheetsController::keptWorkName = QStringLiteral("scheduleSheet");

namespace {

const QString dateFormat = QStringLiteral("yyyy-MM-dd");

// A date field as it shows it, its typing as it stands, into the record under the key's name.
void keepDate(QJsonObject& work, const QString& key, VELMTextDatePicker& field)
{
    work.insert(key + QStringLiteral("Shown"), field.datePicker()->keptState());
}

// A record written before the fields kept what they show holds the keys typed over the date it had, or the date.
void takeBackDate(const QJsonObject& work, const QString& key, VELMTextDatePicker& field)
{
    const QDate date = QDate::fromString(work.value(key).toString(), dateFormat);
    const QDate before = QDate::fromString(work.value(key + QStringLiteral("BeforeKeys")).toString(), dateFormat);
    const QString keys = work.value(key + QStringLiteral("Keys")).toString();
    // The forms are tried from newest to oldest: the field's full state, then typed keys over the
    // earlier date, then a plain date. Typed keys are taken up to 64 characters, and if nothing
    // usable is found the field stays as populate left it.
    if (field.datePicker()->showKeptState(work.value(key + QStringLiteral("Shown")).toObject()))
        return;
    if (before.isValid() && !keys.isEmpty() && keys.size() <= 64)
        field.datePicker()->retype({ before, keys });
    else if (date.isValid())
        field.setDateValue(date);
}

// The item of a pop-up with the tag, when it has one.
void selectTag(QKPopUpButton& popUp, const QJsonValue& tag)
{
    // A missing value or one that is not a number reads as -1, which none of the tags given to
    // these pop-ups uses, so the selection stays.
    if (const int index = popUp.indexOfItemWithTag(tag.toInt(-1)); index >= 0)
        popUp.setCurrentIndex(index);
}

int tagOf(const QKPopUpButton& popUp)
{
    return popUp.currentData(Qt::UserRole + 1).toInt();
}

} // namespace

// Writes what the sheet shows into the record beside the working copy, without storing the
// schedule. It answers false when this sheet is not being edited, when there is no working copy to
// keep the record beside, or when nothing could be collected or written.
bool LGRScheduleSheetsController::keepWorkForNextStart(LGRScheduleSheet& sheet)
{
    LGRAccountsDocument* doc = document();
    if (!editSchedule || editSheet() != &sheet || !doc || doc->workingDatabasePath().isEmpty())
        return false;
    // The lent pages as the entry sheets keep them; the page shown is this sheet's own.
    QJsonObject pages = m_entrySheets->workShown(*sheet.controls);
    if (pages.isEmpty())
        return false;
    // The lent pages' tab number belongs to the entry sheet's numbering; this sheet's page is
    // stored under its own key below.
    pages.remove(QStringLiteral("tab"));
    // Holds the controls and the schedule's own interval values side by side, because the pattern
    // editor changes values that no control shows. The number fields are kept as text, so
    // unfinished typing survives.
    QJsonObject recurrence { { QStringLiteral("preset"), sheet.RepeatInterval_Preset_Button->isChecked() },
        { QStringLiteral("presetTag"), tagOf(*sheet.RepeatInterval_Preset_PopUp) },
        { QStringLiteral("custom"), sheet.RepeatInterval_Custom_Button->isChecked() },
        { QStringLiteral("customTag"), tagOf(*sheet.RepeatInterval_Custom_PopUp) },
        { QStringLiteral("every"), sheet.RepeatInterval_Custom_Field->text() },
        { QStringLiteral("repeatIntervalType"), editSchedule->repeatIntervalType() },
        { QStringLiteral("repeatInterval"), editSchedule->repeatInterval() },
        { QStringLiteral("customIntervalType"), editSchedule->customIntervalType() },
        { QStringLiteral("customIntervalQualifier"), editSchedule->customIntervalQualifier() },
        { QStringLiteral("customIntervalData"), editSchedule->customIntervalData() },
        { QStringLiteral("patterns"), QJsonObject::fromVariantMap(editScheduleDictionary) },
        { QStringLiteral("until"), sheet.RepeatUntil_Matrix->cellGroup()->checkedId() },
        { QStringLiteral("times"), sheet.RepeatUntil_Count_Field->text() },
        { QStringLiteral("weekend"), sheet.AlternateDayStyle_Button->isChecked() },
        { QStringLiteral("weekendTag"), tagOf(*sheet.AlternateDayStyle_PopUp) } };
    keepDate(recurrence, QStringLiteral("untilDate"), *sheet.RepeatUntil_DatePicker);
    const QJsonObject work { { QStringLiteral("isNew"), !editedSchedule }, { QStringLiteral("pages"), pages },
        { QStringLiteral("recurrence"), recurrence }, { QStringLiteral("page"), sheet.TabView->currentIndex() } };
    const QString working = doc->workingDatabasePath();
    // The record is written first, and the working copy is marked as unsaved just when that
    // worked; a mark without a record would promise work that cannot be taken back.
    if (!LGRUnsavedWork::keepSheetWork(working, keptWorkName, work))
        return false;
    LGRUnsavedWork::noteWorkingCopyIsUnsaved(working, doc->fileURLPath());
    return true;
}

// Tells which schedule a record belongs to, so that the right one can be opened before
// takeBackKeptWork is called. The place comes from the lent pages' part; without it there is no
// answer, and a missing isNew counts as false.
std::optional<LGRScheduleSheetsController::KeptWorkPlace> LGRScheduleSheetsController::placeOfKeptWork(
    const QJsonObject& work)
{
    const auto place = LGREntrySheetsController::placeOfKeptWork(work.value(QStringLiteral("pages")).toObject());
    if (!place)
        return std::nullopt;
    return KeptWorkPlace { place->account, place->entry, place->debit, work.value(QStringLiteral("isNew")).toBool() };
}

void LGRScheduleSheetsController::takeBackKeptWork(LGRScheduleSheet& sheet, const QJsonObject& work)
{
    if (!editSchedule || editSheet() != &sheet || !m_entrySheets->editEntryDictionary)
        return;
    // Written by this program, but read as any file is: a value of another kind is passed over.
    setAutofillDisabled(true);
    // The page is switched before any values are set. Page 0 is already on view after populate,
    // and a number outside 1 to 3 is ignored.
    const int page = work.value(QStringLiteral("page")).toInt(0);
    if (page > 0 && page <= 3)
        showPage(sheet, page);

    // The recurrence: the schedule's interval and custom pattern as the controls and the pattern editor left them,
    // then the controls.
    const QJsonObject recurrence = work.value(QStringLiteral("recurrence")).toObject();
    // A missing entry, or one of another kind, gives the fallback, which for each use below is the
    // value the schedule already has.
    const auto number = [&recurrence](const char* key, int fallback) {
        return recurrence.value(QLatin1String(key)).toInt(fallback);
    };
    editSchedule->setRepeatIntervalType(number("repeatIntervalType", editSchedule->repeatIntervalType()));
    // A recorded 0 or negative number becomes 1, the same lower limit as in customInterval.
    editSchedule->setRepeatInterval(std::max(1, number("repeatInterval", editSchedule->repeatInterval())));
    editSchedule->setCustomIntervalType(number("customIntervalType", editSchedule->customIntervalType()));
    editSchedule->setCustomIntervalQualifier(
        number("customIntervalQualifier", editSchedule->customIntervalQualifier()));
    editSchedule->setCustomIntervalData(number("customIntervalData", editSchedule->customIntervalData()));
    // Just the four known keys are taken, and each must hold an object. The others keep what
    // populate put in the dictionary.
    const QJsonObject patterns = recurrence.value(QStringLiteral("patterns")).toObject();
    for (const QString& key : { LGRCustomSchedulePatterns::weeksKey, LGRCustomSchedulePatterns::monthsKey,
             LGRCustomSchedulePatterns::quartersKey, LGRCustomSchedulePatterns::yearsKey })
        if (patterns.value(key).isObject())
            editScheduleDictionary.insert(key, patterns.value(key).toObject().toVariantMap());
    selectTag(*sheet.RepeatInterval_Preset_PopUp, recurrence.value(QStringLiteral("presetTag")));
    selectTag(*sheet.RepeatInterval_Custom_PopUp, recurrence.value(QStringLiteral("customTag")));
    // Qt does not run setText past the validator, so the length is checked here. A missing entry
    // empties the field, which customInterval then reads as 1.
    if (const QString every = recurrence.value(QStringLiteral("every")).toString(); every.size() <= 4)
        sheet.RepeatInterval_Custom_Field->setText(every);
    // At most one row may be active, so the custom row wins if the record claims both. If it
    // claims neither, the state from populate stays.
    const bool custom = recurrence.value(QStringLiteral("custom")).toBool();
    const bool preset = !custom && recurrence.value(QStringLiteral("preset")).toBool();
    if (custom || preset) {
        (custom ? sheet.RepeatInterval_Custom_Button : sheet.RepeatInterval_Preset_Button)->setChecked(true);
        sheet.RepeatInterval_Preset_PopUp->setEnabled(preset);
        sheet.RepeatInterval_Custom_PopUp->setEnabled(custom);
        sheet.RepeatInterval_Custom_Field->setEnabled(custom);
    }
    // An entry that is missing or has no matching cell gives a null button, and the choice from
    // populate stays.
    if (QAbstractButton* until
        = sheet.RepeatUntil_Matrix->cellGroup()->button(recurrence.value(QStringLiteral("until")).toInt(-1)))
        until->setChecked(true);
    if (const QString times = recurrence.value(QStringLiteral("times")).toString(); times.size() <= 5)
        sheet.RepeatUntil_Count_Field->setText(times);
    takeBackDate(recurrence, QStringLiteral("untilDate"), *sheet.RepeatUntil_DatePicker);
    // setChecked does not run the click handler, so the field that belongs to the choice is
    // enabled here.
    RepeatUntil_Button(sheet);
    selectTag(*sheet.AlternateDayStyle_PopUp, recurrence.value(QStringLiteral("weekendTag")));
    sheet.AlternateDayStyle_Button->setChecked(recurrence.value(QStringLiteral("weekend")).toBool());
    // Run after both the schedule and the controls are set, since each of these reads from both.
    // The last one also settles the weekend pop-up from the tick just restored.
    syncScheduleCustomizeButton(sheet);
    syncScheduleDescriptionField(sheet);
    syncScheduleAlternateDayStyleUI(sheet);

    // The lent pages, the start date's keys last, as the entry sheets take theirs back; the transfer they show is the
    // schedule's.
    QJsonObject pages = work.value(QStringLiteral("pages")).toObject();
    pages.remove(QStringLiteral("tab"));
    m_entrySheets->takeBackKeptWork(*sheet.controls, pages);
    const LGREntrySheetDictionary& dictionary = *m_entrySheets->editEntryDictionary;
    // From here the link goes the other way than in toSyncInterface: the entry dictionary has just
    // been filled from the record, so the schedule follows it. This must come first, or
    // toSyncInterface would overwrite the restored flag.
    editSchedule->setIsLinked(dictionary.linked && dictionary.linkedAccount);
    if (dictionary.linked && dictionary.linkedAccount)
        editSchedule->setLinkedAccount(dictionary.linkedAccount->idee());
    toSyncInterface(sheet);
    setAutofillDisabled(false);
}

// ---- OK, storing ------------------------------------------------------------------------------------------------

bool LGRScheduleSheetsController::ok(LGRScheduleSheet& sheet)
{
    if (!editSchedule || editSheet() != &sheet || !m_entrySheets->editEntryDictionary)
        return false;
    setAutofillDisabled(true);
    // Every way back to the open sheet lowers the flag again: the user goes on typing in it.
    const auto refuse = [this] {
        setAutofillDisabled(false);
        return false;
    };
    // Taking the focus away makes the field or table cell in use finish its editing, so that the
    // values read below include the last thing typed.
    sheet.setFocus(Qt::OtherFocusReason);
    if (sheet.controls->DatePicker->hasRefusedTyping()) {
        // The start date is on the first page: the refused keys are shown there.
        sheet.Mode_Control->selectSegmentWithTag(0);
        modeControl(sheet);
        sheet.controls->DatePicker->showRefusedTyping();
        return refuse();
    }
    // Asked for the page on view; the pages before it were asked when the user left them.
    if (!pageCanExit(sheet, sheet.TabView->currentIndex()))
        return refuse();
    const int32_t start = LGRAccountDates::dateNumberFromDate(sheet.controls->DatePicker->dateValue());
    // The date goes in ahead of the questions because both judge the working schedule. After a
    // refusal it stays there, which does no harm, as the next OK sets it again.
    editSchedule->setDate(start);
    // The two questions answer in opposite senses: this one must be true to go on, the next one
    // false. The original schedule passed here is null for a new one.
    if (!LGRScheduleQuestions::alertIfSchedulePastEntryDatesWillChange(
            editedSchedule.get(), *editSchedule, LGRAccountDates::todayDateNumber())) {
        sheet.controls->DatePicker->datePicker()->setFocus(Qt::OtherFocusReason);
        return refuse();
    }
    // Given the day of the month of the start date, such as 31, along with the schedule.
    if (LGRScheduleQuestions::alertIfScheduleMayNotRepeatAsExpected(
            *editSchedule, sheet.controls->DatePicker->dateValue().day()))
        return refuse();

    sheetHost->cancelSaveOrSync();
    // What the working schedule goes back to when the write fails, so the next OK starts from the sheet alone.
    const QVariantMap before = editSchedule->asDictionary();
    const bool written = LGRRunShowingErrors(sheetHost->registerWindow(), [&] { return saveValuesToEditSchedule(sheet); });
    if (!written) {
        LGRReminderCommit::restoreSchedule(*editSchedule, before);
        return refuse();
    }
    // Start date and interval may both have changed, so the cached next date is worked out again
    // before the schedule joins the account.
    editSchedule->recacheNextEntryDate();
    // This extra reference keeps the schedule alive after the controller's own pointers are reset,
    // and the account is read from it before the sheet closes.
    const std::shared_ptr<LGRAccountSchedule> stored = editSchedule;
    LGRAccount* account = stored->account();
    close(sheet);
    if (account) {
        // The original is replaced if the account still has it. A new schedule, or one whose
        // original has gone from the account in the meantime, is added instead, so what was just
        // written is not lost from memory.
        const auto owner = account->shared_from_this();
        if (editedSchedule && owner->schedules().contains(editedSchedule))
            owner->replaceScheduleWithSchedule(editedSchedule, stored);
        else
            owner->addSchedule(stored);
    }
    sheetHost->scheduleSheetDidStoreSchedule(stored);
    editSchedule.reset();
    editedSchedule.reset();
    sheetHost->updateLastModifiedDate();
    // The gate opens last, once memory holds the same schedule as the database and the
    // modification date has been updated.
    sheetHost->setCanSaveOrSyncAgent(
        true, LGRRegisterAgent(sheet.isDebit() ? "Schedule_DebitSheet_OK" : "Schedule_DepositSheet_OK"));
    return true;
}

// Reads every page into the working schedule and writes it. The controls are read again even where
// a handler has already stored a value, so the result does not depend on which handlers ran. On
// false the working schedule may be half changed; ok puts it back.
bool LGRScheduleSheetsController::saveValuesToEditSchedule(LGRScheduleSheet& sheet)
{
    LGRAccountsDocument* doc = document();
    if (!editSchedule || !doc || !editSchedule->account() || !m_entrySheets->editEntryDictionary)
        return false;
    LGRAccountSchedule& schedule = *editSchedule;
    LGRAccount& account = *schedule.account();
    LGREntrySheet& c = *sheet.controls;
    const LGREntrySheetDictionary& dictionary = *m_entrySheets->editEntryDictionary;
    const bool debit = sheet.isDebit();
    const double sign = debit ? -1.0 : 1.0;

    schedule.setDate(LGRAccountDates::dateNumberFromDate(c.DatePicker->dateValue()));
    const int typeIndex = c.Type_Button->currentIndex();
    const LGRAccountEntryTypeList sideTypes = debit ? account.debitTypes() : account.depositTypes();
    // The pop-up lists the side's types first, by position. With 4 types and 6 items, indexes 0 to
    // 3 choose a type, the last, 5, gets a fresh idee that matches none of them, and 4 changes
    // nothing, like an index of -1.
    if (typeIndex >= 0) {
        if (typeIndex < sideTypes.size())
            schedule.setType(sideTypes.at(typeIndex) ? sideTypes.at(typeIndex)->idee() : LGRNewRandomIdee());
        else if (typeIndex == c.Type_Button->count() - 1)
            schedule.setType(LGRNewRandomIdee());
    }
    if (!debit)
        schedule.setIsCheck(false);
    // Text that cannot be read as an amount counts as 0. On the debit side 12.50 becomes -12.50.
    const double amountValue
        = LGREntrySheetsController::amountFromText(m_entrySheets->accountFormatter(), c.Amount_Field->text()).value_or(0.0)
        * sign;
    schedule.setAmount(amountValue);
    schedule.setDescription(c.Description_Box->text());
    schedule.setToFrom(c.Party_Box->text());
    schedule.setCategory(LGREntrySheetsController::categoryForText(*doc, c.Category_Box->text()));
    schedule.setCleared(c.Cleared_Button->isChecked());
    schedule.setTaxDeductible(c.TaxDeductible_Button->isChecked());
    schedule.setNotes(c.Notes_TextView->toPlainText());
    // The lines are replaced as a whole, so those deleted in the table disappear. Empty lines are
    // left out, and amounts are rounded to cents but keep the sign they have in the dictionary.
    schedule.removeAllSplitLineItems();
    for (const QVariantMap& line : LGRSplitLines::withoutEmptyLines(dictionary.splitLineItems))
        schedule.addSplitLineItem(std::make_shared<LGRAccountEntrySplitLineItem>(
            LGREntrySheetsController::categoryForText(*doc, line.value(category).toString()),
            line.value(description).toString(), line.value(toFrom).toString(),
            QKRoundToCents(line.value(amount).toDouble()), QKRoundToCents(line.value(exchangedAmount).toDouble()),
            &schedule));

    // A transfer needs the flag, an account, and that account to differ from the schedule's own;
    // if one is missing, the schedule is saved unlinked.
    const std::shared_ptr<LGRAccount> target = dictionary.linked && dictionary.linkedAccount
            && dictionary.linkedAccount.get() != &account
        ? dictionary.linkedAccount
        : nullptr;
    if (target) {
        schedule.setIsLinked(true);
        // Within one currency both sides move the same amount. Otherwise the exchanged field
        // counts: a debit of 100 with 80 in that field stores -100 and -80, and an empty field
        // stores 0.
        schedule.setLinkedExchangedAmount(target->currency() == account.currency()
                ? amountValue
                : m_entrySheets->exchangedFieldValue(c).value_or(0.0) * sign);
        schedule.setLinkedAccount(target->idee());
        // Replaces the text taken from the party box above, so a transfer carries the name of its
        // target account.
        schedule.setToFrom(target->name());
    } else {
        schedule.setIsLinked(false);
        schedule.setLinkedExchangedAmount(amountValue);
    }

    // With neither row chosen the interval type stays as it was, which preserves a code that
    // neither pop-up lists. A preset does not touch the repeat number.
    if (sheet.RepeatInterval_Preset_Button->isChecked()) {
        schedule.setRepeatIntervalType(sheet.RepeatInterval_Preset_PopUp->currentData(Qt::UserRole + 1).toInt());
    } else if (sheet.RepeatInterval_Custom_Button->isChecked()) {
        schedule.setRepeatIntervalType(sheet.RepeatInterval_Custom_PopUp->currentData(Qt::UserRole + 1).toInt());
        schedule.setRepeatInterval(customInterval(sheet));
    }
    // Forever sets just the type; the number left in repeatUntil has no meaning with it.
    if (sheet.RepeatUntil_Forever_Button->isChecked()) {
        schedule.setRepeatUntilType(LGRRepeatUntil::Forever);
    } else if (sheet.RepeatUntil_Count_Button->isChecked()) {
        schedule.setRepeatUntilType(LGRRepeatUntil::Times);
        schedule.setRepeatUntil(sheet.RepeatUntil_Count_Field->text().trimmed().toInt());
    } else if (sheet.RepeatUntil_Date_Button->isChecked()) {
        schedule.setRepeatUntilType(LGRRepeatUntil::Date);
        schedule.setRepeatUntil(LGRAccountDates::dateNumberFromDate(sheet.RepeatUntil_DatePicker->dateValue()));
    }
    // Has to follow the interval type set above, since canUseAlternateDays is asked of the
    // schedule as it is now. A tick left on a disabled box is stored as 0.
    schedule.setAlternateDayStyle(sheet.AlternateDayStyle_Button->isChecked() && schedule.canUseAlternateDays()
            ? sheet.AlternateDayStyle_PopUp->currentData(Qt::UserRole + 1).toInt()
            : 0);
    doc->recacheAllCategories();
    // Stamped before the write so that the stored row carries the new time too.
    schedule.setModifiedDates(LWClock::timeIntervalSinceReferenceDate());
    sqlite3* db = doc->database();
    return QKWithSavepoint(db, "scheduleSheetOK", [&] { return schedule.writeToSQLite3(db); });
}

// ---- Cancel, Close ----------------------------------------------------------------------------------------------

void LGRScheduleSheetsController::cancel(LGRScheduleSheet& sheet)
{
    // Drops the edit. An existing schedule was edited as a copy, so letting go of the pointers is
    // all the undoing it needs. The gate opens after that, using the side of the sheet, as the
    // working schedule is gone by then.
    close(sheet);
    sheet.controls->Amount_Field->clear();
    editSchedule.reset();
    editedSchedule.reset();
    sheetHost->setCanSaveOrSyncAgent(
        true, LGRRegisterAgent(sheet.isDebit() ? "Schedule_DebitSheet_Cancel" : "Schedule_DepositSheet_Cancel"));
}

// The common end of ok and cancel: it puts the sheet away and empties the inner controller. It
// leaves editSchedule and editedSchedule to its callers, because ok still needs them afterwards,
// and leaves the autofill flag raised until the next open.
void LGRScheduleSheetsController::close(LGRScheduleSheet& sheet)
{
    setAutofillDisabled(true);
    // Must come before the return to the first page below, or the size would be stored for the
    // wrong tab.
    sheet.controls->storeSectionSizeOfTab(sheet.TabView->currentIndex());
    sheet.controls->Party_Box->closeList();
    sheet.controls->Description_Box->closeList();
    sheet.controls->Category_Box->closeList();
    sheet.setFocus(Qt::OtherFocusReason);
    VELMSheetService::endSheet(&sheet);
    sheet.hide();
    sheetHost->entrySheetDidClose();
    editScheduleDictionary.clear();
    // The entry sheets controller lets go of the working schedule and its lines.
    m_entrySheets->editEntryDictionary.reset();
    m_entrySheets->editEntry.reset();
    m_entrySheets->resetEntrySheetLists();
    sheet.controls->setExchangedColumnShown(*m_entrySheets->splitModel(*sheet.controls), false);
    // Reloaded after the entry dictionary has gone, so that the table does not keep showing lines
    // of the closed schedule.
    m_entrySheets->splitModel(*sheet.controls)->reload();
    sheet.Mode_Control->selectSegmentWithTag(0);
    sheet.TabView->setCurrentIndex(0);
}
