#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QAbstractItemView;
class QFont;
class QHeaderView;

// Money columns as wide as the largest figure they show, and never narrower than "-$ 1,234,567.89" in the list's
// font: a figure is never cut, and the text columns (set to stretch) give way instead.
namespace LGRMoneyColumns {

// The sample every money column has room for.
QString sampleFigure();
// The width a column needs for the figures in the font: the widest of them and the sample, with the cell's margins.
int widthForFigures(const QFont& font, const QStringList& figures);
// Widens each money column (logical indexes of the view's model, asked afresh each time, read over its top-level
// rows) that is narrower than its figures need, now and whenever the model's rows change; never makes one narrower.
void fit(QAbstractItemView* view, QHeaderView* header, std::function<QList<int>()> columns);
// The same for columns of other values (dates): each is kept at least as wide as the widest of the samples (asked
// afresh each time, as their format may change) and of its own longest texts.
void fitTexts(QAbstractItemView* view, QHeaderView* header, std::function<QList<int>()> columns,
    std::function<QStringList()> samples);
// Lets the name columns (logical indexes, asked afresh each time) give way when the list is narrower than its
// columns, so that the figures stay in view: each is narrowed in proportion to its room, down to a few characters,
// and widens again up to the width it was given as the list widens. A stretched name shares the narrowing as if it
// were as wide as the widest other name; the header gives it what is left.
void namesGiveWay(QAbstractItemView* view, QHeaderView* header, std::function<QList<int>()> names);
// The width a column was given, which a name giving way comes back to: what a list stores as the person's width.
int givenSectionSize(const QHeaderView* header, int logical);

} // namespace LGRMoneyColumns
