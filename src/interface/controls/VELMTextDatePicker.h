#pragma once

#include "interface/controls/VELMButton.h"

#include <QDate>
#include <QDateEdit>
#include <QFrame>
#include <QJsonObject>
#include <QPointer>
#include <QValidator>

#include <functional>
#include <optional>

class QCalendarWidget;
class QPushButton;
class VELMTextDatePicker;
class VELMDatePickerButton;

// The sectioned editor inside the date field: year, month and day typed element by element. Stepping an element
// never wraps inside a larger one (the 31st plus one is the 1st of the next month); 't' or '*' is today, '+' and
// '=' step up, '-' steps down.
//
// A date typed as the field shows it ("4/9/2023", "09.04.23", "9 Apr 2023") is read as a whole: the keys typed since
// the typing began are kept and read against the field's format once the typing ends (the last element filled, a key
// that is not typing, the focus leaving, the date being read). A number fills an element up to its width or until
// another digit could not belong to it ("4" is a whole month, "1" waits for a second digit); a separator, as shown or
// one of "/", ".", "-" and space, ends the element being typed and is passed over after an element that ended by
// itself. A month shown by name takes the letters its names begin with. Years of one or two digits fall in the hundred
// years around today (80 back, 19 ahead).
//
// Keys that give no date the field takes are refused, never read as another day: a key that cannot belong to a date
// (a letter that is none of the field's keys, "&" or ":" from a French keyboard with Caps Lock), a digit past the last
// element's width (9999 into a two-digit year), a separator or a letter after the last element ("12.34" into the year),
// a letter that names no month while a date is being typed, a day outside the field's range, digits that run on from
// one element into the next where the person separates the others ("34.20" is not the 3rd of the 4th month of 2020).
// The field then beeps, shows the keys in red with a word on why, and keeps the date it had; it takes no further keys
// until it is left, the keys are wiped with Backspace or selected with Ctrl+A. Coming back, the person types a date
// afresh. '+', '=' and '-' right after the year typed step the date typed by a day.
//
// Tab leaves a date the person did not type into at once, whichever element shows selected; once the person types,
// clicks or moves along the elements with the arrows, Tab and Shift+Tab walk the elements and leave from the last
// (or the first). Tab separates as a typed separator does: right after an element that ended by itself it is passed
// over ("20" Tab "11" Tab "2026"), unless the person separated this date's elements by hand: then it leaves the date
// with the elements not typed as they show ("12/24" Tab "45": 45 is the next field's). Shift+Tab goes back to the
// element before the one the caret stands in, there the one that ended ("05" Shift+Tab "06" types the day again). An
// element come back to keeps what was typed there until a key is typed into it.
//
// Each key is judged by the text it gives: a modifier pressed on the way (Shift, AltGr, Caps Lock, a dead accent)
// neither ends nor refuses the typing, and a key held with Control, Alt or Meta is a shortcut, never a date's key
// ('+' steps the date, Ctrl++ is the menus'); one that nobody takes moves nothing ('-' with Control stays in the
// field).
class VELMDatePicker : public QDateEdit {
    Q_OBJECT
public:
    explicit VELMDatePicker(VELMTextDatePicker* field);
    void stepBy(int steps) override;

    // Ends the typing under way: the typed date becomes the field's date (the field's action is sent when it changed).
    // Refused keys stay as they are.
    void finishTyping();
    // Forgets the typing under way, refused keys too (a date set by the program replaces it).
    void discardTyping();
    // The date the keys typed so far give; none while nothing is being typed or when they give no date in range.
    std::optional<QDate> typedDate() const;
    // The year a typed year of one or two digits stands for, in the hundred years around today.
    static int fullYear(int typed, int digits);
    // Whether the field holds keys it refused; the date stays what it was before them.
    bool hasRefusedTyping() const { return typing && typing->refused; }
    QDate dateBeforeTyping() const { return typing ? typing->before : date(); }
    // Why the keys were refused, in the person's words; empty while nothing is refused.
    QString refusal() const;
    // Shows the word on the refusal beside the field again (the sheet refusing to close over it).
    void showRefusal();
    // The keys the person typed over the date the field had before them: those being typed or refused now, or those
    // that gave the date it shows (none once the date came another way: a step, a shortcut, the calendar, the
    // program).
    struct TypedKeys {
        QDate before;
        QString keys;
    };
    std::optional<TypedKeys> typedKeys() const;
    // The field shows the date and takes the keys as typed over it, the typing left under way (or refused) as it was.
    void retype(const TypedKeys& typed);
    // What the field shows, kept beyond the program's end: its date, the typing over it as it stands (each element's
    // keys, the element being typed, refused keys) or the keys that gave the date, the text the spin box shows where
    // it is not the date's own (an element wiped with Backspace), and the element the caret is in. Reading it ends
    // nothing.
    QJsonObject keptState() const;
    // Shows a kept state again as it was, the typing left under way (or refused) as it was: false, the field as it
    // was, when the state is not one this field wrote in its present format.
    bool showKeptState(const QJsonObject& state);

protected:
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    StepEnabled stepEnabled() const override { return StepUpEnabled | StepDownEnabled; }

private:
    // What the typed keys fill: each element's text (empty where nothing was typed), the element being typed, the
    // date when the typing began and the keys as typed.
    struct Typing {
        QStringList elements;
        // What an element held when the typing came back to it (Shift+Tab): it stands until a key is typed there.
        QStringList kept;
        int current = 0;
        QDate before;
        QString keys;
        // The keys as they stand in the field: a Tab or Shift+Tab there shows the elements up to the one typed next.
        QString shown;
        bool refused = false;
        // The element the keys since the last separator began in, and whether they ran on into the next element.
        int groupElement = -1;
        bool groupRanOn = false;
        bool separated = false;
        // The element before the current one ended by itself (it could take no further digit) and nothing was typed
        // since: the person's Tab after it ends that element, not the next.
        bool endedByItself = false;
    };
    enum class KeyKind { Other, Digit, Letter, Separator };
    KeyKind kindOfKey(const QString& text) const;
    bool monthIsNamed() const;
    // The month a name or the start of one gives (the first in the year that it begins), 0 for none.
    int monthOfName(const QString& text) const;
    bool startsName(const QString& key) const;
    // The typing begins from the element selected, over the date shown.
    void beginTyping();
    void typeKey(const QString& key, KeyKind kind);
    bool fitsElement(int index, const QString& text) const;
    bool elementIsFull(int index, const QString& text) const;
    // The last element holds as many digits as it can: the date is typed whole.
    bool typingIsComplete() const;
    // The typing moves to another element, which starts empty and shows selected.
    void typeIntoElement(int index);
    // The display format's pieces in order: an element, or the text between elements (NoSection).
    struct ShownElement {
        Section section;
        QString text; // the format's letters, or quoted text as it stands
        bool literal;
    };
    QList<ShownElement> shownElements() const;
    // Shows the keys typed so far, each in its element, the others as the date offered them.
    void showTypedKeys();
    // Shows a text in the field without the spin box reading it.
    void showText(const QString& text);
    // Refuses the keys typed so far (Typing::refused), the date put back as it was.
    void refuseTyping();
    // Shows the refused keys, marked, in place of the date.
    void showRefusedKeys();
    void setRefusedLook(bool refused);

    VELMTextDatePicker* field;
    bool inKeyPress = false;
    // Typed into, clicked or moved along since the focus came: Tab walks the elements.
    bool touched = false;
    // A refused typing takes no keys while the person stays in the field; coming back, the next key starts afresh.
    bool refusedSinceFocus = false;
    std::optional<Typing> typing;
    // The keys of the typing that last ended in a date, with the date they gave.
    std::optional<TypedKeys> lastTyped;
    QDate lastTypedDate;
    // The spin box's reading of its text, set aside while refused keys show.
    QPointer<const QValidator> readingSetAside;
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
    // Whether the field holds keys it refused (a date being typed is ended first): its date is then the one it had
    // before them, and a sheet does not close over it.
    bool hasRefusedTyping() const;
    // Gives the keys back to the field, with the word on why its keys were refused.
    void showRefusedTyping();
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
