#include "interface/controls/QKSegmentedControl.h"

#include <QAbstractButton>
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
