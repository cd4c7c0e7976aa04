/*
 * Builds and runs the sheet that edits the options of one account summary. The constructor makes
 * the controls and gives them the option values as tags; populate() reads the summary into them,
 * dateRangeChanged() and updateEnabling() keep dependent controls in step while the user works,
 * and OK() validates, calls save(), ends the sheet and informs the delegate. cancel() ends the
 * sheet without writing to the summary. The summary must be set before populate() runs, since its
 * account count also decides which grouping choices are offered. The last refusal is kept in one
 * static pair shared by the instances.
 */
#include "reports/LGRAccountSummaryOptionsController.h"

#include "foundation/QKDateRangeForStyle.h"
#include "foundation/QKNSDateAdditions.h"
#include "interface/controls/LGRSheetControls.h"
#include "interface/controls/VELMTextDatePicker.h"
#include "interface/views/QKAlert.h"
#include "interface/views/VELMSheetService.h"
#include "interface/views/VELMWindow.h"
#include "model/LGRAccountEntry.h"
#include "model/recurring/LGRAccountSummary.h"
#include "platform/LWClock.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The pair outlives the controller that filled it, and a later accepted OK() does not clear it:
// only refuse() writes here.
std::pair<QString, QString>& refusal()
{
    static std::pair<QString, QString> last;
    return last;
}

// Titles are translated as the items go in, and the tag becomes the item's data. A tag of -1 makes
// a separator and its title is not read, so -1 can't serve as an option value.
void addItems(QComboBox* box, const QList<std::pair<const char*, int>>& items)
{
    for (const auto& [title, tag] : items) {
        if (tag == -1)
            box->insertSeparator(box->count());
        else
            box->addItem(LGRAccountSummaryOptionsController::tr(title), tag);
    }
}

// Selects the item whose data is the tag; false (and the first item) when none has it.
bool selectTag(QComboBox* box, int tag)
{
    const int index = box->findData(tag);
    box->setCurrentIndex(index >= 0 ? index : 0);
    return index >= 0;
}

// A separator or an empty box has no item data; both read as -1, the tag addItems() reserves for
// separators.
int selectedTag(const QComboBox* box)
{
    return box->currentData().isValid() ? box->currentData().toInt() : -1;
}

QDate dateOf(int32_t dateNumber)
{
    return QKNSDateAdditions::dateWithDateNumber(dateNumber).date();
}

// The time is fixed at midnight, so a day gives the same number whatever the hour at which it is
// saved.
int32_t numberOf(const QDate& date)
{
    return QKNSDateAdditions::dateNumber(QDateTime(date, QTime(0, 0)));
}

} // namespace

LGRAccountSummaryOptionsController::LGRAccountSummaryOptionsController(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(tr("Account Summary Options"));
    VELMWindow::attach(this)->setBackgroundMode(2);
    auto* form = new QFormLayout;
    m_name = new QLineEdit;
    form->addRow(tr("Name:"), m_name);

    m_dateRange = new QComboBox;
    // Tags 2 to 11 and 15 to 18 are turned into range styles by arithmetic in dateRangeChanged(),
    // and 20 is what enables the date fields, so a tag changed here has to change there too.
    addItems(m_dateRange,
        { { "All Dates", 0 }, { "All Dates Through Today", 1 }, { "", -1 }, { "Today", 2 }, { "Yesterday", 3 },
            { "", -1 }, { "Last Week", 4 }, { "Last Month", 5 }, { "Last Quarter", 6 }, { "Last Year", 7 }, { "", -1 },
            { "This Week", 8 }, { "This Month", 9 }, { "This Quarter", 10 }, { "This Year", 11 }, { "", -1 },
            { "Week to Date", 15 }, { "Month to Date", 16 }, { "Quarter to Date", 17 }, { "Year to Date", 18 },
            { "", -1 }, { "Custom", 20 } });
    auto* dates = new QHBoxLayout;
    m_start = new VELMTextDatePicker;
    m_end = new VELMTextDatePicker;
    for (VELMTextDatePicker* field : { m_start, m_end }) {
        field->datePicker()->setMinimumDate(QDate(1900, 1, 1));
        field->datePicker()->setMaximumDate(QDate(2100, 1, 1));
        // Room for the longest date of the user's format.
        field->setMinimumWidth(field->sizeHint().width() + 24);
    }
    dates->addWidget(m_dateRange);
    dates->addWidget(new QLabel(tr("from")));
    dates->addWidget(m_start);
    dates->addWidget(new QLabel(tr("to")));
    dates->addWidget(m_end);
    form->addRow(tr("Date Range:"), dates);

    auto* shows = new QHBoxLayout;
    // The button ids are the values stored in the summary: populate() selects by them and save()
    // writes checkedId() back, so renumbering a button would change what stored summaries mean.
    m_showStyle = LGRRadioGroup(this, shows, { { 0, tr("Summary Only") }, { 1, tr("Summary and Entries") } });
    form->addRow(tr("Show:"), shows);
    auto* sides = new QHBoxLayout;
    m_showDebits = new QCheckBox(tr("Debits"));
    m_showDeposits = new QCheckBox(tr("Deposits"));
    sides->addWidget(m_showDebits);
    sides->addWidget(m_showDeposits);
    form->addRow(tr("Include:"), sides);
    auto* resolved = new QHBoxLayout;
    m_showResolved = LGRRadioGroup(this, resolved, { { 0, tr("Resolved") }, { 1, tr("Unresolved") }, { 2, tr("Both") } });
    form->addRow(QString(), resolved);
    auto* tax = new QHBoxLayout;
    m_showTaxDeductible = LGRRadioGroup(this, tax, { { 0, tr("Tax-Deductible") }, { 1, tr("Taxable") }, { 2, tr("Both") } });
    form->addRow(QString(), tax);
    auto* checks = new QHBoxLayout;
    m_showChecks = LGRRadioGroup(this, checks, { { 0, tr("Checks") }, { 1, tr("Non-Checks") }, { 2, tr("Both") } });
    form->addRow(QString(), checks);

    m_groupEntries = new QComboBox;
    m_groupEntriesLabel = new QLabel(tr("Group Entries by:"));
    form->addRow(m_groupEntriesLabel, m_groupEntries);

    auto* subtotals = new QHBoxLayout;
    // This order fixes the indexes used elsewhere: populate() and save() take 0 to 3 in the same
    // order, and updateEnabling() looks at 3, Categories.
    const char* const subtotalTitles[] = { "Descriptions", "Types", "To/From", "Categories" };
    for (int i = 0; i < 4; ++i) {
        m_subtotals[i] = new QCheckBox(tr(subtotalTitles[i]));
        subtotals->addWidget(m_subtotals[i]);
    }
    form->addRow(tr("Subtotal:"), subtotals);
    m_includeSubcategories = new QCheckBox(tr("Parent categories include subcategory subtotals"));
    form->addRow(QString(), m_includeSubcategories);
    m_period = new QComboBox;
    addItems(m_period, { { "Day", 0 }, { "Week", 1 }, { "Month", 2 }, { "Quarter", 3 }, { "Year", 4 },
                           { "Date Range", 5 } });
    form->addRow(tr("Subtotal per:"), m_period);

    auto* filter = new QHBoxLayout;
    m_filter = new QCheckBox(tr("Filter"));
    m_filterType = new QComboBox;
    addItems(m_filterType, { { "Any Field", 0 }, { "Type", 1 }, { "Description", 2 }, { "To/From", 3 },
                               { "Category", 4 }, { "Notes", 20 } });
    m_filterData = new QLineEdit;
    filter->addWidget(m_filter);
    filter->addWidget(m_filterType);
    filter->addWidget(m_filterData, 1);
    form->addRow(QString(), filter);

    auto* buttons = new QHBoxLayout;
    m_cancel = new QPushButton(tr("Cancel"));
    m_ok = new QPushButton(tr("OK"));
    m_ok->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_ok);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    // activated() comes from the user's choices alone, so code that selects a range has to call
    // dateRangeChanged() itself, as populate() and eventFilter() do.
    connect(m_dateRange, &QComboBox::activated, this, [this] { dateRangeChanged(); });
    // idClicked() likewise reports clicks only, which is one reason populate() ends with
    // updateEnabling(). The toggled() signals below also fire when code changes the boxes.
    connect(m_showStyle, &QButtonGroup::idClicked, this, [this] { updateEnabling(); });
    connect(m_subtotals[3], &QCheckBox::toggled, this, [this] { updateEnabling(); });
    connect(m_filter, &QCheckBox::toggled, this, [this] { updateEnabling(); });
    connect(m_ok, &QPushButton::clicked, this, [this] { OK(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { cancel(); });
    // A click on a disabled date field chooses a custom range keeping the dates shown.
    for (VELMTextDatePicker* field : { m_start, m_end }) {
        field->installEventFilter(this);
        // A press goes to the innermost widget under the pointer, so the widgets inside the field
        // need the filter as well as the field itself.
        for (QWidget* child : field->findChildren<QWidget*>())
            child->installEventFilter(this);
    }
    setTabOrder(m_start, m_end);
    setTabOrder(m_end, m_showDebits);
}

LGRAccountSummaryOptionsController::~LGRAccountSummaryOptionsController() = default;

std::pair<QString, QString> LGRAccountSummaryOptionsController::lastRefusal()
{
    return refusal();
}

// Serves both date fields and their children. The filter sees a press even when its target is
// disabled and would drop it. With the range on Last Month (5), a click on either field selects
// Custom (20); dateRangeChanged() then enables the fields and finds no range to compute, so last
// month's dates stay as the starting point.
bool LGRAccountSummaryOptionsController::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress && !m_start->isEnabled()) {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && (widget == m_start || widget == m_end || m_start->isAncestorOf(widget) || m_end->isAncestorOf(widget))) {
            selectTag(m_dateRange, 20);
            dateRangeChanged();
            // False lets the same press go on to the field, which is enabled by now, so one click
            // both switches the range and reaches the field.
            return false;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void LGRAccountSummaryOptionsController::runModalForWindow(QWidget* window)
{
    populate();
    // Without a window the controls are filled but no sheet begins, and m_sheetShown is not set,
    // so close() has no sheet to end.
    if (window) {
        m_sheetShown = true;
        VELMSheetService::beginSheet(this, window);
    }
}

void LGRAccountSummaryOptionsController::rebuildGroupEntriesMenu()
{
    m_groupEntries->clear();
    QList<std::pair<const char*, int>> items { { "Description", 3 }, { "To/From", 4 }, { "Type", 2 }, { "Category", 5 },
        { "", -1 } };
    // Grouping by account (tag 1) is offered from two accounts on. populate() and save() test the
    // same limit and have to change with it.
    if (m_summary && m_summary->accounts().size() >= 2)
        items.append({ "Account", 1 });
    items.append({ "", -1 });
    items.append({ "None", 0 });
    addItems(m_groupEntries, items);
}

void LGRAccountSummaryOptionsController::populate()
{
    if (!m_summary)
        return;
    const LGRAccountSummary& s = *m_summary;
    m_name->setText(s.name());
    selectTag(m_dateRange, s.dateRangeStyle());
    // The stored dates go in before dateRangeChanged() runs: with Custom (20) they stay, while the
    // other ranges replace them with dates worked out afresh.
    m_start->setDateValue(dateOf(s.startDate()));
    m_end->setDateValue(dateOf(s.endDate()));
    dateRangeChanged();
    m_showDebits->setChecked(s.showDebits());
    m_showDeposits->setChecked(s.showDeposits());
    LGRSelectRadioTag(m_showResolved, s.showResolved());
    LGRSelectRadioTag(m_showTaxDeductible, s.showTaxDeductible());
    LGRSelectRadioTag(m_showChecks, s.showChecks());
    LGRSelectRadioTag(m_showStyle, s.showStyle());
    rebuildGroupEntriesMenu();
    // The menu has no Account item here, and selectTag() would fall back to the first one,
    // Description (3). Choosing None (0) instead gives save() the value by which it recognises
    // this case.
    if (s.groupEntriesStyle() == 1 && s.accounts().size() < 2)
        selectTag(m_groupEntries, 0);
    else
        selectTag(m_groupEntries, s.groupEntriesStyle());
    m_subtotals[0]->setChecked(s.subtotalDescriptions());
    m_subtotals[1]->setChecked(s.subtotalTypes());
    m_subtotals[2]->setChecked(s.subtotalToFroms());
    m_subtotals[3]->setChecked(s.subtotalCategories());
    m_includeSubcategories->setChecked(s.parentCategorySubtotalsIncludeSubcategorySubtotals());
    selectTag(m_period, s.subtotalPeriodStyle());
    // selectTag() stands first so that the type is selected even when the filter is off. A stored
    // type the menu doesn't have, such as 7, selects Any Field and leaves the filter unchecked,
    // rather than filtering by a field nobody chose.
    m_filter->setChecked(selectTag(m_filterType, s.filterType()) && s.filter());
    m_filterData->setText(s.filterData());
    updateEnabling();
}

// Works out the dates for the selected range and shows them. Both dates are set together or not at
// all: Custom (20) computes none, so the fields keep what they show and become editable.
void LGRAccountSummaryOptionsController::dateRangeChanged()
{
    const int tag = selectedTag(m_dateRange);
    std::optional<QDate> start, end;
    if (tag == 0 || tag == 1) {
        const auto first = m_summary ? m_summary->firstEntry() : nullptr;
        const auto last = m_summary ? m_summary->lastEntry() : nullptr;
        // Without a summary or without entries there is nothing to span, so both ends become
        // today. Otherwise the range starts at the first entry and ends at the last one (tag 0) or
        // today (tag 1).
        if (first && last) {
            start = dateOf(first->date());
            end = tag == 0 ? dateOf(last->date()) : LWClock::today();
        } else {
            start = end = LWClock::today();
        }
    } else if ((tag >= 2 && tag <= 11) || (tag >= 15 && tag <= 18)) {
        QDateTime from, to;
        // The styles run on without the gap the tags have: tags 2 to 11 become 0 to 9 and tags 15
        // to 18 become 10 to 13. Last Month (5) thus asks for style 3 and Week to Date (15) for
        // style 10.
        QKDateRangeForStyle(tag <= 11 ? tag - 2 : tag - 5, &from, &to);
        start = from.date();
        end = to.date();
    }
    m_start->setEnabled(tag == 20);
    m_end->setEnabled(tag == 20);
    if (start && end) {
        m_start->setDateValue(*start);
        m_end->setDateValue(*end);
    }
    // Puts both editors back on their first section, so typing starts at the beginning of the date
    // after a change of range.
    for (VELMTextDatePicker* field : { m_start, m_end })
        field->datePicker()->setCurrentSectionIndex(0);
}

// Disabled controls keep their values, and save() still stores them, so a choice returns when its
// controlling option is switched on again.
void LGRAccountSummaryOptionsController::updateEnabling()
{
    const bool listing = m_showStyle->checkedId() == 1;
    m_groupEntries->setEnabled(listing);
    m_groupEntriesLabel->setEnabled(listing);
    m_includeSubcategories->setEnabled(m_subtotals[3]->isChecked());
    m_filterType->setEnabled(m_filter->isChecked());
    m_filterData->setEnabled(m_filter->isChecked());
}

void LGRAccountSummaryOptionsController::refuse(QWidget* field, const QString& statement, const QString& message)
{
    field->setFocus();
    // Recorded before the alert runs, so lastRefusal() already answers for the alert while it is
    // on screen.
    refusal() = { statement, message };
    auto alert = QKAlert::alertWithTitle(QString(), statement, message, QImage(), tr("OK"));
    alert->runModal();
}

// The checks stop at the first failure, so an attempt raises at most one alert, and the summary
// stays untouched until the last check has passed.
bool LGRAccountSummaryOptionsController::OK()
{
    if (!m_summary)
        return false;
    // Ends typing in the fields so the values below are the ones shown.
    if (QWidget* focus = focusWidget())
        focus->clearFocus();
    // A date whose keys were refused is no range: said, and the sheet stays with the keys in view.
    for (VELMTextDatePicker* field : { m_start, m_end }) {
        if (field->hasRefusedTyping()) {
            refuse(field, field->datePicker()->refusal(), QString());
            field->showRefusedTyping();
            return false;
        }
    }
    // Equal dates pass: a range of a single day is valid.
    if (m_start->dateValue() > m_end->dateValue()) {
        refuse(m_start, tr("The Start date can't be after the End date."), tr("Set the Start date to the End date or before."));
        return false;
    }
    if (m_name->text().isEmpty()) {
        refuse(m_name, tr("Account Summary names can't be blank."),
            tr("Give your Account Summary a descriptive name to help you remember the options you've chosen."));
        return false;
    }
    if (m_delegate)
        if (const auto siblings = m_delegate->siblingAccountSummaries(this))
            for (const auto& sibling : *siblings) {
                // The summary being edited may be among its siblings; skipping it by idee lets it
                // keep its own name.
                if (!sibling || sibling->idee() == m_summary->idee())
                    continue;
                // Case is ignored, so "Monthly" is refused when a sibling is called "monthly". The
                // alert quotes the sibling's spelling.
                if (sibling->name().compare(m_name->text(), Qt::CaseInsensitive) == 0) {
                    refuse(m_name, tr("The name \"%1\" is already taken by another Account Summary.").arg(sibling->name()),
                        tr("Give your Account Summary a different name so you can tell it apart from your other Account "
                           "Summaries."));
                    return false;
                }
            }
    // save() and close() come before the delegate call because the delegate is promised a summary
    // that holds the new options and a sheet that has ended.
    save();
    close();
    if (m_delegate)
        m_delegate->accountSummaryOptionsControllerDidOK(this);
    return true;
}

void LGRAccountSummaryOptionsController::cancel()
{
    close();
    if (m_delegate)
        m_delegate->accountSummaryOptionsControllerDidCancel(this);
}

void LGRAccountSummaryOptionsController::close()
{
    if (m_sheetShown) {
        // Cleared before the sheet ends, so a second close() reached from within endSheet() would
        // not end it again.
        m_sheetShown = false;
        VELMSheetService::endSheet(this);
    }
    hide();
}

// Expects a summary, which OK() has checked. The start and end dates are stored for every range
// style, not just Custom.
void LGRAccountSummaryOptionsController::save()
{
    LGRAccountSummary& s = *m_summary;
    s.setName(m_name->text());
    s.setDateRangeStyle(selectedTag(m_dateRange));
    s.setStartDate(numberOf(m_start->dateValue()));
    s.setEndDate(numberOf(m_end->dateValue()));
    s.setShowStyle(m_showStyle->checkedId());
    s.setShowDebits(m_showDebits->isChecked());
    s.setShowDeposits(m_showDeposits->isChecked());
    s.setShowResolved(m_showResolved->checkedId());
    s.setShowTaxDeductible(m_showTaxDeductible->checkedId());
    s.setShowChecks(m_showChecks->checkedId());
    const int grouping = selectedTag(m_groupEntries);
    // A stored grouping by account survives editing a one-account summary, whose menu cannot show it.
    if (!(grouping == 0 && s.groupEntriesStyle() == 1 && s.accounts().size() < 2))
        s.setGroupEntriesStyle(grouping);
    s.setSubtotalDescriptions(m_subtotals[0]->isChecked());
    s.setSubtotalTypes(m_subtotals[1]->isChecked());
    s.setSubtotalToFroms(m_subtotals[2]->isChecked());
    s.setSubtotalCategories(m_subtotals[3]->isChecked());
    s.setParentCategorySubtotalsIncludeSubcategorySubtotals(m_includeSubcategories->isChecked());
    s.setSubtotalPeriodStyle(selectedTag(m_period));
    s.setFilter(m_filter->isChecked());
    s.setFilterType(selectedTag(m_filterType));
    s.setFilterData(m_filterData->text());
}
