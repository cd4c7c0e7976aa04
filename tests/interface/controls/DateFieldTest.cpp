#include "interface/controls/VELMTextDatePicker.h"
#include "platform/LWClock.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QJsonArray>
#include <QJsonDocument>
#include <QKeySequence>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {

struct DateWindow {
    QWidget window;
    VELMTextDatePicker* field = new VELMTextDatePicker(&window);
    QPushButton* after = new QPushButton("after", &window);
    int actions = 0;
    explicit DateWindow(bool withButton = false)
    {
        field->setShowsDatePickerButton(withButton);
        field->setGeometry(10, 10, 180, 26);
        after->setGeometry(10, 50, 80, 26);
        QObject::connect(field, &VELMTextDatePicker::action, [this] { ++actions; });
        window.setGeometry(100, 100, 260, 100);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        field->datePicker()->setFocus();
    }
};

struct ClockGuard {
    explicit ClockGuard(QDate today) { LWClock::setFixedNow(QDateTime(today, QTime(15, 30))); }
    ~ClockGuard() { LWClock::setFixedNow(std::nullopt); }
};

} // namespace

TEST(DateField, KeysStepsAndShortcuts)
{
    struct Case {
        QDate date;
        QDate today;
        QDateTimeEdit::Section section;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QDate expected;
    };
    const auto day = QDateTimeEdit::DaySection, month = QDateTimeEdit::MonthSection;
    const Case cases[] = {
        {{2020, 2, 29}, {2023, 6, 10}, day, Qt::Key_Y, {}, {2023, 2, 28}},
        {{2020, 2, 29}, {2024, 6, 10}, day, Qt::Key_Y, {}, {2024, 2, 29}},
        {{2020, 3, 31}, {2023, 4, 15}, day, Qt::Key_M, {}, {2020, 4, 30}},
        {{2023, 5, 30}, {2024, 2, 20}, day, Qt::Key_M, {}, {2023, 2, 28}}, // never a day February lacks
        {{2023, 2, 10}, {2023, 3, 30}, day, Qt::Key_D, {}, {2023, 2, 28}},
        {{2023, 1, 31}, {2023, 6, 1}, day, Qt::Key_Up, {}, {2023, 2, 1}},
        {{2023, 1, 31}, {2023, 6, 1}, day, Qt::Key_Plus, {}, {2023, 2, 1}},
        {{2023, 12, 15}, {2023, 6, 1}, month, Qt::Key_Up, {}, {2024, 1, 15}},
        {{2023, 3, 1}, {2023, 6, 1}, day, Qt::Key_Minus, {}, {2023, 2, 28}},
        {{2023, 3, 1}, {2023, 6, 1}, day, Qt::Key_Down, {}, {2023, 2, 28}},
        {{2020, 2, 29}, {2023, 6, 10}, day, Qt::Key_Y, Qt::ShiftModifier, {2020, 2, 29}},
        {{2020, 2, 29}, {2023, 6, 10}, day, Qt::Key_Y, Qt::ControlModifier, {2020, 2, 29}},
        {{2020, 2, 29}, {2023, 6, 10}, day, Qt::Key_T, {}, {2023, 6, 10}},
    };
    DateWindow w;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date.toString(Qt::ISODate).toStdString() + " key " + std::to_string(c.key));
        ClockGuard clock(c.today);
        w.field->setDateValue(c.date);
        w.field->datePicker()->setCurrentSection(c.section);
        const int before = w.actions;
        QTest::keyClick(w.field->datePicker(), c.key, c.modifiers);
        EXPECT_EQ(w.field->dateValue(), c.expected);
        EXPECT_EQ(w.actions - before, c.expected != c.date ? 1 : 0);
    }
}

TEST(DateField, OwnersAddKeysAndTabWalksTheElementsOnceTypedInto)
{
    DateWindow w(true);
    w.field->setValueForKeyEquivalent(QDate(2022, 7, 4), "L");
    w.field->setDateValue(QDate(2023, 1, 1));
    QTest::keyClick(w.field->datePicker(), Qt::Key_L);
    EXPECT_EQ(w.field->dateValue(), QDate(2022, 7, 4));
    w.field->removeKeyEquivalent("l");
    EXPECT_FALSE(w.field->valueForKeyEquivalent("L", {}));

    VELMDatePicker* picker = w.field->datePicker();
    picker->setLocale(QLocale::c());
    picker->setDisplayFormat("M/d/yyyy");
    // Not typed into, the date is one stop of Tab, whichever element shows selected.
    for (int section : { 0, 1 }) {
        picker->setFocus(Qt::TabFocusReason);
        picker->setCurrentSectionIndex(section);
        QTest::keyClick(picker, Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), w.field->datePickerButton()) << "the calendar button is next";
    }
    // Typed into, Tab goes on to the next element and leaves from the last.
    picker->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(picker, "1");
    QTest::keyClick(picker, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), picker);
    EXPECT_EQ(picker->currentSectionIndex(), 1);
    QTest::keyClicks(picker, "1"); // a day of 10 to 19 could follow
    QTest::keyClick(picker, Qt::Key_Tab);
    EXPECT_EQ(picker->currentSectionIndex(), 2);
    QTest::keyClicks(picker, "2024");
    QTest::keyClick(picker, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), w.field->datePickerButton());
    EXPECT_EQ(w.field->dateValue(), QDate(2024, 1, 1));
}

TEST(DateField, TheCalendarFollowsArrowsRestoresOnEscapeAndSwallowsOutsideClicks)
{
    DateWindow w(true);
    w.field->setDateValue(QDate(2023, 5, 10));
    QTest::keyClick(w.field->datePicker(), Qt::Key_C);
    auto* popup = qobject_cast<VELMDatePickerWindow*>(QApplication::activePopupWidget());
    ASSERT_NE(popup, nullptr);
    EXPECT_GE(popup->y(), w.field->mapToGlobal(QPoint(0, w.field->height())).y() - 1) << "hangs below the field";
    QWidget* days = QApplication::focusWidget();
    ASSERT_NE(days, nullptr);
    QTest::keyClick(days, Qt::Key_Right);
    EXPECT_EQ(w.field->dateValue(), QDate(2023, 5, 11));
    QTest::keyClick(days, Qt::Key_Down);
    EXPECT_EQ(w.field->dateValue(), QDate(2023, 5, 18));
    const int before = w.actions;
    QTest::keyClick(popup, Qt::Key_Escape);
    EXPECT_EQ(w.field->dateValue(), QDate(2023, 5, 10));
    EXPECT_EQ(w.actions, before + 1) << "the restored day reaches the field's owner";
    EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }, 1000));

    QWidget other;
    auto* target = new QPushButton("target", &other);
    target->setGeometry(0, 0, 100, 40);
    other.setGeometry(500, 400, 120, 60);
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    int clicks = 0;
    QObject::connect(target, &QPushButton::clicked, [&] { ++clicks; });
    w.field->openCalendar();
    ASSERT_NE(QApplication::activePopupWidget(), nullptr);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    // Through the window system, as a real click comes, so the open calendar sees it first.
    QTest::mouseClick(other.windowHandle(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }, 1000));
    EXPECT_EQ(clicks, 0) << "the click only closed the calendar";
    EXPECT_EQ(w.field->dateValue(), QDate(2023, 5, 11)) << "the chosen day stays";
}

TEST(DateField, TheCalendarStaysOnScreenAtThreeEdges)
{
    const QRect visible(0, 0, 1000, 800);
    const QSize size(200, 180);
    struct Case {
        const char* edge;
        QRect button;
        QPoint wished;
        QPoint expected;
    };
    const Case cases[] = {
        {"middle", {400, 300, 20, 20}, {300, 320}, {300, 320}},
        {"bottom", {400, 700, 20, 20}, {300, 720}, {300, 700 - 180}},
        {"right", {900, 300, 20, 20}, {800, 320}, {900 - 200, 320}},
        {"left", {10, 300, 20, 20}, {-90, 320}, {30, 320}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edge);
        EXPECT_EQ(VELMDatePickerButton::placement(c.wished, size, c.button, visible).topLeft(), c.expected);
    }
}

// The field alone takes a date typed as it shows it, whatever the date range; keys that are not typing still act: a
// '-' steps down unless a date is being typed, and letters are the field's keys except in a month shown by name.
TEST(DateField, TypedDatesAndTheKeysBesideThem)
{
    struct Case {
        const char* format;
        int section; // where the typing starts
        const char* keys;
        QDate expected;
    };
    const Case cases[] = {
        { "M/d/yyyy", 0, "12/31/2024", { 2024, 12, 31 } },
        { "M/d/yyyy", 0, "1/2/45", { 2045, 1, 2 } }, // two-digit years: 80 back, 19 ahead of 2026
        { "M/d/yyyy", 0, "1/2/46", { 1946, 1, 2 } }, { "yyyy-MM-dd", 0, "2023-4-9", { 2023, 4, 9 } },
        { "yyyy-MM-dd", 2, "-", { 2020, 6, 14 } }, // not typing: a step down
        { "dd/MM/yyyy", 0, "030421", { 2021, 4, 3 } }, // digits alone fill the elements by their widths
        { "d MMM yyyy", 1, "D", { 2020, 12, 15 } }, // a month by name takes its letters
        { "d MMM yyyy", 0, "M", { 2020, 3, 15 } }, // in the day element "M" is the field's key (this month)
    };
    ClockGuard clock(QDate(2026, 3, 14));
    DateWindow w;
    VELMDatePicker* picker = w.field->datePicker();
    picker->setLocale(QLocale::c());
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.format) + " keys " + c.keys);
        picker->setDisplayFormat(QString::fromLatin1(c.format));
        w.field->setDateValue(QDate(2020, 6, 15));
        picker->setFocus();
        picker->setSelectedSection(picker->sectionAt(c.section));
        QTest::keyClicks(picker, QString::fromLatin1(c.keys));
        EXPECT_EQ(w.field->dateValue(), c.expected);
        w.after->setFocus();
        EXPECT_EQ(w.field->dateValue(), c.expected) << "kept when the field is left";
    }
}

// While a date is typed, each element shows the keys typed into it (a month shown by name too), the others the date
// offered; once the field is left it shows the date in its own form.
TEST(DateField, EachElementShowsWhatIsTyped)
{
    struct Case {
        const char* format;
        const char* keys;
        const char* shown;
        const char* left;
    };
    const Case cases[] = {
        { "d MMM yyyy", "28/2", "28 2 2020", "28 Feb 2020" },
        { "d MMM yyyy", "28/2/2024", "28 2 2024", "28 Feb 2024" },
        { "dd/MM/yyyy", "3/4", "3/4/2020", "03/04/2020" },
        { "M/d/yyyy", "12/", "12/15/2020", "12/15/2020" },
    };
    ClockGuard clock(QDate(2026, 3, 14));
    DateWindow w;
    VELMDatePicker* picker = w.field->datePicker();
    picker->setLocale(QLocale::c());
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.format) + " keys " + c.keys);
        picker->setDisplayFormat(QString::fromLatin1(c.format));
        w.field->setDateValue(QDate(2020, 6, 15));
        picker->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(picker, QString::fromLatin1(c.keys));
        EXPECT_EQ(picker->text(), QString::fromLatin1(c.shown));
        w.after->setFocus();
        EXPECT_EQ(picker->text(), QString::fromLatin1(c.left));
    }
}

// Keys that give no date the field takes are refused where they are typed: the field shows them, marked, keeps the
// date it had (for anyone who reads it) and takes no more keys until it is left; coming back, a date is typed afresh.
// Backspace puts the date back as it was.
TEST(DateField, KeysThatGiveNoDateAreRefusedAndTheDateKept)
{
    struct Case {
        const char* format;
        const char* keys;
        const char* shown; // the keys the field shows, up to the one refused
    };
    const Case cases[] = {
        { "M/d/yy", "12/31/9999", "12/31/999" }, // a year wider than its element
        { "M/d/yyyy", "4/3/12.34", "4/3/12." }, // an amount typed into the year
        { "d MMM yyyy", "12/31/9999", "12/31" }, // after a separator the 1 cannot run on from the month to the year
        { "dd/MM/yyyy", "34.20", "34." }, // an amount: its digits ran on from the day into the month
        { "dd.MM.yy", "38.70", "38." },
        { "M/d/yyyy", "12/2023", "12/202" }, // the year's digits ran on from the day into the year
        { "M/d/yyyy", "4/3 City", "4/3 C" }, // a letter that names no month while a date is being typed
        { "M/d/yyyy", "12/31/9999", "12/31/9999" }, // a year outside the field's range, refused as it is left
        { "M/d/yyyy", "2/30/2026", "2/30/2026" }, // a day the month lacks, refused as it is left
        { "d MMM yyyy", "31 nov 2026", "31 nov 2026" },
        // Keys that cannot begin a date: a French keyboard with Caps Lock gives "\u00C0&:&&:\u00C9\u00C0\u00C9-" for
        // "01/11/2026", and its "-" does not step the date.
        { "dd/MM/yyyy", "\u00C0&:&&:\u00C9\u00C0\u00C9-", "\u00C0" },
        { "dd.MM.yyyy", "&1.2.2026", "&" },
        { "M/d/yyyy", "x", "x" },
    };
    ClockGuard clock(QDate(2026, 3, 14));
    DateWindow w;
    VELMDatePicker* picker = w.field->datePicker();
    picker->setLocale(QLocale::c());
    picker->setDateRange(QDate(1900, 1, 1), QDate(2100, 1, 1));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.format) + " keys " + c.keys);
        picker->setDisplayFormat(QString::fromLatin1(c.format));
        w.field->setDateValue(QDate(2020, 6, 15));
        const int actions = w.actions;
        picker->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(picker, QString::fromUtf8(c.keys));
        w.after->setFocus();
        EXPECT_TRUE(w.field->hasRefusedTyping());
        EXPECT_EQ(picker->text(), QString::fromUtf8(c.shown));
        EXPECT_FALSE(picker->toolTip().isEmpty()) << "a word on why";
        EXPECT_EQ(w.field->dateValue(), QDate(2020, 6, 15));
        EXPECT_EQ(w.actions, actions) << "no date was taken";

        // Coming back, the refused keys are still on show; a date typed afresh replaces them.
        w.field->showRefusedTyping();
        QApplication::processEvents();
        EXPECT_EQ(picker->text(), QString::fromUtf8(c.shown));
        const QString format = QString::fromLatin1(c.format);
        QTest::keyClicks(picker, format.contains("MMM") ? "2 Jan 2021" : format.startsWith('d') ? "2/1/21" : "1/2/21");
        w.after->setFocus();
        EXPECT_FALSE(w.field->hasRefusedTyping());
        EXPECT_EQ(w.field->dateValue(), QDate(2021, 1, 2));
        EXPECT_TRUE(picker->toolTip().isEmpty());
    }
    // Backspace right after the refusal keeps the date as it was.
    picker->setDisplayFormat("M/d/yyyy");
    w.field->setDateValue(QDate(2020, 6, 15));
    picker->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(picker, "4/3/12.34");
    ASSERT_TRUE(w.field->hasRefusedTyping());
    QTest::keyClick(picker, Qt::Key_Backspace);
    EXPECT_FALSE(w.field->hasRefusedTyping());
    EXPECT_EQ(picker->text(), "6/15/2020");
    // The date is again as it was offered: one Tab leaves it, and what is typed next cannot change it.
    QTest::keyClick(picker, Qt::Key_Tab);
    QTest::keyClicks(QApplication::focusWidget(), "1200");
    EXPECT_EQ(QApplication::focusWidget(), w.after);
    EXPECT_EQ(w.field->dateValue(), QDate(2020, 6, 15));
}

namespace {

// A key as the window system sends it: the modifier's own press first (no text), then the key with its modifiers and
// the text it gives, then both let go.
struct Stroke {
    Qt::Key modifier; // Qt::Key_unknown: the key alone
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    QString text;
};

enum class Keyboard { Us, Gb, FrAzerty, FrShiftLock, De, Br, BrModeSwitch };

const char* nameOf(Keyboard keyboard)
{
    switch (keyboard) {
    case Keyboard::Us: return "us";
    case Keyboard::Gb: return "gb";
    case Keyboard::FrAzerty: return "fr AZERTY";
    case Keyboard::FrShiftLock: return "fr AZERTY, Caps Lock on";
    case Keyboard::De: return "de";
    case Keyboard::Br: return "br (AltGr)";
    case Keyboard::BrModeSwitch: return "br (group switch)";
    }
    return "";
}

Qt::Key keyOf(QChar c)
{
    switch (c.unicode()) {
    case '/': return Qt::Key_Slash;
    case '.': return Qt::Key_Period;
    case '-': return Qt::Key_Minus;
    case ',': return Qt::Key_Comma;
    default: return Qt::Key(Qt::Key_0 + c.digitValue());
    }
}

// How each keyboard types the characters of a date and an amount.
Stroke strokeOf(Keyboard keyboard, QChar c)
{
    const Qt::Key key = keyOf(c);
    const Stroke plain { Qt::Key_unknown, key, Qt::NoModifier, QString(c) };
    const Stroke shifted { Qt::Key_Shift, key, Qt::ShiftModifier, QString(c) };
    switch (keyboard) {
    case Keyboard::Us:
    case Keyboard::Gb:
        return plain;
    case Keyboard::FrAzerty:
        // The top row gives digits with Shift; "/" and "." are Shift on the keys beside "M".
        return c == QLatin1Char('-') || c == QLatin1Char(',') ? plain : shifted;
    case Keyboard::FrShiftLock:
        // Caps Lock held as a shift lock: the digits come unshifted, the lock pressed before each.
        return c.isDigit() ? Stroke { Qt::Key_CapsLock, key, Qt::NoModifier, QString(c) } : plain;
    case Keyboard::De:
        return c == QLatin1Char('/') ? shifted : plain;
    case Keyboard::Br:
        return c == QLatin1Char('/') ? Stroke { Qt::Key_AltGr, key, Qt::GroupSwitchModifier, QString(c) } : plain;
    case Keyboard::BrModeSwitch:
        return c == QLatin1Char('/') ? Stroke { Qt::Key_Mode_switch, key, Qt::GroupSwitchModifier, QString(c) }
                                     : plain;
    }
    return plain;
}

void send(const Stroke& stroke)
{
    const auto deliver = [](QTest::KeyAction action, Qt::Key key, Qt::KeyboardModifiers modifiers, const QString& text) {
        if (QWidget* target = QApplication::focusWidget())
            QTest::sendKeyEvent(action, target, key, text, modifiers);
    };
    const Qt::KeyboardModifiers held = stroke.modifier == Qt::Key_unknown ? Qt::KeyboardModifiers() : stroke.modifiers;
    if (stroke.modifier != Qt::Key_unknown)
        deliver(QTest::Press, stroke.modifier, held, QString());
    deliver(QTest::Press, stroke.key, stroke.modifiers, stroke.text);
    deliver(QTest::Release, stroke.key, stroke.modifiers, stroke.text);
    if (stroke.modifier != Qt::Key_unknown)
        deliver(QTest::Release, stroke.modifier, held, QString());
}

void typeOn(Keyboard keyboard, const QString& text)
{
    for (const QChar c : text)
        send(strokeOf(keyboard, c));
}

void tab(bool backwards)
{
    if (backwards)
        send({ Qt::Key_Shift, Qt::Key_Backtab, Qt::ShiftModifier, QString() });
    else
        send({ Qt::Key_unknown, Qt::Key_Tab, Qt::NoModifier, QString() });
}

// The person clicks the last element of the date (the caret lands in it) and types from there.
void clickLastElement(VELMDatePicker* picker)
{
    auto* edit = picker->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    picker->window()->setFocus();
    edit->setCursorPosition(static_cast<int>(edit->text().size()));
    const QRect end = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(end.left() - 3, end.center().y()));
    ASSERT_EQ(QApplication::focusWidget(), picker);
    ASSERT_EQ(picker->currentSectionIndex(), 2);
}

} // namespace

// Every keyboard types a date in every order by every road: separators, Tab, Shift+Tab from the last element back, and
// digits alone. A modifier pressed on the way ends nothing, and a Tab after an element that ended by itself (a
// two-digit day or month) separates as a typed separator does; the keys that follow the date are the next field's.
TEST(DateField, EveryKeyboardTypesADateByEveryRoad)
{
    struct Order {
        const char* format;
        QChar separator;
        // The elements in the order shown, for 20 November 2026 and 1 May 2026.
        QStringList november;
        QStringList may;
    };
    const Order orders[] = {
        { "M/d/yyyy", '/', { "11", "20", "2026" }, { "05", "01", "2026" } },
        { "dd/MM/yyyy", '/', { "20", "11", "2026" }, { "01", "05", "2026" } },
        { "dd.MM.yyyy", '.', { "20", "11", "2026" }, { "01", "05", "2026" } },
        { "yyyy-MM-dd", '-', { "2026", "11", "20" }, { "2026", "05", "01" } },
        { "dd/MM/yy", '/', { "20", "11", "26" }, { "01", "05", "26" } },
    };
    enum class Road { Separator, Tab, ShiftTab, DigitsOnly };
    const std::pair<Road, const char*> roads[] = { { Road::Separator, "separator" }, { Road::Tab, "Tab" },
        { Road::ShiftTab, "Shift+Tab from the last element" }, { Road::DigitsOnly, "digits only" } };
    const Keyboard keyboards[] = { Keyboard::Us, Keyboard::Gb, Keyboard::FrAzerty, Keyboard::FrShiftLock,
        Keyboard::De, Keyboard::Br, Keyboard::BrModeSwitch };

    ClockGuard clock(QDate(2026, 12, 18));
    QWidget window;
    auto* field = new VELMTextDatePicker(&window);
    auto* amount = new QLineEdit(&window);
    field->setGeometry(10, 10, 180, 26);
    amount->setGeometry(10, 50, 120, 26);
    window.setGeometry(100, 100, 260, 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    VELMDatePicker* picker = field->datePicker();
    picker->setLocale(QLocale::c());

    for (const Keyboard keyboard : keyboards) {
        for (const Order& order : orders) {
            for (const auto& [road, roadName] : roads) {
                for (const QStringList* elements : { &order.november, &order.may }) {
                    const QDate expected = elements == &order.november ? QDate(2026, 11, 20) : QDate(2026, 5, 1);
                    SCOPED_TRACE(std::string(nameOf(keyboard)) + ", " + order.format + ", " + roadName + ", "
                        + elements->join(' ').toStdString());
                    picker->setDisplayFormat(QString::fromLatin1(order.format));
                    field->setDateValue(QDate(2011, 12, 18));
                    amount->clear();
                    picker->setFocus(Qt::TabFocusReason);
                    switch (road) {
                    case Road::Separator:
                        typeOn(keyboard, elements->join(order.separator));
                        break;
                    case Road::Tab:
                        for (int i = 0; i < 3; ++i) {
                            if (i > 0)
                                tab(false);
                            typeOn(keyboard, elements->at(i));
                        }
                        break;
                    case Road::ShiftTab:
                        // Each element here but the last ends by itself and the caret goes on to the next: from
                        // there Shift+Tab comes back to it, and once more to the element before.
                        clickLastElement(picker);
                        for (int i = 2; i >= 0; --i) {
                            typeOn(keyboard, elements->at(i));
                            if (i < 2)
                                tab(true);
                            if (i > 0)
                                tab(true);
                        }
                        break;
                    case Road::DigitsOnly:
                        typeOn(keyboard, elements->join(QString()));
                        break;
                    }
                    EXPECT_EQ(QApplication::focusWidget(), picker) << "the date is still being typed";
                    if (road == Road::ShiftTab) {
                        amount->setFocus(Qt::MouseFocusReason);
                    } else {
                        tab(false);
                        EXPECT_EQ(QApplication::focusWidget(), amount) << "one Tab after the date leaves it";
                    }
                    typeOn(keyboard, QStringLiteral("12.34"));
                    EXPECT_FALSE(field->hasRefusedTyping()) << picker->refusal().toStdString();
                    EXPECT_EQ(field->dateValue(), expected);
                    EXPECT_EQ(amount->text(), "12.34") << "the keys after the date are the next field's";
                }
            }
        }
    }
}

// Shift+Tab goes back to the element before the one the caret stands in: after an element that ended by itself (a
// two-digit day) the caret is in the next one, so Shift+Tab comes back to the element just typed, as after a typed
// separator. From the first element it leaves the field backwards.
TEST(DateField, ShiftTabGoesBackToTheElementBeforeTheCaret)
{
    struct Row {
        const char* region;
        Keyboard keyboard;
        const char* format;
        const char* keys; // '<' Shift+Tab, '>' Tab
        QDate expected;
        bool leftBackwards = false;
    };
    const Row rows[] = {
        { "en_GB", Keyboard::Gb, "dd/MM/yyyy", "05<06>11>26", { 2026, 11, 6 } },
        { "fr_FR", Keyboard::FrAzerty, "dd/MM/yyyy", "20/11<12", { 2026, 12, 20 } },
        { "en_US", Keyboard::Us, "M/d/yyyy", "03<04>05>2026", { 2026, 4, 5 } },
        { "pt_BR", Keyboard::Br, "dd/MM/yyyy", "20<21", { 2026, 6, 21 } },
        { "de_DE", Keyboard::De, "dd.MM.yyyy", "05.<06.11.2026", { 2026, 11, 6 } },
        { "de_DE", Keyboard::De, "dd.MM.yy", "05>06<<07", { 2026, 6, 7 } },
        { "sv_SE", Keyboard::Us, "yyyy-MM-dd", "2025<2024>11>20", { 2024, 11, 20 } },
        { "en_GB", Keyboard::Gb, "dd/MM/yyyy", "20<<", { 2026, 6, 20 }, true },
    };
    ClockGuard clock(QDate(2026, 12, 18));
    QWidget window;
    auto* type = new QPushButton("Type", &window);
    auto* field = new VELMTextDatePicker(&window);
    auto* amount = new QLineEdit(&window);
    type->setGeometry(10, 10, 80, 26);
    field->setGeometry(10, 40, 180, 26);
    amount->setGeometry(10, 70, 120, 26);
    window.setGeometry(100, 100, 260, 110);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    VELMDatePicker* picker = field->datePicker();
    picker->setLocale(QLocale::c());
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.region) + " " + row.format + " keys " + row.keys);
        picker->setDisplayFormat(QString::fromLatin1(row.format));
        field->setDateValue(QDate(2026, 6, 15));
        picker->setFocus(Qt::TabFocusReason);
        for (const char key : std::string(row.keys)) {
            if (key == '<' || key == '>')
                tab(key == '<');
            else
                typeOn(row.keyboard, QString(QLatin1Char(key)));
        }
        EXPECT_EQ(QApplication::focusWidget(), row.leftBackwards ? static_cast<QWidget*>(type) : picker);
        amount->setFocus(Qt::MouseFocusReason);
        EXPECT_FALSE(field->hasRefusedTyping()) << picker->refusal().toStdString();
        EXPECT_EQ(field->dateValue(), row.expected);
    }
}

// A key held with Control, Alt or Meta is a shortcut: the menus' (Ctrl++ opens a deposit), never a step of the date;
// with Shift, which many keyboards need for "+", it steps. Modifiers pressed alone change nothing, nor end the typing.
TEST(DateField, ShortcutsNeverStepTheDate)
{
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* text;
        QDate expected;
    };
    const QDate date(2026, 12, 18);
    const Case cases[] = {
        { Qt::Key_Plus, Qt::ControlModifier, "+", date },
        { Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier, "+", date },
        { Qt::Key_Equal, Qt::ControlModifier, "=", date },
        { Qt::Key_Minus, Qt::ControlModifier, "-", date },
        { Qt::Key_Plus, Qt::AltModifier, "+", date },
        { Qt::Key_Minus, Qt::MetaModifier, "-", date },
        { Qt::Key_T, Qt::ControlModifier, "t", date },
        { Qt::Key_Slash, Qt::ControlModifier, "/", date }, // the field's own separator
        { Qt::Key_Period, Qt::ControlModifier, ".", date },
        { Qt::Key_Plus, Qt::ShiftModifier, "+", { 2027, 1, 18 } },
        { Qt::Key_Plus, Qt::GroupSwitchModifier, "+", { 2027, 1, 18 } }, // "+" by AltGr
        { Qt::Key_Minus, Qt::NoModifier, "-", { 2026, 11, 18 } },
        { Qt::Key_Shift, Qt::ShiftModifier, "", date },
        { Qt::Key_AltGr, Qt::NoModifier, "", date },
        { Qt::Key_CapsLock, Qt::NoModifier, "", date },
    };
    ClockGuard clock(QDate(2026, 6, 1));
    DateWindow w;
    VELMDatePicker* picker = w.field->datePicker();
    picker->setLocale(QLocale::c());
    picker->setDisplayFormat("M/d/yyyy");
    for (const Case& c : cases) {
        SCOPED_TRACE(QKeySequence(c.key | c.modifiers).toString().toStdString());
        w.field->setDateValue(date);
        picker->setFocus();
        picker->setCurrentSection(QDateTimeEdit::MonthSection);
        const int before = w.actions;
        for (int i = 0; i < 2; ++i)
            QTest::sendKeyEvent(QTest::Click, picker, c.key, QString::fromLatin1(c.text), c.modifiers);
        const QDate twice = c.expected == date ? date : date.addMonths(2 * (c.expected > date ? 1 : -1));
        EXPECT_EQ(w.field->dateValue(), twice);
        EXPECT_EQ(w.actions - before, twice != date ? 2 : 0);
        EXPECT_EQ(QApplication::focusWidget(), picker) << "a shortcut moves nothing";
    }
    // A modifier pressed in the middle of a date ends nothing: the day typed before it is not taken alone.
    w.field->setDateValue(date);
    picker->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(picker, "1");
    QTest::sendKeyEvent(QTest::Press, picker, Qt::Key_Control, QString(), Qt::NoModifier);
    QTest::sendKeyEvent(QTest::Release, picker, Qt::Key_Control, QString(), Qt::ControlModifier);
    QTest::keyClicks(picker, "1/3/2027");
    EXPECT_EQ(w.field->dateValue(), QDate(2027, 11, 3));
}

// What the field shows is kept as it shows it, however the keys came: read back into the field (as a sheet is at the
// next start) it shows the same text, with the typing under way, finished, refused or cut as it was, and gives the
// same date once left (the Tabs between elements were once lost, and "2" Tab "1" Tab "27" came back as 21/2/7).
TEST(DateField, WhatTheFieldShowsIsKeptWhateverRoadTypedIt)
{
    struct Road {
        const char* name;
        std::function<void(VELMTextDatePicker*, QWidget* after)> typing;
    };
    const auto keys = [](const QString& typed) {
        return [typed](VELMTextDatePicker*, QWidget*) {
            for (const QChar c : typed) {
                if (c == QLatin1Char('\t'))
                    tab(false);
                else if (c == QLatin1Char('\b'))
                    tab(true);
                else
                    typeOn(Keyboard::Us, QString(c));
            }
        };
    };
    const Road roads[] = {
        { "Tab between the elements, under way", keys("2\t1\t27") },
        { "Tab between the elements, left by Tab", keys("2\t1\t27\t") },
        { "a whole year, not yet left", keys("1\t11\t2026") },
        { "separators", keys("3/4") },
        { "digits only", keys("030421") },
        { "refused", keys("34.20") },
        { "Shift+Tab from the last element",
            [](VELMTextDatePicker* field, QWidget*) {
                clickLastElement(field->datePicker());
                for (const char* element : { "2027", "\b", "1", "\b", "9" })
                    element[0] == '\b' ? tab(true) : typeOn(Keyboard::Us, QString::fromLatin1(element));
            } },
        { "Backspace at the end of a date",
            [](VELMTextDatePicker* field, QWidget*) {
                typeOn(Keyboard::Us, QStringLiteral("9/1/2027"));
                QTest::keyClick(field->datePicker(), Qt::Key_End);
                QTest::keyClick(field->datePicker(), Qt::Key_Backspace);
            } },
        { "a step by +",
            [](VELMTextDatePicker* field, QWidget*) { QTest::keyClick(field->datePicker(), Qt::Key_Plus); } },
        { "the calendar",
            [](VELMTextDatePicker* field, QWidget*) {
                field->openCalendar();
                VELMDatePickerWindow* calendar = field->datePickerButton()->datePickerWindow();
                ASSERT_NE(calendar, nullptr);
                calendar->calendar()->setSelectedDate(QDate(2026, 2, 9));
                calendar->okButton()->click();
            } },
    };
    ClockGuard clock(QDate(2026, 12, 18));
    DateWindow w(true);
    VELMDatePicker* picker = w.field->datePicker();
    picker->setLocale(QLocale::c());
    picker->setDisplayFormat("dd/MM/yyyy");
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        w.field->setDateValue(QDate(2011, 12, 18));
        picker->setFocus(Qt::TabFocusReason);
        road.typing(w.field, w.after);
        const QString shown = picker->text();
        const QJsonObject state = picker->keptState();
        const bool refused = picker->hasRefusedTyping();
        const auto typedKeys = picker->typedKeys();

        // Another date first, as a sheet opens on its own date, then the kept state.
        w.after->setFocus();
        w.field->setDateValue(QDate(2001, 5, 5));
        const QDate left = [&] {
            // The date the road gives once left, read from a field that shows the state anew.
            EXPECT_TRUE(picker->showKeptState(state));
            EXPECT_EQ(picker->text().toStdString(), shown.toStdString());
            EXPECT_EQ(picker->hasRefusedTyping(), refused);
            EXPECT_EQ(picker->typedKeys().has_value(), typedKeys.has_value());
            if (typedKeys && picker->typedKeys())
                EXPECT_EQ(picker->typedKeys()->keys.toStdString(), typedKeys->keys.toStdString());
            EXPECT_EQ(
                QJsonDocument(picker->keptState()).toJson().toStdString(), QJsonDocument(state).toJson().toStdString())
                << "kept again as it was";
            return w.field->dateValue();
        }();
        // The same field typed afresh by the same road and read at once gives the same date.
        w.field->setDateValue(QDate(2011, 12, 18));
        picker->setFocus(Qt::TabFocusReason);
        road.typing(w.field, w.after);
        w.after->setFocus();
        EXPECT_EQ(left, w.field->dateValue());
    }
    // A state of another format, or not as written, shows nothing of it.
    w.field->setDateValue(QDate(2011, 12, 18));
    QJsonObject state = picker->keptState();
    picker->setDisplayFormat("M/d/yyyy");
    EXPECT_FALSE(picker->showKeptState(state));
    state.insert("format", "M/d/yyyy");
    state.insert("typing", QJsonObject { { "elements", QJsonArray { "1" } } });
    EXPECT_FALSE(picker->showKeptState(state));
    EXPECT_EQ(w.field->dateValue(), QDate(2011, 12, 18));
}

// What the person types after a date, and what the field and the next field then hold. Keys: '>' Tab, '<' Shift+Tab,
// '\b' Backspace, '^' Ctrl+A; the others as typed. Where the person separated the elements by hand, a Tab after an
// element that ended by itself leaves the date (the year as shown); moving between the elements by Tab, it is passed
// over. A key that is no separator of a date is refused mid-typing as before it; '+' after a typed year steps the date
// typed, and a refused date can be typed again.
TEST(DateField, TheKeysAfterADate)
{
    struct Row {
        const char* region;
        const char* format;
        const char* keys;
        QDate expected; // the field's date once left (for a refusal: the date it kept)
        const char* next; // what the next field received
        bool refused = false;
    };
    const Row rows[] = {
        { "en_US", "M/d/yyyy", "12/24>45>4500", { 2026, 12, 24 }, "45" },
        { "en_GB", "dd/MM/yyyy", "20/12>5>5", { 2026, 12, 20 }, "5" },
        { "en_GB", "dd/MM/yyyy", "01/01>25", { 2026, 1, 1 }, "25" },
        { "de_DE", "dd.MM.yyyy", "20.12>5", { 2026, 12, 20 }, "5" },
        { "en_GB", "dd/MM/yyyy", "20>11>2026>7", { 2026, 11, 20 }, "7" },
        { "en_GB", "dd/MM/yyyy", "5>12>2026>7", { 2026, 12, 5 }, "7" },
        { "fr_FR", "dd/MM/yyyy", "2&11&2026", { 2026, 6, 15 }, "", true },
        { "fr_FR", "dd/MM/yyyy", "20/&&11/2027", { 2026, 6, 15 }, "", true },
        { "fr_FR", "dd/MM/yyyy", "20/11\u00E92026", { 2026, 6, 15 }, "", true },
        { "fr_FR", "dd/MM/yyyy", "20 11 2026>7", { 2026, 11, 20 }, "7" },
        { "en_GB", "dd/MM/yyyy", "15/03/2027\b\b28+>7", { 2028, 3, 16 }, "7" },
        { "de_DE", "dd.MM.yy", "15.03.28+>7", { 2028, 3, 16 }, "7" },
        { "en_GB", "dd/MM/yyyy", "15/03/2028+>7", { 2028, 3, 16 }, "7" },
        { "en_GB", "dd/MM/yyyy", "15/03/28->7", { 2028, 3, 14 }, "7" },
        { "fr_FR", "dd/MM/yyyy", "20/11<12>1,12", { 2026, 12, 20 }, "1,12" },
        { "en_GB", "dd/MM/yyyy", "1+2^02/01/2027>7", { 2027, 1, 2 }, "7" },
        { "en_GB", "dd/MM/yyyy", "1+2\b03/01/2027>7", { 2027, 1, 3 }, "7" },
    };
    ClockGuard clock(QDate(2026, 12, 18));
    QWidget window;
    auto* field = new VELMTextDatePicker(&window);
    auto* next = new QLineEdit(&window);
    auto* last = new QLineEdit(&window);
    field->setGeometry(10, 10, 180, 26);
    next->setGeometry(10, 50, 120, 26);
    last->setGeometry(10, 80, 120, 26);
    window.setGeometry(100, 100, 260, 120);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    VELMDatePicker* picker = field->datePicker();
    picker->setLocale(QLocale::c());
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.region) + " " + row.format + " keys " + row.keys);
        picker->setDisplayFormat(QString::fromLatin1(row.format));
        field->setDateValue(QDate(2026, 6, 15));
        next->clear();
        picker->setFocus(Qt::TabFocusReason);
        for (const QChar key : QString::fromUtf8(row.keys)) {
            QWidget* to = QApplication::focusWidget();
            if (key == QLatin1Char('>'))
                tab(false);
            else if (key == QLatin1Char('<'))
                tab(true);
            else if (key == QLatin1Char('\b'))
                QTest::keyClick(to, Qt::Key_Backspace);
            else if (key == QLatin1Char('^'))
                QTest::keyClick(to, Qt::Key_A, Qt::ControlModifier);
            else
                QTest::sendKeyEvent(QTest::Click, to, Qt::Key_unknown, QString(key), Qt::NoModifier);
        }
        EXPECT_EQ(field->hasRefusedTyping(), row.refused) << picker->refusal().toStdString();
        EXPECT_EQ(field->dateValue(), row.expected);
        EXPECT_EQ(next->text(), QString::fromLatin1(row.next));
    }
    // Control with the region's separator, mid-typing, moves nothing: the day typed is still the element being typed.
    for (const char* format : { "dd-MM-yyyy", "dd.MM.yyyy" }) {
        SCOPED_TRACE(format);
        picker->setDisplayFormat(QString::fromLatin1(format));
        field->setDateValue(QDate(2026, 6, 15));
        picker->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(picker, "1");
        const QChar separator = QLatin1Char(format[2]);
        QTest::sendKeyEvent(QTest::Press, picker, Qt::Key_Control, QString(), Qt::NoModifier);
        QTest::sendKeyEvent(QTest::Click, picker, keyOf(separator), QString(separator), Qt::ControlModifier);
        QTest::sendKeyEvent(QTest::Release, picker, Qt::Key_Control, QString(), Qt::ControlModifier);
        EXPECT_EQ(QApplication::focusWidget(), picker);
        EXPECT_EQ(picker->currentSectionIndex(), 0) << picker->text().toStdString();
        QTest::keyClicks(picker, "7");
        next->setFocus(Qt::MouseFocusReason);
        EXPECT_FALSE(field->hasRefusedTyping()) << picker->refusal().toStdString();
        EXPECT_EQ(field->dateValue().month(), 6) << "the 7 is not the month";
    }
    // Refused after Tab or Shift+Tab, the field shows the keys as they stood in it, not a key typed over.
    const std::pair<const char*, const char*> refusals[] = { { "20/11<1x", "20/1x" }, { "1>1>x", "1/1/x" } };
    for (const auto& [keys, shown] : refusals) {
        SCOPED_TRACE(keys);
        picker->setDisplayFormat("dd/MM/yyyy");
        field->setDateValue(QDate(2026, 6, 15));
        picker->setFocus(Qt::TabFocusReason);
        for (const QChar key : QString::fromLatin1(keys)) {
            if (key == QLatin1Char('>') || key == QLatin1Char('<'))
                tab(key == QLatin1Char('<'));
            else
                QTest::sendKeyEvent(QTest::Click, picker, Qt::Key_unknown, QString(key), Qt::NoModifier);
        }
        ASSERT_TRUE(field->hasRefusedTyping());
        EXPECT_EQ(picker->text(), QString::fromLatin1(shown));
        EXPECT_TRUE(picker->refusal().startsWith(QString("\"%1\"").arg(QString::fromLatin1(shown))))
            << picker->refusal().toStdString();
    }
}
