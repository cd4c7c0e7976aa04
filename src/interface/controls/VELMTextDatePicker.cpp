#include "interface/controls/VELMTextDatePicker.h"

#include "interface/controls/VELMDateFormatLocales.h"
#include "interface/views/VELMKeyText.h"
#include "platform/LWClock.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QToolTip>
#include <QVBoxLayout>
#include <QValidator>

VELMDatePicker::VELMDatePicker(VELMTextDatePicker* field)
    : QDateEdit(field)
    , field(field)
{
    setCalendar(QCalendar(QCalendar::System::Gregorian));
    // The user's field order and separators, through the locale that renders a day as the user's format does.
    const QString identifier = VELMDateFormatLocales::dateFormatLocaleIdentifier();
    setLocale(QLocale(identifier));
    setDisplayFormat(VELMDateFormatLocales::dateFormatForLocaleIdentifier(identifier));
    setDateRange(QDate(1, 1, 1), QDate(9999, 12, 31));
    setWrapping(false);
    setKeyboardTracking(true);
}

void VELMDatePicker::stepBy(int steps)
{
    // Each element moves the whole date by its own unit, so nothing wraps inside a larger element.
    const QDate old = date();
    QDate next = old;
    switch (currentSection()) {
    case YearSection:
        next = old.addYears(steps);
        break;
    case MonthSection:
        next = old.addMonths(steps);
        break;
    default:
        next = old.addDays(steps);
        break;
    }
    const Section section = currentSection();
    setDate(next);
    setCurrentSection(section);
    if (!inKeyPress && next != old)
        Q_EMIT field->action();
}

void VELMDatePicker::keyPressEvent(QKeyEvent* event)
{
    // A key on the way to the next one (Shift, AltGr, Caps Lock, a dead accent) gives nothing yet: the typing goes on
    // with the key it changes, a digit on a French keyboard, a "/" with Shift+7 or AltGr+Q.
    if (VELMKeyText::isModifierAlone(event)) {
        event->ignore();
        return;
    }
    // Each key is judged by the text it types; one held with Control, Alt or Meta types nothing: it is the menus'.
    const QString text = VELMKeyText::typedText(event);
    const int key = event->key();
    const bool printable = !text.isEmpty();
    if (hasRefusedTyping()) {
        if (key == Qt::Key_Backspace || key == Qt::Key_Delete) {
            // Wiping the refused keys gives back the date as it was, untouched: the next Tab leaves the field.
            discardTyping();
            touched = false;
            setSelectedSection(sectionAt(0));
            return;
        }
        if (event->matches(QKeySequence::SelectAll)) {
            // The refused keys selected, the next key types the date afresh.
            refusedSinceFocus = false;
            const QSignalBlocker quiet(lineEdit());
            lineEdit()->selectAll();
            return;
        }
        if (!printable || refusedSinceFocus) {
            // The refused keys stay until the person wipes them or leaves; what the sheet answers (Return, Escape)
            // goes on to it.
            if (printable)
                QApplication::beep();
            else
                event->ignore();
            return;
        }
        // Back in the field after a refusal: the date is typed afresh from its first element.
        discardTyping();
        setSelectedSection(sectionAt(0));
    }
    const bool stepKey = text == QLatin1String("+") || text == QLatin1String("=")
        || (text == QLatin1String("-") && !displayFormat().contains(QLatin1Char('-')));
    if (typing && stepKey && typing->current + 1 == sectionCount() && !typing->elements.last().isEmpty()) {
        // A step after the year typed steps the date typed by a day ("15/03/28" + is the 16th).
        finishTyping();
        if (hasRefusedTyping())
            return;
        const Section section = currentSection();
        setDate(date().addDays(text == QLatin1String("-") ? -1 : 1));
        setCurrentSection(section);
        Q_EMIT field->action();
        return;
    }
    const KeyKind kind = printable ? kindOfKey(text) : KeyKind::Other;
    // Digits, a month's name and, once typing began, separators (a '-' too) are typing; every other key ends it.
    if (kind == KeyKind::Digit || (kind == KeyKind::Letter && startsName(text))
        || (kind == KeyKind::Separator && typing)) {
        touched = true;
        typeKey(text, kind);
        return;
    }
    if (typing && printable) {
        // A key that cannot belong to the date being typed is not taken as one of the field's own keys either: it
        // was meant for another field.
        typing->keys += text;
        typing->shown += text;
        refuseTyping();
        return;
    }
    if (key == Qt::Key_Left || key == Qt::Key_Right)
        touched = true;
    finishTyping();
    if (hasRefusedTyping()) {
        event->ignore();
        return;
    }
    if (text == QLatin1String("t") || text == QLatin1String("*")) {
        setDate(LWClock::today());
        Q_EMIT field->action();
        return;
    }
    if (text == QLatin1String("+") || text == QLatin1String("=") || text == QLatin1String("-")) {
        inKeyPress = true;
        const QDate before = date();
        stepBy(text == QLatin1String("-") ? -1 : 1);
        inKeyPress = false;
        if (date() != before)
            Q_EMIT field->action();
        return;
    }
    if (field->handleShortcut(event))
        return;
    if (printable) {
        // Before a date is typed, as while it is, a key that cannot belong to one is refused in words, never dropped
        // without a word: a French keyboard with Caps Lock gives "À&:" for "01/".
        beginTyping();
        typing->keys += text;
        typing->shown += text;
        refuseTyping();
        return;
    }
    const QString shortcutText = event->text();
    if (VELMKeyText::isShortcut(event) && shortcutText.size() == 1 && shortcutText.at(0).isPrint()
        && !shortcutText.at(0).isLetter()) {
        // A shortcut nobody took moves nothing: the spin box would take Control with a separator as the separator and
        // hand the keyboard to the next field.
        event->ignore();
        return;
    }
    const QDate before = date();
    inKeyPress = true;
    QDateEdit::keyPressEvent(event);
    inKeyPress = false;
    if (date() != before)
        Q_EMIT field->action();
}

bool VELMDatePicker::focusNextPrevChild(bool next)
{
    // A date the person did not type into is a single stop for Tab; typed into, Tab walks its elements first.
    if (touched && !hasRefusedTyping()) {
        const int from = typing ? typing->current : currentSectionIndex();
        if (typing && typing->endedByItself && next && typing->separated) {
            // Where the person separates the elements by hand, a Tab is not one of them: it leaves the date, the
            // elements not typed as they show ("12/24" Tab "45": the amount is 45, not the year).
            finishTyping();
            return QWidget::focusNextPrevChild(next);
        }
        if (typing && typing->endedByItself) {
            // Right after an element that ended by itself, the person's Tab ends that element, as a typed separator
            // does: the typing already stands in the next one. Shift+Tab goes back from where the caret stands, to the
            // element that ended ("05" Shift+Tab "06" types the day again).
            typing->endedByItself = false;
            typing->groupElement = -1;
            typing->groupRanOn = false;
            if (next)
                return true;
        }
        const int to = from + (next ? 1 : -1);
        if (from >= 0 && to >= 0 && to < sectionCount()) {
            if (typing) {
                // Tab separates the elements as a typed separator does.
                typing->groupElement = -1;
                typing->groupRanOn = false;
                typeIntoElement(to);
                typing->shown = lineEdit()->text().left(
                    lineEdit()->hasSelectedText() ? lineEdit()->selectionStart() : lineEdit()->cursorPosition());
            } else {
                setSelectedSection(sectionAt(to));
            }
            return true;
        }
    }
    finishTyping();
    // Not the spin box's own walk through the elements: on to the window's next control.
    return QWidget::focusNextPrevChild(next);
}

void VELMDatePicker::focusInEvent(QFocusEvent* event)
{
    // A click picks an element; coming by Tab or by the program, the field is a single stop until typed into.
    touched = event->reason() == Qt::MouseFocusReason;
    QDateEdit::focusInEvent(event);
    // Reached backwards it is still typed from its first element, as a date is written.
    if (event->reason() == Qt::BacktabFocusReason)
        setSelectedSection(sectionAt(0));
    if (hasRefusedTyping()) {
        showRefusedKeys();
        const QSignalBlocker quiet(lineEdit());
        lineEdit()->selectAll();
    }
}

void VELMDatePicker::focusOutEvent(QFocusEvent* event)
{
    finishTyping();
    QDateEdit::focusOutEvent(event);
    touched = false;
    // The spin box writes its date back as the focus leaves; refused keys stay on show.
    if (hasRefusedTyping()) {
        refusedSinceFocus = false;
        showRefusedKeys();
    }
}

void VELMDatePicker::mousePressEvent(QMouseEvent* event)
{
    finishTyping();
    touched = true;
    QDateEdit::mousePressEvent(event);
}

VELMDatePicker::KeyKind VELMDatePicker::kindOfKey(const QString& text) const
{
    if (text.size() != 1 || !text.at(0).isPrint())
        return KeyKind::Other;
    const QChar c = text.at(0);
    if (c.isDigit())
        return KeyKind::Digit;
    // The format's own separators first: some are letters ("年" in "yyyy年M月d日").
    const QString format = displayFormat();
    if (!QStringLiteral("dMy'").contains(c) && format.contains(c))
        return KeyKind::Separator;
    if (c.isLetter())
        return KeyKind::Letter;
    // Besides the format's own, the separators people type between a date's elements; a '-' separates only while a
    // date is being typed. Other punctuation ("&" or "\"" from a French keyboard) belongs to no date.
    if (QStringLiteral("/.- ").contains(c))
        return KeyKind::Separator;
    return KeyKind::Other;
}

bool VELMDatePicker::monthIsNamed() const
{
    return displayFormat().contains(QStringLiteral("MMM"));
}

int VELMDatePicker::monthOfName(const QString& text) const
{
    QString typed = text.trimmed();
    while (typed.endsWith(QLatin1Char('.')))
        typed.chop(1);
    if (typed.isEmpty())
        return 0;
    const QLocale shown = locale();
    for (int month = 1; month <= 12; ++month) {
        for (const QString& name : { shown.monthName(month, QLocale::LongFormat),
                 shown.monthName(month, QLocale::ShortFormat), shown.standaloneMonthName(month, QLocale::LongFormat),
                 shown.standaloneMonthName(month, QLocale::ShortFormat) }) {
            if (name.startsWith(typed, Qt::CaseInsensitive))
                return month;
        }
    }
    return 0;
}

bool VELMDatePicker::startsName(const QString& key) const
{
    if (!monthIsNamed())
        return false;
    const int index = typing ? typing->current : currentSectionIndex();
    if (sectionAt(index) != MonthSection)
        return false;
    // In a month shown by name, a letter that a month's name begins with is typed there before it is any key of the
    // field's ("D" of "Dec"); the keys work in the other elements.
    const QString typed = typing ? typing->elements.at(index) : QString();
    return monthOfName(typed + key) != 0;
}

bool VELMDatePicker::fitsElement(int index, const QString& text) const
{
    bool number = false;
    const int value = text.toInt(&number);
    if (!number)
        return false;
    switch (sectionAt(index)) {
    case DaySection:
        return text.size() <= 2 && value <= 31;
    case MonthSection:
        return text.size() <= 2 && value <= 12;
    case YearSection:
        return text.size() <= (displayFormat().contains(QStringLiteral("yyyy")) ? 4 : 2);
    default:
        return false;
    }
}

bool VELMDatePicker::elementIsFull(int index, const QString& text) const
{
    // Full when no further digit could belong to it.
    return !fitsElement(index, text + QLatin1Char('0'));
}

bool VELMDatePicker::typingIsComplete() const
{
    if (!typing || typing->current + 1 < sectionCount())
        return false;
    const QString& last = typing->elements.at(typing->current);
    return !last.isEmpty() && elementIsFull(typing->current, last);
}

void VELMDatePicker::typeIntoElement(int index)
{
    // What the element held (typed before the person came back to it) stays until a key is typed into it.
    typing->current = index;
    if (!typing->elements.at(index).isEmpty())
        typing->kept[index] = typing->elements.at(index);
    typing->elements[index].clear();
    showTypedKeys();
}

QList<VELMDatePicker::ShownElement> VELMDatePicker::shownElements() const
{
    // The display format cut into its elements and the text between them; quoted text is shown as it stands.
    QList<ShownElement> pieces;
    const QString format = displayFormat();
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format.at(i);
        if (c == QLatin1Char('\'')) {
            QString literal;
            for (++i; i < format.size(); ++i) {
                if (format.at(i) == QLatin1Char('\'')) {
                    if (i + 1 < format.size() && format.at(i + 1) == QLatin1Char('\'')) {
                        literal += QLatin1Char('\'');
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
                literal += format.at(i);
            }
            pieces.append({ NoSection, literal, true });
            continue;
        }
        qsizetype run = 1;
        while (i + run < format.size() && format.at(i + run) == c)
            ++run;
        const Section section = c == QLatin1Char('d') && run <= 2 ? DaySection
            : c == QLatin1Char('M')                               ? MonthSection
            : c == QLatin1Char('y')                               ? YearSection
                                                                  : NoSection;
        pieces.append({ section, format.mid(i, run), false });
        i += run;
    }
    return pieces;
}

void VELMDatePicker::showTypedKeys()
{
    // Each element shows what was typed into it, the others the date offered; the element being typed is marked.
    QString shown;
    qsizetype start = 0;
    qsizetype length = 0;
    int element = 0;
    for (const ShownElement& piece : shownElements()) {
        if (piece.section == NoSection) {
            shown += piece.literal ? piece.text : locale().toString(typing->before, piece.text);
            continue;
        }
        if (element >= typing->elements.size() || sectionAt(element) != piece.section) {
            // A format this reading does not follow: the field's own display of the keys.
            setSelectedSection(sectionAt(typing->current));
            return;
        }
        const QString& typed = typing->elements.at(element);
        const QString& kept = typing->kept.at(element);
        const QString text = !typed.isEmpty() ? typed
            : !kept.isEmpty()                 ? kept
                                              : locale().toString(typing->before, piece.text);
        if (element == typing->current) {
            start = shown.size();
            length = typed.isEmpty() ? text.size() : 0;
            if (!typed.isEmpty())
                start += text.size();
        }
        shown += text;
        ++element;
    }
    // The spin box's own idea of the element being typed follows, found in its own text of the date it holds (the one
    // offered); then the typed text, which it does not read.
    showText(textFromDateTime(dateTime()));
    setCurrentSectionIndex(typing->current);
    showText(shown);
    const QSignalBlocker quiet(lineEdit());
    if (length > 0)
        lineEdit()->setSelection(static_cast<int>(start), static_cast<int>(length));
    else
        lineEdit()->setCursorPosition(static_cast<int>(start));
}

void VELMDatePicker::beginTyping()
{
    if (typing)
        return;
    typing = Typing { QStringList(), QStringList(), std::max(0, currentSectionIndex()), date(), QString() };
    for (int i = 0; i < sectionCount(); ++i) {
        typing->elements.append(QString());
        typing->kept.append(QString());
    }
}

void VELMDatePicker::typeKey(const QString& key, KeyKind kind)
{
    beginTyping();
    typing->keys += key;
    typing->shown += key;
    typing->endedByItself = false;
    const bool last = typing->current + 1 >= sectionCount();
    const QString& element = typing->elements.at(typing->current);
    if (kind == KeyKind::Separator) {
        // A separator ends the element being typed; right after an element ended by itself it is passed over. One
        // after the last element means more elements than the field has.
        if (typingIsComplete())
            return;
        // Where the person separates the elements, each run of digits is one element: digits that ran on from one
        // element into the next were meant as something else (an amount typed into the wrong field).
        if (typing->groupRanOn) {
            refuseTyping();
            return;
        }
        typing->separated = true;
        typing->groupElement = -1;
        if (!element.isEmpty()) {
            if (last) {
                refuseTyping();
                return;
            }
            typeIntoElement(typing->current + 1);
        }
        showTypedKeys();
        return;
    }
    if (typingIsComplete()) {
        refuseTyping();
        return;
    }
    const bool named = sectionAt(typing->current) == MonthSection && monthIsNamed();
    if (kind == KeyKind::Digit
        && (!fitsElement(typing->current, element + key)
            || (named && !element.isEmpty() && !element.at(0).isDigit()))) {
        // The digit begins the next element; after the last there is none to take it.
        if (last) {
            refuseTyping();
            return;
        }
        typeIntoElement(typing->current + 1);
    }
    if (typing->groupElement < 0) {
        typing->groupElement = typing->current;
    } else if (typing->groupElement != typing->current) {
        if (typing->separated) {
            refuseTyping();
            return;
        }
        typing->groupRanOn = true;
    }
    QString& typed = typing->elements[typing->current];
    typed += key;
    typing->kept[typing->current].clear();
    // The field shows the keys as they come; the typed date replaces what it shows once the typing ends.
    if (kind == KeyKind::Digit && elementIsFull(typing->current, typed) && typing->current + 1 < sectionCount()) {
        typeIntoElement(typing->current + 1);
        typing->endedByItself = true;
    } else {
        showTypedKeys();
    }
}

int VELMDatePicker::fullYear(int typed, int digits)
{
    if (digits > 2)
        return typed;
    const int thisYear = LWClock::today().year();
    int year = thisYear / 100 * 100 + typed;
    if (year > thisYear + 19)
        year -= 100;
    else if (year < thisYear - 80)
        year += 100;
    return year;
}

std::optional<QDate> VELMDatePicker::typedDate() const
{
    if (!typing || typing->refused)
        return std::nullopt;
    int year = typing->before.year();
    int month = typing->before.month();
    int day = typing->before.day();
    for (int i = 0; i < typing->elements.size(); ++i) {
        const QString& text = typing->elements.at(i).isEmpty() ? typing->kept.at(i) : typing->elements.at(i);
        if (text.isEmpty())
            continue;
        switch (sectionAt(i)) {
        case DaySection:
            day = text.toInt();
            break;
        case MonthSection:
            month = text.at(0).isDigit() ? text.toInt() : monthOfName(text);
            break;
        case YearSection:
            year = fullYear(text.toInt(), static_cast<int>(text.size()));
            break;
        default:
            break;
        }
    }
    // A day the month lacks (the 30th of February) is no date, as a 13th month is not.
    if (month < 1 || month > 12 || day < 1 || day > QDate(year, month, 1).daysInMonth())
        return std::nullopt;
    const QDate typed(year, month, day);
    if (!typed.isValid() || typed < minimumDate() || typed > maximumDate())
        return std::nullopt;
    return typed;
}

void VELMDatePicker::finishTyping()
{
    if (!typing || typing->refused)
        return;
    const std::optional<QDate> typed = typedDate();
    if (!typed) {
        // No day the field takes (a 31st month, a year outside its range): refused, not read as another day.
        refuseTyping();
        return;
    }
    const QDate before = typing->before;
    lastTyped = TypedKeys { before, typing->keys };
    lastTypedDate = *typed;
    typing.reset();
    // The shown text is written again even when the date stays, as the keys shown may not be a date yet.
    setDate(*typed);
    if (date() != before)
        Q_EMIT field->action();
}

std::optional<VELMDatePicker::TypedKeys> VELMDatePicker::typedKeys() const
{
    if (typing && !typing->keys.isEmpty())
        return TypedKeys { typing->before, typing->keys };
    if (lastTyped && date() == lastTypedDate)
        return lastTyped;
    return std::nullopt;
}

void VELMDatePicker::retype(const TypedKeys& typed)
{
    discardTyping();
    setDate(typed.before);
    setSelectedSection(sectionAt(0));
    for (const QChar key : typed.keys) {
        // Each key as the keyboard gives it: its key code is its letter's own, upper case.
        QKeyEvent press(QEvent::KeyPress, key.toUpper().unicode(), Qt::NoModifier, QString(key));
        keyPressEvent(&press);
    }
}

void VELMDatePicker::discardTyping()
{
    lastTyped.reset();
    if (!typing)
        return;
    const bool refused = typing->refused;
    const QDate before = typing->before;
    typing.reset();
    refusedSinceFocus = false;
    if (refused) {
        if (readingSetAside) {
            lineEdit()->setValidator(readingSetAside);
            readingSetAside = nullptr;
        }
        setRefusedLook(false);
        setDate(before);
        QToolTip::hideText();
    }
}

void VELMDatePicker::refuseTyping()
{
    typing->refused = true;
    refusedSinceFocus = true;
    QApplication::beep();
    showRefusedKeys();
    if (hasFocus())
        showRefusal();
}

void VELMDatePicker::showRefusedKeys()
{
    // The spin box's own value goes back to the date it had; the keys are only shown. Its reading of the text stays
    // away while they show: leaving the field, it would make a date of them after all (the 30th of February the 28th).
    if (!readingSetAside) {
        readingSetAside = lineEdit()->validator();
        lineEdit()->setValidator(nullptr);
    }
    setDate(typing->before);
    showText(typing->shown);
    setRefusedLook(true);
}

void VELMDatePicker::showText(const QString& text)
{
    // The spin box does not hear of the text, which it would read at once and write its own date over; nor does its
    // reading check it, which would correct the keys into a date of its own.
    const QSignalBlocker quiet(lineEdit());
    const QValidator* reading = lineEdit()->validator();
    lineEdit()->setValidator(nullptr);
    lineEdit()->setText(text);
    lineEdit()->setValidator(reading);
}

void VELMDatePicker::setRefusedLook(bool refused)
{
    QPalette look = palette();
    look.setColor(QPalette::Text, refused ? QColor(200, 0, 0) : QApplication::palette(this).color(QPalette::Text));
    setPalette(look);
    lineEdit()->setPalette(look);
    setToolTip(refused ? refusal() : QString());
}

QString VELMDatePicker::refusal() const
{
    if (!hasRefusedTyping())
        return QString();
    return tr("\"%1\" is not a date this field can take. Type the date again, or press Backspace to keep %2.")
        .arg(typing->shown.trimmed(), locale().toString(typing->before, displayFormat()));
}

void VELMDatePicker::showRefusal()
{
    if (hasRefusedTyping())
        QToolTip::showText(mapToGlobal(QPoint(0, height())), refusal(), this);
}

namespace {

const QString keptDateFormat = QStringLiteral("yyyy-MM-dd");

QJsonArray keptTexts(const QStringList& texts)
{
    QJsonArray array;
    for (const QString& text : texts)
        array.append(text);
    return array;
}

// Each a short text, as many as the field has elements; none when the array is not that.
std::optional<QStringList> textsOfKept(const QJsonValue& value, int count)
{
    const QJsonArray array = value.toArray();
    if (!value.isArray() || array.size() != count)
        return std::nullopt;
    QStringList texts;
    for (const QJsonValue& text : array) {
        if (!text.isString() || text.toString().size() > 16)
            return std::nullopt;
        texts.append(text.toString());
    }
    return texts;
}

} // namespace

QJsonObject VELMDatePicker::keptState() const
{
    QJsonObject state { { QStringLiteral("format"), displayFormat() },
        { QStringLiteral("date"), date().toString(keptDateFormat) },
        { QStringLiteral("element"), std::max(0, currentSectionIndex()) }, { QStringLiteral("touched"), touched } };
    if (typing) {
        state.insert(QStringLiteral("typing"),
            QJsonObject { { QStringLiteral("before"), typing->before.toString(keptDateFormat) },
                { QStringLiteral("elements"), keptTexts(typing->elements) },
                { QStringLiteral("kept"), keptTexts(typing->kept) }, { QStringLiteral("current"), typing->current },
                { QStringLiteral("keys"), typing->keys }, { QStringLiteral("shown"), typing->shown },
                { QStringLiteral("refused"), typing->refused },
                { QStringLiteral("groupElement"), typing->groupElement },
                { QStringLiteral("groupRanOn"), typing->groupRanOn },
                { QStringLiteral("separated"), typing->separated },
                { QStringLiteral("endedByItself"), typing->endedByItself } });
        return state;
    }
    if (lastTyped && date() == lastTypedDate)
        state.insert(QStringLiteral("typed"),
            QJsonObject { { QStringLiteral("before"), lastTyped->before.toString(keptDateFormat) },
                { QStringLiteral("keys"), lastTyped->keys } });
    const QString own = textFromDateTime(dateTime());
    if (lineEdit()->text() != own) {
        state.insert(QStringLiteral("text"), lineEdit()->text());
        state.insert(QStringLiteral("cursor"), lineEdit()->cursorPosition());
    }
    return state;
}

bool VELMDatePicker::showKeptState(const QJsonObject& state)
{
    // Written by this program, but read as any file is: anything not as written shows nothing of it.
    const auto dateOf = [this](const QJsonValue& value) {
        const QDate day = QDate::fromString(value.toString(), keptDateFormat);
        return day.isValid() && day >= minimumDate() && day <= maximumDate() ? day : QDate();
    };
    const QDate shown = dateOf(state.value(QStringLiteral("date")));
    if (!shown.isValid() || state.value(QStringLiteral("format")).toString() != displayFormat())
        return false;
    const int count = sectionCount();
    std::optional<Typing> kept;
    if (state.contains(QStringLiteral("typing"))) {
        const QJsonObject typed = state.value(QStringLiteral("typing")).toObject();
        const auto elements = textsOfKept(typed.value(QStringLiteral("elements")), count);
        const auto keptTexts = textsOfKept(typed.value(QStringLiteral("kept")), count);
        const QDate before = dateOf(typed.value(QStringLiteral("before")));
        const int current = typed.value(QStringLiteral("current")).toInt(-1);
        const int group = typed.value(QStringLiteral("groupElement")).toInt(-2);
        const QString keys = typed.value(QStringLiteral("keys")).toString();
        if (!elements || !keptTexts || !before.isValid() || current < 0 || current >= count || group < -1
            || group >= count || keys.isEmpty() || keys.size() > 64)
            return false;
        // Records kept before the shown keys were kept show the keys as typed.
        const QString shownKeys = typed.value(QStringLiteral("shown")).toString(keys);
        if (shownKeys.size() > 64)
            return false;
        kept = Typing { *elements, *keptTexts, current, before, keys, shownKeys,
            typed.value(QStringLiteral("refused")).toBool(),
            group, typed.value(QStringLiteral("groupRanOn")).toBool(),
            typed.value(QStringLiteral("separated")).toBool(), typed.value(QStringLiteral("endedByItself")).toBool() };
    }
    discardTyping();
    setDate(kept ? kept->before : shown);
    const int element = state.value(QStringLiteral("element")).toInt(0);
    setCurrentSectionIndex(element >= 0 && element < count ? element : 0);
    touched = state.value(QStringLiteral("touched")).toBool();
    if (kept) {
        typing = std::move(kept);
        if (typing->refused) {
            refusedSinceFocus = true;
            showRefusedKeys();
        } else {
            showTypedKeys();
        }
        return true;
    }
    const QJsonObject typed = state.value(QStringLiteral("typed")).toObject();
    const QDate typedBefore = dateOf(typed.value(QStringLiteral("before")));
    const QString typedKeys = typed.value(QStringLiteral("keys")).toString();
    if (typedBefore.isValid() && !typedKeys.isEmpty() && typedKeys.size() <= 64) {
        lastTyped = TypedKeys { typedBefore, typedKeys };
        lastTypedDate = date();
    }
    // A text of the spin box's own that is not the date's (an element wiped), given to it as typed text is.
    const QString text = state.value(QStringLiteral("text")).toString();
    if (state.value(QStringLiteral("text")).isString() && text.size() <= 64) {
        lineEdit()->setText(text);
        lineEdit()->setCursorPosition(state.value(QStringLiteral("cursor")).toInt(static_cast<int>(text.size())));
    }
    return true;
}

VELMTextDatePicker::VELMTextDatePicker(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    picker = new VELMDatePicker(this);
    layout->addWidget(picker);
    setFocusProxy(picker);
    setFunctionForKeyEquivalent(&syncDateToCurrentYear, QStringLiteral("Y"));
    setFunctionForKeyEquivalent(&syncDateToCurrentMonth, QStringLiteral("M"));
    setFunctionForKeyEquivalent(&syncDateToCurrentDay, QStringLiteral("D"));
}

QDate VELMTextDatePicker::dateValue() const
{
    // A date being typed is the field's value as soon as someone reads it; refused keys leave the date as it was.
    picker->finishTyping();
    return picker->hasRefusedTyping() ? picker->dateBeforeTyping() : picker->date();
}

bool VELMTextDatePicker::hasRefusedTyping() const
{
    picker->finishTyping();
    return picker->hasRefusedTyping();
}

void VELMTextDatePicker::showRefusedTyping()
{
    picker->setFocus(Qt::OtherFocusReason);
    picker->showRefusal();
}

void VELMTextDatePicker::setDateValue(const QDate& date)
{
    picker->discardTyping();
    picker->setDate(date.isValid() ? date : LWClock::today());
}

qsizetype VELMTextDatePicker::indexOfEntry(const QString& key, Qt::KeyboardModifiers modifiers) const
{
    for (qsizetype i = 0; i < keyEquivalents.size(); ++i) {
        const Entry& entry = keyEquivalents.at(i);
        if (entry.key.compare(key, Qt::CaseInsensitive) == 0 && entry.modifiers == modifiers)
            return i;
    }
    return -1;
}

void VELMTextDatePicker::setValueForKeyEquivalent(
    const QDate& value, const QString& key, Qt::KeyboardModifiers modifiers)
{
    removeKeyEquivalent(key, modifiers);
    keyEquivalents.append({ key, modifiers, value, {} });
}

void VELMTextDatePicker::setFunctionForKeyEquivalent(
    DateFunction function, const QString& key, Qt::KeyboardModifiers modifiers)
{
    removeKeyEquivalent(key, modifiers);
    keyEquivalents.append({ key, modifiers, std::nullopt, std::move(function) });
}

void VELMTextDatePicker::removeKeyEquivalent(const QString& key, Qt::KeyboardModifiers modifiers)
{
    const qsizetype index = indexOfEntry(key, modifiers);
    if (index >= 0)
        keyEquivalents.removeAt(index);
}

std::optional<QDate> VELMTextDatePicker::valueForKeyEquivalent(
    const QString& key, Qt::KeyboardModifiers modifiers) const
{
    const qsizetype index = indexOfEntry(key, modifiers);
    if (index < 0)
        return std::nullopt;
    const Entry& entry = keyEquivalents.at(index);
    if (entry.value)
        return entry.value;
    if (!entry.function)
        return std::nullopt;
    const QDate result = entry.function(dateValue());
    return result.isValid() ? std::optional<QDate>(result) : std::nullopt;
}

bool VELMTextDatePicker::handleShortcut(QKeyEvent* event)
{
    const QString text = event->text();
    if (text.isEmpty() || !text.at(0).isPrint() || text.at(0).isDigit())
        return false;
    // Modifiers must match exactly: Shift-Y is not the "Y" shortcut.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (text.compare(QLatin1String("c"), Qt::CaseSensitive) == 0 && modifiers == Qt::NoModifier) {
        openCalendar();
        return true;
    }
    const std::optional<QDate> value = valueForKeyEquivalent(text, modifiers);
    if (!value)
        return false;
    setDateValue(*value);
    Q_EMIT action();
    return true;
}

QDate VELMTextDatePicker::syncDateToCurrentYear(const QDate& date)
{
    const QDate today = LWClock::today();
    if (!date.isValid())
        return today;
    int day = date.day();
    if (date.month() == 2 && day >= 29 && !QDate::isLeapYear(today.year()))
        day = 28;
    return QDate(today.year(), date.month(), day);
}

QDate VELMTextDatePicker::syncDateToCurrentMonth(const QDate& date)
{
    const QDate today = LWClock::today();
    if (!date.isValid())
        return today;
    // Clamped to the length of the month the date lands in (February of the date's own year), so the result is
    // always a real day.
    const int days = QDate(date.year(), today.month(), 1).daysInMonth();
    return QDate(date.year(), today.month(), std::min(date.day(), days));
}

QDate VELMTextDatePicker::syncDateToCurrentDay(const QDate& date)
{
    const QDate today = LWClock::today();
    if (!date.isValid())
        return today;
    return QDate(date.year(), date.month(), std::min(today.day(), date.daysInMonth()));
}

void VELMTextDatePicker::setShowsDatePickerButton(bool shows)
{
    if (shows == (button != nullptr))
        return;
    if (shows) {
        button = new VELMDatePickerButton(this);
        layout()->addWidget(button);
        setTabOrder(picker, button);
    } else {
        delete button;
        button = nullptr;
    }
}

void VELMTextDatePicker::openCalendar()
{
    if (!button || (button->datePickerWindow() && button->datePickerWindow()->isVisible()))
        return;
    button->openDatePickerAtLocation(mapToGlobal(QPoint(0, height())));
}

VELMDatePickerWindow::VELMDatePickerWindow(QWidget* parent)
    : QFrame(parent, Qt::Popup)
{
    setAttribute(Qt::WA_DeleteOnClose);
    // A click in another window only closes the calendar; it must not act there too.
    setAttribute(Qt::WA_NoMouseReplay);
    setFrameShape(QFrame::Box);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    calendarWidget = new QCalendarWidget(this);
    calendarWidget->setCalendar(QCalendar(QCalendar::System::Gregorian));
    calendarWidget->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    ok = new QPushButton(tr("OK"), this);
    ok->setDefault(true);
    layout->addWidget(calendarWidget);
    layout->addWidget(ok, 0, Qt::AlignRight);
    connect(ok, &QPushButton::clicked, this, &QWidget::close);
    connect(calendarWidget, &QCalendarWidget::selectionChanged, this,
        [this] { Q_EMIT dateChosen(calendarWidget->selectedDate()); });
    connect(calendarWidget, &QCalendarWidget::activated, this, &QWidget::close);
}

void VELMDatePickerWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        // The day shown at opening comes back, and the field hears of it like any other change.
        {
            const QSignalBlocker quiet(calendarWidget);
            calendarWidget->setSelectedDate(dateAtOpening);
        }
        Q_EMIT dateChosen(dateAtOpening);
        close();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        close();
        return;
    }
    QFrame::keyPressEvent(event);
}

VELMDatePickerButton::VELMDatePickerButton(VELMTextDatePicker* field)
    : VELMButton(field)
    , field(field)
{
    setText(QStringLiteral("\u25BE"));
    setFixedWidth(22);
    setFocusPolicy(Qt::TabFocus);
    // Return in a sheet answers its default button, also from here.
    setAutoDefault(false);
    connect(this, &QAbstractButton::clicked, field, &VELMTextDatePicker::openCalendar);
}

QRect VELMDatePickerButton::placement(
    const QPoint& wished, const QSize& size, const QRect& button, const QRect& visible)
{
    QRect frame(wished, size);
    if (frame.bottom() > visible.bottom())
        frame.moveBottom(button.top() - 1);
    if (button.left() + size.width() > visible.right() + 1)
        frame.moveRight(button.left() - 1);
    else if (visible.left() > wished.x())
        frame.moveLeft(button.right() + 1);
    return frame;
}

void VELMDatePickerButton::openDatePickerAtLocation(const QPoint& topLeft)
{
    if (window && window->isVisible())
        return;
    QScreen* screen = this->screen();
    if (!screen)
        return;
    window = new VELMDatePickerWindow(this);
    window->dateAtOpening = field->dateValue();
    window->calendar()->setSelectedDate(field->dateValue());
    connect(window, &VELMDatePickerWindow::dateChosen, field, [this](const QDate& date) {
        field->setDateValue(date);
        Q_EMIT field->action();
    });
    window->adjustSize();
    const QRect buttonRect(mapToGlobal(QPoint(0, 0)), size());
    window->setGeometry(placement(topLeft, window->size(), buttonRect, screen->availableGeometry()));
    window->show();
    window->calendar()->setFocus();
}
