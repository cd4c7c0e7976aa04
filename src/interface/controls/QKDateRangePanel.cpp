/*
 * Asks for a pair of dates in a modal dialog. The stored pair and the two fields are separate: run
 * copies the pair into the fields and OK copies the fields back, so leaving the panel any other
 * way keeps the pair as it was. A date set while the panel is up does not reach its field before
 * the next run.
 */
#include "interface/controls/QKDateRangePanel.h"

#include "interface/controls/VELMChiseledTextField.h"
#include "interface/controls/VELMTextDatePicker.h"
#include "platform/LWClock.h"

#include <QGridLayout>
#include <QPushButton>

QKDateRangePanel::QKDateRangePanel(const QDate& fromDate, const QDate& toDate, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , fromObject(new VELMTextDatePicker(this))
    , toObject(new VELMTextDatePicker(this))
    , ok(new QPushButton(tr("OK"), this))
{
    setWindowTitle(tr("Enter Date Range"));
    setFromDate(fromDate);
    setToDate(toDate);
    // Tab goes from date to date as a range is typed; each calendar opens with "c" in its date or by the mouse.
    for (VELMTextDatePicker* field : { fromObject, toObject }) {
        field->setShowsDatePickerButton(true);
        field->datePickerButton()->setFocusPolicy(Qt::NoFocus);
    }
    auto* fromLabel = new VELMChiseledTextField(tr("%1:").arg(tr("From")), this);
    auto* toLabel = new VELMChiseledTextField(tr("%1:").arg(tr("To")), this);
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(12, 10, 7, 10);
    layout->setHorizontalSpacing(1);
    layout->setVerticalSpacing(12);
    layout->addWidget(fromLabel, 0, 0);
    layout->addWidget(fromObject, 0, 1);
    // Column 2 holds no widget; its 12 pixels part the From pair from the To pair.
    layout->setColumnMinimumWidth(2, 12);
    layout->addWidget(toLabel, 0, 3);
    layout->addWidget(toObject, 0, 4);
    layout->addWidget(ok, 1, 0, 1, 5, Qt::AlignRight);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, [this] {
        // A date whose keys were refused is no range: the panel stays, the refusal in view in its field.
        for (VELMTextDatePicker* field : { fromObject, toObject }) {
            // From is checked first, so when both were refused it is the one shown. The return
            // comes before either date is stored.
            if (field->hasRefusedTyping()) {
                field->showRefusedTyping();
                return;
            }
        }
        from = fromObject->dateValue();
        to = toObject->dateValue();
        accept();
    });
}

void QKDateRangePanel::setFromDate(const QDate& date)
{
    from = date.isValid() ? date : LWClock::today();
}

void QKDateRangePanel::setToDate(const QDate& date)
{
    to = date.isValid() ? date : LWClock::today();
}

bool QKDateRangePanel::run()
{
    // The fields outlive a run, so dates left in them by a run that ended without OK give way to
    // the stored pair here.
    fromObject->setDateValue(from);
    toObject->setDateValue(to);
    fromObject->setFocus();
    return exec() == QDialog::Accepted;
}
