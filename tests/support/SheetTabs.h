#pragma once

// Choosing a sheet's tabs the way a person does, and what a person sees of a split table, for the tests of sheets.

#include "interface/controls/QKSegmentedControl.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace lwtest {

// Clicks the mode control's segment with that tag; the sheet has its new size and tab when the click returns.
inline void clickSegment(QKSegmentedControl* control, int tag)
{
    QAbstractButton* segment = control->segmentAt(control->segmentWithTag(tag));
    ASSERT_NE(segment, nullptr) << tag;
    QTest::mouseClick(segment, Qt::LeftButton);
}

// Every column of a split table in view, none cut off at the right and no sideways scroll bar; the figure columns
// (from `firstFigure` on) wide enough for "-$ 1,234,567.89" in the table's font, and each name still a few letters
// wide.
inline void expectSplitColumnsWhole(QTableView* table, int firstFigure)
{
    QHeaderView* header = table->horizontalHeader();
    const QFontMetrics metrics(table->font());
    const int figure = metrics.horizontalAdvance(QStringLiteral("-$ 1,234,567.89")) + 8;
    // The names give way on the next turn of the event loop after the table changed size.
    const auto whole = [&] {
        const int last = header->count() - 1;
        return header->count() > firstFigure && !table->horizontalScrollBar()->isVisible()
            && header->sectionViewportPosition(last) + header->sectionSize(last) <= table->viewport()->width();
    };
    EXPECT_TRUE(QTest::qWaitFor(whole, 2000)) << "the table is " << table->viewport()->width() << " wide";
    for (int column = 0; column < header->count(); ++column) {
        SCOPED_TRACE(column);
        EXPECT_FALSE(header->isSectionHidden(column));
        if (column >= firstFigure)
            EXPECT_GE(header->sectionSize(column), figure) << "the figure is cut";
        else
            EXPECT_GE(header->sectionSize(column), metrics.averageCharWidth() * 4) << "the name is gone";
    }
}

} // namespace lwtest
