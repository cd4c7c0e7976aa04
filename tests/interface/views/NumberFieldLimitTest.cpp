#include "interface/views/VELMNumberFieldLimit.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QIntValidator>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

// A key the field cannot take is refused in words, never dropped silently: what the field holds stays, and the word
// names the numbers it takes. Keys it takes clear the word; a digit typed with Shift (a French keyboard) is a digit.
TEST(NumberFieldLimit, AKeyTheFieldCannotTakeIsRefusedInWords)
{
    QWidget window;
    auto* lookAhead = new QSpinBox(&window);
    lookAhead->setRange(0, 60);
    auto* count = new QLineEdit(&window);
    count->setValidator(new QIntValidator(1, 99999, count));
    auto* port = new QLineEdit(&window);
    port->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{0,5}"), port));
    port->setMaxLength(5);
    lookAhead->setGeometry(10, 10, 80, 26);
    count->setGeometry(10, 40, 80, 26);
    port->setGeometry(10, 70, 80, 26);
    VELMNumberFieldLimit::watch(lookAhead);
    VELMNumberFieldLimit::watch(count);
    VELMNumberFieldLimit::watch(port);
    window.setGeometry(100, 100, 200, 120);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    struct Case {
        QWidget* field;
        const char* keys;
        const char* kept;
        const char* said; // part of the word on the refusal; empty: nothing refused
    };
    const Case cases[] = {
        { lookAhead, "95", "9", "from 0 to 60" },
        { lookAhead, "45", "45", "" },
        { lookAhead, "4x", "4", "\u201C4x\u201D" },
        { count, "123456", "12345", "from 1 to 99999" },
        { count, "0", "0", "" }, // the beginning of a number is taken while it is typed
        { port, "123456", "12345", "5 characters" },
        { port, "12a", "12", "digits" }, // a passcode of digits: the letter is what it refuses, not the length
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field->metaObject()->className()) + " keys " + c.keys);
        if (auto* edit = qobject_cast<QLineEdit*>(c.field))
            edit->clear();
        else
            lookAhead->clear();
        c.field->setFocus();
        QTest::keyClicks(c.field, QString::fromUtf8(c.keys));
        const QString text
            = qobject_cast<QLineEdit*>(c.field) ? qobject_cast<QLineEdit*>(c.field)->text() : lookAhead->text();
        const QString said = VELMNumberFieldLimit::refusal(c.field);
        EXPECT_EQ(text, QString::fromUtf8(c.kept));
        if (QString::fromUtf8(c.said).isEmpty()) {
            EXPECT_TRUE(said.isEmpty()) << said.toStdString();
        } else {
            EXPECT_TRUE(said.contains(QString::fromUtf8(c.said))) << said.toStdString();
            EXPECT_EQ(c.field->toolTip(), said) << "the word stays with the field";
        }
    }

    // A digit typed with Shift is taken; leaving the field clears the word.
    lookAhead->clear();
    lookAhead->setFocus();
    QTest::sendKeyEvent(QTest::Press, lookAhead, Qt::Key_Shift, QString(), Qt::NoModifier);
    QTest::sendKeyEvent(QTest::Click, lookAhead, Qt::Key_8, QStringLiteral("8"), Qt::ShiftModifier);
    QTest::sendKeyEvent(QTest::Release, lookAhead, Qt::Key_Shift, QString(), Qt::ShiftModifier);
    QTest::sendKeyEvent(QTest::Click, lookAhead, Qt::Key_5, QStringLiteral("5"), Qt::ShiftModifier);
    EXPECT_EQ(lookAhead->text(), "8");
    EXPECT_FALSE(VELMNumberFieldLimit::refusal(lookAhead).isEmpty());
    count->setFocus();
    EXPECT_TRUE(VELMNumberFieldLimit::refusal(lookAhead).isEmpty());
    EXPECT_TRUE(lookAhead->toolTip().isEmpty());
}

// A number pasted is taken whole or refused in words, as typed keys are: by the keys and by the field's menu, never cut
// to the field's width or dropped without a word.
TEST(NumberFieldLimit, APastedNumberTheFieldCannotTakeIsRefusedInWords)
{
    QWidget window;
    auto* lookAhead = new QSpinBox(&window);
    lookAhead->setRange(0, 60);
    auto* passcode = new QLineEdit(&window);
    passcode->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{0,5}"), passcode));
    passcode->setMaxLength(5);
    lookAhead->setGeometry(10, 10, 80, 26);
    passcode->setGeometry(10, 40, 80, 26);
    VELMNumberFieldLimit::watch(lookAhead);
    VELMNumberFieldLimit::watch(passcode);
    window.setGeometry(100, 100, 200, 120);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    struct Case {
        QWidget* field;
        const char* pasted;
        bool byMenu;
        const char* kept;
        const char* said; // empty: taken
    };
    const Case cases[] = {
        { lookAhead, "95", false, "", "from 0 to 60" },
        { lookAhead, "45", false, "45", "" },
        { passcode, "123456", false, "", "5 characters" },
        { passcode, "12a45", false, "", "digits" },
        { passcode, "12345", false, "12345", "" },
        { passcode, "123456", true, "", "5 characters" },
        { lookAhead, "95", true, "", "from 0 to 60" },
        { lookAhead, "45", true, "45", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field->metaObject()->className()) + " pasted " + c.pasted
            + (c.byMenu ? " by the menu" : " by the keys"));
        auto* edit = qobject_cast<QLineEdit*>(c.field) ? qobject_cast<QLineEdit*>(c.field)
                                                        : c.field->findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        if (c.field == lookAhead)
            lookAhead->clear();
        else
            passcode->clear();
        c.field->setFocus();
        QGuiApplication::clipboard()->setText(QString::fromLatin1(c.pasted));
        if (c.byMenu) {
            // Paste chosen in the field's menu once it is up (the spin box's runs a loop of its own).
            bool pasted = false;
            QTimer chooser;
            QObject::connect(&chooser, &QTimer::timeout, [&] {
                for (QMenu* menu : edit->findChildren<QMenu*>()) {
                    for (QAction* action : menu->actions())
                        if (!pasted && action->text().startsWith("&Paste") && action->isEnabled()) {
                            action->trigger();
                            pasted = true;
                        }
                    menu->close();
                }
            });
            chooser.start(10);
            QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(5, 5), edit->mapToGlobal(QPoint(5, 5)));
            QApplication::sendEvent(c.field == lookAhead ? static_cast<QWidget*>(lookAhead) : edit, &menuEvent);
            for (int wait = 0; wait < 100 && !pasted; ++wait)
                QTest::qWait(10);
            ASSERT_TRUE(pasted) << "the menu offered Paste";
        } else {
            QTest::keyClick(c.field, Qt::Key_V, Qt::ControlModifier);
        }
        EXPECT_EQ(edit->text(), QString::fromLatin1(c.kept));
        const QString said = VELMNumberFieldLimit::refusal(c.field);
        if (QString::fromLatin1(c.said).isEmpty())
            EXPECT_TRUE(said.isEmpty()) << said.toStdString();
        else
            EXPECT_TRUE(said.contains(QString::fromLatin1(c.said))) << said.toStdString();
    }
}

// A grouping mark in a pasted number is refused, never dropped: a field for a count reads digits alone, so "12,5" is
// neither taken nor read as 125 when the field is left. A decimal mark the field does not take is refused as before; a
// well-formed number is taken. The count field is built as the schedule sheet builds its interval field; the spin box
// reaches a thousand, where its own reading drops grouping marks.
TEST(NumberFieldLimit, APastedNumberWithAGroupingMarkIsRefusedNotReadAsAnother)
{
    const QLocale kept;
    struct Case {
        const char* locale;
        bool spinBox;
        const char* pasted;
        const char* shown; // what the field holds once it is left
    };
    const Case cases[] = {
        { "en_GB", false, "12,5", "" },
        { "en_GB", false, "1,234", "" },
        { "en_GB", false, "1.5", "" },
        { "en_GB", false, "12", "12" },
        { "de_DE", false, "1.5", "" },
        { "de_DE", false, "1,5", "" },
        { "fr_FR", false, "12\u202F5", "" },
        { "fr_FR", false, "12 5", "" },
        { "en_GB", true, "12,5", "0" },
        { "de_DE", true, "1.5", "0" },
        { "en_GB", true, "125", "125" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + (c.spinBox ? " spin box" : " count field") + " pasted "
            + QString::fromUtf8(c.pasted).toStdString());
        QLocale::setDefault(QLocale(QString::fromLatin1(c.locale)));
        QWidget window;
        auto* every = new QLineEdit(&window);
        every->setValidator(new QIntValidator(0, 9999, every));
        auto* box = new QSpinBox(&window);
        box->setRange(0, 9999);
        auto* next = new QLineEdit(&window);
        every->setGeometry(10, 10, 80, 26);
        box->setGeometry(10, 40, 80, 26);
        next->setGeometry(10, 70, 80, 26);
        VELMNumberFieldLimit::watch(every);
        VELMNumberFieldLimit::watch(box);
        window.setGeometry(100, 100, 200, 120);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        QWidget* field = c.spinBox ? static_cast<QWidget*>(box) : every;
        QLineEdit* edit = c.spinBox ? box->findChild<QLineEdit*>() : every;
        if (c.spinBox)
            edit->selectAll();
        field->setFocus();
        QGuiApplication::clipboard()->setText(QString::fromUtf8(c.pasted));
        QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
        const QString said = VELMNumberFieldLimit::refusal(field);
        next->setFocus();
        EXPECT_EQ(edit->text(), QString::fromUtf8(c.shown));
        if (QString::fromUtf8(c.shown) == QString::fromUtf8(c.pasted))
            EXPECT_TRUE(said.isEmpty()) << said.toStdString();
        else
            EXPECT_TRUE(said.contains(QString::fromUtf8(c.pasted))) << said.toStdString();
    }
    QLocale::setDefault(kept);
}
