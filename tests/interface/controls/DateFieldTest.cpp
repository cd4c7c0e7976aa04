#include "interface/controls/VELMTextDatePicker.h"
#include "platform/LWClock.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QPushButton>
#include <QTest>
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
        QTest::keyClicks(picker, QString::fromLatin1(c.keys));
        w.after->setFocus();
        EXPECT_TRUE(w.field->hasRefusedTyping());
        EXPECT_EQ(picker->text(), QString::fromLatin1(c.shown));
        EXPECT_FALSE(picker->toolTip().isEmpty()) << "a word on why";
        EXPECT_EQ(w.field->dateValue(), QDate(2020, 6, 15));
        EXPECT_EQ(w.actions, actions) << "no date was taken";

        // Coming back, the refused keys are still on show; a date typed afresh replaces them.
        w.field->showRefusedTyping();
        QApplication::processEvents();
        EXPECT_EQ(picker->text(), QString::fromLatin1(c.shown));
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
