#pragma once

#include <QDate>
#include <QDialog>

class QPushButton;
class VELMTextDatePicker;

// "Enter Date Range": a small modal panel with a From and a To date field (each with its calendar) and OK.
class QKDateRangePanel : public QDialog {
    Q_OBJECT
public:
    // Invalid dates stand for today.
    QKDateRangePanel(const QDate& from, const QDate& to, QWidget* parent = nullptr);

    QDate fromDate() const { return from; }
    QDate toDate() const { return to; }
    void setFromDate(const QDate& date);
    void setToDate(const QDate& date);
    VELMTextDatePicker* fromField() const { return fromObject; }
    VELMTextDatePicker* toField() const { return toObject; }
    QPushButton* okButton() const { return ok; }

    // Shows the stored dates and runs the panel; true after OK, which stores the fields' dates.
    bool run();

private:
    QDate from;
    QDate to;
    VELMTextDatePicker* fromObject;
    VELMTextDatePicker* toObject;
    QPushButton* ok;
};
