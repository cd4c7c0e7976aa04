#pragma once

#include "interface/controls/VELMButton.h"

#include <QDate>
#include <QDateEdit>
#include <QFrame>
#include <QPointer>

#include <functional>
#include <optional>

class QCalendarWidget;
class QPushButton;
class VELMTextDatePicker;
class VELMDatePickerButton;

// The sectioned editor inside the date field: year, month and day typed element by element. Stepping an element
// never wraps inside a larger one (the 31st plus one is the 1st of the next month); 't' or '*' is today, '+' and
// '=' step up, '-' steps down.
class VELMDatePicker : public QDateEdit {
    Q_OBJECT
public:
    explicit VELMDatePicker(VELMTextDatePicker* field);
    void stepBy(int steps) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    StepEnabled stepEnabled() const override { return StepUpEnabled | StepDownEnabled; }

private:
    VELMTextDatePicker* field;
    bool inKeyPress = false;
};

// The date entry of every sheet: a day typed in the user's field order, single-key shortcuts from a key table
// ("Y", "M", "D" bring the year, month or day to today's; owners add their own such as "L"), and a calendar
// button. "Today" is the program's clock.
class VELMTextDatePicker : public QWidget {
    Q_OBJECT
public:
    using DateFunction = std::function<QDate(const QDate& current)>;

    explicit VELMTextDatePicker(QWidget* parent = nullptr);

    QDate dateValue() const;
    void setDateValue(const QDate& date);
    VELMDatePicker* datePicker() const { return picker; }
    VELMDatePickerButton* datePickerButton() const { return button; }
    void setShowsDatePickerButton(bool shows);
    bool showsDatePickerButton() const { return button != nullptr; }

    // Key table: keys match ignoring case, modifiers exactly (Shift-Y is not "Y"). A new entry for the same key and
    // modifiers replaces the old one; the first match wins.
    void setValueForKeyEquivalent(const QDate& value, const QString& key, Qt::KeyboardModifiers modifiers = {});
    void setFunctionForKeyEquivalent(DateFunction function, const QString& key, Qt::KeyboardModifiers modifiers = {});
    void removeKeyEquivalent(const QString& key, Qt::KeyboardModifiers modifiers = {});
    std::optional<QDate> valueForKeyEquivalent(const QString& key, Qt::KeyboardModifiers modifiers) const;

    static QDate syncDateToCurrentYear(const QDate& date);
    static QDate syncDateToCurrentMonth(const QDate& date);
    static QDate syncDateToCurrentDay(const QDate& date);

    // Opens the calendar below the field (nothing without a calendar button or while it shows).
    void openCalendar();

Q_SIGNALS:
    // The user changed the date (typed, stepped, a shortcut or the calendar).
    void action();

private:
    friend class VELMDatePicker;
    bool handleShortcut(QKeyEvent* event);
    struct Entry {
        QString key;
        Qt::KeyboardModifiers modifiers;
        std::optional<QDate> value;
        DateFunction function;
    };
    qsizetype indexOfEntry(const QString& key, Qt::KeyboardModifiers modifiers) const;

    QList<Entry> keyEquivalents;
    VELMDatePicker* picker = nullptr;
    VELMDatePickerButton* button = nullptr;
};

// The month calendar that hangs below a date field; Escape puts back the day shown at opening, a click in another
// window closes it and goes nowhere else.
class VELMDatePickerWindow : public QFrame {
    Q_OBJECT
public:
    explicit VELMDatePickerWindow(QWidget* parent);
    QCalendarWidget* calendar() const { return calendarWidget; }
    QPushButton* okButton() const { return ok; }

Q_SIGNALS:
    void dateChosen(const QDate& date);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    friend class VELMDatePickerButton;
    QCalendarWidget* calendarWidget;
    QPushButton* ok;
    QDate dateAtOpening;
};

// The calendar button at the right end of a date field.
class VELMDatePickerButton : public VELMButton {
    Q_OBJECT
public:
    explicit VELMDatePickerButton(VELMTextDatePicker* field);
    // Where the pop-up goes for a wished top-left corner: below the button, or above it without room below; to the
    // left of the button without room to the right; to its right past the screen's left edge.
    static QRect placement(const QPoint& wished, const QSize& size, const QRect& button, const QRect& visible);
    void openDatePickerAtLocation(const QPoint& topLeft);
    VELMDatePickerWindow* datePickerWindow() const { return window; }

private:
    VELMTextDatePicker* field;
    QPointer<VELMDatePickerWindow> window;
};
