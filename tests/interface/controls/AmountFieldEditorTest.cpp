#include "foundation/LGRAmountFormatter.h"
#include "foundation/LGRCurrency.h"
#include "interface/controls/LGRAmountFieldEditor.h"

#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Two plain fields in a window, the first an amount field in the default currency.
class AmountFieldEditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.resize(300, 100);
        amount->setGeometry(10, 10, 150, 24);
        other->setGeometry(10, 50, 150, 24);
        LGRAmountFieldEditor::sharedEditor()->editField(amount, [this] { return formatter; });
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    void TearDown() override { LGRAmountFormatter::setAutomaticallyEnterDecimalSeparatorProvider(nullptr); }

    void automaticDecimals(bool on)
    {
        LGRAmountFormatter::setAutomaticallyEnterDecimalSeparatorProvider([on] { return on; });
    }
    QString shown(double value) const { return formatter->stringFromNumber(value); }

    LGRCurrency currency;
    std::shared_ptr<LGRAmountFormatter> formatter = currency.positiveFormatter();
    QWidget window;
    QLineEdit* amount = new QLineEdit(&window);
    QLineEdit* other = new QLineEdit(&window);
};

TEST_F(AmountFieldEditorTest, TypedKeysGoThroughTheFormattersFilter)
{
    struct Case {
        bool automatic;
        const char* keys;
        const char* whileTyping;
        double stored;
    };
    const Case cases[] = {
        { true, "2000", "20.00", 20.00 }, // digits fill from the cents up
        { true, "20", "0.20", 0.20 },
        { true, "20.5", "20.5", 20.50 }, // the separator typed ends the cents-up entry
        { true, "1a2 ", "0.12", 0.12 }, // characters no amount holds are dropped
        { false, "20", "20", 20.00 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        automaticDecimals(c.automatic);
        amount->setText(shown(12.50));
        amount->setFocus();
        amount->selectAll();
        QTest::keyClicks(amount, QString::fromLatin1(c.keys));
        EXPECT_EQ(amount->text(), QString::fromLatin1(c.whileTyping));
        EXPECT_EQ(LGRAmountFieldEditor::sharedEditor()->formatter(), formatter);
        QTest::keyClick(amount, Qt::Key_Tab);
        EXPECT_EQ(amount->text(), shown(c.stored)) << "leaving shows the display form";
        EXPECT_EQ(LGRAmountFieldEditor::sharedEditor()->editedField(), nullptr);
    }
}

TEST_F(AmountFieldEditorTest, FocusShowsTheEditingFormSelectedAndLeavesOtherTextAlone)
{
    struct Case {
        bool automatic;
        QString text;
        QString editing;
        bool selected;
    };
    const Case cases[] = {
        { true, shown(1234.50), QStringLiteral("1234.50"), true },
        { true, QStringLiteral("=12+3"), QStringLiteral("=12+3"), false },
        { true, QStringLiteral("lunch"), QStringLiteral("lunch"), false },
        { false, shown(1234.50), shown(1234.50), false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        automaticDecimals(c.automatic);
        other->setFocus();
        amount->setText(c.text);
        QTest::mouseClick(amount, Qt::LeftButton, {}, QPoint(5, 12));
        EXPECT_EQ(amount->text(), c.editing);
        // The text is selected just after the click; a field that selects nothing does not then either.
        if (c.selected)
            EXPECT_TRUE(QTest::qWaitFor([&] { return !amount->selectedText().isEmpty(); }, 2000));
        else
            QTest::qWait(20);
        EXPECT_EQ(amount->selectedText(), c.selected ? c.editing : QString());
        // A calculation is typed on as it stands.
        if (c.text.startsWith('=')) {
            amount->end(false);
            QTest::keyClicks(amount, QStringLiteral("*2"));
            EXPECT_EQ(amount->text(), QStringLiteral("=12+3*2"));
        }
    }
    // A field no longer handed over is plain again.
    LGRAmountFieldEditor::sharedEditor()->releaseField(amount);
    automaticDecimals(true);
    other->setFocus();
    amount->setText(QStringLiteral("7"));
    amount->setFocus();
    QTest::keyClicks(amount, QStringLiteral("5"));
    EXPECT_EQ(amount->text(), QStringLiteral("75"));
}

} // namespace
