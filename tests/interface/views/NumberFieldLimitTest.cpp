#include "interface/views/VELMNumberFieldLimit.h"

#include <QApplication>
#include <QIntValidator>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QTest>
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
