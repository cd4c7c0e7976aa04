#include "register/sheets/LGREntrySheet.h"
#include "register/sheets/LGRSheetSupport.h"

#include "preferences/LGRPreferences.h"

#include "interface/controls/QKPopUpButton.h"
#include "interface/controls/QKSegmentedControl.h"
#include "interface/controls/QKTextField.h"
#include "interface/controls/VELMKeyViewLoop.h"
#include "interface/controls/VELMSpeechSynthesizer.h"
#include "interface/controls/VELMTextDatePicker.h"
#include "interface/views/LGRColumnWidths.h"
#include "interface/views/QKNSAttributedStringAdditions.h"
#include "interface/views/VELMPlainText.h"
#include "interface/views/VELMTabView.h"
#include "interface/views/VELMTableView.h"
#include "platform/LWNotificationCenter.h"
#include "register/sheets/LGREntryDetailComboBoxCell.h"
#include "register/sheets/LGRSplitTableModel.h"
#include "interface/views/VELMWindow.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <algorithm>

namespace {

// A field's label is its buddy and its accessible name, so screen readers (and tests) find the field by the label a
// person reads beside it.
void labelField(QLabel* label, QWidget* field)
{
    label->setBuddy(field);
    field->setAccessibleName(label->text());
}

QLabel* labelOf(const QString& title, QWidget* field, QWidget* parent)
{
    auto* label = new QLabel(title, parent);
    labelField(label, field);
    return label;
}

// A note on as many lines as it takes at the width the sheet gives it: a grid row gives a wrapped label one line's
// height otherwise, and the first line is cut at the top.
class WrappedNote : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QLabel::resizeEvent(event);
        const int lines = heightForWidth(width());
        if (lines > 0 && minimumHeight() != lines)
            setMinimumHeight(lines);
    }
};

} // namespace

LGREntrySheet::LGREntrySheet(Side side, QWidget* parent)
    : QDialog(parent)
    , sheetSide(side)
{
    const bool debit = side == Debit;
    setObjectName(debit ? QStringLiteral("debitSheet") : QStringLiteral("depositSheet"));
    setWindowTitle(debit ? tr("Debit") : tr("Deposit"));
    // A kit window: the chosen background colour, and the kit's own sheet when custom sheets are on.
    VELMWindow::attach(this)->setBackgroundMode(VELMWindow::StretchedTopHalf);
    auto* outer = new QVBoxLayout(this);

    Mode_Control = LGRAddSheetModeControl(
        this, outer, { { debit ? tr("Debit") : tr("Deposit"), 0 }, { tr("Split"), 1 }, { tr("Notes"), 2 } });

    TabView = new VELMTabView(this);
    TabView->tabBar()->hide();
    TabView->setDocumentMode(true);
    // The tab buttons stay under the pointer as the sheet takes each tab's size.
    TabView->setStillControl(Mode_Control);
    outer->addWidget(TabView, 1);

    // ---- First tab ----
    Main_View = new QWidget;
    Main_View->setObjectName(debit ? QStringLiteral("Debit_View") : QStringLiteral("Deposit_View"));
    auto* grid = new QGridLayout(Main_View);
    int row = 0;
    DatePicker = new VELMTextDatePicker(Main_View);
    grid->addWidget(labelOf(tr("Date:"), DatePicker->datePicker(), Main_View), row, 0, Qt::AlignRight);
    grid->addWidget(DatePicker, row, 1);
    Type_Button = new QKPopUpButton(Main_View);
    Type_Button->setObjectName(QStringLiteral("Type_Button"));
    grid->addWidget(labelOf(tr("Type:"), Type_Button, Main_View), row, 2, Qt::AlignRight);
    grid->addWidget(Type_Button, row, 3);
    ++row;
    if (debit) {
        CheckNumber_Button = new QKEnableControlsButton(tr("Check #:"), Main_View);
        CheckNumber_Button->setObjectName(QStringLiteral("CheckNumber_Button"));
        CheckNumber_Field = new QLineEdit(Main_View);
        CheckNumber_Field->setObjectName(QStringLiteral("CheckNumber_Field"));
        CheckNumber_Field->setAccessibleName(CheckNumber_Button->text());
        // The number can be typed only while the entry is a check.
        CheckNumber_Button->setControlsToEnableWhenOn({ CheckNumber_Field });
        CheckNumber_Field->installEventFilter(this);
        grid->addWidget(CheckNumber_Button, row, 2, Qt::AlignRight);
        grid->addWidget(CheckNumber_Field, row, 3);
    }
    Amount_Field = new VELMSpeakingTextField(Main_View);
    Amount_Field->setObjectName(QStringLiteral("Amount_Field"));
    Amount_Field->setAlignment(Qt::AlignRight);
    grid->addWidget(labelOf(tr("Amount:"), Amount_Field, Main_View), row, 0, Qt::AlignRight);
    grid->addWidget(Amount_Field, row, 1);
    ++row;

    Label_Button = new VELMChiseledTextPopUpButton(Main_View);
    Label_Button->setObjectName(QStringLiteral("Label_Button"));
    VELMPopUpButton::setTagOfItem(Label_Button->addItemWithTitle(debit ? tr("To:") : tr("From:")), 0);
    VELMPopUpButton::setTagOfItem(Label_Button->addItemWithTitle(debit ? tr("To Account:") : tr("From Account:")), 1);
    Label_Field = new QLabel(debit ? tr("To:") : tr("From:"), Main_View);
    auto* labelBox = new QHBoxLayout;
    labelBox->addStretch();
    labelBox->addWidget(Label_Button);
    labelBox->addWidget(Label_Field);
    grid->addLayout(labelBox, row, 0);

    Party_Box = new LGREntryDetailComboBoxCell(Main_View);
    Party_Box->setObjectName(debit ? QStringLiteral("To_Box") : QStringLiteral("From_Box"));
    Party_Box->setProperty("tag", 100);
    labelField(Label_Field, Party_Box);
    Account_View = new QWidget(Main_View);
    auto* accountGrid = new QGridLayout(Account_View);
    accountGrid->setContentsMargins(0, 0, 0, 0);
    Account_Accounts_Button = new QKPopUpButton(Account_View);
    Account_Accounts_Button->setObjectName(QStringLiteral("Accounts_Button"));
    Account_Accounts_Button->addItemWithTag(tr("Accounts"), -1);
    Account_Exchanged_Label_Field = new QLabel(tr("Exchanged As:"), Account_View);
    Account_Exchanged_Field = new QLineEdit(Account_View);
    Account_Exchanged_Field->setObjectName(QStringLiteral("Exchanged_Field"));
    Account_Exchanged_Field->setAlignment(Qt::AlignRight);
    labelField(Account_Exchanged_Label_Field, Account_Exchanged_Field);
    Account_ExchangeHelper_Button = new QPushButton(tr("Exchange..."), Account_View);
    accountGrid->addWidget(Account_Accounts_Button, 0, 0, 1, 3);
    accountGrid->addWidget(Account_Exchanged_Label_Field, 1, 0);
    accountGrid->addWidget(Account_Exchanged_Field, 1, 1);
    accountGrid->addWidget(Account_ExchangeHelper_Button, 1, 2);
    Account_View->hide();
    auto* partyPlace = new QHBoxLayout;
    partyPlace->addWidget(Party_Box);
    partyPlace->addWidget(Account_View);
    grid->addLayout(partyPlace, row, 1, 1, 3);
    ++row;

    Description_Box = new LGREntryDetailComboBoxCell(Main_View);
    Description_Box->setObjectName(QStringLiteral("Description_Box"));
    Description_Box->setProperty("tag", 101);
    grid->addWidget(labelOf(tr("Description:"), Description_Box, Main_View), row, 0, Qt::AlignRight);
    grid->addWidget(Description_Box, row, 1, 1, 3);
    ++row;
    Category_Box = new QKComboBox(Main_View);
    Category_Box->setObjectName(QStringLiteral("Category_Box"));
    Category_Box->setProperty("tag", 102);
    grid->addWidget(labelOf(tr("Category:"), Category_Box, Main_View), row, 0, Qt::AlignRight);
    grid->addWidget(Category_Box, row, 1, 1, 3);
    ++row;
    Cleared_Button = new QCheckBox(tr("Resolved"), Main_View);
    TaxDeductible_Button = new QCheckBox(tr("Tax-Deductible"), Main_View);
    grid->addWidget(Cleared_Button, row, 1);
    grid->addWidget(TaxDeductible_Button, row, 3);
    ++row;
    Reconciled_Field = new WrappedNote(Main_View);
    Reconciled_Field->setObjectName(QStringLiteral("Reconciled_Field"));
    Reconciled_Field->setWordWrap(true);
    Reconciled_Field->hide();
    grid->addWidget(Reconciled_Field, row, 1, 1, 3);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(row + 1, 1);

    // ---- Split tab ----
    Split_View = new QWidget;
    Split_View->setObjectName(QStringLiteral("Split_View"));
    auto* splitLayout = new QVBoxLayout(Split_View);
    // Each cell of a line is a control of its row; a click selects the row, a second click edits.
    Split_Table = new VELMViewBasedTableView(Split_View);
    Split_Table->setObjectName(QStringLiteral("Split_Table"));
    Split_Table->setSelectionBehavior(QAbstractItemView::SelectRows);
    Split_Table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    Split_Table->verticalHeader()->hide();
    splitLayout->addWidget(Split_Table, 1);
    auto* splitButtons = new QHBoxLayout;
    Split_AddLineItem_Button = new QPushButton(tr("+"), Split_View);
    Split_RemoveLineItem_Button = new QPushButton(tr("-"), Split_View);
    ClearSplit_Button = new QPushButton(tr("Clear Split"), Split_View);
    Split_ExchangeHelper_Button = new QPushButton(tr("Exchange..."), Split_View);
    Split_Total_Field = VELMPlainText::label(new QLabel(Split_View));
    Split_Total_Field->setObjectName(QStringLiteral("Split_Total_Field"));
    Split_Total_Field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    for (QPushButton* button :
        { Split_AddLineItem_Button, Split_RemoveLineItem_Button, ClearSplit_Button, Split_ExchangeHelper_Button })
        button->setAutoDefault(false);
    // The add and remove buttons show one sign each: square, so the section's controls fit the narrowest sheet.
    for (QPushButton* button : { Split_AddLineItem_Button, Split_RemoveLineItem_Button })
        button->setFixedWidth(button->sizeHint().height() + 8);
    splitButtons->addWidget(Split_AddLineItem_Button);
    splitButtons->addWidget(Split_RemoveLineItem_Button);
    splitButtons->addWidget(ClearSplit_Button);
    splitButtons->addWidget(Split_ExchangeHelper_Button);
    splitButtons->addStretch();
    splitButtons->addWidget(new QLabel(tr("Split Total:"), Split_View));
    splitButtons->addWidget(Split_Total_Field);
    splitLayout->addLayout(splitButtons);

    // ---- Notes tab ----
    Notes_View = new QWidget;
    Notes_View->setObjectName(QStringLiteral("Notes_View"));
    auto* notesLayout = new QVBoxLayout(Notes_View);
    Notes_TextView = new QPlainTextEdit(Notes_View);
    Notes_TextView->setTabChangesFocus(true);
    Notes_TextView->setAccessibleName(tr("Notes"));
    notesLayout->addWidget(Notes_TextView);

    // The first tab at the size its controls ask for (set once the sheet is laid out), fixed; the sections at the
    // sizes the person last left them.
    Main_Tab = TabView->widget(TabView->addCustomTab(Main_View, debit ? tr("Debit") : tr("Deposit")));
    Split_Tab = TabView->widget(TabView->addCustomTab(Split_View, tr("Split")));
    Notes_Tab = TabView->widget(TabView->addCustomTab(Notes_View, tr("Notes")));
    TabView->setInitialFocusOfTab(1, Split_Table);
    TabView->setInitialFocusOfTab(2, Notes_TextView);
    giveSectionsStoredSizes();

    // ---- Buttons ----
    auto* buttons = new QHBoxLayout;
    RapidDeposit_Button = new QPushButton(tr("Deposit"), this);
    RapidDebit_Button = new QPushButton(tr("Debit"), this);
    Cancel_Button = new QPushButton(tr("Cancel"), this);
    OK_Button = new QPushButton(tr("OK"), this);
    RapidDeposit_Button->setAutoDefault(false);
    RapidDebit_Button->setAutoDefault(false);
    // Each keeps this sheet as OK does and opens the next one at once.
    RapidDeposit_Button->setToolTip(tr("OK and new deposit"));
    RapidDeposit_Button->setAccessibleName(RapidDeposit_Button->toolTip());
    RapidDebit_Button->setToolTip(tr("OK and new debit"));
    RapidDebit_Button->setAccessibleName(RapidDebit_Button->toolTip());
    Cancel_Button->setAutoDefault(false);
    OK_Button->setDefault(true);
    buttons->addWidget(RapidDeposit_Button);
    buttons->addWidget(RapidDebit_Button);
    buttons->addStretch();
    buttons->addWidget(Cancel_Button);
    buttons->addWidget(OK_Button);
    outer->addLayout(buttons);

    // First: the date field's calendar button is made here, and Return passes it by like every other button.
    wireControls();

    // Return answers OK from whatever control has the keys.
    VELMKeyViewLoop::returnAnswersDefaultButton(this);

    connect(OK_Button, &QPushButton::clicked, this, &LGREntrySheet::okRequested);
    connect(Cancel_Button, &QPushButton::clicked, this, &LGREntrySheet::cancelRequested);

    // The sheet's own limits follow every tab that comes in, however it was chosen.
    connect(TabView, &VELMTabView::reallyDidSelectTabViewItem, this,
        [this](int index) { LGRSetSheetLimitsForTab(this, TabView, index != 0); });
    // Measured as it will be drawn: the style's fonts and margins come with the polish a window gets as it shows.
    ensurePolished();
    adjustSize();
    Main_View->resize(Main_View->sizeHint().expandedTo(Main_View->minimumSizeHint()));
    TabView->resizeToFitContent(false);
    LGRSetSheetLimitsForTab(this, TabView, false);
    LGRKeepFixedTabWhole(Main_View);
}

void LGREntrySheet::wireControls()
{
    // Ctrl+1 to Ctrl+3 choose the pages in the order the control shows them.
    for (int tag = 0; tag < 3; ++tag)
        Mode_Control->setKeyEquivalentForSegmentWithTag(QString::number(tag + 1), Qt::ControlModifier, tag);

    Label_Button->setTitleFont(QKNSFontAdditions::systemFontOfSize(13));
    Label_Button->selectItemAtIndex(0);

    // The figures of the amount are what is spoken as it is typed (whether it speaks is the user's preference,
    // applied when the sheet is filled).
    Amount_Field->setSpeakableCharacters(QStringLiteral("0123456789.,"));

    // The split lines are drawn as the register's lists are, and follow the user's colours when they change.
    Split_Table->setHeaderViewHeight(LGRListHeaderHeight);
    LGRApplyListColours(*Split_Table);
    LWNotificationCenter::defaultCenter().addObserver(this, QStringLiteral("LGRPreferencesDidChangeNotification"),
        nullptr, [this](const LWNotification&) { LGRApplyListColours(*Split_Table); });
    LGRSetUpSheetDateField(DatePicker);
}

LGREntrySheet::~LGREntrySheet()
{
    // Hidden while it is still a whole sheet: hiding lays out the split lines' controls, which ask their models, and
    // the models ask which sheet is open; after this the dialog's own ending would hide a sheet already half gone.
    hide();
}

QString LGREntrySheet::tabIdentifier(int index) const
{
    switch (index) {
    case 0:
        return isDebit() ? QStringLiteral("debit") : QStringLiteral("deposit");
    case 1:
        return QStringLiteral("split");
    case 2:
        return QStringLiteral("notes");
    default:
        return QString();
    }
}

int LGREntrySheet::tabIndexOfIdentifier(const QString& identifier) const
{
    for (int i = 0; i < 3; ++i) {
        if (tabIdentifier(i) == identifier)
            return i;
    }
    return -1;
}

QList<QWidget*> LGREntrySheet::keyViewLoop(const QList<QWidget*>& sheetButtons) const
{
    // The fields first, in the order a person fills an entry: the date, the amount, the check number while the entry
    // is a check, who it is to or from (the account in place of the party for a transfer), what it was for and its
    // category; the notes and the split lines on their own tabs. Then the boxes below them and the sheet's buttons,
    // and last the pop-ups beside the fields, so that Shift+Tab from the date reaches the type first.
    return QList<QWidget*> { DatePicker->datePicker(), Amount_Field, CheckNumber_Field, Party_Box,
               Account_Accounts_Button, Account_Exchanged_Field, Description_Box, Category_Box, Notes_TextView,
               Split_Table, Split_AddLineItem_Button, Split_RemoveLineItem_Button, ClearSplit_Button,
               Split_ExchangeHelper_Button, Cleared_Button, TaxDeductible_Button }
        + sheetButtons
        + QList<QWidget*> { DatePicker->datePickerButton(), Label_Button, Account_ExchangeHelper_Button,
              CheckNumber_Button, Type_Button };
}

namespace {

// A "select which field first" preference's choice: 0 the first field, 1 the amount, else the sheet's own choice.
QString firstFieldOfChoice(int choice)
{
    return choice == 0 ? QStringLiteral("") : choice == 1 ? QStringLiteral("amount") : QStringLiteral("keep");
}

} // namespace

QString LGRFirstFieldWhenAdding()
{
    return firstFieldOfChoice(LGRPreferences::sharedPreferences()->selectWhichFieldFirstWhenAddingEntries());
}

QString LGRFirstFieldWhenChanging(const QString& clickedField)
{
    if (!clickedField.isEmpty())
        return clickedField;
    return firstFieldOfChoice(LGRPreferences::sharedPreferences()->selectWhichFieldFirstWhenChangingEntries());
}

QWidget* LGREntrySheet::fieldNamed(const QString& field, const QWidget* sheet) const
{
    const auto placed
        = [sheet](QWidget* control) { return control && control->isVisibleTo(sheet) ? control : nullptr; };
    QWidget* target = nullptr;
    if (field == QLatin1String("date"))
        target = DatePicker ? DatePicker->datePicker() : nullptr;
    else if (field == QLatin1String("amount"))
        target = Amount_Field;
    else if (field == QLatin1String("type"))
        target = Type_Button;
    else if (field == QLatin1String("toFrom"))
        target = placed(Party_Box) ? static_cast<QWidget*>(Party_Box) : placed(Account_Accounts_Button);
    else if (field == QLatin1String("category"))
        target = Category_Box;
    else if (field == QLatin1String("description"))
        target = Description_Box;
    else if (field == QLatin1String("check"))
        target = CheckNumber_Field;
    return placed(target) && target->isEnabled() ? target : nullptr;
}

bool LGREntrySheet::dateTakesTypedKeys()
{
    if (!DatePicker->hasRefusedTyping())
        return true;
    Mode_Control->selectSegmentWithTag(0);
    TabView->setCurrentIndex(0);
    DatePicker->showRefusedTyping();
    return false;
}

void LGREntrySheet::focusCheckNumberFromItsBox()
{
    CheckNumber_Field->setFocus(Qt::OtherFocusReason);
    CheckNumber_Field->selectAll();
    checkNumberFromItsBox = true;
}

bool LGREntrySheet::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == CheckNumber_Field && checkNumberFromItsBox) {
        // Anything done in the number but Tab itself: the person is in the number now.
        const auto* key = event->type() == QEvent::KeyPress ? static_cast<QKeyEvent*>(event) : nullptr;
        if ((key && key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab)
            || event->type() == QEvent::MouseButtonPress || event->type() == QEvent::FocusOut)
            checkNumberFromItsBox = false;
    }
    return QDialog::eventFilter(watched, event);
}

bool LGREntrySheet::focusNextPrevChild(bool next)
{
    if (checkNumberFromItsBox && CheckNumber_Field && CheckNumber_Field->hasFocus()) {
        checkNumberFromItsBox = false;
        if (next) {
            // From the box the next stop is its number, where the keys already are.
            CheckNumber_Field->selectAll();
            return true;
        }
    }
    return VELMKeyViewLoop::focusNextKeyView(
               keyViewLoop({ RapidDeposit_Button, RapidDebit_Button, Cancel_Button, OK_Button }), next)
        || QDialog::focusNextPrevChild(next);
}

void LGREntrySheet::reject()
{
    Q_EMIT cancelRequested();
}

void LGREntrySheet::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        Q_EMIT cancelRequested();
        return;
    }
    QDialog::keyPressEvent(event);
}

void LGREntrySheet::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    LGRFocusWhenShown(this, initialFocus);
}

void LGREntrySheet::enterTab(
    int index, const std::function<void()>& syncSplits, const std::function<void()>& resetLists)
{
    switch (index) {
    case 0:
        syncSplits();
        break;
    case 1:
        if (Split_Table->window() == this)
            Split_Table->setFocus(Qt::OtherFocusReason);
        resetLists();
        break;
    case 2:
        Notes_TextView->setFocus(Qt::OtherFocusReason);
        break;
    default:
        break;
    }
    if (index >= 0 && index < 3)
        LGRSetSheetLimitsForTab(this, TabView, index != 0);
}

void LGREntrySheet::giveSectionsStoredSizes()
{
    const LGRPreferences* preferences = LGRPreferences::sharedPreferences();
    LGRGiveSectionStoredSize(Split_View, preferences->entrySplitSectionSize());
    LGRGiveSectionStoredSize(Notes_View, preferences->entryNotesSectionSize());
}

namespace {

// Between two columns of a split table, counted with the exchanged column when the section makes room for it.
constexpr int splitColumnSpacing = 3;
constexpr int exchangedColumn = 4;

} // namespace

void LGREntrySheet::storeSectionSizeOfTab(int index) const
{
    LGRPreferences* preferences = LGRPreferences::sharedPreferences();
    if (index == 1) {
        QSize size = Split_View->size();
        // The exchanged column's room comes and goes with the column: the size stored is the section's without it.
        QHeaderView* header = Split_Table->horizontalHeader();
        if (Split_Table->model() && Split_Table->model()->columnCount() > exchangedColumn)
            size.rwidth() -= header->sectionSize(exchangedColumn) + splitColumnSpacing;
        preferences->setEntrySplitSectionSize(QSizeF(size));
    } else if (index == 2)
        preferences->setEntryNotesSectionSize(QSizeF(Notes_View->size()));
}

void LGREntrySheet::setExchangedColumnShown(LGRSplitTableModel& model, bool shown)
{
    if (model.showsExchangedColumn() == shown)
        return;
    LGRPreferences* preferences = LGRPreferences::sharedPreferences();
    QHeaderView* header = Split_Table->horizontalHeader();
    int room = 0;
    if (!shown) {
        const int width = header->sectionSize(exchangedColumn);
        preferences->setEntrySplitExchangedColumnWidth(width);
        room = -(width + splitColumnSpacing);
    }
    QList<int> widths;
    for (int column = 0; column < std::min(header->count(), exchangedColumn); ++column)
        widths.append(LGRColumnWidths::givenSectionSize(header, column));
    model.setShowsExchangedColumn(shown);
    int width = 0;
    if (shown) {
        // As wide as it was last, and never narrower than the amounts beside it need.
        width = std::max(preferences->entrySplitExchangedColumnWidth(), header->sectionSize(exchangedColumn));
        room = width + splitColumnSpacing;
    }
    // Shown, the section is the sheet's content and follows the sheet; hidden, it keeps its own size until it shows.
    if (Split_View->isVisible())
        Split_View->window()->resize(Split_View->window()->width() + room, Split_View->window()->height());
    else
        Split_View->resize(Split_View->width() + room, Split_View->height());
    for (qsizetype column = 0; column < widths.size(); ++column)
        header->resizeSection(static_cast<int>(column), widths.at(column));
    if (shown)
        header->resizeSection(exchangedColumn, width);
}

void LGREntrySheet::followModeControl(const std::function<bool(int)>& canExit, const std::function<void(int)>& enter)
{
    const int wanted = std::clamp(Mode_Control->selectedSegmentTag(), 0, 2);
    const int shown = TabView->currentIndex();
    // A choice made while the sheet still changes size for the last one waits for it: the control shows the tab
    // that is coming in.
    if (TabView->isResizing()) {
        Mode_Control->selectSegmentWithTag(shown);
        return;
    }
    if (wanted == shown) {
        enter(shown);
    } else if (canExit(shown)) {
        storeSectionSizeOfTab(shown);
        const QMetaObject::Connection entered
            = connect(TabView, &VELMTabView::reallyDidSelectTabViewItem, this, [&enter](int index) { enter(index); });
        TabView->setCurrentIndex(wanted);
        disconnect(entered);
    } else {
        Mode_Control->selectSegmentWithTag(shown);
    }
}
