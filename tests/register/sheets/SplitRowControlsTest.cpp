#include "SheetsFixture.h"

#include "preferences/LGRPreferences.h"
#include "interface/controls/QKComboBoxCell.h"
#include "interface/controls/QKTableRowControls.h"
#include "register/sheets/LGREntryDetailComboBoxCell.h"
#include "register/sheets/LGRSplitTableModel.h"

#include <QLineEdit>
#include <QPushButton>

using namespace sheetstest;

namespace {

QLineEdit* rowControl(LGREntrySheet* sheet, int row, const QString& column)
{
    auto* model = qobject_cast<LGRSplitTableModel*>(sheet->Split_Table->model());
    return qobject_cast<QLineEdit*>(sheet->Split_Table->indexWidget(model->index(row, model->columnOfIdentifier(column))));
}

// The colour the row shows beside the text of its description control (the row view's background or selection).
QColor rowInk(LGREntrySheet* sheet, int row)
{
    QLineEdit* control = rowControl(sheet, row, QStringLiteral("description"));
    const QImage picture = sheet->Split_Table->viewport()->grab().toImage();
    return picture.pixelColor(control->geometry().right() - 3, control->geometry().center().y());
}

} // namespace

// The split lines of the entry sheet are rows of controls: combo boxes for the category, payee and description, text
// fields for the amounts. A click in another row selects it without editing, a second click edits; the selected row
// is drawn with the kit's selection; what is typed lands in the line whose row it was typed in, also after a line
// above it was removed.
TEST_F(SheetsTest, SplitLinesAreRowsOfControls)
{
    LGRPreferences::sharedPreferences()->setAutomaticallyPopUpEntryDetailMenus(false);
    LGREntrySheet* sheet = openNewSplit(false);
    sheet->Split_AddLineItem_Button->click();
    auto& lines = sheets->editEntryDictionary->splitLineItems;
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(dynamic_cast<QKTableRowViewComboBox*>(rowControl(sheet, 0, "category")));
    EXPECT_TRUE(dynamic_cast<LGREntryDetailComboBoxCell*>(rowControl(sheet, 0, "toFrom")));
    EXPECT_TRUE(dynamic_cast<VELMRowControl*>(rowControl(sheet, 0, "toFrom")));
    EXPECT_TRUE(dynamic_cast<QKTableRowViewTextField*>(rowControl(sheet, 0, "amount")));

    // Line 2 is being edited; a click in line 1 selects it and edits nothing, a second click edits there.
    QLineEdit* description = rowControl(sheet, 0, "description");
    QTest::mouseClick(description, Qt::LeftButton, {}, QPoint(8, description->height() / 2));
    EXPECT_EQ(sheet->Split_Table->selectionModel()->selectedRows().size(), 1);
    EXPECT_TRUE(sheet->Split_Table->selectionModel()->isRowSelected(0, QModelIndex()));
    EXPECT_FALSE(description->hasFocus());
    const QColor selected = rowInk(sheet, 0);
    EXPECT_GT(selected.blue(), selected.red() + 40) << "the kit's selection under the controls";
    EXPECT_LT(std::abs(rowInk(sheet, 1).blue() - rowInk(sheet, 1).red()), 20) << "an unselected row shows no band";
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    QTest::mouseClick(description, Qt::LeftButton, {}, QPoint(8, description->height() / 2));
    ASSERT_TRUE(description->hasFocus());
    QTest::keyClicks(description, "Bread");
    QTest::keyClick(description, Qt::Key_Tab);
    ASSERT_TRUE(rowControl(sheet, 0, "amount")->hasFocus()) << "Tab goes on in the row";
    QTest::keyClicks(rowControl(sheet, 0, "amount"), "1250");
    QTest::keyClick(rowControl(sheet, 0, "amount"), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(description->hasFocus()) << "Backtab goes back";
    EXPECT_EQ(lines[0].value("description").toString(), "Bread");
    EXPECT_DOUBLE_EQ(lines[0].value("amount").toDouble(), -12.5);
    EXPECT_EQ(rowControl(sheet, 0, "amount")->text(), sheet->Split_Total_Field->text().remove('-'))
        << "the amount shows as the list reads it once its editing ended";

    // The first line goes: the second one's controls move up and what is typed there is stored in it.
    sheet->Split_Table->setFocus();
    lines[1].insert("toFrom", QStringLiteral("Chemist"));
    sheets->splitModel(*sheet)->reload();
    QLineEdit* category = rowControl(sheet, 0, "category");
    QTest::mouseClick(category, Qt::LeftButton, {}, QPoint(8, category->height() / 2));
    ASSERT_TRUE(sheet->Split_RemoveLineItem_Button->isEnabled());
    QTest::mouseClick(sheet->Split_RemoveLineItem_Button, Qt::LeftButton);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(rowControl(sheet, 0, "toFrom")->text(), "Chemist");
    EXPECT_EQ(rowControl(sheet, 0, "description")->text(), "");
    EXPECT_EQ(sheets->splitLineOfComboBoxCell(qobject_cast<QKComboBoxCell*>(rowControl(sheet, 0, "toFrom"))), 0)
        << "the box lists for the line it lies in now";
    sheet->Split_Table->selectRow(0);
    ASSERT_TRUE(sheet->Split_Table->editRowControl(sheets->splitModel(*sheet)->index(0, 2)));
    QTest::keyClicks(QApplication::focusWidget(), "Soap");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(lines[0].value("description").toString(), "Soap") << "Return stores";
    EXPECT_TRUE(sheet->isVisible()) << "and leaves the sheet open";
    sheets->DebitSheet_Cancel();
    LGRPreferences::sharedPreferences()->setAutomaticallyPopUpEntryDetailMenus(true);
}
