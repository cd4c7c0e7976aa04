#include "foundation/LGRAmountFormatter.h"
#include "interface/controls/QKTextField.h"

#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

std::shared_ptr<LGRAmountFormatter> dollars()
{
    auto formatter = std::make_shared<LGRAmountFormatter>();
    formatter->setLocale(QLocale::c());
    formatter->setNumberStyle(LGRNumberFormatter::CurrencyStyle);
    formatter->setCurrencyDecimalSeparator(".");
    formatter->setCurrencyGroupingSeparator(",");
    formatter->setCurrencySymbol("$");
    formatter->setPositiveFormat("\u00A4#,##0.00");
    formatter->setNegativeFormat("-\u00A4#,##0.00");
    auto editing = std::make_shared<LGRNumberFormatter>();
    editing->setLocale(QLocale::c());
    editing->setNumberStyle(LGRNumberFormatter::DecimalStyle);
    editing->setPositiveFormat("###0.00");
    editing->setNegativeFormat("-###0.00");
    editing->setDecimalSeparator(".");
    editing->setGroupingSeparator("");
    formatter->setEditingFormatter(editing);
    return formatter;
}

struct FieldWindow {
    QWidget window;
    QKTextField* field = new QKTextField(&window);
    QLineEdit* other = new QLineEdit(&window);
    FieldWindow()
    {
        window.resize(300, 100);
        field->setGeometry(10, 10, 150, 24);
        other->setGeometry(10, 50, 150, 24);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        other->setFocus();
    }
};

} // namespace

TEST(TextField, EscapeRestoresTheValueAndTheDisplayFormatterReturnsAfterEditing)
{
    FieldWindow w;
    auto display = std::make_shared<QKNumberFieldFormatter>(dollars());
    w.field->setFormatter(display);
    w.field->setObjectValue(1234.5);
    EXPECT_EQ(w.field->text(), "$1,234.50");

    w.field->setFocus();
    EXPECT_EQ(w.field->formatter(), nullptr) << "no editing formatter: edited without one";
    EXPECT_EQ(w.field->text(), "1234.5");
    QTest::keyClicks(w.field, "99");
    QTest::keyClick(w.field, Qt::Key_Escape);
    EXPECT_EQ(w.field->text(), "1234.5");
    EXPECT_TRUE(w.field->hasFocus()) << "outside a list the edit goes on";
    EXPECT_EQ(w.field->formatter(), nullptr) << "the formatter in force before the restore";

    w.field->selectAll();
    QTest::keyClicks(w.field, "20");
    w.other->setFocus();
    EXPECT_EQ(w.field->formatter(), display);
    EXPECT_EQ(w.field->text(), "$20.00");
}

TEST(TextField, EscapeInAListRowGivesTheFocusBackToTheList)
{
    for (int mode : {0, 1, 2}) {
        SCOPED_TRACE(mode);
        QTableWidget table(3, 1);
        table.resize(300, 200);
        auto* field = new QKTextField;
        field->setViewMode(mode);
        field->setText("Rent");
        table.setIndexWidget(table.model()->index(1, 0), field);
        table.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&table));
        field->setFocus();
        QTest::keyClicks(field, "al");
        QTest::keyClick(field, Qt::Key_Escape);
        EXPECT_EQ(field->text(), "Rent");
        EXPECT_EQ(QApplication::focusWidget() == &table, mode != 1);
    }
}

TEST(TextField, AnAmountFieldShowsItsEditingFormSelectedAndLeavesOtherTextAlone)
{
    LGRAmountFormatter::setAutomaticallyEnterDecimalSeparatorProvider([] { return true; });
    struct Case {
        QString shown;
        QString editing;
        bool selected;
    };
    const Case cases[] = {
        {"$1,234.50", "1234.50", true},
        {"=12+3", "=12+3", false},
        {"lunch money", "lunch money", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown.toStdString());
        FieldWindow w;
        w.field->setAmountFormatter(dollars());
        w.field->setText(c.shown);
        w.field->setFocus();
        EXPECT_EQ(w.field->text(), c.editing);
        QTest::qWait(10);
        EXPECT_EQ(w.field->selectedText(), c.selected ? c.editing : QString());
    }
    LGRAmountFormatter::setAutomaticallyEnterDecimalSeparatorProvider(nullptr);
}

TEST(ComboBoxField, EscapeWithTheListClosedRestoresTheValue)
{
    QWidget window;
    auto* box = new QKComboBox(&window);
    box->setStringItems({"Gas", "Groceries"});
    auto* other = new QLineEdit(&window);
    other->move(0, 40);
    box->setText("Gas");
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    other->setFocus();
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, "gro");
    EXPECT_EQ(box->text(), "groceries");
    QTest::keyClick(box, Qt::Key_Escape);
    EXPECT_EQ(box->text(), "Gas");
}
