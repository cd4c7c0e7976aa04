/*
 * Drives text fields and combo boxes with focus changes, key presses and clicks, then checks the
 * text, formatter, selection and geometry they end up with. Editing starts when a field gains the
 * focus and ends when the focus leaves, so the tests show a window, wait until it is active and
 * then move the focus. dollarFormatter() supplies the display and editing forms of an amount, and
 * FieldWindow a window with a second field to take the focus away. The last test measures layout
 * and reads rendered pixels, inside a table row and outside one.
 */
#include "foundation/LGRAmountFormatter.h"
#include "interface/controls/QKTextField.h"

#include <QApplication>
#include <QTableWidget>
#include <cmath>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Sets the locale, symbols and patterns by hand so that the expected strings do not depend on the
// machine's settings. The nested editing formatter has no currency sign and no grouping: 1234.5 is
// "$1,234.50" for display and "1234.50" for editing.
std::shared_ptr<LGRAmountFormatter> dollarFormatter()
{
    auto formatter = std::make_shared<LGRAmountFormatter>();
    formatter->setLocale(QLocale::c());
    formatter->setNumberStyle(LGRNumberFormatter::CurrencyStyle);
    formatter->setCurrencyDecimalSeparator(".");
    formatter->setCurrencyGroupingSeparator(",");
    formatter->setCurrencySymbol("$");
    // U+00A4 is the currency placeholder of number patterns; the symbol set above takes its place.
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

// The window comes first because the two fields take its address as their parent. It deletes them
// with itself, hence the plain pointers.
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
        // An EXPECT, because a constructor cannot use the ASSERT macros, which return from the
        // function.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        // The second field starts with the focus, so that a test's field->setFocus() is a real
        // change and begins an edit.
        other->setFocus();
    }
};

} // namespace

// One field goes through two edits: the first is abandoned with Escape, the second is completed by
// the focus leaving.
TEST(TextField, EscapeRestoresTheValueAndTheDisplayFormatterReturnsAfterEditing)
{
    FieldWindow w;
    auto display = std::make_shared<QKNumberFieldFormatter>(dollarFormatter());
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

    // Without the selection the typed digits would be mixed into "1234.5" instead of replacing it.
    w.field->selectAll();
    QTest::keyClicks(w.field, "20");
    w.other->setFocus();
    // Compares shared pointers: the very same formatter object must come back, not an equal one.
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
        // The field was made without a parent; the table takes ownership of it here.
        table.setIndexWidget(table.model()->index(1, 0), field);
        table.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&table));
        field->setFocus();
        QTest::keyClicks(field, "al");
        QTest::keyClick(field, Qt::Key_Escape);
        EXPECT_EQ(field->text(), "Rent");
        // Compares two truth values: in modes 0 and 2 the table itself must have the focus, in
        // mode 1 it must not.
        EXPECT_EQ(QApplication::focusWidget() == &table, mode != 1);
    }
}

TEST(TextField, AnAmountFieldShowsItsEditingFormSelectedAndLeavesOtherTextAlone)
{
    // The provider is static and so outlives this test unless it is taken back at the end. The
    // loop uses only EXPECT checks, so a failed one does not return before that.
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
        w.field->setAmountFormatter(dollarFormatter());
        w.field->setText(c.shown);
        w.field->setFocus();
        EXPECT_EQ(w.field->text(), c.editing);
        // The text is selected just after the field takes the keys; a field that selects nothing does not then either.
        if (c.selected)
            EXPECT_TRUE(QTest::qWaitFor([&] { return !w.field->selectedText().isEmpty(); }, 2000));
        else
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
    // The letters replace "Gas". The field completes them from the list but keeps their case:
    // "gro" plus "ceries" from "Groceries" gives "groceries".
    box->selectAll();
    QTest::keyClicks(box, "gro");
    EXPECT_EQ(box->text(), "groceries");
    QTest::keyClick(box, Qt::Key_Escape);
    EXPECT_EQ(box->text(), "Gas");
}

TEST(TableModeText, OneCentredLineInARowTheEditedBackgroundBehindItAndAnArrowWhoseClickOpensTheList)
{
    QTableWidget table(3, 2);
    table.resize(400, 200);
    table.setColumnWidth(0, 180);
    table.setRowHeight(1, 20);
    auto* box = new QKComboBox;
    box->setStringItems({"Rent", "Groceries"});
    auto* field = new QKTextField;
    field->setViewMode(0);
    field->setBaselineAdjustment(2);
    table.setIndexWidget(table.model()->index(1, 0), box);
    table.setIndexWidget(table.model()->index(1, 1), field);
    table.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&table));
    const int row = box->height(); // the row less its grid line

    const int line = QKTableModeLineHeight(box->font());
    // Half of the spare height, rounded up: a row of 19 and a line of 16 leave 1.5, so the text
    // starts at 2.
    const int centred = int(std::ceil((row - line) * 0.5));
    EXPECT_TRUE(box->isInTableMode());
    // The text starts 2 pixels in and is 20 narrower than the box, which leaves 18 pixels on the
    // right for the arrow. The minimum keeps a tall font's line inside the row.
    EXPECT_EQ(box->titleRect(), QRect(2, centred, box->width() - 20, std::min(line, row - centred)));
    EXPECT_EQ(field->titleRect().top(), centred - 2) << "the baseline adjustment lifts the line";
    EXPECT_EQ(field->titleRect().left(), QKFieldContentsRect(field).left());

    // Edited, the box's background covers the text's column from top to bottom, and a button face the arrow's place.
    box->setFocus();
    ASSERT_TRUE(box->hasFocus());
    QImage image(box->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // DrawChildren alone leaves out the widget's window background, so pixels the box does not
    // paint itself keep the transparent fill.
    box->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    const QColor base = QApplication::palette(box).color(QPalette::Base);
    EXPECT_EQ(image.pixelColor(box->titleRect().left() + 1, 1), base);
    EXPECT_FALSE(box->hasFrame()) << "no frame of its own in a row";
    EXPECT_EQ(image.pixelColor(box->width() - 2, 1), QApplication::palette(box).color(QPalette::Button))
        << "the arrow's place is a button face";
    field->setFocus();
    // Cleared again because render() paints over what the image already holds.
    image.fill(Qt::transparent);
    box->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_EQ(image.pixelColor(box->titleRect().left() + 1, 1).alpha(), 0) << "not edited: the row shows through";

    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() - 8, 10));
    EXPECT_TRUE(box->editorListIsShowing()) << "a click where the arrow lives opens the list";
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() - 8, 10));
    EXPECT_FALSE(box->editorListIsShowing());

    // Outside a list: the field's own layout, moved up by the adjustment; view mode 2 keeps the row geometry.
    QKComboBox loose;
    loose.resize(200, 20);
    EXPECT_FALSE(loose.isInTableMode());
    EXPECT_EQ(loose.titleRect(), QKFieldContentsRect(&loose));
    loose.setViewMode(2);
    // The same 20 pixels less as in a row: 200 - 20.
    EXPECT_EQ(loose.titleRect().width(), 180);
    QKTextField plain;
    plain.setBaselineAdjustment(2);
    EXPECT_EQ(plain.titleRect(), QKFieldContentsRect(&plain));
    // A top margin of -2 with a bottom one of 2 moves the text up and keeps its height.
    EXPECT_EQ(plain.textMargins(), QMargins(0, -2, 0, 2));
}
