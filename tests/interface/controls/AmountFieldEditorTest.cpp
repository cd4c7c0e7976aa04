#include "foundation/LGRAmountFormatter.h"
#include "foundation/LGRCurrency.h"
#include "interface/controls/LGRAmountFieldEditor.h"

#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <optional>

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
        std::optional<double> stored; // none: refused, left as typed
    };
    const Case cases[] = {
        { true, "2000", "20.00", 20.00 }, // digits fill from the cents up
        { true, "20", "0.20", 0.20 },
        { true, "20.5", "20.5", 20.50 }, // the separator typed ends the cents-up entry
        { true, "1a2 ", "0.12", 0.12 }, // characters no amount holds are dropped
        { false, "20", "20", 20.00 },
        // Beyond what is kept to the cent: shown as typed, and refused.
        { true, "99999999999999999.99", "99999999999999999.99", std::nullopt },
        { true, "1000000000000000", "10000000000000.00", std::nullopt },
        { false, "10000000000000", "10000000000000", std::nullopt },
        { true, "999999999999999", "9999999999999.99", 9999999999999.99 },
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
        EXPECT_EQ(amount->text(), c.stored ? shown(*c.stored) : QString::fromLatin1(c.whileTyping))
            << "leaving shows the display form of an amount taken";
        EXPECT_EQ(LGRAmountFieldEditor::amountFromText(formatter.get(), amount->text()), c.stored);
        EXPECT_EQ(LGRAmountFieldEditor::sharedEditor()->editedField(), nullptr);
        // Back in the field, a refused amount is still as typed.
        amount->setFocus();
        EXPECT_EQ(amount->text(), c.stored ? QString(amount->text()) : QString::fromLatin1(c.whileTyping));
    }
    // The word about a refused amount is not waited for here: the field's next text drops it.
    amount->clear();
}

// Every function a calculation may name without "Math.", typed into the field in any letter case: each is worked out
// and its result stands in the field once it is left.
TEST_F(AmountFieldEditorTest, CalculationsTakeEveryFunctionName)
{
    struct Case {
        const char* typed;
        double result;
    };
    const Case cases[] = {
        { "=abs(-2.5)", 2.50 },
        { "=acos(0)*2", 3.14 },
        { "=acosh(2)", 1.32 },
        { "=asin(1)*2", 3.14 },
        { "=asinh(1)", 0.88 },
        { "=atan(1)*4", 3.14 },
        { "=atan2(1, 1)*4", 3.14 },
        { "=cbrt(27)", 3.00 },
        { "=ceil(2.1)", 3.00 },
        { "=cos(0)+1", 2.00 },
        { "=cosh(1)", 1.54 },
        { "=exp(1)", 2.72 },
        { "=floor(2.9)", 2.00 },
        { "=log(100)", 4.61 },
        { "=max(1, 5, 3)", 5.00 },
        { "=min(4, 2, 8)", 2.00 },
        { "=pow(2, 10)", 1024.00 },
        { "=floor(random())+7", 7.00 },
        { "=round(2.5)", 3.00 },
        { "=sign(-3)+5", 4.00 },
        { "=SIGN(2)*6", 6.00 },
        { "=sin(asin(0.5))*4", 2.00 },
        { "=sinh(1)", 1.18 },
        { "=sqrt(16)", 4.00 },
        { "=tan(1)", 1.56 },
        { "=tanh(1)", 0.76 },
        { "=trunc(9.99)", 9.00 },
    };
    automaticDecimals(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        amount->setText(shown(12.50));
        amount->setFocus();
        amount->selectAll();
        QTest::keyClicks(amount, QString::fromLatin1(c.typed));
        EXPECT_EQ(amount->text(), QString::fromLatin1(c.typed)) << "a calculation is typed as it stands";
        QTest::keyClick(amount, Qt::Key_Tab);
        EXPECT_EQ(amount->text(), shown(c.result));
        EXPECT_DOUBLE_EQ(
            LGRAmountFieldEditor::amountFromText(formatter.get(), QString::fromLatin1(c.typed)).value_or(-1), c.result);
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
        // Typing by hand, the plain number too, so digits typed never join the symbol's text; a zero amount is
        // selected, so typed digits replace it.
        { false, shown(1234.50), QStringLiteral("1234.50"), false },
        { false, shown(0), QStringLiteral("0.00"), true },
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

// The one reading of a field's text, with symbol text mixed in: a symbol before or after the amount is read, a symbol
// or a second decimal separator between digits makes it no amount, and such text shows red with a tooltip saying why.
// Only the currency's own reading counts: an exponent, the other region's marks, or a grouping mark not followed by a
// whole group of three digits make no amount rather than another one.
TEST_F(AmountFieldEditorTest, MixedSymbolTextIsNoAmount)
{
    LGRCurrency euro;
    euro.setSymbol(QStringLiteral("€"));
    euro.setDecimalSeparator(QStringLiteral(","));
    euro.setThousandsSeparator(QStringLiteral("."));
    LGRCurrency swiss;
    swiss.setSymbol(QStringLiteral("CHF"));
    swiss.setThousandsSeparator(QStringLiteral("\u2019"));
    struct Case {
        const LGRCurrency* currency;
        const char* text;
        std::optional<double> read; // none: no amount
    };
    const Case cases[] = {
        { &currency, "$ 1,650.00", 1650.00 },
        { &currency, "1650.00$", 1650.00 },
        { &currency, "-$ 5.25", -5.25 },
        { &currency, "1650$ 0.00", std::nullopt }, // digits typed into "$ 0.00" by a click before its symbol
        { &currency, "$ 0.001650", 0.00165 },
        { &currency, "16$50", std::nullopt },
        { &currency, "12.50.3", std::nullopt },
        { &currency, "1,650.00.00", std::nullopt },
        { &euro, "€ 1.650,00", 1650.00 },
        { &euro, "1650,00 €", 1650.00 },
        { &euro, "1650€ 0,00", std::nullopt },
        { &euro, "1650,00,00", std::nullopt },
        { &currency, "1e3", std::nullopt },
        { &currency, "34e5", std::nullopt },
        { &currency, "16,50", std::nullopt },
        { &currency, "1,6500.00", std::nullopt },
        { &currency, "1,650,00", std::nullopt },
        { &currency, "1,,650.00", std::nullopt },
        { &currency, "12,345,678.90", 12345678.90 },
        { &currency, "1,650", 1650.00 },
        { &euro, "1,650.00", std::nullopt },
        { &euro, "1650.00", std::nullopt },
        { &euro, "1.650", 1650.00 },
        { &euro, "1.650.000,00 €", 1650000.00 },
        { &euro, "2e2", std::nullopt },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto reading = c.currency->formatter();
        const QString text = QString::fromUtf8(c.text);
        const std::optional<double> read = LGRAmountFieldEditor::amountFromText(reading.get(), text);
        EXPECT_EQ(read.has_value(), c.read.has_value());
        if (read && c.read) {
            EXPECT_DOUBLE_EQ(*read, *c.read);
        }
        EXPECT_EQ(LGRAmountFieldEditor::isRefusedText(reading.get(), text), !c.read.has_value());
    }

    // In the field: red with its reason while it holds no amount, its own look and tooltip back once it does.
    amount->setToolTip(QStringLiteral("the field's own tip"));
    amount->setText(QStringLiteral("1650$ 0.00"));
    EXPECT_NE(amount->styleSheet(), QString());
    EXPECT_EQ(amount->toolTip(),
        QStringLiteral("\u201C1650$ 0.00\u201D is not an amount. Type the amount as a number, such as 1650.00."));
    amount->setText(shown(1650));
    EXPECT_EQ(amount->styleSheet(), QString());
    EXPECT_EQ(amount->toolTip(), QStringLiteral("the field's own tip"));
    // What is begun is not refused yet.
    for (const char* begun : { "-", ".", "-.", "=12+" }) {
        amount->setText(QString::fromLatin1(begun));
        EXPECT_EQ(amount->styleSheet(), QString()) << begun;
    }
    amount->clear();
}

// A calculation's numbers are written as the amounts are: where the decimal mark is ",", "=12,99+4,50" is a sum of
// euros and cents, and ";" stands between a function's arguments; thousands are grouped with the currency's mark.
TEST_F(AmountFieldEditorTest, CalculationsUseTheAmountsDecimalMark)
{
    LGRCurrency euro;
    euro.setSymbol(QStringLiteral("€"));
    euro.setDecimalSeparator(QStringLiteral(","));
    euro.setThousandsSeparator(QStringLiteral("."));
    LGRCurrency swiss;
    swiss.setSymbol(QStringLiteral("CHF"));
    swiss.setThousandsSeparator(QStringLiteral("\u2019"));
    struct Case {
        const LGRCurrency* currency;
        const char* typed;
        std::optional<double> read; // none: can't be worked out
    };
    const Case cases[] = {
        { &euro, "=12,99+4,50", 17.49 },
        { &euro, "=max(1,5; 2,25)*2", 4.50 },
        { &euro, "=,5+1", 1.50 },
        { &euro, "=12.99+4.50", std::nullopt },
        { &euro, "=1,5,3", std::nullopt },
        { &currency, "=12.99+4.50", 17.49 },
        { &euro, "=1.250,00+5", 1255.00 },
        { &euro, "=1.25+5", std::nullopt },
        { &currency, "=1,250.00+5", 1255.00 },
        { &currency, "=max(1.5, 2.25)*2", 4.50 },
        // A "," between digits where "," groups thousands is the number's, never the sequence operator.
        { &currency, "=12,99+4,50", std::nullopt },
        { &swiss, "=1'250.00+5", 1255.00 },
        { &swiss, "=1\u2019250.00+5", 1255.00 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const auto reading = c.currency->formatter();
        const std::optional<double> read = LGRAmountFieldEditor::amountFromText(reading.get(), QString::fromUtf8(c.typed));
        EXPECT_EQ(read.has_value(), c.read.has_value());
        if (read && c.read) {
            EXPECT_DOUBLE_EQ(*read, *c.read);
        }
    }
    // Typed into a euro field and left: the sum stands in the field, in euros.
    automaticDecimals(false);
    formatter = euro.positiveFormatter();
    other->setFocus();
    amount->clear();
    amount->setFocus();
    QTest::keyClicks(amount, QStringLiteral("=12,99+4,50"));
    QTest::keyClick(amount, Qt::Key_Tab);
    EXPECT_EQ(amount->text(), formatter->stringFromNumber(17.49));
    amount->clear();
}

} // namespace
