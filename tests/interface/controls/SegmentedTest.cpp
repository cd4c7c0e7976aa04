#include "interface/controls/QKSegmentedControl.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QTest>
#include <gtest/gtest.h>

TEST(SegmentedControl, TagsAndBoundKeys)
{
    QWidget window;
    auto* control = new QKSegmentedControl(&window);
    control->addSegment("Register", 10);
    control->addSegment("Reports", 20);
    control->addSegment("Budget", 30);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    EXPECT_EQ(control->selectedSegmentTag(), -1);
    EXPECT_EQ(control->segmentWithTag(30), 2);
    EXPECT_EQ(control->segmentWithTag(99), -1);

    QList<int> actions;
    QObject::connect(control, &QKSegmentedControl::action, [&](int tag) { actions << tag; });
    control->setKeyEquivalentForSegmentWithTag("1", Qt::ControlModifier, 10);
    control->setKeyEquivalentForSegmentWithTag("2", Qt::ControlModifier, 30);
    control->setKeyEquivalentForSegmentWithTag("2", Qt::ControlModifier, 20); // replaces the binding
    EXPECT_EQ(control->segmentTagForKeyEquivalent("2", Qt::ControlModifier), 20);

    QTest::keyClick(&window, Qt::Key_2, Qt::ControlModifier);
    EXPECT_EQ(control->selectedSegmentTag(), 20);
    QTest::keyClick(&window, Qt::Key_2, Qt::ControlModifier);
    QTest::keyClick(&window, Qt::Key_1, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(actions, QList<int> {20}) << "the selected segment's key and a key with other modifiers do nothing";
    QTest::mouseClick(control->segmentAt(2), Qt::LeftButton);
    EXPECT_EQ(control->selectedSegmentTag(), 30);
    EXPECT_EQ(actions, (QList<int> {20, 30}));
}

TEST(ButtonMatrix, TabWalksTheCellsThatCanTakeTheKeysThenLeavesTheMatrix)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* matrix = new QKMatrix(1);
    QRadioButton* cells[] = {new QRadioButton("Cleared"), new QRadioButton("Pending"), new QRadioButton("Void")};
    for (QRadioButton* cell : cells)
        matrix->addCell(cell);
    cells[1]->setEnabled(false);
    auto* after = new QLineEdit;
    layout->addWidget(matrix);
    layout->addWidget(after);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    matrix->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return matrix->hasFocus(); }));
    EXPECT_EQ(matrix->keyCell(), cells[0]);
    matrix->setKeyCell(cells[1]);
    EXPECT_EQ(matrix->keyCell(), cells[0]) << "a disabled cell never becomes the key cell";
    QTest::keyClick(matrix, Qt::Key_Tab);
    EXPECT_EQ(matrix->keyCell(), cells[2]) << "Tab skips the disabled middle cell";
    EXPECT_TRUE(matrix->hasFocus());
    QTest::keyClick(matrix, Qt::Key_Space);
    EXPECT_TRUE(cells[2]->isChecked());
    QTest::keyClick(matrix, Qt::Key_Tab);
    EXPECT_TRUE(after->hasFocus()) << "past the last cell Tab leaves for the next key view";

    // Coming back with the last cell disabled: the key cell moves to the one before it.
    matrix->setFocus();
    QTest::keyClick(matrix, Qt::Key_Backtab);
    EXPECT_EQ(matrix->keyCell(), cells[0]);
    QKMatrix::setCellTransparent(cells[0], true);
    EXPECT_EQ(matrix->selectNextKeyCell(), cells[2]);
    cells[2]->setEnabled(false);
    after->setFocus();
    matrix->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return matrix->hasFocus(); }));
    EXPECT_EQ(matrix->keyCell(), cells[2]) << "no eligible cell before it: it stays";
    EXPECT_EQ(matrix->selectPreviousKeyCell(), nullptr);
}
