#include "interface/controls/QKSegmentedControl.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>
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

// A click on a cell makes it the key cell, so the keys go on from the cell the person clicked.
TEST(ButtonMatrix, AClickedCellBecomesTheKeyCell)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* matrix = new QKMatrix(1);
    QRadioButton* cells[] = { new QRadioButton("Forever"), new QRadioButton("Times"), new QRadioButton("Until") };
    for (QRadioButton* cell : cells)
        matrix->addCell(cell);
    layout->addWidget(matrix);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    QTest::mouseClick(cells[1], Qt::LeftButton);
    EXPECT_TRUE(cells[1]->isChecked());
    EXPECT_EQ(matrix->keyCell(), cells[1]);
    matrix->setFocus();
    QTest::keyClick(matrix, Qt::Key_Tab);
    QTest::keyClick(matrix, Qt::Key_Space);
    EXPECT_TRUE(cells[2]->isChecked()) << "Tab and Space went on from the clicked cell";
}

// A segment with a picture shows the picture, keeps its word as tool tip and accessible name, and still answers its
// key; the picture (made at 2x) is drawn pixel for pixel at ratio 2 and from its own 1x copy at ratio 1.
TEST(SegmentedControl, PictureSegmentsDrawCrispAndKeepTheirWord)
{
    // 12 × 8 points at 2x: one-pixel stripes, black and white, across the left half; solid red on the right.
    QImage picture(24, 16, QImage::Format_ARGB32);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 24; ++x)
            picture.setPixelColor(x, y, x >= 12 ? QColor(Qt::red) : x % 2 ? QColor(Qt::white) : QColor(Qt::black));
    picture.setDevicePixelRatio(2);

    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* control = new QKSegmentedControl;
    layout->addWidget(control);
    control->addSegment("Deposit", 0);
    control->addSegment("Split", 1);
    control->selectSegmentWithTag(0);
    control->setKeyEquivalentForSegmentWithTag("2", Qt::ControlModifier, 1);
    control->setImageForSegment(1, picture);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    auto* segment = qobject_cast<QToolButton*>(control->segmentAt(1));
    ASSERT_TRUE(segment);
    EXPECT_EQ(control->imageForSegment(1), picture);
    EXPECT_TRUE(control->imageForSegment(0).isNull());
    EXPECT_EQ(segment->toolButtonStyle(), Qt::ToolButtonIconOnly);
    EXPECT_EQ(segment->iconSize(), QSize(12, 8));
    EXPECT_EQ(segment->toolTip(), QStringLiteral("Split"));
    EXPECT_EQ(segment->accessibleName(), QStringLiteral("Split"));
    EXPECT_EQ(control->labelForSegment(1), QStringLiteral("Split"));

    // The segment drawn at both ratios, read along the row through the picture's middle from where its red begins:
    // at 2x the stripes come out one pixel each; at 1x they are averaged to grey, never picked pixel by pixel.
    for (const int ratio : { 1, 2 }) {
        SCOPED_TRACE(ratio);
        QImage drawn(segment->size() * ratio, QImage::Format_ARGB32);
        drawn.setDevicePixelRatio(ratio);
        drawn.fill(Qt::gray);
        segment->render(&drawn);
        const int row = drawn.height() / 2;
        int red = -1;
        for (int x = 0; x < drawn.width() && red < 0; ++x)
            if (drawn.pixelColor(x, row) == QColor(Qt::red))
                red = x;
        ASSERT_GE(red, 6 * ratio) << "the picture is drawn";
        for (int x = 0; x < 6 * ratio; ++x) {
            const QColor pixel = drawn.pixelColor(red - 6 * ratio + x, row);
            if (ratio == 2)
                EXPECT_EQ(pixel, x % 2 ? QColor(Qt::white) : QColor(Qt::black)) << x;
            else
                EXPECT_TRUE(pixel.red() > 80 && pixel.red() < 175) << x << " " << pixel.name().toStdString();
        }
    }

    QTest::keyClick(&window, Qt::Key_2, Qt::ControlModifier);
    EXPECT_EQ(control->selectedSegmentTag(), 1) << "the key of a picture segment still chooses it";

    control->setImageForSegment(1, QImage());
    EXPECT_EQ(segment->toolButtonStyle(), Qt::ToolButtonTextOnly);
    EXPECT_EQ(segment->text(), QStringLiteral("Split"));
}
